// A quote run whose server is stopped at once while it says "Elaborazione terminata": the
// documents made from the quotes and the quotes' states are all there when the server comes
// back, and nothing of the run is left locked, journalled or saved.
#include "arresto_prova.h"
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/run_interrotto.h"

namespace {

class ArrestoPreventivi : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a server to stop";
        Base::SetUp();
        if (IsSkipped())
            return;
        if (!arresto::ClusterGestibile())
            GTEST_SKIP() << "the tests' server is not one this test can stop and start";
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        imposta(QStringLiteral("CauCon.GruppoVen"), QStringLiteral("04"));
        imposta(QStringLiteral("CauCon.MastroVen"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoVen"), QStringLiteral("0001"));
        gbArrUnitIntermedio = false;
        arresto::LogLento(nome, true);
        m_lento = true;
    }
    void TearDown() override
    {
        if (m_lento)
            arresto::LogLento(db->apri(), false);
        Base::TearDown();
    }
    bool m_lento = false;

    // Quotes 1 and 2 joined into one document, quote 3 into one of its own, of type `tipo`
    // ("BV", "FV") in the tables of `famiglia`.
    void prova(const char *tipo, const char *famiglia)
    {
        run_completo::Anagrafiche(nome);
        esegui(QStringLiteral("INSERT INTO TabIva (Iva, Descrizione, Aliquota, TipoIva, ApplBolloEse) VALUES ('E15', "
                              "'IVA E15', 0, '3', 'S')"));
        esegui(QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno, RegimeMargine) VALUES ('FV', 'F', "
                              "'+', 'N')"));
        run_completo::Azienda(nome);
        run_completo_prev::Preventivi(nome, "mario");
        run_interrotto::ApriAiuto(nome);

        const arresto::Esito e =
            arresto::FermaAllaFine(messaggi, QStringLiteral("Elaborazione terminata"), [this] { return db->apri(); },
                                   [tipo] { EXPECT_EQ(run_completo_prev::Lancia(tipo)->oiNumErrori, 0); });
        ASSERT_TRUE(e.fermato) << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(Conta(e.conn, QStringLiteral("SELECT COUNT(*) FROM PreVenTest WHERE Stato = 'E'")), 3)
            << "the run did not fulfil the quotes";
        ASSERT_EQ(Conta(e.conn, QStringLiteral("SELECT COUNT(*) FROM %1Test").arg(QLatin1String(famiglia))), 2);
        EXPECT_EQ(e.dopo.join(QLatin1Char('\n')).toStdString(), e.prima.join(QLatin1Char('\n')).toStdString())
            << "work told done was lost with the server";
        EXPECT_EQ(TabelleCoordinamentoNonVuote(e.conn).join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(ImpegniDiversiDaRiferimento(e.conn, 2024, 0, 2).join(QLatin1Char('\n')).toStdString(), "");
    }
};

TEST_P(ArrestoPreventivi, DeliveryNotesFromQuotesToldDoneAreThereAfterTheStop) { prova("BV", "Ddt"); }
TEST_P(ArrestoPreventivi, InvoicesFromQuotesToldDoneAreThereAfterTheStop) { prova("FV", "Fat"); }

INSTANTIATE_TEST_SUITE_P(Motori, ArrestoPreventivi, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });

}  // namespace
