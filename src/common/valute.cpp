// Rounding tables and currency settings; the conversions themselves are in conversioni.cpp.
#include "common/valute.h"

#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

// Marks a table without rows: caricaTabella stores it as the only mode and LeggiTabArrot tests for
// it.
const QString kNessuno = QStringLiteral("Nessuno");

// The two tables live for the whole run: read on first use, never refreshed.
TabArrot &tabLire()
{
    static TabArrot t;
    return t;
}

TabArrot &tabEuro()
{
    static TabArrot t;
    return t;
}

bool tabellaLire(const QString &psTipoTab)
{
    return testoUguale(psTipoTab, QStringLiteral("L"));
}

void caricaTabella(const QString &psTipoTab, TabArrot &tab)
{
    // Types other than "L" read the Euro table. The order by FinoA is essential, since
    // LeggiTabArrot stops at the first band that reaches the amount.
    const QString sql = QStringLiteral("Select * from") + (tabellaLire(psTipoTab) ? QStringLiteral(" ArrotLire")
                                                                                    : QStringLiteral(" ArrotEuro"))
                        + QStringLiteral(" Order By FinoA");
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false),
                                Variant(int32_t(TipoRs::SolaLettura)));
    TabArrot letta;
    if (rs.RsVuoto(k)) {
        letta.tipoArrot = {kNessuno};
    } else {
        const auto n = static_cast<size_t>(rs.ContaRec(k));
        letta.finoA.reserve(n);
        letta.valArrot.reserve(n);
        letta.tipoArrot.reserve(n);
        rs.PrimoRec(k);
        while (!rs.FineRs(k)) {
            letta.finoA.push_back(rs.LeggiCampo(k, QStringLiteral("FinoA")).toDouble());
            letta.valArrot.push_back(rs.LeggiCampo(k, QStringLiteral("ValArrot")).toDouble());
            letta.tipoArrot.push_back(rs.LeggiCampo(k, QStringLiteral("TipoArrot")).text());
            rs.ProssimoRec(k);
        }
    }
    rs.ChiudiRs(k);
    // The table is built apart and moved in only at the end, so an error while reading leaves tab
    // untouched. The move also leaves caricata false; setting it is up to the caller.
    tab = std::move(letta);
}

}  // namespace

Variant LeggiTabArrot(const Variant &pvImporto, const QString &psTipoTab, TabArrot &tab)
{
    // A caller with its own table must set caricata after the first call, or the database is read
    // at each rounding.
    if (!tab.caricata)
        caricaTabella(psTipoTab, tab);
    if (!tab.tipoArrot.empty() && tab.tipoArrot.front() != kNessuno) {
        // Starts from the last band, which stays in force when the amount exceeds all the bounds.
        QString modo = tab.tipoArrot.back();
        double passo = tab.valArrot.back();
        const double importo = UtilLib.ValDbl(pvImporto, false);
        for (size_t i = 0; i < tab.finoA.size(); ++i) {
            // The bound belongs to its band: with bounds 100 and 500, an amount of 100 takes the
            // first band, 100.01 the second and 900 the last.
            if (tab.finoA[i] >= importo) {
                modo = tab.tipoArrot[i];
                passo = tab.valArrot[i];
                break;
            }
        }
        return UtilLib.Arrotonda(pvImporto, modo, passo);
    }
    // With 2 decimals the position passed is -2, so the amount goes to the nearest 0.01.
    const int decimali = tabellaLire(psTipoTab) ? giNumDecLire : giNumDecEuro;
    return UtilLib.Arrotonda(pvImporto, QStringLiteral("A"), 1, -decimali);
}

Variant ArrotTab(const Variant &pvImporto, const QString &psTipoTab)
{
    TabArrot &tab = tabellaLire(psTipoTab) ? tabLire() : tabEuro();
    const Variant r = LeggiTabArrot(pvImporto, tabellaLire(psTipoTab) ? QStringLiteral("L") : QStringLiteral("E"), tab);
    // Set only after the rounding succeeded; if the read raises, the next call tries again.
    tab.caricata = true;
    return r;
}

void DimenticaTabArrot()
{
    // A fresh TabArrot has caricata false, and this is what triggers the new read.
    tabLire() = TabArrot{};
    tabEuro() = TabArrot{};
}

long LeggiMoneta(const QString &psMoneta, Variant *pvNumDecGest, Variant *pvNumDec, QString &psOperatore,
                 QString &psCee)
{
    const QString sql = QStringLiteral("Select * from Monete") + QStringLiteral(" where moneta = ")
                        + UtilLib.SqlVal(Variant(psMoneta), 8);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false),
                                Variant(int32_t(TipoRs::SolaLettura)));
    // These defaults survive only when the currency has no row; otherwise the row's values replace
    // all four.
    long numDec = 2;
    long numDecGest = 2;
    psOperatore = QStringLiteral("/");
    psCee = QStringLiteral("N");
    if (!rs.RsVuoto(k)) {
        numDec = rs.LeggiCampo(k, QStringLiteral("NumDec")).toLong();
        numDecGest = rs.LeggiCampo(k, QStringLiteral("NumDecGest")).toLong();
        psOperatore = rs.LeggiCampo(k, QStringLiteral("Operatore")).text();
        psCee = rs.LeggiCampo(k, QStringLiteral("Cee")).text();
    }
    rs.ChiudiRs(k);
    // pvNumDec decides the result whenever it is given. With NumDec 2 and NumDecGest 4, asking for
    // both returns 2, asking only for pvNumDecGest returns 4, and asking for neither returns 2.
    if (pvNumDec) {
        *pvNumDec = Variant(int32_t(numDec));
        if (pvNumDecGest)
            *pvNumDecGest = Variant(int32_t(numDecGest));
        return numDec;
    }
    if (pvNumDecGest) {
        *pvNumDecGest = Variant(int32_t(numDecGest));
        return numDecGest;
    }
    return numDec;
}
