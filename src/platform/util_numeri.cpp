// The empty test, rounding, the never-failing conversions and the small number helpers.
#include "platform/decimale.h"
#include "platform/utillib.h"

#include <cmath>

namespace {

bool cifra(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The number a text is, or else the number it begins with: the leading run of a sign, digits
// and decimal or thousands marks (then an exponent only when whole) read by the one rule of
// number texts. A run that is no number by that rule is no number at all: it is never cut
// short into another one ("1.234,5" with a decimal point is not 1.234).
std::optional<double> numeroIniziale(const QString &testo)
{
    const QString s = testo.trimmed();
    if (auto n = leggiNumero(s))
        return n;
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    while (i < n && (cifra(s[i]) || s[i] == QLatin1Char('.') || s[i] == QLatin1Char(',')))
        ++i;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            ++j;
        if (j < n && cifra(s[j])) {
            while (j < n && cifra(s[j]))
                ++j;
            i = j;
        }
    }
    return leggiNumero(s.left(i));
}

// The value as the Val* conversions see it: a text becomes the number it reads as (or
// begins with, or 0); Null and a missing argument count as Empty.
Variant comeNumero(const Variant &v)
{
    if (v.isString())
        return Variant(numeroIniziale(v.rawString()).value_or(0.0));
    if (v.isNull() || v.isMissing())
        return Variant();
    return v;
}

template <class T, class F>
T senzaErrori(F f, T predefinito)
{
    try {
        return f();
    } catch (const VbError &) {
        return predefinito;
    }
}

std::optional<Arrotondamento> modoArrotondamento(const QString &modo)
{
    const QString m = modo.trimmed().toUpper();
    if (m == QLatin1String("A"))
        return Arrotondamento::MetaLontanoDaZero;
    if (m == QLatin1String("S"))
        return Arrotondamento::VersoAlto;
    if (m == QLatin1String("I"))
        return Arrotondamento::VersoBasso;
    if (m == QLatin1String("T"))
        return Arrotondamento::VersoZero;
    return std::nullopt;
}

}  // namespace

bool UtilLibrary::ValVuoto(const Variant &valore, int tipo, int, bool) const
{
    if (valore.isNull() || valore.isEmpty() || valore.isMissing())
        return true;
    if (valore.isDate())
        return valore.rawDouble() == VbDate::noDate().serial;
    if (valore.isString()) {
        const QString t = valore.rawString().trimmed();
        if (t.isEmpty())
            return true;
        if (tipo == 7) {
            auto d = leggiData(t);
            return d && *d == VbDate::noDate();
        }
    }
    return false;
}

double UtilLibrary::Arrotonda(const Variant &valore, const QString &modo, double passo, int decimali) const
{
    if (valore.isNull() || valore.isEmpty() || valore.isMissing())
        return 0.0;
    Decimale x;
    switch (valore.type()) {
    case VarType::Currency: x = Decimale{valore.rawInt(), -4}; break;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Boolean: x = Decimale::daIntero(valore.rawInt()); break;
    default: {
        double d = valore.toDouble();
        if (!std::isfinite(d))
            return d;
        x = Decimale::daDouble(d);
    }
    }
    auto m = modoArrotondamento(modo);
    if (!m || !std::isfinite(passo) || passo == 0.0)
        return x.toDouble();
    Decimale unita = Decimale::daDouble(passo);
    unita.exp += decimali;
    return arrotondaMultiplo(x, unita, *m).toDouble();
}

double UtilLibrary::ValDbl(const Variant &valore, bool, bool) const
{
    double r = senzaErrori([&] { return comeNumero(valore).toDouble(); }, 0.0);
    return std::isfinite(r) ? r : 0.0;
}

int16_t UtilLibrary::ValInt(const Variant &valore, bool, bool) const
{
    return senzaErrori([&] { return comeNumero(valore).toInteger(); }, int16_t(0));
}

int32_t UtilLibrary::ValLng(const Variant &valore, bool, bool) const
{
    return senzaErrori([&] { return comeNumero(valore).toLong(); }, int32_t(0));
}

float UtilLibrary::ValSng(const Variant &valore, bool, bool) const
{
    float r = senzaErrori([&] { return comeNumero(valore).toSingle(); }, 0.0f);
    return std::isfinite(r) ? r : 0.0f;
}

Currency UtilLibrary::ValCur(const Variant &valore, bool, bool) const
{
    return senzaErrori([&] { return comeNumero(valore).toCurrency(); }, Currency{});
}

VbDate UtilLibrary::ValData(const Variant &valore, bool, bool) const
{
    if (valore.isNull() || valore.isEmpty() || valore.isMissing())
        return VbDate::noDate();
    if (valore.isString())
        return leggiData(valore.rawString()).value_or(VbDate::noDate());
    return senzaErrori([&] { return valore.toDate(); }, VbDate::noDate());
}

Variant UtilLibrary::ConvTipo(const Variant &valore, int tipo) const
{
    if (valore.isNull())
        return valore;
    return Variant::ofType(static_cast<VarType>(tipo), valore);
}

namespace {

// What a value is compared as: a text by the number it reads as, else by the date; two
// texts compared as texts would put "10" before "9".
Variant daConfrontare(const Variant &v)
{
    if (!v.isString())
        return v;
    if (auto n = leggiNumero(v.rawString()))
        return Variant(*n);
    if (auto d = leggiData(v.rawString()))
        return Variant(*d);
    sollevaErrore(ErrNum::TypeMismatch);
}

Variant estremo(const UtilLibrary &u, std::initializer_list<Variant> valori, int verso)
{
    Variant scelto, confrontoScelto;
    for (const Variant &v : valori) {
        if (u.ValVuoto(v))
            continue;
        const Variant c = daConfrontare(v);
        if (scelto.isEmpty() || *compare(c, confrontoScelto) * verso > 0) {
            scelto = v;
            confrontoScelto = c;
        }
    }
    return scelto;
}

}  // namespace

Variant UtilLibrary::Minimo(std::initializer_list<Variant> valori) const { return estremo(*this, valori, -1); }
Variant UtilLibrary::Massimo(std::initializer_list<Variant> valori) const { return estremo(*this, valori, 1); }

double UtilLibrary::Quoziente(Currency dividendo, const Variant &divisore) const
{
    if (divisore.isNull() || divisore.isEmpty() || divisore.isMissing())
        return 0.0;
    double d = divisore.toDouble();
    if (d == 0.0)
        return 0.0;
    return dividendo.toDouble() / d;
}

VbDate UtilLibrary::FineMese(const Variant &data) const
{
    QDate d = data.toDate().toQDate();
    return VbDate::fromYmd(d.year(), d.month() + 1, 0);
}
