// Break fields of quote headers: the header terms a target document carries, compared between
// the current quote and the previous one.
#include "fulfilment/quotes/eva_prev.h"

namespace {

// Source columns of fields 1 to 25; field 5 depends on split payment, field 12 joins two
// columns, field 25 is the declaration of intent read raw.
const char *const kColonne[25] = {
    "GruppoCli", "MastroCli", "ContoCli", "MagazzProv", "IvaSosp",     "PrezziIvati",  "Iva",
    "Pagamento", "ScontoPag", "Banca",    "IndSped",    "RagSoc",      "Vettore",      "Resa",
    "Agente1",   "Agente2",   "Moneta",   "Lingua",     "MagazzDest",  "RagOrd",       "Contratto",
    "CIG",       "CUP",       "ScoPagSuDett", "PdcDicIntenti"};

}  // namespace

void scEvaPrev::CampiRotLeggi(scDbRs &pgRecs, const QString &psRid)
{
    const auto campo = [&](const QString &c) { return pgRecs.LeggiCampo(psRid, QStringLiteral("PreVenTest.") + c).text(); };
    for (int i = 0; i < 25; ++i) {
        if (i == 4 && oiSplitPay == 2) {
            mtRotNew.testi[i] = QStringLiteral("N");
        } else if (i == 11) {
            mtRotNew.testi[i] = campo(QStringLiteral("RagSoc")) + campo(QStringLiteral("IndirizzoSped"));
        } else if (i == 24) {
            const Variant dic = pgRecs.LeggiCampoNull(psRid, QStringLiteral("PreVenTest.PdcDicIntenti"));
            mtRotNew.testi[i] = dic.isNull() ? QString() : dic.text();
        } else {
            mtRotNew.testi[i] = campo(QLatin1String(kColonne[i]));
        }
    }
}

void scEvaPrev::CampiRotNew2Old() { mtRotOld = mtRotNew; }

Variant scEvaPrev::CampiRotDiversi()
{
    constexpr int kRegola = 19;     // RagOrd
    constexpr int kContratto = 20;  // Contratto
    const auto uguali = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (int i = 0; i < 25; ++i)
        if (i != kContratto && !uguali(mtRotNew.testi[i], mtRotOld.testi[i]))
            return true;
    const QString &regola = mtRotNew.testi[kRegola];
    if (uguali(regola, QStringLiteral("N")))
        return true;
    return uguali(regola, QStringLiteral("C")) && !uguali(mtRotNew.testi[kContratto], mtRotOld.testi[kContratto]);
}
