/*
 * Works out VAT, net, discounted and withholding amounts on Variants and rounds them through
 * UtilLib.Arrotonda, where a position of -2 means two decimals. One test on the user's setting and
 * the currency's decimals picks nearest or directed rounding, and both ArrotIva and ScorporaIva
 * ask it, so adding VAT and taking it out follow one policy. ScorporaIva checks its net by calling
 * ArrotIva and ConfrontaArrot. The limit checks at the end work on plain doubles, and their SQL
 * twin takes its limits from the same constants.
 */
#include "common/importi.h"

#include <cmath>

#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

const QString kA = QStringLiteral("A");

// Nearest rounding applies only to currencies with cents, unless the user asked VAT to be
// rounded the directed way for those too.
bool arrotondaAlPiuVicino(int piNumDec)
{
    return !testoUguale(gsArrotIvaEuro, QStringLiteral("S")) && piNumDec >= 2;
}

Variant nettoDaIvato(const Variant &pvImporto, const Variant &pvAliquota, const QString &modo, int decimali)
{
    return UtilLib.Arrotonda(pvImporto * Variant(100) / (Variant(100) + pvAliquota), modo, 1, -decimali);
}

}  // namespace

Variant ArrotIva(const Variant &pvImporto, const Variant &pvAliquota, int piNumDec)
{
    QString modo = kA;
    // The sign of the amount, not of the rate, picks the directed mode, so a negative amount
    // mirrors the positive one.
    if (!arrotondaAlPiuVicino(piNumDec))
        modo = pvImporto >= Variant(0) ? QStringLiteral("S") : QStringLiteral("I");
    return UtilLib.Arrotonda(pvImporto * pvAliquota / Variant(100), modo, 1, -piNumDec);
}

Variant CalcLordoIva(const Variant &pvImporto, const Variant &pvAliquota, int piNumDec,
                     const QString &psModoArrot)
{
    if (pvAliquota == Variant(0))
        return pvImporto;
    // VAT is taken on the rounded net, so the total is the sum of two rounded figures: 10.126 at
    // 22 % becomes 10.13 + 2.23 = 12.36, where rounding once would give 12.35.
    const Variant netto = UtilLib.Arrotonda(pvImporto, psModoArrot, 1, -piNumDec);
    return netto + ArrotIva(netto, pvAliquota, piNumDec);
}

Variant ScorporaIva(const Variant &pvImporto, const Variant &pvAliquota, int piNumDec)
{
    const bool vicino = arrotondaAlPiuVicino(piNumDec);
    if (pvAliquota == Variant(0))
        return pvImporto;
    const int decimali = DecValuta(pvImporto, piNumDec);
    Variant netto = nettoDaIvato(pvImporto, pvAliquota, vicino ? kA : QStringLiteral("T"), decimali);
    // With 2 decimals, 0.08 at 22 % gives net 0.07 and VAT 0.02, which is 0.09, so the net falls
    // to 0.06. Directed rounding needs no such check because its net is truncated from the start.
    if (vicino) {
        const Variant iva = ArrotIva(netto, pvAliquota, piNumDec);
        // Rounding the net up may rebuild more than was paid: then the net is truncated.
        if (ConfrontaArrot(netto + iva, pvImporto, Variant(-8)) == 1)
            netto = nettoDaIvato(pvImporto, pvAliquota, QStringLiteral("T"), decimali);
    }
    return netto;
}

Variant CalcScontato(const Variant &pvImporto, const Variant &pvPerc, int piNumDec, bool pbArrot)
{
    if (pbArrot)
        return UtilLib.Arrotonda(pvImporto - pvImporto * pvPerc / Variant(100), kA, 1,
                                 -DecValuta(pvImporto, piNumDec));
    // The factor 1.0 leaves the value as it is; it can only affect the numeric type in which the
    // percentage is worked.
    const Variant importo = pvImporto * Variant(1.0);
    return UtilLib.Arrotonda(importo - importo * pvPerc / Variant(100), kA, 1, -8);
}

Variant CalcScontatoArr(const Variant &pvImporto, const Variant &pvPerc, bool pbArrot, int piNumDec)
{
    return CalcScontato(pvImporto, pvPerc, piNumDec, pbArrot);
}

Variant CalcScontatoRiga(const Variant &pvPrezzo, const Variant &pvQta, const Variant &pvPerc,
                         bool pbArrUnit, int piNumDec)
{
    // Rounding comes before the multiplication: 0.333 less 10 % is 0.30 when rounded, so 100
    // pieces make 30 instead of 29.97.
    return CalcScontatoArr(pvPrezzo, pvPerc, pbArrUnit, piNumDec) * pvQta;
}

int16_t DecValuta(const Variant &, int piNumDec)
{
    return static_cast<int16_t>(piNumDec);
}

int ConfrontaArrot(const Variant &pvImporto1, const Variant &pvImporto2, const Variant &pvDecimali)
{
    // Null is settled before any rounding; two Nulls answer 1, not 0.
    if (pvImporto2.isNull())
        return !pvImporto1.isNull() && pvImporto1.toString().isEmpty() ? 0 : 1;
    const Variant a = UtilLib.Arrotonda(pvImporto1, kA, 1, pvDecimali.toInteger());
    const Variant b = UtilLib.Arrotonda(pvImporto2, kA, 1, pvDecimali.toInteger());
    if (a < b)
        return -1;
    if (a == b)
        return 0;
    return 1;
}

void CalcDecimali(double pdPerc, double &pdAliquota, double &pdQuota)
{
    const double intero = std::floor(pdPerc);
    pdAliquota = UtilLib.Arrotonda(Variant(intero / 100.0), kA, 1, -2);
    // The share sits in the four digits after the decimal separator of the fractional part.
    const QString testo = QString::number(pdPerc - intero, 'f', 4).trimmed();
    // The fixed four digits matter: 2000.5 leaves "0.5000", read as 5000 and so a share of 50,
    // with rate 20.
    const double quota = UtilLib.ValDbl(Variant(testo.mid(2)), true);
    pdQuota = UtilLib.Arrotonda(Variant(quota / 100.0), kA, 1, -2);
    if (pdQuota == 0.0)
        pdQuota = 100.0;
}

double CalcRitenuta(Currency &pcImporto, double pdPerc, int piNumDec)
{
    // Compared at 8 decimals, so a percentage a hair under 100 counts as encoded. Below that the
    // caller's amount stays unchanged.
    if (ConfrontaArrot(Variant(pdPerc), Variant(100), Variant(-8)) == -1)
        return pcImporto.toDouble() * pdPerc / 100.0;
    double aliquota = 0.0;
    double quota = 0.0;
    CalcDecimali(pdPerc, aliquota, quota);
    // The caller's amount is overwritten before the rate is applied: 1000 with 2000.5 becomes 500
    // and the result is 100. A second call on the same variable would cut it again.
    pcImporto = Currency::fromDouble(
        UtilLib.Arrotonda(Variant(pcImporto) * Variant(quota) / Variant(100), kA, 1, -piNumDec));
    return pcImporto.toDouble() * aliquota / 100.0;
}

QString ControllaGrandezzeRiga(const QString &psRiga, const Variant &pvQta, const Variant &pvFatCon,
                               const Variant &pvValUnitario, std::initializer_list<Variant> pvImporti,
                               std::initializer_list<Variant> pvImportiLire)
{
    const auto numero = [](const Variant &v) { return v.isEmpty() || !v.isNumeric() ? 0.0 : v.toDouble(); };
    const auto testo = [](double v) {
        QString t = QString::number(v, 'f', 4);
        // Stops once the point is gone, so "1500.0000" becomes "1500" and not "15".
        while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
            t.chop(1);
        return t;
    };
    const double qta = numero(pvQta);
    // A missing, zero or negative factor counts as 1.
    const double fatCon = numero(pvFatCon) > 0 ? numero(pvFatCon) : 1.0;
    const double prezzo = numero(pvValUnitario);
    const QString qtaOltre = QStringLiteral(": quantità %1 oltre la massima gestita (999999999,9999)");
    const QString importoOltre = QStringLiteral(": importo %1 oltre il massimo gestito (99999999999,99)");
    // Written so that a figure that is not a number (NaN) is past its limit too.
    if (!(std::abs(qta) <= kQtaMassima))
        return psRiga + qtaOltre.arg(testo(qta));
    if (!(std::abs(qta * fatCon) <= kQtaMassima))
        return psRiga + qtaOltre.arg(testo(qta * fatCon));
    for (const Variant &v : pvImporti)
        if (!(std::abs(numero(v)) <= kImportoMassimo))
            return psRiga + importoOltre.arg(testo(numero(v)));
    for (const Variant &v : pvImportiLire)
        if (!(std::abs(numero(v)) <= kImportoMassimoLire))
            return psRiga + QStringLiteral(": importo in Lire %1 oltre il massimo gestito (199999999999999)")
                                .arg(testo(numero(v)));
    if (!(std::abs(prezzo) <= kImportoMassimo))
        return psRiga + importoOltre.arg(testo(prezzo));
    // Quantity and price can each pass while their product does not: 1000000 times 1000000 exceeds
    // the amount limit.
    if (!(std::abs(qta * prezzo) <= kImportoMassimo))
        return psRiga + importoOltre.arg(testo(qta * prezzo));
    return QString();
}

QString SqlGrandezzeOltre(const QString &psTab)
{
    const auto c = [&](const char *col) { return psTab + QLatin1Char('.') + QLatin1String(col); };
    const auto n = [](double v) { return QString::number(v, 'f', 4); };
    // The outer parentheses keep the OR terms together when the condition is joined to others with
    // AND. A Null column makes its own comparison neither true nor false.
    return QStringLiteral("(ABS(") + c("Qta") + QStringLiteral(") > ") + n(kQtaMassima) + QStringLiteral(" OR ABS(") +
           c("Qta") + QStringLiteral(" * ") + c("FatCon") + QStringLiteral(") > ") + n(kQtaMassima) +
           QStringLiteral(" OR ABS(") + c("ValEuro") + QStringLiteral(") > ") + n(kImportoMassimo) +
           QStringLiteral(" OR ABS(") + c("ValLire") + QStringLiteral(") > ") + n(kImportoMassimoLire) + QLatin1Char(')');
}
