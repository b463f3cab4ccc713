// Variant: construction, type tests and the conversions with their VB rules.
#include "platform/variant.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Inclusive first day: -657434 is 01/01/100, which toDateAltro still accepts.
constexpr double SerialeMin = Variant::SerialeMinimo;
constexpr double SerialeMax = Variant::SerialeOltre;  // exclusive: 31/12/9999 and its time

// Raises 13. Being noreturn, it lets the conversions below end in it without returning a value.
[[noreturn]] void nonNumero() { sollevaErrore(ErrNum::TypeMismatch); }

// Whole number by half to even, with the range check of the target type.
int64_t interoPari(double d, int64_t min, int64_t max)
{
    // NaN compares false with both bounds, so it would get past the range test below and reach a
    // cast with no defined result.
    if (!std::isfinite(d))
        sollevaErrore(ErrNum::Overflow);
    double r = std::nearbyint(d);  // the default rounding mode rounds a half to even
    // The range is tested after rounding: for an Integer, 32767.4 becomes 32767 and is accepted,
    // while 32767.5 becomes 32768 and raises 6.
    if (r < double(min) || r > double(max))
        sollevaErrore(ErrNum::Overflow);
    return static_cast<int64_t>(r);
}

// Tells whether the text is one of the four words, ignoring letter case and blanks around it. When
// it is not, `out` is left untouched and toBool goes on to read the text as a number.
bool testoBooleano(const QString &s, bool &out)
{
    const QString t = s.trimmed();
    if (testoUguale(t, QStringLiteral("True")) || testoUguale(t, QStringLiteral("Vero"))) {
        out = true;
        return true;
    }
    if (testoUguale(t, QStringLiteral("False")) || testoUguale(t, QStringLiteral("Falso"))) {
        out = false;
        return true;
    }
    return false;
}

}  // namespace

// The tag and the union member must be set together, since every reader picks the member by the
// tag. 2147483647 stays a Long; 2147483648 becomes a Double, which holds whole numbers exactly
// only up to 2^53.
Variant::Variant(int64_t v)
{
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        m_type = VarType::Long;
        m_n.i = v;
    } else {
        m_type = VarType::Double;
        m_n.d = double(v);
    }
}

void Variant::accessoSbagliato() { throw std::bad_variant_access(); }

Variant Variant::ofType(VarType t, const Variant &v)
{
    // Targets that carry no value are answered before the Null test, so a Null can become Empty or
    // Missing without raising. For the other types a Null source raises 94 and a missing argument
    // ends in 13.
    switch (t) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Missing: return Variant::missing();
    default: break;
    }
    if (v.isNull())
        sollevaErrore(ErrNum::InvalidUseOfNull);
    switch (t) {
    case VarType::Integer: return Variant(v.toInteger());
    case VarType::Long: return Variant(v.toLong());
    case VarType::Single: return Variant(v.toSingle());
    case VarType::Double: return Variant(v.toDouble());
    case VarType::Currency: return Variant(v.toCurrency());
    case VarType::Date: return Variant(v.toDate());
    case VarType::String: return Variant(v.toString());
    case VarType::Boolean: return Variant(v.toBool());
    default: nonNumero();
    }
}

bool Variant::isNumericType() const
{
    switch (m_type) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Boolean:
        return true;
    default:
        return false;
    }
}

bool Variant::isNumeric() const
{
    // As IsNumeric: Empty counts as the number 0; Null and dates are not numbers.
    if (isNumericType() || isEmpty())
        return true;
    if (isString())
        return leggiNumero(rawString()).has_value();
    return false;
}

int16_t Variant::toIntegerAltro() const
{
    switch (m_type) {
    case VarType::Integer:
    case VarType::Boolean:
        return static_cast<int16_t>(rawInt());
    case VarType::Currency: {
        // Currency to whole number rounds a half to even, exactly.
        int64_t q = rawInt() / 10000, r = rawInt() % 10000;
        // Division truncates towards zero and the remainder takes the sign of the amount, so the
        // half is judged on its absolute value. 2.5 (raw 25000) gives q 2, r 5000 and stays 2;
        // -3.5 gives q -3, r -5000 and, q being odd, becomes -4.
        int64_t a = r < 0 ? -r : r;
        if (a > 5000 || (a == 5000 && q % 2 != 0))
            q += r < 0 ? -1 : 1;
        // Tested after the rounding step, which can itself leave the range: 32767.5 becomes 32768
        // and raises 6, while -32768.5 stays at the even -32768.
        if (q < INT16_MIN || q > INT16_MAX)
            sollevaErrore(ErrNum::Overflow);
        return static_cast<int16_t>(q);
    }
    default:
        return static_cast<int16_t>(interoPari(toDouble(), INT16_MIN, INT16_MAX));
    }
}

int32_t Variant::toLongAltro() const
{
    switch (m_type) {
    case VarType::Integer:
    case VarType::Boolean:
    case VarType::Long:
        return static_cast<int32_t>(rawInt());
    case VarType::Currency: {
        int64_t q = rawInt() / 10000, r = rawInt() % 10000;
        int64_t a = r < 0 ? -r : r;
        // Same half-to-even rule as in toIntegerAltro, on whole numbers throughout; a change to
        // one belongs in the other.
        if (a > 5000 || (a == 5000 && q % 2 != 0))
            q += r < 0 ? -1 : 1;
        if (q < INT32_MIN || q > INT32_MAX)
            sollevaErrore(ErrNum::Overflow);
        return static_cast<int32_t>(q);
    }
    default:
        return static_cast<int32_t>(interoPari(toDouble(), INT32_MIN, INT32_MAX));
    }
}

float Variant::toSingle() const
{
    double d = toDouble();
    // Must come before the cast, because narrowing a Double beyond the range of a float is
    // undefined. An infinity raises 6 here too.
    if (std::fabs(d) > double(FLT_MAX))
        sollevaErrore(ErrNum::Overflow);
    return static_cast<float>(d);
}

double Variant::toDoubleAltro() const
{
    switch (m_type) {
    case VarType::Empty: return 0.0;
    case VarType::Null: sollevaErrore(ErrNum::InvalidUseOfNull);
    case VarType::Integer:
    case VarType::Long:
    case VarType::Boolean:
        return double(rawInt());
    case VarType::Currency: return Currency::fromRaw(rawInt()).toDouble();
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return rawDouble();
    case VarType::String: {
        auto n = leggiNumero(rawString());
        if (!n)
            nonNumero();
        return *n;
    }
    case VarType::Missing: break;
    }
    nonNumero();
}

Currency Variant::toCurrency() const
{
    // Whole numbers and amounts do not pass through a Double. Texts, Singles and dates do, so they
    // carry no more precision than a Double has.
    switch (m_type) {
    case VarType::Currency: return Currency::fromRaw(rawInt());
    case VarType::Integer:
    case VarType::Long:
    case VarType::Boolean:
        return Currency::fromLongLong(rawInt());
    default: return Currency::fromDouble(toDouble());
    }
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty: return false;
    case VarType::Null: sollevaErrore(ErrNum::InvalidUseOfNull);
    case VarType::String: {
        bool b = false;
        // The words are tried first, then the number: "Falso" and "0" give False, "2" gives True,
        // and "abc" raises 13.
        if (testoBooleano(rawString(), b))
            return b;
        auto n = leggiNumero(rawString());
        if (!n)
            nonNumero();
        return *n != 0.0;
    }
    case VarType::Currency:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Boolean:
        // An amount is tested on its raw value, so 0.0001 (raw 1) is True although it rounds to 0.
        return rawInt() != 0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return rawDouble() != 0.0;
    case VarType::Missing: break;
    }
    nonNumero();
}

VbDate Variant::toDateAltro() const
{
    switch (m_type) {
    case VarType::Date: {
        // A date read from outside may hold any serial: one beyond the program's days is none.
        const double g = std::trunc(rawDouble());
        // Truncating keeps the first day's times: -657434.75 is 01/01/100 at 18:00 and truncates
        // to -657434. The span matches the inline test in toDate and the two must change together.
        // The negated form also refuses NaN.
        if (!(g >= SerialeMin && g < SerialeMax))
            sollevaErrore(ErrNum::Overflow);
        return VbDate::fromSerial(rawDouble());
    }
    case VarType::Empty: return VbDate::fromSerial(0.0);
    case VarType::Null: sollevaErrore(ErrNum::InvalidUseOfNull);
    case VarType::String: {
        // A text is read only as a date; it is not tried as a day serial when that fails.
        auto d = leggiData(rawString());
        if (!d)
            nonNumero();
        return *d;
    }
    case VarType::Missing: nonNumero();
    default: break;
    }
    // Numbers are day serials: 1.5 is 31/12/1899 at 12:00.
    double s = toDouble();
    if (!(s >= SerialeMin && s < SerialeMax))
        sollevaErrore(ErrNum::Overflow);
    return VbDate::fromSerial(s);
}

QString Variant::toStringAltro() const
{
    switch (m_type) {
    case VarType::Empty: return QString();
    case VarType::Null: sollevaErrore(ErrNum::InvalidUseOfNull);
    case VarType::Integer:
    case VarType::Long:
        return QString::number(rawInt());
    case VarType::Boolean: return rawInt() ? QStringLiteral("True") : QStringLiteral("False");
    // Narrowed back to float so that the seven-digit form is used: a Single 0.1 is held as
    // 0.100000001490116 and would show those digits if written as a Double.
    case VarType::Single: return testoNumeroSingolo(static_cast<float>(rawDouble()));
    case VarType::Double: return testoNumero(rawDouble());
    case VarType::Currency: return Currency::fromRaw(rawInt()).toString();
    case VarType::Date: return VbDate::fromSerial(rawDouble()).toString();
    case VarType::String: return rawString();
    case VarType::Missing: break;
    }
    nonNumero();
}

bool Variant::truthy() const
{
    // These three are answered first because toBool raises on Null and on a missing argument. A
    // text that is neither a boolean word nor a number still raises 13.
    if (isNull() || isEmpty() || isMissing())
        return false;
    return toBool();
}

QString Variant::debugText() const
{
    switch (m_type) {
    case VarType::Empty: return QStringLiteral("Empty");
    // Null and Missing are named without calling toString, which would raise for them.
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Missing: return QStringLiteral("Missing");
    case VarType::Integer: return QStringLiteral("Integer(%1)").arg(toString());
    case VarType::Long: return QStringLiteral("Long(%1)").arg(toString());
    case VarType::Single: return QStringLiteral("Single(%1)").arg(toString());
    case VarType::Double: return QStringLiteral("Double(%1)").arg(toString());
    case VarType::Currency: return QStringLiteral("Currency(%1)").arg(toString());
    case VarType::Boolean: return QStringLiteral("Boolean(%1)").arg(toString());
    case VarType::Date: return QStringLiteral("Date(%1)").arg(toString());
    case VarType::String: return QStringLiteral("String(\"%1\")").arg(rawString());
    }
    return QString();
}
