// A quote level picked by hand "a saldo" is closed for good: the next automatic run of the quote
// writes nothing for it, into a sales order, a delivery note or over the counter, and counts
// nothing of it on the quote. The commitments equal the recompute after every run.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/run_interrotto.h"
#include "orderload/impegni_ricalcolati.h"

namespace {

using run_interrotto::ApriAiuto;

// Rows as one text, so that a failure shows them.
std::string Testo(const QStringList &righe) { return righe.join(QStringLiteral(" ; ")).toStdString(); }

// One target of the two runs, and what each run must leave.
struct CasoLivelli {
    const char *nome;
    int preventivo;       // the quote the case runs on, alone
    const char *tipoDoc;  // the target document type; "" for a counter sale
    // The produced level rows of the quote, each as "Livello1|level Qta|its line's Qta", in the
    // order of the documents.
    QStringList livelliScelta, livelliAutomatica;
    // The committed rows of ART: "Livello1|QtaImpCli|ValImpCli".
    QStringList impegniScelta, impegniAutomatica;
};

const QString kLivelliOrdine = QStringLiteral(
    "SELECT l.Livello1 AS L1, l.Qta AS Q, d.Qta AS QD FROM OrdVenLiv l INNER JOIN OrdVenDett d ON d.Anno = l.Anno "
    "AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv WHERE d.TipoProv = 'P' AND d.NumRifProv = %1 "
    "ORDER BY l.NumRif, l.Livello1");
const QString kLivelliDdt = QStringLiteral(
    "SELECT l.Livello1 AS L1, l.Qta AS Q, d.Qta AS QD FROM DdtLiv l INNER JOIN DdtDett d ON d.Anno = l.Anno "
    "AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv WHERE d.NumRifProv = %1 "
    "ORDER BY l.NumRif, l.Livello1");
const QString kLivelliMov = QStringLiteral(
    "SELECT l.Livello1 AS L1, l.Qta AS Q, d.Qta AS QD FROM MovMagLiv l INNER JOIN MovMagDett d ON d.Anno = l.Anno "
    "AND d.NumReg = l.NumReg AND d.RigLiv = l.RigLiv WHERE d.NumRifProv = %1 ORDER BY l.NumReg, l.Livello1");

// Each quote orders ART in size 41 (6) and 42 (4) at 5.00. Size 41 is picked by hand for 1 "a
// saldo": 1 goes into the first document and the level is closed with 5 left; the line stays
// "P" for size 42. The automatic run takes size 42 only (4) into a second document, closes
// the line with 1 + 4 = 5 fulfilled and leaves size 41 as it was. Only sales orders commit (1
// of 41 at 5.00 from the first, 4 of 42 at 5.00 from the second), so their case comes last.
const CasoLivelli kCasiLivelli[] = {
    {"into delivery notes", 1, "BV", {"41|1|1"}, {"41|1|1", "42|4|4"}, {}, {}},
    {"over the counter", 2, "", {"41|1|1"}, {"41|1|1", "42|4|4"}, {}, {}},
    {"into sales orders", 3, "OV", {"41|1|1"}, {"41|1|1", "42|4|4"}, {"41|1|5"}, {"41|1|5", "42|4|20"}},
};

class LivelliChiusiPrev : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
        imposta(QStringLiteral("CauCon.GruppoCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.MastroCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0009"));
        ApriAiuto(nome);
        run_completo::Anagrafiche(nome);
        const QString prima = gsNomeConn;
        gsNomeConn = nome;
        run_completo::Azienda(nome, true);
        gsNomeConn = prima;
        // Quotes 1 to 3 are sales order 1 with its sizes, each into a document of its own
        // (grouping "N"); the sales orders then go, so that only what the quote runs make is
        // committed.
        for (const CasoLivelli &c : kCasiLivelli) {
            run_completo_prev::Preventivo(nome, c.preventivo, 1, "0001", "mario");
            esegui(QStringLiteral("INSERT INTO PreVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, "
                                  "QtaEvasa, ValUnitario, ValTotale, ValEuro) SELECT Anno, %1, RigLiv, Livello1, "
                                  "Livello2, UM, FatCon, Qta, 0, ValUnitario, ValTotale, ValEuro FROM OrdVenLiv WHERE "
                                  "NumRif = 1")
                       .arg(c.preventivo));
        }
        for (const char *sql :
             {"INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, ValorizzScarico, "
              "AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('VC', 'S', '-', 'N', '0', 'M', 'C', 'N', 'N', 'N', "
              "'N', 'V')",
              "INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione, MagCausale, MagCausaleRientro) "
              "VALUES ('PV', 'P', 'BV', 'VEN', 'VC')",
              "DELETE FROM OrdVenLiv", "DELETE FROM OrdVenDett", "DELETE FROM OrdVenSpese", "DELETE FROM OrdVenTest"})
            esegui(QLatin1String(sql));
        // The commitments before the runs: those the recompute gives, none.
        ConfrontaConRicalcolo(nome, 2024);
    }

    // The user's pick: size 41 of the case's quote for 1, "a saldo", and nothing else.
    void scegli(const CasoLivelli &c)
    {
        esegui(QStringLiteral("DELETE FROM PreVenEvaTest"));
        esegui(QStringLiteral("DELETE FROM PreVenEvaDett"));
        esegui(QStringLiteral("INSERT INTO PreVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, %1, 'S')")
                   .arg(c.preventivo));
        esegui(QStringLiteral("INSERT INTO PreVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                              "QtaDaEva, ASaldo) VALUES ('mario', 2024, %1, 1, '41', '', 'S', 1, 'S')")
                   .arg(c.preventivo));
    }
    // A run of "mario" of the case's quote alone.
    std::unique_ptr<scEvaPrev> lancia(const CasoLivelli &c, bool manuale)
    {
        auto e = std::make_unique<scEvaPrev>();
        e->oiAnno = 2024;
        e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e->osFattDocPre = QStringLiteral("PV");
        e->osTipoDocEva = QLatin1String(c.tipoDoc);
        e->obEvACorrisp = !*c.tipoDoc;
        e->obEvasManule = manuale;
        e->olNumRifDa = c.preventivo;
        e->olNumRifA = c.preventivo;
        e->LanciaEvasionePrev();
        return e;
    }
    QStringList righe(const QString &sql, const QStringList &campi) { return run_completo::Righe(nome, sql, campi); }
    QStringList livelliProdotti(const CasoLivelli &c)
    {
        const QString sql = QLatin1String(c.tipoDoc) == QLatin1String("OV")   ? kLivelliOrdine
                            : QLatin1String(c.tipoDoc) == QLatin1String("BV") ? kLivelliDdt
                                                                              : kLivelliMov;
        return righe(sql.arg(c.preventivo), {"L1", "Q", "QD"});
    }
    QStringList impegnate()
    {
        return righe(QStringLiteral("SELECT * FROM ArticoliProg WHERE Articolo = 'ART' AND Anno = 2024 AND "
                                    "(QtaImpCli <> 0 OR ValImpCli <> 0) ORDER BY Livello1"),
                     {"Livello1", "QtaImpCli", "ValImpCli"});
    }
    void comeIlRicalcolo(const char *dopo)
    {
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024);
        EXPECT_EQ(r.esito, 0) << dopo;
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString())
            << dopo;
    }
    void nienteInSospeso(const char *dopo)
    {
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "") << dopo;
    }
};

TEST_P(LivelliChiusiPrev, ALevelClosedByHandIsNotFulfilledAgainByTheNextAutomaticRun)
{
    for (const CasoLivelli &c : kCasiLivelli) {
        SCOPED_TRACE(c.nome);
        const QString dovePrev = QStringLiteral(" WHERE NumRif = %1").arg(c.preventivo);
        scegli(c);
        auto e = lancia(c, true);
        ASSERT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
        EXPECT_EQ(Testo(righe(QStringLiteral("SELECT * FROM PreVenLiv") + dovePrev + QStringLiteral(" ORDER BY Livello1"),
                              {"Livello1", "QtaEvasa", "StatoRiga", "FlagStato"})),
                  "41|1|E|0 ; 42|0||0");
        EXPECT_EQ(Testo(righe(QStringLiteral("SELECT * FROM PreVenDett") + dovePrev, {"QtaEvasa", "StatoRiga", "FlagStato"})),
                  "1|P|0");
        EXPECT_EQ(Testo(righe(QStringLiteral("SELECT * FROM PreVenTest") + dovePrev, {"Stato"})), "P");
        EXPECT_EQ(Testo(livelliProdotti(c)), Testo(c.livelliScelta));
        EXPECT_EQ(Testo(impegnate()), Testo(c.impegniScelta));
        comeIlRicalcolo("the pick by hand");
        nienteInSospeso("the pick by hand");

        e = lancia(c, false);
        ASSERT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
        EXPECT_EQ(Testo(righe(QStringLiteral("SELECT * FROM PreVenLiv") + dovePrev + QStringLiteral(" ORDER BY Livello1"),
                              {"Livello1", "QtaEvasa", "StatoRiga", "FlagStato"})),
                  "41|1|E|0 ; 42|4|E|0");
        EXPECT_EQ(Testo(righe(QStringLiteral("SELECT * FROM PreVenDett") + dovePrev, {"QtaEvasa", "StatoRiga", "FlagStato"})),
                  "5|E|0");
        EXPECT_EQ(Testo(righe(QStringLiteral("SELECT * FROM PreVenTest") + dovePrev, {"Stato"})), "E");
        EXPECT_EQ(Testo(livelliProdotti(c)), Testo(c.livelliAutomatica));
        // A delivery note's level rows say what each took off the quote level: all it carries.
        EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM DdtLiv WHERE QtaProv IS NULL OR QtaProv <> Qta")), 0);
        EXPECT_EQ(Testo(impegnate()), Testo(c.impegniAutomatica));
        comeIlRicalcolo("the automatic run");
        nienteInSospeso("the automatic run");
    }
}

ORV_SU_OGNI_MOTORE(LivelliChiusiPrev);

}  // namespace
