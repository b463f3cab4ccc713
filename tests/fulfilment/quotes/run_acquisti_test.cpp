// A whole quote run into a sales order with purchase creation switched on: the lines that need
// buying are bought once from their suppliers, every quote line reaches the sales order once,
// the ordered and committed quantities are what a recompute gives, and nothing of the run's
// coordination (locks, journal, saved parameters, staging) stays behind.
#include "fulfilment/quotes/eva_prev.h"
#include "maintenance/riferimento_ordinato.h"
#include "purchasing/crea_acq_prova.h"
#include "support/interruzioni.h"

namespace {

// The purchase company of the creation tests, with the customer and the quote document type a
// quote run needs; quote 2024/1 of the customer with a line for each supplier, a line with two
// size levels, a line of an article bought from nobody and a description line.
class RunPrevAcquisti : public CreaAcqDb {
protected:
    void SetUp() override
    {
        CreaAcqDb::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        imposta(QStringLiteral("Fat.ComeEva"), QStringLiteral("N"));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        esegui(QStringLiteral("UPDATE FattDocumenti SET Tipo = 'P' WHERE FattDocumento = 'PV'"));
        inserisci("FattDocumenti", {{"FattDocumento", "OV"}, {"Tipo", "O"}});
        inserisci("PianoConti", {{"Gruppo", "01"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Cliente"},
                                 {"Bolli", "N"}});
        esegui(QStringLiteral("UPDATE PreVenTest SET DataRif = '2024-03-01', Pagamento = 'RD', GruppoCli = '01', "
                              "MastroCli = '01', ContoCli = '0001', Interno = 'N', RagOrd = 'N', Iva = '22', "
                              "RagSoc = 'Cliente', PrezziIvati = 'N', Cambio = 1"));
        articolo("T1", "0001", {{"LivGruppo1", "TG"}, {"FlagLivLis", "1"}});
        prezzo("T1", 3.0, "LA", "M");
        prezzo("T1", 3.5, "LA", "L");
        articolo("N1", "", {{"GruppoForAb", ""}, {"MastroForAb", ""}});
        riga(1, "A1", 2, {{"ValUnitario", 20.0}, {"ValTotale", 40.0}, {"ValEuro", 40.0}, {"FatCon", 1.0}});
        riga(2, "B1", 4, {{"ValUnitario", 5.0}, {"ValTotale", 20.0}, {"ValEuro", 20.0}, {"FatCon", 1.0}});
        riga(3, "T1", 9, {{"ValUnitario", 6.0}, {"ValTotale", 54.0}, {"ValEuro", 54.0}, {"FatCon", 1.0}});
        livello(3, "M", 6, {{"ValUnitario", 6.0}, {"ValTotale", 36.0}, {"ValEuro", 36.0}, {"FatCon", 1.0}});
        livello(3, "L", 3, {{"ValUnitario", 6.0}, {"ValTotale", 18.0}, {"ValEuro", 18.0}, {"FatCon", 1.0}});
        riga(4, "N1", 1, {{"ValUnitario", 7.0}, {"ValTotale", 7.0}, {"ValEuro", 7.0}, {"FatCon", 1.0}});
        inserisci("PreVenDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(5)},
                                 {"RigDet", int32_t(5)}, {"TipoRiga", "D"}, {"Descrizione", "Consegna a maggio"}});
    }
};

TEST_P(RunPrevAcquisti, EveryBoughtLineReachesTheSalesOrderOnce)
{
    scEvaPrev e;
    e.oiAnno = 2024;
    e.otDataEvasione = VbDate::fromYmd(2024, 5, 10);
    e.osFattDocPre = QStringLiteral("PV");
    e.osTipoDocEva = QStringLiteral("OV");
    e.oiCreAcq = 1;
    e.LanciaEvasionePrev();
    ASSERT_TRUE(e.osErrori.isEmpty()) << e.osErrori.toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));

    // Bought once each: the lines of an article with a supplier, the levels in their sizes; one
    // order for each supplier. The article bought from nobody and the description are not bought.
    const QStringList comprate = RigheQuery(
        nome, QStringLiteral("SELECT d.RigLiv, (SELECT COUNT(*) FROM OrdAcqDett a WHERE a.TipoProv = 'P' AND "
                             "a.AnnoRifProv = d.Anno AND a.NumRifProv = d.NumRif AND a.RigaRifProv = d.RigLiv) "
                             "FROM PreVenDett d ORDER BY d.RigLiv"));
    EXPECT_EQ(comprate, (QStringList{"1|1", "2|1", "3|1", "4|0", "5|0"}));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Livello1, Qta FROM OrdAcqLiv ORDER BY Livello1")),
              (QStringList{"L|3", "M|6"}));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT ContoFor, MagazzDest FROM OrdAcqTes ORDER BY ContoFor")),
              (QStringList{"0001|M1", "0002|M1"}));

    // One sales order, every quote line in it exactly once, the levels with their quantities;
    // the quote fulfilled and nothing of it left marked.
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenTest")), 1);
    const QStringList evase = RigheQuery(
        nome, QStringLiteral("SELECT d.RigLiv, (SELECT COUNT(*) FROM OrdVenDett o WHERE o.TipoProv = 'P' AND "
                             "o.AnnoRifProv = d.Anno AND o.NumRifProv = d.NumRif AND o.RigaRifProv = d.RigLiv) "
                             "FROM PreVenDett d ORDER BY d.RigLiv"));
    EXPECT_EQ(evase, (QStringList{"1|1", "2|1", "3|1", "4|1", "5|1"}));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Livello1, Qta FROM OrdVenLiv ORDER BY Livello1")),
              (QStringList{"L|3", "M|6"}));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE TipoRiga = 'A' AND QtaEvasa = Qta AND "
                                   "StatoRiga = 'E'")),
              4);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE QtaEvasa = Qta AND StatoRiga = 'E'")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE FlagStato IN ('4','B','D','N')")) +
                  conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N')")),
              0);
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM PreVenTest"), QStringLiteral("Stato")).text(),
              QStringLiteral("E"));

    // Ordered from suppliers and committed to the customer as a recompute gives them.
    EXPECT_EQ(ProgressiviDiversiDaRiferimento(nome, true, 2024, giNumDecLire, giNumDecEuro), QStringList());
    EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
    EXPECT_DOUBLE_EQ(ordinato("A1"), 2);
    EXPECT_DOUBLE_EQ(ordinato("T1", "M"), 6);
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
}

ORV_SU_OGNI_MOTORE(RunPrevAcquisti);

}  // namespace
