// Money arithmetic shared by every engine: VAT of an amount, VAT-inclusive and net amounts, an
// amount or a line value less a percentage, comparison after rounding, withholding tax. Amounts,
// rates and percentages are Variants holding numbers; rates are in percent (22 = 22 %). No state;
// every rounding goes through the utility's rounding with the decimals of the amount's currency.
#pragma once

#include <QString>
#include <initializer_list>

#include "platform/variant.h"

// VAT of a taxable amount, rounded to the nearest unit of `piNumDec` decimals; away from zero
// when the user's "ArrotIvaEuro" setting is "S" or the currency has fewer than two decimals.
Variant ArrotIva(const Variant &pvImporto, const Variant &pvAliquota, int piNumDec);

// Net amount (rounded with `psModoArrot`) plus its VAT; with rate 0 the amount untouched.
Variant CalcLordoIva(const Variant &pvImporto, const Variant &pvAliquota, int piNumDec,
                     const QString &psModoArrot);

// The net part of a VAT-inclusive amount, never so large that net plus VAT exceeds the amount.
Variant ScorporaIva(const Variant &pvImporto, const Variant &pvAliquota, int piNumDec);

// The amount less `pvPerc` percent of itself (a negative percentage raises it), rounded to
// `piNumDec` decimals when `pbArrot`, else to 8 decimals.
Variant CalcScontato(const Variant &pvImporto, const Variant &pvPerc, int piNumDec, bool pbArrot);
// The same with the last two arguments the other way round.
Variant CalcScontatoArr(const Variant &pvImporto, const Variant &pvPerc, bool pbArrot, int piNumDec);
// Line value: the unit price less the percentage (rounded as CalcScontato) times the quantity;
// the product is not rounded.
Variant CalcScontatoRiga(const Variant &pvPrezzo, const Variant &pvQta, const Variant &pvPerc,
                         bool pbArrUnit, int piNumDec);

// The decimals of an amount: those of its currency, the amount itself is not examined.
int16_t DecValuta(const Variant &pvImporto, int piNumDec);

// -1, 0 or 1 as the first amount is smaller, equal or greater once both are rounded with "A" at
// the utility position `pvDecimali` (-8: 8 decimals). A Null second amount gives 0 when the
// first is empty (Empty or "") and 1 otherwise.
int ConfrontaArrot(const Variant &pvImporto1, const Variant &pvImporto2, const Variant &pvDecimali);

// Withholding amount, not rounded. A percentage below 100 is a plain rate; one of 100 or more
// encodes rate x 100 + share / 100: the taxable amount is first cut to its share (rounded to
// `piNumDec` decimals and written back) and the rate applies to what is left.
double CalcRitenuta(Currency &pcImporto, double pdPerc, int piNumDec);

// Splits an encoded withholding percentage into its rate and its share (0 share means 100).
void CalcDecimali(double pdPerc, double &pdAliquota, double &pdQuota);

// The names some engines call these routines by.
inline Variant CalcLordo(const Variant &pvImporto, const Variant &pvPerc, int piNumDec, bool pbArrot)
{
    return CalcScontato(pvImporto, pvPerc, piNumDec, pbArrot);
}
inline Variant CalcLordoArr(const Variant &pvImporto, const Variant &pvPerc, bool pbArrot, int piNumDec)
{
    return CalcScontatoArr(pvImporto, pvPerc, pbArrot, piNumDec);
}
inline Variant CalcLordoRiga(const Variant &pvPrezzo, const Variant &pvQta, const Variant &pvPerc,
                             bool pbArrUnit, int piNumDec)
{
    return CalcScontatoRiga(pvPrezzo, pvQta, pvPerc, pbArrUnit, piNumDec);
}
inline double ArrotPrezzo(Currency &pcImporto, double pdPerc, int piNumDec)
{
    return CalcRitenuta(pcImporto, pdPerc, piNumDec);
}

// The largest quantity and amount an order line may carry. Amounts are kept as 64-bit
// fixed-point numbers with four decimals (up to about 9.2 * 10^14); a document footer adds up
// its lines and their VAT, and the postings multiply quantities by conversion factors. A line
// within these limits keeps every figure exact, in documents of thousands of such lines. Lira
// amounts are the Euro ones at 1936.27 Lire a Euro: their limit is the Euro one so converted.
inline constexpr double kQtaMassima = 999999999.9999;
inline constexpr double kImportoMassimo = 99999999999.99;
inline constexpr double kImportoMassimoLire = 199999999999999.0;

// Empty when the line's figures are within the limits above: the quantity, the quantity times
// the conversion factor, every amount of `pvImporti` (in Euro or the document's currency) and
// of `pvImportiLire`, and the quantity times the unit price. Otherwise the message that names
// the line (`psRiga`, for example "Ordine n.rif 1 anno 2024 riga 3") and the figure past its
// limit.
QString ControllaGrandezzeRiga(const QString &psRiga, const Variant &pvQta, const Variant &pvFatCon,
                               const Variant &pvValUnitario, std::initializer_list<Variant> pvImporti,
                               std::initializer_list<Variant> pvImportiLire = {});

// The condition, on the rows of table `psTab`, of a quantity (times its conversion factor) or
// a Euro or Lira value past the limits above: the rows on which ControllaGrandezzeRiga, given
// those columns, answers a message.
QString SqlGrandezzeOltre(const QString &psTab);
