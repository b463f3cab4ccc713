// The server stopped at once (as a power cut stops it) right when a run tells the user it is
// done: what the user was told is done is all there when the server comes back. The runs'
// commits do not wait for the disk one by one; they must all be on disk before that message.
// Stopped instead at that very wait, the run says it failed and why, never that it is done, and
// the recovery windows finish what it left.
#include "arresto_prova.h"
#include "fulfilment/sales/run_completo.h"
#include "recovery/recupero_da_finestra.h"

namespace {

class ArrestoServer : public EvaDb {
protected:
    void SetUp() override
    {
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a server to stop";
        EvaDb::SetUp();
        if (IsSkipped())
            return;
        if (!arresto::ClusterGestibile())
            GTEST_SKIP() << "the tests' server is not one this test can stop and start";
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
        arresto::LogLento(nome, true);
        m_lento = true;
    }
    void TearDown() override
    {
        if (m_lento)
            arresto::LogLento(db->apri(), false);
        EvaDb::TearDown();
    }
    bool m_lento = false;

    // A whole run of three orders, the server stopped at once while the user reads that it
    // ended; then the server started again.
    void prova(bool fatture)
    {
        run_completo::Azienda(nome);
        std::unique_ptr<scEvaOrdVen> run;
        const arresto::Esito e =
            arresto::FermaAllaFine(messaggi, QStringLiteral("Elaborazione terminata"), [this] { return db->apri(); },
                                   [&] { run = run_completo::Lancia(fatture ? "FV" : "BV", false); });
        ASSERT_TRUE(e.fermato) << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(run->miNumErrori, 0) << run->msErrori.toStdString();
        EXPECT_EQ(run_completo::Differenze(e.conn, fatture, false).join(QLatin1Char('\n')).toStdString(), "")
            << "work told done was lost with the server";
        EXPECT_EQ(e.dopo.join(QLatin1Char('\n')).toStdString(), e.prima.join(QLatin1Char('\n')).toStdString());
    }
};

TEST_P(ArrestoServer, DeliveryNotesToldDoneAreThereAfterTheStop) { prova(false); }
TEST_P(ArrestoServer, InvoicesToldDoneAreThereAfterTheStop) { prova(true); }

// The server stops at the wait for the disk before the run's end is told: the user is told the
// work may not have been written, with the cause, and nothing says it is done. Once the server
// is back, the recovery window and the run started again end as the uninterrupted run.
TEST_P(ArrestoServer, StoppedAtTheFinalWaitTheRunSaysSoAndTheRecoveryFinishesIt)
{
    run_completo::Azienda(nome);
    bool fermato = false;
    const auto c = DbConn.connessione(nome);
    c->impostaPrimaDiAttendere([&] {
        if (!fermato) {
            fermato = true;
            arresto::Ferma();
        }
    });
    const auto run = run_completo::Lancia("BV", false);
    c->impostaPrimaDiAttendere({});
    if (fermato)
        arresto::Avvia();
    ASSERT_TRUE(fermato);
    const QStringList testi = messaggi.tuttiITesti();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata"))) << testi.join('|').toStdString();
    EXPECT_GT(run->miNumErrori, 0);
    EXPECT_EQ(testi.filter(QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: ")).size(), 1)
        << testi.join('|').toStdString();

    // The user opens the recovery window once the server is back.
    const QString dopo = db->apri();
    gsNomeConn = dopo;
    AiutoLib = std::make_shared<AiutoLibreria>();
    AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, dopo, DbConn.DbDao(dopo), glColNormale, glColErrore,
                          QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join('\n').toStdString();
    goRsLock.reset();
    if (Conta(dopo, QStringLiteral("SELECT COUNT(*) FROM OrdVenTest WHERE Stato IS NULL OR Stato <> 'E'")) > 0)
        run_completo::Lancia("BV", false);
    EXPECT_EQ(run_completo::Differenze(dopo, false, false).join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Motori, ArrestoServer, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });

}  // namespace
