// Break fields of quote headers: when a quote needs another document than the previous one.
#include "prev_prova.h"

namespace {

using CampiRotPrev = PrevDb;

// Each case runs the same sequence: read the first quote, compare, make it the old record, read
// the second, compare again.
TEST_P(CampiRotPrev, BreakByTheHeaderTermsAndTheGroupingRule)
{
    struct Caso {
        const char *regola;
        Campi primo, secondo;
        bool rottura;
        int16_t splitPay;
        const char *nome;
    };
    // In the joined case, "Ros" + "si via" and "Rossi" + " via" both give "Rossi via", so
    // differing fields still cause no break.
    const Caso casi[] = {
        {"S", {}, {}, false, 0, "same fields, rule S"},
        {"n", {}, {}, true, 0, "rule n"},
        {"O", {}, {}, false, 0, "rule O, same fields"},
        {"C", {{"Contratto", "K1"}}, {{"Contratto", "K2"}}, true, 0, "rule C, other contract"},
        {"S", {{"Contratto", "K1"}}, {{"Contratto", "K2"}}, false, 0, "rule S, other contract"},
        {"S", {{"Banca", "abc"}}, {{"Banca", "ABC"}}, false, 0, "case only"},
        {"S", {{"RagSoc", "Ros"}, {"IndirizzoSped", "si via"}}, {{"RagSoc", "Rossi"}, {"IndirizzoSped", " via"}}, false, 0,
         "name and address joined"},
        {"S", {{"IvaSosp", "S"}}, {{"IvaSosp", "N"}}, true, 0, "VAT suspension"},
        {"S", {{"IvaSosp", "S"}}, {{"IvaSosp", "N"}}, false, 2, "VAT suspension under split payment"},
        {"S", {{"PdcDicIntenti", Variant::null()}}, {{"PdcDicIntenti", ""}}, false, 0, "no declaration either way"},
        {"S", {{"PdcDicIntenti", "1"}}, {{"PdcDicIntenti", "2"}}, true, 0, "other declaration"},
    };
    // Runs on across the cases, so each gets its own pair: quotes 1 and 2, then 3 and 4.
    int32_t num = 0;
    for (const Caso &c : casi) {
        preventivo(++num, c.primo);
        preventivo(++num, c.secondo);
        // Only the pair just added has numbers this high; earlier pairs keep their own rule.
        esegui(QStringLiteral("UPDATE PreVenTest SET RagOrd = '%1' WHERE NumRif >= %2").arg(QLatin1String(c.regola)).arg(num - 1));
        // A new object per case, so no old record carries over from the previous one.
        scEvaPrev e;
        e.oiSplitPay = c.splitPay;
        scDbRs &rs = e.recs();
        const QString k = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlSelPre(false, 2024, num - 1).text());
        e.CampiRotLeggi(rs, k);
        EXPECT_TRUE(e.CampiRotDiversi().toBool()) << c.nome << ": the first quote breaks from the empty record";
        // Without this step the second quote would again be compared with the empty record and
        // break in every case.
        e.CampiRotNew2Old();
        rs.ChiudiRs(k);
        const QString k2 = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlSelPre(false, 2024, num).text());
        e.CampiRotLeggi(rs, k2);
        EXPECT_EQ(e.CampiRotDiversi().toBool(), c.rottura) << c.nome;
        rs.ChiudiRs(k2);
    }
}

ORV_SU_OGNI_MOTORE(CampiRotPrev);

}  // namespace
