// The server stopped at once (as a power cut stops it) right when a run tells the user it is
// done: what the user was told is done is all there when the server comes back. The runs'
// commits do not wait for the disk one by one; they must all be on disk before that message.
//
// The log writer of the server is slowed down for the test, so that a commit left in memory
// stays there until the stop instead of reaching the disk by luck.
#include <QProcess>

#include "fulfilment/sales/run_completo.h"
#include "platform/db/connessione.h"

namespace {

// The tests' cluster as the throw-away environment made it: its version and name.
bool clusterGestibile()
{
    return !qEnvironmentVariable("PG_CLUSTER_CONF_ROOT").isEmpty() && !qEnvironmentVariable("PGVERSION").isEmpty();
}

void cluster(const QStringList &comando)
{
    QStringList argomenti{qEnvironmentVariable("PGVERSION"), QStringLiteral("regress")};
    argomenti << comando;
    QProcess p;
    p.start(QStringLiteral("pg_ctlcluster"), argomenti);
    ASSERT_TRUE(p.waitForFinished(120000)) << "pg_ctlcluster " << comando.join(' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class ArrestoServer : public EvaDb {
protected:
    void SetUp() override
    {
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a server to stop";
        EvaDb::SetUp();
        if (IsSkipped())
            return;
        if (!clusterGestibile())
            GTEST_SKIP() << "the tests' server is not one this test can stop and start";
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
        DbConn.EseguiSql(nome, QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'"));
        DbConn.EseguiSql(nome, QStringLiteral("SELECT pg_reload_conf()"));
        m_lento = true;
    }
    void TearDown() override
    {
        if (m_lento) {
            const QString c = db->apri();
            DbConn.EseguiSql(c, QStringLiteral("ALTER SYSTEM RESET wal_writer_delay"));
            DbConn.EseguiSql(c, QStringLiteral("SELECT pg_reload_conf()"));
        }
        EvaDb::TearDown();
    }
    bool m_lento = false;

    // A whole run of three orders, the server stopped at once while the user reads that it
    // ended; then the server started again.
    void prova(bool fatture)
    {
        run_completo::Azienda(nome);
        bool fermato = false;
        messaggi.mentreMostra = [&](const QString &testo) {
            if (!fermato && testo.startsWith(QStringLiteral("Elaborazione terminata"))) {
                fermato = true;
                cluster({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
            }
        };
        const auto e = run_completo::Lancia(fatture ? "FV" : "BV", false);
        messaggi.mentreMostra = nullptr;
        cluster({QStringLiteral("start")});
        ASSERT_TRUE(fermato) << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
        const QString dopo = db->apri();
        EXPECT_EQ(run_completo::Differenze(dopo, fatture, false).join(QLatin1Char('\n')).toStdString(), "")
            << "work told done was lost with the server";
    }
};

TEST_P(ArrestoServer, DeliveryNotesToldDoneAreThereAfterTheStop) { prova(false); }
TEST_P(ArrestoServer, InvoicesToldDoneAreThereAfterTheStop) { prova(true); }

INSTANTIATE_TEST_SUITE_P(Motori, ArrestoServer, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });

}  // namespace
