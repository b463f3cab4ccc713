// Whole runs of three orders, automatic and manual, into delivery notes and into invoices: the
// documents grouped as the orders' keys say, with their lines, charges, bank and stamp rows and
// footer totals, the orders fulfilled, their commitments released, nothing left locked,
// journalled or saved.
#include "run_completo.h"

namespace {

class RunCompleto : public EvaDb {
protected:
    void SetUp() override
    {
        EvaDb::SetUp();
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
    }
    void prova(bool fatture, bool manuale)
    {
        try {
            run_completo::Azienda(nome);
        } catch (...) {
            ADD_FAILURE() << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
            throw;
        }
        if (manuale)
            run_completo::SelezioneManuale(nome, "mario");
        const auto e = run_completo::Lancia(fatture ? "FV" : "BV", manuale);
        EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
        EXPECT_EQ(run_completo::Differenze(nome, fatture, manuale).join(QLatin1Char('\n')).toStdString(), "");
        const char *f = fatture ? "Fat" : "Ddt";
        for (int32_t n : {1, 2}) {
            const auto piede = calcola(f, n);
            EXPECT_EQ(valore(QStringLiteral("SELECT * FROM %1Test WHERE NumRif = %2").arg(QLatin1String(f)).arg(n),
                             QStringLiteral("TotDocum"))
                          .toCurrency(),
                      piede->odTotFattura);
            EXPECT_NE(piede->odTotFattura, Currency{});
        }
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    }
};

TEST_P(RunCompleto, AutomaticIntoDeliveryNotes) { prova(false, false); }
TEST_P(RunCompleto, AutomaticIntoInvoices) { prova(true, false); }
TEST_P(RunCompleto, ManualIntoDeliveryNotes) { prova(false, true); }
TEST_P(RunCompleto, ManualIntoInvoices) { prova(true, true); }

ORV_SU_OGNI_MOTORE(RunCompleto);

}  // namespace
