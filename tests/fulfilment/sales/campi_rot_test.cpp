// Grouping of order headers: when an order needs another document than the previous one.
#include "eva_prova.h"

namespace {

using CampiRot = EvaDb;

// Each case inserts two orders and reads them in turn through one object, checking three
// comparisons: first order against nothing, against itself, then second against first.
TEST_P(CampiRot, BreakByGroupingRule)
{
    struct Caso {
        const char *regola;
        Campi primo, secondo;
        bool rottura;
        const char *nome;
    };
    // In the last case "Ros" + "si via" and "Rossi" + " via" both join to "Rossi via", so
    // differing fields still give no break.
    const Caso casi[] = {
        {"S", {}, {}, false, "same fields, rule S"},
        {"", {}, {}, false, "same fields, no rule"},
        {"N", {}, {}, true, "rule N"},
        {"O", {}, {}, true, "rule O, next order"},
        {"C", {{"Contratto", "K1"}}, {{"Contratto", "K1"}}, false, "rule C, same contract"},
        {"C", {{"Contratto", "K1"}}, {{"Contratto", "K2"}}, true, "rule C, other contract"},
        {"S", {{"Contratto", "K1"}}, {{"Contratto", "K2"}}, false, "rule S, other contract"},
        {"S", {{"Banca", "abc"}}, {{"Banca", "ABC"}}, false, "case only"},
        {"S", {{"Banca", "abc"}}, {{"Banca", "xyz"}}, true, "other bank"},
        {"S", {{"RagSoc", "Ros"}, {"IndirizzoSped", "si via"}}, {{"RagSoc", "Rossi"}, {"IndirizzoSped", " via"}}, false,
         "name and address joined"},
    };
    // Runs on across the cases, since the loop deletes no orders: the first case uses 1 and 2, the
    // tenth 19 and 20.
    int32_t num = 0;
    for (const Caso &c : casi) {
        ordine(++num, c.primo);
        esegui(QStringLiteral("UPDATE OrdVenTest SET RagOrd = '%1' WHERE NumRif = %2").arg(QLatin1String(c.regola)).arg(num));
        ordine(++num, c.secondo);
        esegui(QStringLiteral("UPDATE OrdVenTest SET RagOrd = '%1' WHERE NumRif = %2").arg(QLatin1String(c.regola)).arg(num));
        // A new object for each case, so that its first comparison meets an empty previous record.
        scEvaOrdVen e;
        scDbRs &rs = e.recs();
        const QString k = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlSelOrd(false, 2024, num - 1).text());
        e.CampiRotLeggi(rs, k);
        EXPECT_TRUE(e.CampiRotDiversi().toBool()) << c.nome << ": the first order breaks from the empty record";
        e.CampiRotNew2Old();
        // Only rule N breaks here; rule O needs another order, and the empty rule's first
        // character is the terminator, so false is expected.
        EXPECT_EQ(e.CampiRotDiversi().toBool(), *c.regola == 'N') << c.nome << ": the same order again";
        rs.ChiudiRs(k);
        const QString k2 = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlSelOrd(false, 2024, num).text());
        // The previous record is still the first order's, as nothing has been shifted since.
        e.CampiRotLeggi(rs, k2);
        EXPECT_EQ(e.CampiRotDiversi().toBool(), c.rottura) << c.nome;
        rs.ChiudiRs(k2);
    }
}

ORV_SU_OGNI_MOTORE(CampiRot);

}  // namespace
