#include "commitments/progressivi.h"

#include "platform/db/dbrs.h"
#include "platform/utillib.h"

namespace {

std::function<void()> &aggancio()
{
    static std::function<void()> a;
    return a;
}

}  // namespace

ColonneProgressivo ColonneProgressivo::clienti()
{
    return {QStringLiteral("QtaImpCli"), QStringLiteral("ValImpCliLire"), QStringLiteral("ValImpCli")};
}

ColonneProgressivo ColonneProgressivo::fornitori()
{
    return {QStringLiteral("QtaOrdFor"), QStringLiteral("ValOrdForLire"), QStringLiteral("ValOrdFor")};
}

void impostaPrimaDiSalvareProgressivo(std::function<void()> a) { aggancio() = std::move(a); }

void NuovoProgressivo(scDbRs &rs, const QString &chiave, const Variant &anno, const Variant &magazzino,
                      const Variant &articolo, const Variant &livello1, const Variant &livello2)
{
    rs.NuovoRec(chiave);
    rs.ScriviCampo(chiave, QStringLiteral("Anno"), anno);
    rs.ScriviCampo(chiave, QStringLiteral("Magazzino"), magazzino);
    rs.ScriviCampo(chiave, QStringLiteral("Articolo"), articolo);
    rs.ScriviCampo(chiave, QStringLiteral("Livello1"), livello1);
    rs.ScriviCampo(chiave, QStringLiteral("Livello2"), livello2);
}

void AggiungiAlProgressivo(scDbRs &rs, const QString &k, const ColonneProgressivo &col, Currency qta,
                           Currency valLire, Currency valEuro, bool azzeraValori)
{
    rs.ModificaRec(k);
    const Currency nuovaQta = UtilLib.ValCur(rs.LeggiCampo(k, col.qta)) + qta;
    rs.ScriviCampo(k, col.qta, nuovaQta.toDouble());
    if (azzeraValori && nuovaQta <= Currency{}) {
        rs.ScriviCampo(k, col.valLire, 0.0);
        rs.ScriviCampo(k, col.valEuro, 0.0);
    } else {
        rs.ScriviCampo(k, col.valLire, (UtilLib.ValCur(rs.LeggiCampo(k, col.valLire)) + valLire).toDouble());
        rs.ScriviCampo(k, col.valEuro, (UtilLib.ValCur(rs.LeggiCampo(k, col.valEuro)) + valEuro).toDouble());
    }
    if (aggancio()) {
        auto a = std::move(aggancio());
        aggancio() = nullptr;
        a();
    }
    rs.AggiornaRec(k);
}
