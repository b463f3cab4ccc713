// Variant arithmetic and comparison with the VB rules: Null propagates, Empty counts as 0,
// a whole-number result that outgrows its type moves up to Long and then Double.
#include "platform/variant.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// The numeric kinds that operands are reduced to before calculating. The order is used: aritmetica
// takes std::max of two kinds to find the result's rank, so Int, Lng, Sng, Dbl must stay in rising
// order. Cur and Dat are dealt with before that point and take no part in the ranking.
enum class Tipo { Int, Lng, Sng, Dbl, Cur, Dat };

// An operand with its kind. The kind decides which one of i, d and c holds the value; the others
// stay at their defaults, so read the value through the two conversions below unless the kind has
// already been checked.
struct Num {
    explicit Num(Tipo tipo) : t(tipo) {}
    Tipo t;
    int64_t i = 0;     // Int, Lng
    double d = 0.0;    // Sng, Dbl, Dat
    Currency c;        // Cur
    double comeDouble() const
    {
        switch (t) {
        case Tipo::Int:
        case Tipo::Lng: return double(i);
        case Tipo::Cur: return c.toDouble();
        default: return d;
        }
    }
    Currency comeCurrency() const
    {
        return t == Tipo::Cur ? c : (t == Tipo::Int || t == Tipo::Lng) ? Currency::fromLongLong(i) : Currency::fromDouble(d);
    }
};

Num intero64(Tipo t, int64_t i) { Num n{t}; n.i = i; return n; }
Num reale(Tipo t, double d) { Num n{t}; n.d = d; return n; }

// Empty and Boolean rank as Integer and a String as Double, so "5" * 2 gives the Double 10. Null
// must be handled by the caller beforehand; a kind not listed here, such as Missing, raises a type
// mismatch.
Num numero(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty: return intero64(Tipo::Int, 0);
    case VarType::Integer:
    case VarType::Boolean: return intero64(Tipo::Int, v.rawInt());
    case VarType::Long: return intero64(Tipo::Lng, v.rawInt());
    case VarType::Single: return reale(Tipo::Sng, v.rawDouble());
    case VarType::Double: return reale(Tipo::Dbl, v.rawDouble());
    case VarType::Currency: {
        Num n{Tipo::Cur};
        n.c = Currency::fromRaw(v.rawInt());
        return n;
    }
    case VarType::Date: return reale(Tipo::Dat, v.rawDouble());
    case VarType::String: return reale(Tipo::Dbl, v.toDouble());
    default: sollevaErrore(ErrNum::TypeMismatch);
    }
}

// A whole number in the smallest of Integer, Long, Double that holds it, not below the rank asked.
Variant intero(__int128 r, Tipo rango)
{
    // An Integer result is possible only when the rank asked is Int: 32767 + 1 leaves the range
    // and comes back as the Long 32768, while a small result asked as Lng stays a Long.
    if (rango == Tipo::Int && r >= INT16_MIN && r <= INT16_MAX)
        return Variant(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Variant(static_cast<int32_t>(r));
    return Variant(static_cast<double>(r));
}

Variant singola(double r)
{
    // A result too large for a Single is returned as a Double instead of raising an error. The
    // test has to come before the cast, because converting an out-of-range double to float is
    // undefined.
    if (std::isfinite(r) && std::fabs(r) <= double(FLT_MAX))
        return Variant(static_cast<float>(r));
    return Variant(r);
}

enum class Op { Piu, Meno, Per };

Variant aritmetica(const Variant &a, const Variant &b, Op op)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    Num x = numero(a), y = numero(b);
    // Dates are tested before Currency, so a Date combined with a Currency is worked out in
    // doubles as a day serial.
    if (x.t == Tipo::Dat || y.t == Tipo::Dat) {
        double r = op == Op::Piu ? x.comeDouble() + y.comeDouble()
                 : op == Op::Meno ? x.comeDouble() - y.comeDouble()
                                  : x.comeDouble() * y.comeDouble();
        // date - date is a number of days; date +/- number stays a date.
        if (op == Op::Per || (op == Op::Meno && x.t == Tipo::Dat && y.t == Tipo::Dat))
            return Variant(r);
        // Written as a negated range so that a NaN, for which every comparison is false, also
        // raises Overflow. The upper bound is exclusive: 2958465.75 is still a time on the last
        // day.
        if (!(r >= -657434.0 && r < 2958466.0))
            sollevaErrore(ErrNum::Overflow);
        return Variant(VbDate::fromSerial(r));
    }
    if (x.t == Tipo::Cur || y.t == Tipo::Cur) {
        // The kind opposite the Currency operand, or Cur when both are. A Single or Double there
        // makes the whole result a Double; Integer and Long are converted to Currency and the
        // result stays Currency.
        Tipo altro = x.t == Tipo::Cur ? y.t : x.t;
        if (altro == Tipo::Sng || altro == Tipo::Dbl) {
            double r = op == Op::Piu ? x.comeDouble() + y.comeDouble()
                     : op == Op::Meno ? x.comeDouble() - y.comeDouble()
                                      : x.comeDouble() * y.comeDouble();
            return Variant(r);
        }
        Currency cx = x.comeCurrency(), cy = y.comeCurrency();
        return Variant(op == Op::Piu ? cx + cy : op == Op::Meno ? cx - cy : cx * cy);
    }
    Tipo rango = std::max(x.t, y.t);
    if (rango == Tipo::Int || rango == Tipo::Lng) {
        // Widened before the operation, so the exact result is there for intero to place: the
        // Integers 300 * 200 give the Long 60000, and the Longs 100000 * 100000 give the Double
        // 10000000000.
        __int128 r = op == Op::Piu ? __int128(x.i) + y.i : op == Op::Meno ? __int128(x.i) - y.i : __int128(x.i) * y.i;
        return intero(r, rango);
    }
    double r = op == Op::Piu ? x.comeDouble() + y.comeDouble()
             : op == Op::Meno ? x.comeDouble() - y.comeDouble()
                              : x.comeDouble() * y.comeDouble();
    // Single with Long gives Double: a Single cannot hold every Long.
    const bool conLong = x.t == Tipo::Lng || y.t == Tipo::Lng;
    return rango == Tipo::Sng && !conLong ? singola(r) : Variant(r);
}

// Operands of "\" and "Mod": rounded to whole numbers first.
bool soloInteri(const Variant &v)
{
    return v.isEmpty() || v.type() == VarType::Integer || v.type() == VarType::Boolean;
}

enum class Classe { Vuoto, Numero, Data, Testo };

Classe classe(const Variant &v)
{
    // Sorts values for compare, which returns on Null before calling this. Missing counts as Empty
    // here, although numero refuses it in arithmetic.
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Missing: return Classe::Vuoto;
    case VarType::Date: return Classe::Data;
    case VarType::String: return Classe::Testo;
    default: return Classe::Numero;
    }
}

int segno(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

int confrontaNumeri(const Variant &a, const Variant &b)
{
    Num x = numero(a), y = numero(b);
    bool esattoX = x.t == Tipo::Int || x.t == Tipo::Lng || x.t == Tipo::Cur;
    bool esattoY = y.t == Tipo::Int || y.t == Tipo::Lng || y.t == Tipo::Cur;
    if (esattoX && esattoY) {
        // Whole numbers are brought to the Currency scale of ten-thousandths, so that no rounding
        // enters the comparison: Long 2 becomes 20000 and is below Currency 2.5, whose raw value
        // is 25000. The 128 bits leave room for the multiplication.
        __int128 rx = x.t == Tipo::Cur ? __int128(x.c.raw) : __int128(x.i) * 10000;
        __int128 ry = y.t == Tipo::Cur ? __int128(y.c.raw) : __int128(y.i) * 10000;
        return rx < ry ? -1 : (rx > ry ? 1 : 0);
    }
    return segno(x.comeDouble() - y.comeDouble());
}

}  // namespace

Variant operator+(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Text is joined only with text or Empty. A String with a number falls through to arithmetic,
    // so "5" + 1 is the Double 6.
    if (a.isString() && (b.isString() || b.isEmpty()))
        return Variant(a.rawString() + b.toString());
    if (a.isEmpty() && b.isString())
        return b;
    return aritmetica(a, b, Op::Piu);
}

Variant operator-(const Variant &a, const Variant &b) { return aritmetica(a, b, Op::Meno); }
Variant operator*(const Variant &a, const Variant &b) { return aritmetica(a, b, Op::Per); }

Variant operator/(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Both operands are converted before the zero test, so one that cannot be converted raises its
    // own error even when the divisor is 0.
    double y = numero(b).comeDouble();
    double x = numero(a).comeDouble();
    if (y == 0.0)
        sollevaErrore(ErrNum::DivisionByZero);
    double r = x / y;
    // A quotient beyond the range of a Double, such as 1E308 / 0.1, raises Overflow instead of
    // returning infinity.
    if (!std::isfinite(r))
        sollevaErrore(ErrNum::Overflow);
    return Variant(r);
}

Variant operator-(const Variant &a)
{
    if (a.isNull())
        return Variant::null();
    Num x = numero(a);
    switch (x.t) {
    case Tipo::Int:
    // Negating the lowest value moves up a type: -(-32768) gives the Long 32768. The wider type
    // keeps the negation itself from overflowing.
    case Tipo::Lng: return intero(-__int128(x.i), x.t);
    case Tipo::Cur: return Variant(-x.c);
    case Tipo::Sng: return singola(-x.d);
    // Computed as 0 minus the date, which keeps the result a Date and applies the range check:
    // serial 700000 would become -700000, below the first date, and raises Overflow.
    case Tipo::Dat: return aritmetica(Variant(int16_t(0)), a, Op::Meno);
    case Tipo::Dbl: break;
    }
    return Variant(-x.d);
}

Variant intDiv(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    int64_t x = a.toLong(), y = b.toLong();
    if (y == 0)
        sollevaErrore(ErrNum::DivisionByZero);
    return intero(__int128(x) / y, soloInteri(a) && soloInteri(b) ? Tipo::Int : Tipo::Lng);
}

Variant modulo(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    int64_t x = a.toLong(), y = b.toLong();
    if (y == 0)
        sollevaErrore(ErrNum::DivisionByZero);
    // The remainder takes the sign of the dividend: -7 Mod 3 is -1.
    return intero(__int128(x) % y, soloInteri(a) && soloInteri(b) ? Tipo::Int : Tipo::Lng);
}

Variant concat(const Variant &a, const Variant &b)
{
    // Null results only when both sides are Null, unlike operator+, where one is enough.
    if (a.isNull() && b.isNull())
        return Variant::null();
    return Variant(a.text() + b.text());
}

// Gives a negative, zero or positive number for a below, equal to or above b, and no value when
// either side is Null. The operators below rely on this, so callers must test the optional before
// using it.
std::optional<int> compare(const Variant &a, const Variant &b, TextCompare mode)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    Classe ca = classe(a), cb = classe(b);
    if (ca == Classe::Vuoto && cb == Classe::Vuoto)
        return 0;
    // Empty takes the kind of the other side: "" against a text, 0 against anything else.
    if (ca == Classe::Vuoto)
        return cb == Classe::Testo ? confrontaTesto(QString(), b.rawString(), mode) : -*compare(b, Variant(int16_t(0)), mode);
    // The inner call cannot return an empty optional, since neither side is Null, and it ends at
    // confrontaNumeri. With the Empty on the left the operands are swapped and the sign is turned:
    // Empty against 5 compares 5 with 0, gets 1 and returns -1.
    if (cb == Classe::Vuoto)
        return ca == Classe::Testo ? confrontaTesto(a.rawString(), QString(), mode) : *compare(a, Variant(int16_t(0)), mode);
    if (ca == Classe::Testo && cb == Classe::Testo)
        return confrontaTesto(a.rawString(), b.rawString(), mode);
    if (ca == Classe::Testo || cb == Classe::Testo) {
        // A text against a number or a date: compared as such when it reads as one; otherwise
        // the number or date is the smaller.
        const Variant &t = ca == Classe::Testo ? a : b;
        const Variant &o = ca == Classe::Testo ? b : a;
        // For "10" against 9, o is 9 and t is "10": the comparison gives -1 and verso -1 turns it
        // into 1, so the text is greater. For "abc" against 5 no number is read, and -1 * -1 also
        // gives 1.
        int verso = ca == Classe::Testo ? -1 : 1;  // result from o's side, flipped when o is b
        std::optional<double> n;
        if (classe(o) == Classe::Data) {
            if (auto d = leggiData(t.rawString()))
                n = d->serial;
        }
        // Against a date the text is tried as a date first and as a plain number, taken as a
        // serial, only if that fails.
        if (!n)
            n = leggiNumero(t.rawString());
        if (!n)
            return -1 * verso;
        int r = classe(o) == Classe::Data ? segno(o.rawDouble() - *n) : confrontaNumeri(o, Variant(*n));
        return r * verso;
    }
    return confrontaNumeri(a, b);
}

bool operator==(const Variant &a, const Variant &b)
{
    auto c = compare(a, b);
    return c && *c == 0;
}

// Not the negation of operator==: with a Null on either side both return false.
bool operator!=(const Variant &a, const Variant &b)
{
    auto c = compare(a, b);
    return c && *c != 0;
}

// This and the three operators after it are also false when a side is Null, so !(a < b) must not
// be used in place of a >= b.
bool operator<(const Variant &a, const Variant &b)
{
    auto c = compare(a, b);
    return c && *c < 0;
}

bool operator<=(const Variant &a, const Variant &b)
{
    auto c = compare(a, b);
    return c && *c <= 0;
}

bool operator>(const Variant &a, const Variant &b)
{
    auto c = compare(a, b);
    return c && *c > 0;
}

bool operator>=(const Variant &a, const Variant &b)
{
    auto c = compare(a, b);
    return c && *c >= 0;
}
