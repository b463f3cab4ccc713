// A fulfilment run (of sales orders, of quotes, a goods receipt of purchase orders) that meets a
// row another session of the server holds, for longer than the program waits: each try of the
// order's work waits once on the server for the whole wait, is never sent again to wait once
// more, and fails as locked; the run takes the order up again from a fresh read. When the other
// lets go during a take-up, the run goes on and ends as it does untouched; when the other holds on
// through every take-up, the run ends as it does on any conflict that goes on, and the recovery
// and the user's next run leave every table as the run untouched does: nothing is lost.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

#include "eva_acq_prova.h"
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/record_cambiato.h"
#include "recovery/recupero_da_finestra.h"
#include "support/attese_server.h"

namespace {
namespace attese_run_test {

// ms the program waits for the other session, at each statement: short, so that eleven tries of
// an order's work keep the test short.
constexpr int Attesa = 300;

// The tries of one order's work that meets the other at each of them: the first and ten take-ups.
constexpr int Tentativi = 11;

// What a run met by another session's lock came to.
struct Esito {
    QString errori;     // what the run listed
    int attese = 0;     // the waits of the run's session on the server, each counted once
    int sguardi = 0;    // the looks that found the session waiting
    qint64 ms = 0;      // from the run's start to its end
};

// Runs `lancia` (it answers the errors the run listed) on the program's connection `conn` while
// another session of `db` holds what `blocca` locks, in a transaction of its own. The other lets
// go once the run's session has begun its `lasciaDopo`-th wait on the server; 0: only after the
// run has ended.
Esito ConAltroCheTiene(DatabaseProva &db, const QString &conn, const QString &blocca, int lasciaDopo,
                       const std::function<QString()> &lancia)
{
    const QString altra = db.apri();
    const QString osserva = db.apri();
    DbConn.ImpostaAttesaBlocco(conn, Attesa);
    DbConn.IniziaTransazione(altra);
    DbConn.EseguiSql(altra, blocca);
    bool tenuto = true;
    AtteseSulServer attese(conn, osserva);
    // The waits are seen from the program's timers, served while a statement waits.
    QTimer campione;
    campione.setInterval(10);
    QObject::connect(&campione, &QTimer::timeout, [&] {
        if (!tenuto)
            return;
        attese.guarda();
        if (lasciaDopo > 0 && attese.attese() >= lasciaDopo) {
            DbConn.AnnullaTransazione(altra);
            tenuto = false;
        }
    });
    Esito e;
    QElapsedTimer orologio;
    orologio.start();
    campione.start();
    e.errori = lancia();
    e.ms = orologio.elapsed();
    campione.stop();
    if (tenuto)
        DbConn.AnnullaTransazione(altra);
    e.attese = attese.attese();
    e.sguardi = attese.volteInAttesa();
    DbConn.Chiudi(altra);
    DbConn.Chiudi(osserva);
    return e;
}

// What is the same for every run: the other let go at the third try, which went through; the
// run ends as untouched, having waited on the server once at each try and no more.
void LasciatoAlTerzoTentativo(const Esito &e, const ScriptedMessages &messaggi)
{
    EXPECT_EQ(e.errori.toStdString(), "");
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
        << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(e.attese, 3);
    // Two waits ran out whole before the third try.
    EXPECT_GE(e.ms, 2 * Attesa);
}

// ... and the other held on through every try: one wait on the server at each, each seen waiting
// again and again (never a wait given up early and the statement sent again), and every wait
// ran out whole.
void TenutoPerOgniTentativo(const Esito &e)
{
    EXPECT_EQ(e.attese, Tentativi) << e.errori.toStdString();
    EXPECT_GE(e.sguardi, 2 * Tentativi);
    EXPECT_GE(e.ms, Tentativi * Attesa);
}

// Sales orders 1 to 3 and quotes 1 to 3 copied from them (1 and 2 grouped in one document, 3
// never grouped), as the runs of whole orders and quotes have them.
class AtteseVendite : public EvaDb {
protected:
    void SetUp() override
    {
        EvaDb::SetUp();
        if (IsSkipped())
            return;
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a file database has no rows of its own to hold: its writer holds it whole";
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
        run_completo::Azienda(nome);
        run_completo_prev::Preventivi(nome, "anna");
    }
};
ORV_SU_OGNI_MOTORE(AtteseVendite);

// An automatic run into delivery notes of every sales order, and of every quote, met by another
// session holding the lines of the third (a document of its own). Each case on a fresh copy of
// the company.
TEST_P(AtteseVendite, ARunMeetingARowHeldByAnotherWaitsOnceOnTheServerAtEachTry)
{
    struct Run {
        const char *nome;
        const char *blocca;    // what the other session holds
        const char *ordine;    // how the run names the order it met the other at
        Famiglia famiglia;
        std::function<QString()> lancia;
    };
    // The orders or quotes and the delivery notes, the commitments against the recompute.
    const auto fotografia = [](const QString &conn) {
        return RigheQuery(conn, QStringLiteral("SELECT 'ordine ' || NumRif || '|' || COALESCE(Stato, '') FROM OrdVenTest "
                                               "ORDER BY NumRif")) +
               RigheQuery(conn, QStringLiteral("SELECT 'riga ' || NumRif || '|' || RigLiv || '|' || QtaEvasa || '|' || "
                                               "COALESCE(StatoRiga, '') FROM OrdVenDett ORDER BY NumRif, RigLiv")) +
               run_completo_prev::Fotografia(conn, "Ddt") + ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    };
    const Run runs[] = {
        {"ordini", "UPDATE OrdVenDett SET Qta = Qta WHERE Anno = 2024 AND NumRif = 3", "Ordini vendita n.rif 3 anno 2024",
         Famiglia::Vendite, [] { return run_completo::Lancia("BV", false)->msErrori; }},
        {"preventivi", "UPDATE PreVenDett SET Qta = Qta WHERE Anno = 2024 AND NumRif = 3", "Preventivi n.rif 3 anno 2024",
         Famiglia::Preventivi, [] { return run_completo_prev::Lancia("BV")->osErrori; }},
    };
    DbConn.Chiudi(nome);
    for (const Run &r : runs) {
        SCOPED_TRACE(r.nome);
        QStringList intera;
        {
            std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(*db);
            const QString conn = copia->apri();
            record_cambiato::ConnessioneDelRun(conn, menu, messaggi);
            ASSERT_EQ(r.lancia().toStdString(), "");
            goRsLock.reset();
            intera = fotografia(conn);
            DbConn.Chiudi(conn);
        }
        for (const int lasciaDopo : {3, 0}) {
            SCOPED_TRACE(lasciaDopo ? "lasciato al terzo tentativo" : "tenuto per ogni tentativo");
            std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(*db);
            const QString conn = copia->apri();
            record_cambiato::ConnessioneDelRun(conn, menu, messaggi);
            const Esito e = ConAltroCheTiene(*copia, conn, QLatin1String(r.blocca), lasciaDopo, r.lancia);
            goRsLock.reset();
            if (lasciaDopo) {
                LasciatoAlTerzoTentativo(e, messaggi);
            } else {
                TenutoPerOgniTentativo(e);
                // The lines are written after the order's document: the run stops there, leaving
                // the order to the recovery, which finishes it.
                record_cambiato::FineDopoOgniTentativo(false, QLatin1String(r.ordine), e.errori, messaggi, conn);
                messaggi.azzera();
                EXPECT_EQ(RecuperaDaFinestra(r.famiglia).join(QLatin1Char('\n')).toStdString(), "");
                goRsLock.reset();
                EXPECT_EQ(r.lancia().toStdString(), "");
                goRsLock.reset();
            }
            EXPECT_EQ(TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(fotografia(conn).join(QLatin1Char('\n')).toStdString(), intera.join(QLatin1Char('\n')).toStdString());
            DbConn.Chiudi(conn);
        }
    }
    nome = db->apri();
    gsNomeConn = nome;
}

// Purchase orders 1 to 3 of 10 pieces of A1 each, from one supplier.
class AtteseAcquisti : public EvaAcqDb {
protected:
    void SetUp() override
    {
        EvaAcqDb::SetUp();
        if (IsSkipped())
            return;
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a file database has no rows of its own to hold: its writer holds it whole";
    }
    void ordiniDaCapo()
    {
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "ArticoliProg", "MovMagTes", "MovMagDett",
                              "MovMagLiv", "MovMagDettApp", "MovMagLivApp", "ArticoliFor", "ArticoliCosti", "LockGest",
                              "AppoggioTemp", "DocDaElab"})
            DbConn.EseguiSql(nome, QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (int32_t n : {1, 2, 3}) {
            acq::ordine(nome, n);
            acq::riga(nome, n, 1, "A1", 10, 5);
        }
        acq::ordinatoIniziale(nome);
        goRsLock.reset();
        messaggi.azzera();
    }
    // The receipts' rows and the orders, row by row as text.
    QStringList fotografia()
    {
        return RigheQuery(nome, QStringLiteral("SELECT 'mov ' || NumRifProv || '|' || RigaRifProv || '|' || Qta FROM "
                                               "MovMagDett ORDER BY 1")) +
               RigheQuery(nome, QStringLiteral("SELECT 'dett ' || NumRif || '|' || RigLiv || '|' || QtaEvasa || '|' || "
                                               "COALESCE(StatoRiga, '') || '|' || COALESCE(FlagStato, '') FROM OrdAcqDett "
                                               "ORDER BY 1")) +
               RigheQuery(nome, QStringLiteral("SELECT 'tes ' || NumRif || '|' || COALESCE(Stato, '') FROM OrdAcqTes "
                                               "ORDER BY 1"));
    }
};
ORV_SU_OGNI_MOTORE(AtteseAcquisti);

// An automatic goods receipt of every purchase order met by another session holding the line of
// the third.
TEST_P(AtteseAcquisti, AGoodsReceiptMeetingARowHeldByAnotherWaitsOnceOnTheServerAtEachTry)
{
    ordiniDaCapo();
    run();
    ASSERT_EQ(errori.toStdString(), "");
    const QStringList intera = fotografia();
    for (const int lasciaDopo : {3, 0}) {
        SCOPED_TRACE(lasciaDopo ? "lasciato al terzo tentativo" : "tenuto per ogni tentativo");
        ordiniDaCapo();
        const Esito e = ConAltroCheTiene(*db, nome, QStringLiteral("UPDATE OrdAcqDett SET Qta = Qta WHERE Anno = 2024 AND NumRif = 3"),
                                         lasciaDopo, [this] {
                                             run();
                                             return errori;
                                         });
        goRsLock.reset();
        if (lasciaDopo) {
            LasciatoAlTerzoTentativo(e, messaggi);
        } else {
            TenutoPerOgniTentativo(e);
            // The line is written after the order's receipt: the run stops there, listing the
            // lock once (not once a try), and leaves the order to the recovery, which finishes it.
            EXPECT_TRUE(e.errori.startsWith(QStringLiteral("Errore n°3260 "))) << e.errori.toStdString();
            EXPECT_EQ(e.errori.count(QStringLiteral("Errore n°")), 1) << e.errori.toStdString();
            EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
                << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(TabelleCoordinamentoNonVuote(nome).isEmpty());
            messaggi.azzera();
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Acquisti).join(QLatin1Char('\n')).toStdString(), "");
            goRsLock.reset();
            run();
            goRsLock.reset();
            EXPECT_EQ(errori.toStdString(), "");
        }
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(fotografia().join(QLatin1Char('\n')).toStdString(), intera.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(ordinatoDiverso().join(QLatin1Char('\n')).toStdString(), "");
    }
}

}  // namespace attese_run_test
}  // namespace
