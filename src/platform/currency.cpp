// Currency: 64-bit fixed point with four decimals.
#include "platform/decimale.h"
#include "platform/variant.h"

#include <cmath>
#include <limits>

namespace {
constexpr int64_t Scala = 10000;
constexpr double Limite = 922337203685477.5808;  // INT64_MAX / 10000

// The arithmetic here is done in 128 bits and narrowed at this one place, so a result beyond 64
// bits raises Overflow instead of wrapping.
Currency daMantissa(__int128 raw)
{
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
        sollevaErrore(ErrNum::Overflow);
    return Currency::fromRaw(static_cast<int64_t>(raw));
}
}  // namespace

Currency Currency::fromDouble(double d)
{
    // NaN compares false with every bound, so it needs the separate finite test.
    if (!std::isfinite(d) || std::fabs(d) >= Limite)
        sollevaErrore(ErrNum::Overflow);
    Decimale r = arrotondaMultiplo(Decimale::daDouble(d), Decimale::daIntero(1, -4), Arrotondamento::PariPiuVicino);
    auto m = r.mantissaA(-4);
    if (!m)
        sollevaErrore(ErrNum::Overflow);
    return daMantissa(*m);
}

Currency Currency::fromLongLong(long long v)
{
    // Widened before scaling: 3 becomes raw 30000, and a large v cannot overflow the product
    // itself.
    return daMantissa(static_cast<__int128>(v) * Scala);
}

QString Currency::toString() const
{
    Decimale d = Decimale{raw, -4}.normalizzato();
    QString s = QString::fromStdString(d.testo());
    return s.replace(QLatin1Char('.'), separatoreDecimale());
}

Currency Currency::operator-() const
{
    // The lowest raw value has no positive 64-bit counterpart, so its negation raises Overflow.
    return daMantissa(-static_cast<__int128>(raw));
}

Currency operator+(Currency a, Currency b)
{
    return daMantissa(static_cast<__int128>(a.raw) + b.raw);
}

Currency operator-(Currency a, Currency b)
{
    return daMantissa(static_cast<__int128>(a.raw) - b.raw);
}

Currency operator*(Currency a, Currency b)
{
    // Two four-decimal factors give eight decimals, rounded back to four with ties to even: 0.01 *
    // 0.015 (raw 15000) and 0.01 * 0.025 (raw 25000) both give 0.0002.
    Decimale p{static_cast<__int128>(a.raw) * b.raw, -8};
    Decimale r = arrotondaMultiplo(p, Decimale::daIntero(1, -4), Arrotondamento::PariPiuVicino);
    auto m = r.mantissaA(-4);
    if (!m)
        sollevaErrore(ErrNum::Overflow);
    return daMantissa(*m);
}
