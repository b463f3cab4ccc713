// Currency conversion between a document's currency, the Lira and the Euro, rounding by decimals
// or by the company's rounding tables (`ArrotLire`, `ArrotEuro`, read once per run), and the
// settings of a currency (`Monete`). Optional arguments are Variant::missing() when left out;
// out arguments are pointers, nullptr when the caller does not want the value.
#pragma once

#include <QString>
#include <vector>

#include "platform/variant.h"

// An amount in currency `pvMoneta` (the company's when missing) turned into Euro, with the
// document's rate and operator for a currency other than the Lira and the Euro.
double ConvInEuro(const Variant &pvImporto, const Variant &pvCambio, const Variant &pvOperatore,
                  const Variant &pvMoneta, bool pbArrot, const Variant &pvNumDec, bool pbArrotTab);
// An amount in Euro turned into currency `pvMoneta`; the operator works the other way round.
double ConvDaEuro(const Variant &pvImporto, const Variant &pvCambio, const Variant &pvOperatore,
                  const Variant &pvMoneta, bool pbArrot, const Variant &pvNumDec, bool pbArrotTab);

// The Lira, Euro and document-currency values of an amount. With `psModoConv` "M" the amount is
// in Lira (`psDa` "L") or Euro and the document-currency value is the result; otherwise the
// amount is in the document currency and the result is its value in the company currency.
// With `pbCatena` the second of the Lira and Euro values is derived from the first, rounded.
Variant ConvValuta(const Variant &pvImporto, const Variant &pvCambio, const QString &psOperatore,
                   const Variant &pvMoneta, Variant *pvValLire, Variant *pvValEuro,
                   Variant *pvValValuta, bool pbArrotLire, bool pbArrotEuro, bool pbArrotValuta,
                   const Variant &pvNumDecLire, const Variant &pvNumDecEuro,
                   const Variant &pvNumDecValuta, bool pbTabLire, bool pbTabEuro,
                   const QString &psModoConv, const QString &psDa, bool pbCatena);

// A Lira amount in Euro at the company's fixed rate, rounded by the Euro table or to decimals.
double LireInEuro(const Variant &pvImporto, bool pbArrotTab, bool pbArrot,
                  const Variant &pvNumDec = Variant::missing());
// A Euro amount in Lira at the company's fixed rate, rounded by the Lira table or to decimals.
double EuroInLire(const Variant &pvImporto, bool pbArrotTab, bool pbArrot,
                  const Variant &pvNumDec = Variant::missing());

// The names the conversions go by in some engines (not the rounding tables of the same names).
inline double ArrotEuro(const Variant &pvImporto, bool pbArrotTab, bool pbArrot,
                        const Variant &pvNumDec = Variant::missing())
{
    return LireInEuro(pvImporto, pbArrotTab, pbArrot, pvNumDec);
}
inline double ArrotLire(const Variant &pvImporto, bool pbArrotTab, bool pbArrot,
                        const Variant &pvNumDec = Variant::missing())
{
    return EuroInLire(pvImporto, pbArrotTab, pbArrot, pvNumDec);
}
inline double ConvInLire(const Variant &pvImporto, const Variant &pvCambio, const Variant &pvOperatore,
                         const Variant &pvMoneta, bool pbArrot, const Variant &pvNumDec, bool pbArrotTab)
{
    return ConvDaEuro(pvImporto, pvCambio, pvOperatore, pvMoneta, pbArrot, pvNumDec, pbArrotTab);
}

// One rounding table in memory: its bands in `FinoA` order. An empty table holds the single
// mode "Nessuno".
struct TabArrot {
    std::vector<double> finoA;
    std::vector<double> valArrot;
    std::vector<QString> tipoArrot;
    bool caricata = false;
};

// An amount rounded by the Lira table ("L") or the Euro table (any other type).
Variant ArrotTab(const Variant &pvImporto, const QString &psTipoTab);
// Reads the table into `tab` when not yet loaded, then rounds by the first band whose upper
// bound reaches the amount (the last band beyond them all); an empty table rounds to the
// currency's decimals.
Variant LeggiTabArrot(const Variant &pvImporto, const QString &psTipoTab, TabArrot &tab);
// Forgets both tables, so that the next rounding reads them again (a new run).
void DimenticaTabArrot();

// The decimals of a currency from its `Monete` row (2, operator "/" and `Cee` "N" without a
// row). With only `pvNumDecGest` asked the result is the management decimals.
long LeggiMoneta(const QString &psMoneta, Variant *pvNumDecGest, Variant *pvNumDec,
                 QString &psOperatore, QString &psCee);
