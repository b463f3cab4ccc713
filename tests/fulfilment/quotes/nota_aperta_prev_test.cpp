// A quote run that meets an open delivery note of the quote's customer which is not wholly its
// own. Quote 4 (copied from order 4: 5 of ART at 5.00, 3 of ART2 at 100.00, grouped like the
// customer's notes) carries a transport charge of 10.00; an earlier run of "mario" delivered its
// line 1 with the charge into delivery note 1, left open; mario picks the charge again and line
// 2 only. Either note 1 is under mario's own interrupted edit (its lock kind "D", program "D",
// stage "8", no parent, a line staged in DdtDettApp), and the run must neither write into it nor
// take its lock; or it is free, and a pick that delivers nothing joins it and writes nothing into
// it: the note stays exactly as it was, totals included, and the quote gets neither its charge
// again nor a state. Crashed at every write and recovered through the quote window as a user
// would, every table ends as the run left alone leaves it.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/nota_aperta.h"
#include "support/scelta_aperti.h"

namespace {
namespace nota_aperta_prev_test {

using namespace nota_aperta;

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

void LanciaScelta() { run_completo_prev::Lancia("BV", true); }

// Quote 4's charge picked by mario, not yet carried.
void ScegliSpesa(const QString &conn)
{
    DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM PreVenEvaSpese WHERE Utente = 'mario'"));
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO PreVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) VALUES "
                                          "('mario', 2024, 4, 1, 'S')"));
}

void Fixture(const QString &conn, const Forma &f)
{
    run_completo::AziendaSu(conn, false, [&] { run_completo::OrdineDueRighe(conn, 4); });
    const auto sql = [&](const char *s) { DbConn.EseguiSql(conn, QLatin1String(s)); };
    sql("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('PV', 'P', 'BV')");
    run_completo_prev::Preventivo(conn, 4, 4, "0001", "mario");
    sql("UPDATE PreVenTest SET RagOrd = 'S' WHERE NumRif = 4");
    sql("INSERT INTO PreVenSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (2024, 4, 1, 'TR', '22', 10)");
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 1, 5, true);
    ScegliSpesa(conn);
    const QString prima = gsNomeConn;
    gsNomeConn = conn;
    ApriAiuto(conn);
    LanciaScelta();
    Chiudi();
    gsNomeConn = prima;
    sql("UPDATE DdtTest SET TotMerce = 12.34, TotSpese = 10, TotIva = 4.91, TotDocum = 27.25, TotImpon = 22.34 "
        "WHERE NumRif = 1");
    if (f.inModifica)
        MettiInModifica(conn);
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 2, f.qta, true);
    ScegliSpesa(conn);
}

class NotaApertaPrev : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        gbArrUnitIntermedio = false;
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
            Recupera(conn, Famiglia::Preventivi, "PreVenDett", LanciaScelta);
        };
        op.pulisci = [] { Chiudi(); };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [f, comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti;
            NoteComeAttese(rotti, conn, f);
            Confronta(rotti, "preventivo",
                      run_completo::Righe(conn, QStringLiteral("SELECT * FROM PreVenTest WHERE NumRif = 4"), {"Stato"}),
                      {f.qta > 0 ? QStringLiteral("E") : QStringLiteral("P")});
            Confronta(rotti, "righe preventivo",
                      run_completo::Righe(conn, QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                                          {"QtaEvasa", "StatoRiga"}),
                      {QStringLiteral("5|E"), (f.qta > 0 ? QStringLiteral("3|E") : QStringLiteral("0|E"))});
            rotti << comeIntera(conn, cartella);
            return rotti;
        };
        return op;
    }
};

TEST_P(NotaApertaPrev, ASettleOnlyPickMeetingANoteUnderTheUsersEditInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"chiusura di una riga, nota in modifica", true, 0}); });
}

TEST_P(NotaApertaPrev, ADeliveringPickMeetingANoteUnderTheUsersEditInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"consegna di una riga, nota in modifica", true, 3}); });
}

TEST_P(NotaApertaPrev, ASettleOnlyPickJoiningANoteWithTheQuotesEarlierLinesInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"chiusura di una riga, nota con righe del preventivo", false, 0}); });
}

// Left alone, with the note under the edit: the run takes neither the note nor its lock, nothing
// of it is left for the recovery, and the user's next run goes ahead.
TEST_P(NotaApertaPrev, TheUsersNextRunGoesAheadAfterAPickMeetingANoteUnderEdit)
{
    const Forma f{"", true, 0};
    Fixture(nome, f);
    QStringList rotti;
    ComeLaNotaDiPrima(rotti, nome, f);
    ASSERT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
    ApriAiuto(nome);
    LanciaScelta();
    ComeLaNotaDiPrima(rotti, nome, f);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Gestione = '5'")), 0);
    EXPECT_TRUE(RecuperaDaFinestra(Famiglia::Preventivi).isEmpty());
    // Line 1 of quote 4 is delivered: the user picks line 2 in full now.
    ScegliSoloRiga(nome, QStringLiteral("mario"), FamigliaPrev(), 4, 2, 3, true);
    messaggi.azzera();
    LanciaScelta();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtDett WHERE NumRif <> 1"), {"NumRif", "Articolo", "Qta"}),
              QStringList{QStringLiteral("2|ART2|3")});
    ComeLaNotaDiPrima(rotti, nome, f);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
}

ORV_SU_OGNI_MOTORE(NotaApertaPrev);

}  // namespace nota_aperta_prev_test
}  // namespace
