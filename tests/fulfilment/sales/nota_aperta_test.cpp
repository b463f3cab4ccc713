// A run that meets an open delivery note of the order's customer which is not wholly its own.
// An earlier run of "mario" delivered line 1 of order 4 (5 of ART at 5.00) with the order's
// transport charge (10.00) into delivery note 1, left open; mario picks the order's charge again
// and line 2 only (3 of ART2 at 100.00). Either:
//  - note 1 is under mario's own interrupted edit (its lock kind "D", program "D", stage "8", no
//    parent, a line staged in DdtDettApp): the run must not write into it, nor take its lock; the
//    order gets a note of its own, or none when the pick delivers nothing;
//  - or the note is free: a pick that delivers nothing joins it and writes nothing into it, so
//    that it stays exactly as it was, totals included (the earlier run's totals are set apart
//    from what its lines give, as a note kept by hand may be), and the order gets neither its
//    charge again nor a state: none of its lines went into a document in this run.
// Crashed at every write and recovered through the sales window as a user would, every table
// ends as the run left alone leaves it.
#include "nota_aperta.h"
#include "orderload/impegni_ricalcolati.h"
#include "support/scelta_aperti.h"

namespace {
namespace nota_aperta_test {

using namespace nota_aperta;

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// A run of mario's picks into delivery notes ("BV") or invoices ("FV").
std::unique_ptr<scEvaOrdVen> LanciaScelta(const char *tipo = "BV")
{
    auto e = std::make_unique<scEvaOrdVen>();
    e->oiAnno = 2024;
    e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e->osFattDocOrd = QStringLiteral("OV");
    e->osTipoDocEva = QLatin1String(tipo);
    e->obEvasManule = true;
    e->LanciaEvasioneOrdVen(false);
    return e;
}

// Order 4's charge picked by mario, not yet carried.
void ScegliSpesa(const QString &conn)
{
    DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM OrdVenEvaSpese WHERE Utente = 'mario'"));
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) VALUES "
                                          "('mario', 2024, 4, 1, 'S')"));
}

// The company: order 4 with its charge, the earlier run into note (or invoice, `tipo` "FV") 1,
// its totals then set apart, the edit when asked, and mario's pick of line 2 with the charge.
void Fixture(const QString &conn, const Forma &f, const char *tipo = "BV")
{
    run_completo::AziendaSu(conn, false, [&] { run_completo::OrdineDueRighe(conn, 4); });
    const auto sql = [&](const char *s) { DbConn.EseguiSql(conn, QLatin1String(s)); };
    sql("INSERT INTO TabIva (Iva, Descrizione, Aliquota, TipoIva, ApplBolloEse) VALUES ('E15', 'IVA E15', 0, '3', 'S')");
    sql("INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno, RegimeMargine) VALUES ('FV', 'F', '+', 'N')");
    sql("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (2024, 4, 1, 'TR', '22', 10)");
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 1, 5, true);
    ScegliSpesa(conn);
    const QString prima = gsNomeConn;
    gsNomeConn = conn;
    ApriAiuto(conn);
    LanciaScelta(tipo);
    Chiudi();
    gsNomeConn = prima;
    for (const char *t : {"DdtTest", "FatTest"})
        DbConn.EseguiSql(conn, QStringLiteral("UPDATE %1 SET TotMerce = 12.34, TotSpese = 10, TotIva = 4.91, TotDocum = 27.25, "
                                              "TotImpon = 22.34 WHERE NumRif = 1")
                                   .arg(QLatin1String(t)));
    if (f.inModifica)
        MettiInModifica(conn);
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 2, f.qta, true);
    ScegliSpesa(conn);
}

class NotaAperta : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        impostaFatture();
    }
    OperazioneInterrompibile operazione(const Forma &f)
    {
        OperazioneInterrompibile op;
        op.nome = f.nome;
        op.fixture = [f](const QString &conn) { Fixture(conn, f); };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaScelta();
        };
        op.recupera = [](const QString &conn, const QString &) {
            Recupera(conn, Famiglia::Vendite, "OrdVenDett", [] { LanciaScelta(); });
        };
        op.pulisci = [] { Chiudi(); };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [f, comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti;
            NoteComeAttese(rotti, conn, f);
            // Nothing delivered: no state from this run, the earlier run's "P" stays.
            Confronta(rotti, "ordine",
                      run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest WHERE NumRif = 4"), {"Stato"}),
                      {f.qta > 0 ? QStringLiteral("E") : QStringLiteral("P")});
            Confronta(rotti, "righe ordine",
                      run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                                          {"QtaEvasa", "StatoRiga", "FlagStato"}),
                      {QStringLiteral("5|E|0"), (f.qta > 0 ? QStringLiteral("3|E|0") : QStringLiteral("0|E|0"))});
            rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
            rotti << comeIntera(conn, cartella);
            return rotti;
        };
        return op;
    }
};

TEST_P(NotaAperta, ASettleOnlyPickMeetingANoteUnderTheUsersEditInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"chiusura di una riga, nota in modifica", true, 0}); });
}

TEST_P(NotaAperta, ADeliveringPickMeetingANoteUnderTheUsersEditInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"consegna di una riga, nota in modifica", true, 3}); });
}

TEST_P(NotaAperta, ASettleOnlyPickJoiningANoteWithTheOrdersEarlierLinesInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"chiusura di una riga, nota con righe dell'ordine", false, 0}); });
}

// Two orders of one run join the free note 1: order 1 (grouped like order 4), picked in full,
// writes its line into it; order 4, after it, writes nothing. The note's totals are those of its
// lines now; order 4 gets neither its charge again nor a state, although the note holds the
// earlier run's line of it and the run's lock on the note leads to it last. Crashed at every
// write and recovered through the window, every table ends as the run left alone leaves it.
TEST_P(NotaAperta, ASecondOrderJoiningANoteTheRunWroteIntoForAnEarlierOrderInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] {
        OperazioneInterrompibile op = operazione({"due ordini nella nota, il secondo senza righe", false, 0});
        op.fixture = [](const QString &conn) {
            Fixture(conn, {"", false, 0});
            const auto sql = [&](const char *s) { DbConn.EseguiSql(conn, QLatin1String(s)); };
            sql("INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, 1, 'S')");
            DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, "
                                                  "Livello2, Selez, QtaDaEva, ASaldo) VALUES ('mario', 2024, 1, 1, %1, %1, "
                                                  "'S', 10, 'S')")
                                       .arg(UtilLib.SqlVal(Variant(QStringLiteral("~ç~")), 8)));
        };
        op.recupera = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            goRsLock.reset();
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
            goRsLock.reset();
            // What the run did not reach is run again: a fulfilled order is left out of the pick
            // for that run.
            if (!rimaste.isEmpty() ||
                Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                           "(StatoRiga = 'E' OR FlagStato IN ('4', 'B'))")) != 0)
                return;
            const bool evaso =
                Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenTest WHERE NumRif = 1 AND Stato = 'E'")) != 0;
            const auto scelto = [&](const char *selez) {
                DbConn.EseguiSql(conn, QStringLiteral("UPDATE OrdVenEvaTest SET Selez = '%1' WHERE Utente = 'mario' AND "
                                                      "NumRif = 1")
                                           .arg(QLatin1String(selez)));
            };
            if (evaso)
                scelto("N");
            LanciaScelta();
            if (evaso)
                scelto("S");
            goRsLock.reset();
        };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti = TabelleCoordinamentoNonVuote(conn);
            Confronta(rotti, "ordini", run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest WHERE NumRif IN (1, 4) "
                                                                                "ORDER BY NumRif"),
                                                           {"NumRif", "Stato"}),
                      {QStringLiteral("1|E"), QStringLiteral("4|P")});
            Confronta(rotti, "nota 1",
                      run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett WHERE NumRif = 1 ORDER BY RigDet"),
                                          {"Articolo", "Qta", "NumRifProv"}),
                      {QStringLiteral("ART|5|4"), QStringLiteral("ART|10|1")});
            Confronta(rotti, "nota 1 totali", run_completo::Righe(conn, QLatin1String(kNota1), {"TotMerce", "TotSpese"}),
                      {QStringLiteral("75|10")});
            Confronta(rotti, "spese",
                      run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtSpese ORDER BY NumRif, Riga"),
                                          {"NumRif", "Spesa", "Importo"}),
                      {QStringLiteral("1|TR|10")});
            rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
            rotti << comeIntera(conn, cartella);
            return rotti;
        };
        return op;
    });
}

// Left alone, with the note under the edit: the run takes neither the note nor its lock, and
// the user's next run (order 3 in full) is not refused.
TEST_P(NotaAperta, TheUsersNextRunGoesAheadAfterAPickMeetingANoteUnderEdit)
{
    const Forma f{"", true, 0};
    Fixture(nome, f);
    const QStringList prima = RigheQuery(nome, QLatin1String(kNota1)) + RigheQuery(nome, QLatin1String(kModifica)) +
                              RigheQuery(nome, QLatin1String(kStaged));
    QStringList rotti;
    ComeLaNotaDiPrima(rotti, nome, f);
    ASSERT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
    ApriAiuto(nome);
    auto e = LanciaScelta();
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(RigheQuery(nome, QLatin1String(kNota1)) + RigheQuery(nome, QLatin1String(kModifica)) +
                  RigheQuery(nome, QLatin1String(kStaged)),
              prima);
    EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Gestione = '3'")), 0);
    ScegliSoloRiga(nome, QStringLiteral("mario"), FamigliaOrdVen(), 3, 1, 1, true);
    messaggi.azzera();
    e = LanciaScelta();
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtDett WHERE NumRifProv = 3"), {"NumRif", "Articolo"}),
              QStringList{QStringLiteral("2|ART2")});
}

// Left alone, a pick that delivers nothing joins invoice 1, which holds the earlier run's line,
// its bank charge and the order's charge: the invoice keeps every row and its totals as they
// were, the run's journal row and lock on it go, and the order keeps the earlier run's state.
TEST_P(NotaAperta, AJoinedInvoiceThatGetsNoLineFromTheRunKeepsItsTotals)
{
    Fixture(nome, {"", false, 0}, "FV");
    const auto fattura = [this] {
        return RigheQuery(nome, QStringLiteral("SELECT * FROM FatTest")) + RigheQuery(nome, QStringLiteral("SELECT * FROM FatDett")) +
               RigheQuery(nome, QStringLiteral("SELECT * FROM FatSpese")) + RigheQuery(nome, QStringLiteral("SELECT * FROM FatTestFe"));
    };
    const QStringList prima = fattura();
    ASSERT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM FatTest"), {"NumRif", "TotMerce", "TotDocum"}),
              QStringList{QStringLiteral("1|12.34|27.25")});
    ApriAiuto(nome);
    const auto e = LanciaScelta("FV");
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(fattura(), prima);
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest WHERE NumRif = 4"), {"Stato"}),
              QStringList{QStringLiteral("P")});
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                                  {"QtaEvasa", "StatoRiga"}),
              (QStringList{QStringLiteral("5|E"), QStringLiteral("0|E")}));
}

ORV_SU_OGNI_MOTORE(NotaAperta);

}  // namespace nota_aperta_test
}  // namespace
