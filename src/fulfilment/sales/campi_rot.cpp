// Grouping of order headers by control break: an order may share the previous order's
// document only when the fields the document header carries agree and its grouping rule
// allows it.
#include "fulfilment/sales/eva_ord_ven.h"

namespace {

// Source columns of fields 1 to 24; field 12 joins two columns, field 5 depends on split payment.
const char *const kColonne[24] = {
    "GruppoCli", "MastroCli", "ContoCli", "MagazzProv", "IvaSosp", "PrezziIvati", "Iva",     "Pagamento",
    "ScontoPag", "Banca",     "IndSped",  "RagSoc",     "Vettore", "Resa",        "Agente1", "Agente2",
    "Moneta",    "Lingua",    "MagazzDest", "RagOrd",   "OrdAperto", "Contratto", "CIG",     "CUP"};
constexpr int kRegola = 19;    // field 20
constexpr int kContratto = 21; // field 22

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

void scEvaOrdVen::CampiRotLeggi(scDbRs &pgRecs, const QString &psRid)
{
    const auto campo = [&](const QString &c) { return pgRecs.LeggiCampo(psRid, QStringLiteral("OrdVenTest.") + c).text(); };
    for (int i = 0; i < 24; ++i) {
        if (i == 4 && oiSplitPay == 2)
            mCampiNew.testi[i] = QStringLiteral("N");
        else if (i == 11)
            mCampiNew.testi[i] = campo(QStringLiteral("RagSoc")) + campo(QStringLiteral("IndirizzoSped"));
        else
            mCampiNew.testi[i] = campo(QLatin1String(kColonne[i]));
    }
    mCampiNew.anno = pgRecs.LeggiCampo(psRid, QStringLiteral("OrdVenTest.Anno")).toInteger();
    mCampiNew.numRif = pgRecs.LeggiCampo(psRid, QStringLiteral("OrdVenTest.NumRif")).toLong();
    mCampiNew.scoPagSuDett = campo(QStringLiteral("ScoPagSuDett"));
    const Variant dic = pgRecs.LeggiCampoNull(psRid, QStringLiteral("OrdVenTest.PdcDicIntenti"));
    mCampiNew.pdcDicIntenti = dic.isNull() ? QString() : dic.text();
}

void scEvaOrdVen::CampiRotNew2Old() { mCampiOld = mCampiNew; }

Variant scEvaOrdVen::CampiRotDiversi()
{
    for (int i = 0; i < 24; ++i)
        if (i != kContratto && !uguali(mCampiNew.testi[i], mCampiOld.testi[i]))
            return true;
    if (!uguali(mCampiNew.scoPagSuDett, mCampiOld.scoPagSuDett) || !uguali(mCampiNew.pdcDicIntenti, mCampiOld.pdcDicIntenti))
        return true;
    const QString &regola = mCampiNew.testi[kRegola];
    if (uguali(regola, QStringLiteral("N")))
        return true;
    if (uguali(regola, QStringLiteral("O")))
        return mCampiNew.anno != mCampiOld.anno || mCampiNew.numRif != mCampiOld.numRif;
    if (uguali(regola, QStringLiteral("C")))
        return !uguali(mCampiNew.testi[kContratto], mCampiOld.testi[kContratto]);
    return false;
}
