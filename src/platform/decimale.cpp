#include "platform/decimale.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace {

__int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

std::string testoIntero(__int128 v)
{
    if (v == 0)
        return "0";
    bool neg = v < 0;
    unsigned __int128 u = neg ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
    std::string s;
    while (u > 0) {
        s.insert(s.begin(), char('0' + int(u % 10)));
        u /= 10;
    }
    if (neg)
        s.insert(s.begin(), '-');
    return s;
}

// Largest power of ten that keeps products within __int128 for mantissas of up to 10^15.
constexpr int MaxScala = 22;

}  // namespace

Decimale Decimale::daDouble(double v)
{
    if (v == 0.0)
        return {};
    // 15 significant digits: one before the point, 14 after. std::to_chars writes the very
    // digits printf's "%.14e" writes, at a fraction of its cost (every amount rounded goes
    // through here).
    char buf[40];
    const auto [fine, errore] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    if (errore != std::errc())
        return {};
    const char *p = buf;
    const bool neg = *p == '-';
    if (neg)
        ++p;
    // Fifteen digits fit a 64-bit integer, whose division is far cheaper than a 128-bit one.
    int64_t m = 0;
    for (; p < fine && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            m = m * 10 + (*p - '0');
    }
    int e = 0;
    if (p < fine && *p == 'e') {
        ++p;
        const bool esponenteNeg = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        for (; p < fine; ++p)
            e = e * 10 + (*p - '0');
        if (esponenteNeg)
            e = -e;
    }
    e -= 14;
    if (m == 0)
        return {};
    while (m % 10 == 0) {
        m /= 10;
        ++e;
    }
    Decimale d;
    d.mant = neg ? -m : m;
    d.exp = e;
    return d;
}

Decimale Decimale::normalizzato() const
{
    Decimale d = *this;
    if (d.mant == 0) {
        d.exp = 0;
        return d;
    }
    while (d.mant % 10 == 0) {
        d.mant /= 10;
        ++d.exp;
    }
    return d;
}

std::optional<__int128> Decimale::mantissaA(int e) const
{
    if (mant == 0)
        return __int128(0);
    if (e == exp)
        return mant;
    if (e < exp) {
        int k = exp - e;
        if (k > 36)
            return std::nullopt;
        __int128 f = pow10(k);
        __int128 lim = (static_cast<__int128>(1) << 125) / f;
        if (mant > lim || mant < -lim)
            return std::nullopt;
        return mant * f;
    }
    int k = e - exp;
    if (k > 38)
        return std::nullopt;
    __int128 f = pow10(k);
    if (mant % f != 0)
        return std::nullopt;
    return mant / f;
}

double Decimale::toDouble() const
{
    std::string s = testoIntero(mant) + "e" + std::to_string(exp);
    return std::strtod(s.c_str(), nullptr);
}

std::string Decimale::testo() const
{
    std::string digits = testoIntero(mant < 0 ? -mant : mant);
    std::string r;
    if (exp >= 0) {
        r = digits;
        if (mant != 0)
            r.append(static_cast<size_t>(exp), '0');
    } else {
        size_t dec = static_cast<size_t>(-exp);
        if (digits.size() <= dec)
            digits.insert(0, dec - digits.size() + 1, '0');
        r = digits.substr(0, digits.size() - dec) + "." + digits.substr(digits.size() - dec);
    }
    if (mant < 0)
        r.insert(r.begin(), '-');
    return r;
}

Decimale arrotondaMultiplo(const Decimale &v, const Decimale &unitIn, Arrotondamento modo)
{
    Decimale unit = unitIn.normalizzato();
    if (unit.mant < 0)
        unit.mant = -unit.mant;
    if (unit.mant == 0 || v.mant == 0)
        return v;
    Decimale x = v.normalizzato();
    int k = x.exp - unit.exp;
    __int128 n = 0;
    if (k > MaxScala)
        return v;
    if (k < -MaxScala) {
        // |v| is far below one unit: only the directed modes leave zero.
        switch (modo) {
        case Arrotondamento::VersoAlto: n = x.mant > 0 ? 1 : 0; break;
        case Arrotondamento::VersoBasso: n = x.mant < 0 ? -1 : 0; break;
        default: n = 0; break;
        }
    } else {
        // A mantissa of more digits than a Double's (Currency, exact products) may not take
        // the whole scale: a value that many units from zero is left as it is.
        if (k > 0) {
            const __int128 lim = (static_cast<__int128>(1) << 125) / pow10(k);
            if (x.mant > lim || x.mant < -lim)
                return v;
        }
        __int128 num = k >= 0 ? x.mant * pow10(k) : x.mant;
        __int128 den = k >= 0 ? unit.mant : unit.mant * pow10(-k);
        __int128 q = num / den;
        __int128 r = num % den;  // sign of num
        n = q;
        if (r != 0) {
            __int128 due = 2 * (r < 0 ? -r : r);
            int s = num < 0 ? -1 : 1;
            switch (modo) {
            case Arrotondamento::VersoZero: break;
            case Arrotondamento::VersoAlto: if (s > 0) n += 1; break;
            case Arrotondamento::VersoBasso: if (s < 0) n -= 1; break;
            case Arrotondamento::MetaLontanoDaZero:
                if (due >= den) n += s;
                break;
            case Arrotondamento::PariPiuVicino:
                if (due > den || (due == den && (q % 2 != 0))) n += s;
                break;
            }
        }
    }
    Decimale r{n * unit.mant, unit.exp};
    return r.normalizzato();
}
