// Exact decimal numbers for the few places that must round in decimal, not in binary:
// rounding of amounts, Currency conversion and number masks. A Double is first read as the
// decimal text it prints as (15 significant digits), so 2.255 is 2.255 here and not
// 2.25499999999999989... as its binary value would be.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Decimale {
    __int128 mant = 0;  // value = mant * 10^exp
    int exp = 0;

    // NaN and infinities are not numbers here: callers check std::isfinite first.
    static Decimale daDouble(double v);
    static Decimale daIntero(int64_t v, int exp = 0) { return Decimale{v, exp}; }

    bool zero() const { return mant == 0; }
    int segno() const { return mant < 0 ? -1 : (mant > 0 ? 1 : 0); }
    // Trailing zeros of the mantissa moved into the exponent.
    Decimale normalizzato() const;
    // The same value with the given exponent, when it can be written so exactly.
    std::optional<__int128> mantissaA(int exp) const;

    double toDouble() const;
    // Plain digits with '.' as decimal point and no exponent ("-12.5", "0.001", "1200").
    std::string testo() const;
};

enum class Arrotondamento {
    PariPiuVicino,        // to nearest, a half to the even neighbour
    MetaLontanoDaZero,    // to nearest, a half away from zero
    VersoAlto,            // towards +infinity
    VersoBasso,           // towards -infinity
    VersoZero,            // truncation
};

// v rounded to a whole multiple of unit (unit taken without its sign). A zero unit, or a value
// more than 10^22 units away from zero, gives v back unchanged: no rounding can change it then
// in a way a Double would show.
Decimale arrotondaMultiplo(const Decimale &v, const Decimale &unit, Arrotondamento modo);
