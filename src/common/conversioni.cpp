// Lira/Euro/document-currency conversions; the rounding tables and `Monete` are in valute.cpp.

#include "common/valute.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

bool eLira(const Variant &moneta)
{
    return testoUguale(moneta.text(), gsCodLira);
}

bool eEuro(const Variant &moneta)
{
    return testoUguale(moneta.text(), gsCodEuro);
}

Variant monetaODitta(const Variant &pvMoneta)
{
    return pvMoneta.isMissing() ? Variant(gsMonetaDitta) : pvMoneta;
}

// Table rounding goes before rounding to decimals: with both asked for, the decimals are not
// looked at, and with neither the value comes back unrounded.
double arrotondaConversione(double valore, bool pbArrot, const Variant &pvNumDec, bool pbArrotTab,
                            const QString &tabella, int decimaliMoneta)
{
    if (pbArrotTab)
        return ArrotTab(Variant(valore), tabella).toDouble();
    if (pbArrot) {
        const int decimali = pvNumDec.isMissing() ? decimaliMoneta : pvNumDec.toInteger();
        return UtilLib.Arrotonda(Variant(valore), QStringLiteral("A"), 1, -decimali);
    }
    return valore;
}

// A rate must be given for every currency but the Euro: without one (missing, empty, 0) the
// amount would come out unchanged or 0, a wrong amount nobody would notice.
void richiediCambio(const Variant &cambio, const Variant &moneta)
{
    // An absent rate can arrive in several forms, so each is tested. The check runs on the rate
    // cambioPer chose: a Lira amount fails too when the company's own rate is 0.
    const bool manca = cambio.isMissing() || cambio.isNull() || cambio.isEmpty() ||
                       (cambio.isString() && cambio.rawString().trimmed().isEmpty()) ||
                       (cambio.isNumeric() && cambio.toDouble() == 0.0);
    if (manca)
        throw VbError(ErrNum::InvalidProcedureCall,
                      QStringLiteral("Cambio mancante per la moneta \"%1\": l'importo non si può convertire")
                          .arg(moneta.text()),
                      QStringLiteral("ConvValuta"));
}

struct Cambio {
    Variant valore;
    QString operatore;
};

// The rate that applies to the currency and its operator: the company's for the Lira, 1 for the
// Euro (with `operatoreEuro`), otherwise the given ones (`operatoreMancante` when no operator is
// given). Throws when no rate applies.
Cambio cambioPer(const Variant &moneta, const Variant &pvCambio, const Variant &pvOperatore,
                 const QString &operatoreEuro, const QString &operatoreMancante)
{
    Cambio c;
    // For Lira and Euro the caller's rate and operator are ignored, so callers may pass anything
    // for them.
    if (eLira(moneta)) {
        c = {Variant(gsCambioLiraEuro), gsOperCambio};
    } else if (eEuro(moneta)) {
        c = {Variant(1), operatoreEuro};
    } else {
        c = {pvCambio, pvOperatore.isMissing() ? operatoreMancante : pvOperatore.text()};
    }
    richiediCambio(c.valore, moneta);
    return c;
}

// The amount divided by the rate when the operator is `divide`, multiplied by it otherwise.
Variant applicaCambio(const Variant &pvImporto, const Cambio &c, const QString &divide)
{
    const Variant importo(UtilLib.ValDbl(pvImporto, true));
    // Anything but an exact match multiplies, an empty operator included; each caller chooses the
    // direction through `divide`.
    return c.operatore == divide ? importo / c.valore : importo * c.valore;
}

}  // namespace

// Follows the operator as given: 100 at rate 2 with "/" gives 50 Euro, with "*" 200. A missing
// operator is taken from the company's.
double ConvInEuro(const Variant &pvImporto, const Variant &pvCambio, const Variant &pvOperatore,
                  const Variant &pvMoneta, bool pbArrot, const Variant &pvNumDec, bool pbArrotTab)
{
    const Cambio c = cambioPer(monetaODitta(pvMoneta), pvCambio, pvOperatore, QStringLiteral("*"), gsOperCambio);
    const Variant euro = applicaCambio(pvImporto, c, QStringLiteral("/"));
    return arrotondaConversione(euro.toDouble(), pbArrot, pvNumDec, pbArrotTab, QStringLiteral("E"),
                                giNumDecEuro);
}

// Undoes ConvInEuro by turning the operator round: with "/" and rate 2, 50 Euro are multiplied
// back to 100. A missing operator becomes "", which is not "*", so the Euro are multiplied by the
// rate.
double ConvDaEuro(const Variant &pvImporto, const Variant &pvCambio, const Variant &pvOperatore,
                  const Variant &pvMoneta, bool pbArrot, const Variant &pvNumDec, bool pbArrotTab)
{
    const Cambio c = cambioPer(monetaODitta(pvMoneta), pvCambio, pvOperatore, QStringLiteral("/"), QString());
    const Variant valore = applicaCambio(pvImporto, c, QStringLiteral("*"));
    return arrotondaConversione(valore.toDouble(), pbArrot, pvNumDec, pbArrotTab, QStringLiteral("L"),
                                giNumDecLire);
}

// Fills up to three amounts, in Lira, Euro and the currency, from a single one. Mode "M" starts
// from Lira or Euro, as `psDa` says, and returns the currency amount; otherwise the start is an
// amount in `pvMoneta`, and the company's currency decides whether Lira or Euro are returned.
// Outside mode "M", `pbCatena` derives one amount from another already rounded instead of from the
// original.
Variant ConvValuta(const Variant &pvImporto, const Variant &pvCambio, const QString &psOperatore,
                   const Variant &pvMoneta, Variant *pvValLire, Variant *pvValEuro,
                   Variant *pvValValuta, bool pbArrotLire, bool pbArrotEuro, bool pbArrotValuta,
                   const Variant &pvNumDecLire, const Variant &pvNumDecEuro,
                   const Variant &pvNumDecValuta, bool pbTabLire, bool pbTabEuro,
                   const QString &psModoConv, const QString &psDa, bool pbCatena)
{
    const Variant moneta = monetaODitta(pvMoneta);
    const Variant decLire = pvNumDecLire.isMissing() ? Variant(giNumDecLire) : pvNumDecLire;
    const Variant decEuro = pvNumDecEuro.isMissing() ? Variant(giNumDecEuro) : pvNumDecEuro;
    const Variant decValuta = pvNumDecValuta.isMissing() ? Variant(giNumDecEuro) : pvNumDecValuta;
    const Variant lira(gsCodLira);
    const Variant operCambio(gsOperCambio);
    const Variant uno(1);

    // The four legs of every conversion, each with the rounding its target asks for.
    const auto liraInEuro = [&](const Variant &v, bool arrotonda) {
        // The rate of 1 is a filler: for the Lira, cambioPer takes the company's. With `arrotonda`
        // false both kinds of rounding are off, whatever the caller asked for.
        return ConvInEuro(v, uno, operCambio, lira, arrotonda && pbArrotEuro, decEuro, arrotonda && pbTabEuro);
    };
    const auto euroInLira = [&](const Variant &v, bool arrotonda) {
        return ConvDaEuro(v, uno, operCambio, lira, arrotonda && pbArrotLire, decLire, arrotonda && pbTabLire);
    };
    const auto docInEuro = [&](const Variant &v, bool arrotonda) {
        return ConvInEuro(v, pvCambio, Variant(psOperatore), moneta, arrotonda && pbArrotEuro, decEuro,
                          arrotonda && pbTabEuro);
    };

    Variant lire, euro, valuta, risultato;
    const bool modoE = testoUguale(psModoConv, QStringLiteral("E"));
    if (testoUguale(psModoConv, QStringLiteral("M"))) {
        double e = 0.0;
        if (testoUguale(psDa, QStringLiteral("L"))) {
            e = liraInEuro(pvImporto, false);
            lire = pvImporto;
        } else {
            e = pvImporto.toDouble();
            lire = euroInLira(Variant(e), true);
        }
        euro = e;
        // ConvDaEuro knows only the "L" table, which euroInLira uses for Lira, so table rounding
        // is off for the currency amount.
        valuta = ConvDaEuro(Variant(e), pvCambio, Variant(psOperatore), moneta, pbArrotValuta, decValuta, false);
        risultato = valuta;
    } else {
        if (eEuro(moneta)) {
            lire = euroInLira(pvImporto, true);
            euro = pbCatena ? Variant(liraInEuro(lire, true)) : pvImporto;
            valuta = euro;
        } else if (eLira(moneta)) {
            euro = liraInEuro(pvImporto, true);
            // At 1936.27 Lira to the Euro, 1000 Lira give 0.52 Euro to 2 decimals; the chain turns
            // these back into 1007 Lira with no decimals, while without it the 1000 stay.
            lire = pbCatena ? Variant(euroInLira(euro, true)) : pvImporto;
            valuta = lire;
        } else if (modoE && pbCatena) {
            // An amount of 10 at rate 3 with "/" becomes 3.33 Euro, and the Lira come from this
            // rounded figure: 6448 at 1936.27.
            euro = docInEuro(pvImporto, true);
            lire = euroInLira(euro, true);
            valuta = pvImporto;
        } else {
            // The Euro stay unrounded on the way to the Lira: the same 10 gives 3.3333... and 6454
            // Lira. `pbCatena` reaches this branch only outside mode "E", and then the Euro are
            // worked out again from those rounded Lira.
            const double e = docInEuro(pvImporto, false);
            lire = euroInLira(Variant(e), true);
            euro = pbCatena && !modoE ? liraInEuro(lire, true) : docInEuro(pvImporto, true);
            valuta = pvImporto;
        }
        risultato = eLira(Variant(gsMonetaDitta)) ? lire : euro;
    }
    if (pvValLire)
        *pvValLire = lire;
    if (pvValEuro)
        *pvValEuro = euro;
    if (pvValValuta)
        *pvValValuta = valuta;
    return risultato;
}

double LireInEuro(const Variant &pvImporto, bool pbArrotTab, bool pbArrot, const Variant &pvNumDec)
{
    // The Lira branch of ConvValuta does the work; only the Euro roundings are passed on, and
    // without the chain the Lira stay as given.
    Variant euro;
    ConvValuta(pvImporto, Variant(1), gsOperCambio, Variant(gsCodLira), nullptr, &euro, nullptr,
               false, pbArrot, false, Variant::missing(), pvNumDec, Variant::missing(), false,
               pbArrotTab, QStringLiteral("E"), QString(), false);
    return euro.toDouble();
}

double EuroInLire(const Variant &pvImporto, bool pbArrotTab, bool pbArrot, const Variant &pvNumDec)
{
    // Mirror of LireInEuro through the Euro branch: the rounding flags move to the Lira positions,
    // and decimals left out become `giNumDecLire`.
    Variant lire;
    ConvValuta(pvImporto, Variant(1), gsOperCambio, Variant(gsCodEuro), &lire, nullptr, nullptr,
               pbArrot, false, false, pvNumDec, Variant::missing(), Variant::missing(), pbArrotTab,
               false, QStringLiteral("E"), QString(), false);
    return lire.toDouble();
}
