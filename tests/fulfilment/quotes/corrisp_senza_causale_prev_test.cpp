// A counter sale of quotes whose quote type has no counter-sale causal (or names one that does not
// exist): the run is refused before anything of it is written, and the user runs again once the
// causal is set. A sale an older build left with a movement without causal (never posted, its
// locks and saved parameters left behind) is not recovered while the type still has none, and
// nothing is written then; once the causal is set, the recovery gives the movement the causal and
// finishes the sale as the run with the causal does.
#include "maintenance/riferimento_ordinato.h"
#include "prev_prova.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "recovery/recupero_da_finestra.h"
#include "support/cambio_mancante_prova.h"
#include "support/interruzioni.h"

namespace corrisp_senza_causale_prev {

const char *const kSenzaCausale = "Nel tipo documento PV manca la causale di magazzino per evasione a corrispettivo";

class CorrispSenzaCausalePrev : public PrevDb {
protected:
    void SetUp() override
    {
        PrevDb::SetUp();
        if (IsSkipped())
            return;
        // A stock article, its counter-sale causal (to a customer) and the counter-sale customer;
        // the quote type PV names no causal yet.
        inserisci("Articoli", {{"Articolo", "ART"}, {"ArtUM", "PZ"}, {"ArtMag", "S"}, {"DistBase", "N"}});
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
        imposta(QStringLiteral("CauCon.GruppoCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.MastroCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0001"));
        inserisci("MagCausali", {{"MagCausale", "VC"}, {"CarScar", "S"}, {"Segno", "-"}, {"TipoMov", "N"},
                                 {"QualeProgrQta", "0"}, {"Prov", "M"}, {"Dest", "C"}, {"ValorizzScarico", "N"},
                                 {"AggMedioPon", "N"}, {"AggCostoUlt", "N"}, {"AggMedioCar", "N"}, {"AcqVen", "V"}});
    }
    // Quotes 1 to `quanti`, each with one line of 10 ART at 5.00, lines given back ("0").
    void preventivi(int quanti)
    {
        for (int32_t num = 1; num <= quanti; ++num) {
            preventivo(num, {{"Cambio", 1.0}, {"MagazzProv", "M1"}});
            rigaPrev(num, 1, {{"ValUnitario", 5.0}, {"ValTotale", 50.0}, {"ValEuro", 50.0}, {"UM", "PZ"}, {"FatCon", 1.0}});
        }
        esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = '0'"));
    }
    void causale(const char *sql)
    {
        esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = %1 WHERE FattDocumento = 'PV'")
                   .arg(QLatin1String(sql)));
    }
    // The user's automatic counter-sale run of the quotes into sales orders.
    QString lancia(long &errori)
    {
        scEvaPrev e;
        configura(e, "OV");
        e.obEvACorrisp = true;
        e.LanciaEvasionePrev();
        errori = e.oiNumErrori;
        return e.osErrori;
    }
    // A movement header left without causal or customer, as an older build made it on a quote
    // type without its counter-sale causal: every header written loses them.
    void testateSenzaCausale()
    {
        const QString azzera = QStringLiteral("UPDATE MovMagTes SET MagCausale = '', MagazzinoDest = '', GruppoCliFor = "
                                              "'', MastroCliFor = '', ContoCliFor = ''");
        if (GetParam() == Motore::Postgres) {
            esegui(QStringLiteral("CREATE FUNCTION senza_causale() RETURNS trigger AS $$ BEGIN %1; RETURN NEW; END $$ "
                                  "LANGUAGE plpgsql")
                       .arg(azzera));
            esegui(QStringLiteral("CREATE TRIGGER senza_causale AFTER INSERT ON MovMagTes FOR EACH ROW EXECUTE "
                                  "FUNCTION senza_causale()"));
        } else {
            esegui(QStringLiteral("CREATE TRIGGER senza_causale AFTER INSERT ON MovMagTes BEGIN %1; END").arg(azzera));
        }
    }
    // What the older build left for quote 1: the run stopped at the posting of a movement without
    // causal, its quote lock, its movement lock and the user's saved parameters behind.
    void lasciatoSenzaCausale()
    {
        preventivi(1);
        causale("'VC'");
        testateSenzaCausale();
        long errori = 0;
        lancia(errori);
        EXPECT_GT(errori, 0);
        TogliTrigger(nome, GetParam(), "senza_causale", "MovMagTes");
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes WHERE MagCausale = ''")), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDettApp")), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'M'")), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'P'")), 1);
        EXPECT_GT(righeAppoggioPrev("mario"), 0);
        messaggi.azzera();
    }
};

}  // namespace corrisp_senza_causale_prev

using corrisp_senza_causale_prev::CorrispSenzaCausalePrev;

// Without the counter-sale causal, or naming one the causals table does not hold, the run is
// refused with the reason before anything is written: no lock, no saved parameter, no movement,
// every table as before; one error counted. Once the causal is set the user's next run sells both
// quotes, its movement with the causal.
TEST_P(CorrispSenzaCausalePrev, RunWithoutTheCounterSaleCausalIsRefusedBeforeWritingAnything)
{
    const struct Caso {
        const char *causale;
        const char *motivo;
    } casi[] = {
        {"NULL", corrisp_senza_causale_prev::kSenzaCausale},
        {"'XX'", "causale di magazzino per evasione a corrispettivo XX non trovata"},
    };
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.causale);
        if (!primo) {
            TearDown();
            SetUp();
        }
        primo = false;
        preventivi(2);
        causale(c.causale);
        const QStringList prima = FotoTabelle(nome);
        messaggi.azzera();
        long errori = 0;
        const QString elenco = lancia(errori);
        EXPECT_EQ(errori, 1);
        EXPECT_TRUE(elenco.contains(QLatin1String(c.motivo))) << elenco.toStdString();
        EXPECT_TRUE(messaggi.testi().contains(QLatin1String(c.motivo)))
            << messaggi.testi().join(QLatin1Char('\n')).toStdString();
        const QStringList diverse = RigheDiverse(FotoTabelle(nome), prima);
        EXPECT_EQ(diverse, QStringList()) << diverse.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
        EXPECT_EQ(righeAppoggioPrev("mario"), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes")), 0);

        causale("'VC'");
        messaggi.azzera();
        const QString secondo = lancia(errori);
        EXPECT_EQ(errori, 0) << secondo.toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes WHERE MagCausale = 'VC' AND ContoCliFor = '0001'")), 2);
        EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
        EXPECT_EQ(statoPrev(2), QStringLiteral("E"));
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    }
}

// A sale left with a movement without causal: while the quote type has no causal, the recovery is
// refused with the reason, naming the movement, and writes nothing; the row stays listed. Once the
// causal is set, the recovery gives the movement the causal and its customer and finishes the
// sale: every table as the run with the causal leaves it, and the user's next run goes ahead.
TEST_P(CorrispSenzaCausalePrev, RecoveryOfASaleLeftWithoutCausalWaitsForTheCausalThenFinishes)
{
    preventivi(1);
    causale("'VC'");
    long errori = 0;
    lancia(errori);
    ASSERT_EQ(errori, 0);
    const QStringList atteso = FotoTabelle(nome);

    TearDown();
    SetUp();
    lasciatoSenzaCausale();
    causale("NULL");
    const QStringList lasciato = FotoTabelle(nome);
    EXPECT_NE(RecuperaDaFinestra(Famiglia::Preventivi), QStringList());
    const QString testi = messaggi.testi().join(QLatin1Char('\n'));
    EXPECT_TRUE(testi.contains(QString::fromUtf8(corrisp_senza_causale_prev::kSenzaCausale) +
                               QStringLiteral(": il movimento n. 1 anno 2024 è senza causale")))
        << testi.toStdString();
    const QStringList intatte = RigheDiverse(FotoTabelle(nome), lasciato);
    EXPECT_EQ(intatte, QStringList()) << intatte.join(QLatin1Char('\n')).toStdString();

    causale("'VC'");
    messaggi.azzera();
    EXPECT_EQ(RecuperaDaFinestra(Famiglia::Preventivi), QStringList())
        << messaggi.testi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    const QStringList diverse = RigheDiverse(FotoTabelle(nome), atteso);
    EXPECT_EQ(diverse, QStringList()) << diverse.join(QLatin1Char('\n')).toStdString();

    // Nothing of the run is left to refuse the user's next one.
    preventivo(2, {{"Cambio", 1.0}, {"MagazzProv", "M1"}});
    rigaPrev(2, 1, {{"ValUnitario", 5.0}, {"ValTotale", 50.0}, {"ValEuro", 50.0}, {"UM", "PZ"}, {"FatCon", 1.0}});
    const QString elenco = lancia(errori);
    EXPECT_EQ(errori, 0) << elenco.toStdString();
    EXPECT_EQ(statoPrev(2), QStringLiteral("E"));
}

// That recovery, the causal set, failing at each of its writes in turn and taken up again by the
// user through the window: it ends as the uninterrupted recovery does.
TEST_P(CorrispSenzaCausalePrev, RecoveryOfASaleLeftWithoutCausalFailingAtEachWrite)
{
    RecuperoInterrottoAOgniScrittura(nome, GetParam(), Famiglia::Preventivi, [&] {
        TearDown();
        SetUp();
        lasciatoSenzaCausale();
    });
}

ORV_SU_OGNI_MOTORE(CorrispSenzaCausalePrev);
