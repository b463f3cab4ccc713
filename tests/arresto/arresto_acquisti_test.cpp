// A purchase-order run whose server is stopped at once while it says "Elaborazione terminata":
// the receipts, the orders' fulfilled quantities, the stock loaded and the quantities on order
// are all there when the server comes back, and nothing of the run is left locked or saved.
#include "arresto_prova.h"
#include "purchasing/eva_acq_prova.h"

namespace {
namespace arresto_acquisti_test {

using namespace acq;

class ArrestoAcquisti : public EvaAcqDb {
protected:
    void SetUp() override
    {
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a server to stop";
        EvaAcqDb::SetUp();
        if (IsSkipped())
            return;
        if (!arresto::ClusterGestibile())
            GTEST_SKIP() << "the tests' server is not one this test can stop and start";
        arresto::LogLento(nome, true);
        m_lento = true;
    }
    void TearDown() override
    {
        if (m_lento)
            arresto::LogLento(db->apri(), false);
        EvaAcqDb::TearDown();
    }
    bool m_lento = false;

    // Two orders, one of the year before, with stock, sized and non-stock lines; the sized
    // article of one size group (its orders' second level empty) or of two (`colore`).
    void prova(const char *colore)
    {
        ordine(nome, 1, {{"Anno", int16_t(2023)}});
        acq::riga(nome, 1, 1, "A1", 10, 5, {{"Anno", int16_t(2023)}});
        acq::riga(nome, 1, 2, "T1", 10, 10, {{"Anno", int16_t(2023)}});
        livello(nome, 1, 2, "S", 4, 10, {{"Anno", int16_t(2023)}});
        livello(nome, 1, 2, "M", 6, 10, {{"Anno", int16_t(2023)}});
        acq::riga(nome, 1, 3, "N1", 2, 3, {{"Anno", int16_t(2023)}});
        inserisci(nome, "PianoConti", {{"Gruppo", "04"}, {"Mastro", "01"}, {"Conto", "0002"}, {"Descrizione", "Altro"}});
        ordine(nome, 2, {{"ContoFor", "0002"}});
        acq::riga(nome, 2, 1, "A1", 10, 5, {{"QtaEvasa", 4.0}, {"StatoRiga", "P"}});
        acq::riga(nome, 2, 2, "T1", 4, 10);
        livello(nome, 2, 2, "S", 2, 10);
        livello(nome, 2, 2, "M", 2, 10);
        esegui(QStringLiteral("UPDATE OrdAcqLiv SET Livello2 = '%1'").arg(QLatin1String(colore)));
        if (*colore)
            esegui(QStringLiteral("UPDATE Articoli SET LivGruppo2 = 'CO' WHERE Articolo = 'T1'"));
        ordinatoIniziale(nome);

        const arresto::Esito e = arresto::FermaAllaFine(messaggi, QStringLiteral("Elaborazione terminata"),
                                                        [this] { return db->apri(); }, [this] { run(); });
        ASSERT_TRUE(e.fermato) << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(errori.toStdString(), "");
        ASSERT_EQ(Conta(e.conn, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE Stato = 'E'")), 2)
            << "the run did not receive both orders";
        EXPECT_EQ(e.dopo.join(QLatin1Char('\n')).toStdString(), e.prima.join(QLatin1Char('\n')).toStdString())
            << "work told done was lost with the server";
        EXPECT_EQ(TabelleCoordinamentoNonVuote(e.conn).join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(ProgressiviDiversiDaRiferimento(e.conn, true, 2024, 0, 2).join(QLatin1Char('\n')).toStdString(), "");
    }
};

TEST_P(ArrestoAcquisti, ReceiptsOfOneSizeGroupToldDoneAreThereAfterTheStop) { prova(""); }
TEST_P(ArrestoAcquisti, ReceiptsOfTwoSizeGroupsToldDoneAreThereAfterTheStop) { prova("U"); }

INSTANTIATE_TEST_SUITE_P(Motori, ArrestoAcquisti, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });

}  // namespace arresto_acquisti_test
}  // namespace
