// The program's one value type: a tagged value with the conversion and comparison rules the
// whole program relies on (Null propagates, a test on Null is false, Empty reads as 0 or "").
// Every conversion, rounding into Currency and date arithmetic lives here once.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <new>
#include <optional>
#include <variant>

#include "platform/errors.h"

// Type codes, numbered as the type codes the program passes around (8 text, 2 Integer, ...).
enum class VarType : int16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,   // 16-bit signed
    Long = 3,      // 32-bit signed
    Single = 4,
    Double = 5,
    Currency = 6,  // 64-bit fixed point, 4 decimals
    Date = 7,
    String = 8,
    Missing = 10,  // an optional argument that was left out
    Boolean = 11,  // True is -1
};

// 64-bit fixed point with four decimals. A Double stored into it rounds half to even.
struct Currency {
    int64_t raw = 0;  // value * 10000

    static Currency fromRaw(int64_t r) { return Currency{r}; }
    static Currency fromDouble(double d);  // raises 6 (overflow) when out of range
    static Currency fromLongLong(long long v);
    double toDouble() const { return static_cast<double>(raw) / 10000.0; }
    QString toString() const;  // shortest decimal text, decimal separator of the program

    friend bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }
    Currency operator-() const;  // raises 6 for the lowest amount, which has no opposite
    friend Currency operator+(Currency a, Currency b);  // raise 6 on overflow
    friend Currency operator-(Currency a, Currency b);
    friend Currency operator*(Currency a, Currency b);  // result rounded half to even
};

// A date as a serial number of days since 30/12/1899, the fraction being the time of day.
// Negative serials keep the time as a positive fraction of their day.
struct VbDate {
    double serial = 0.0;

    static VbDate fromSerial(double s) { return VbDate{s}; }
    static VbDate fromYmd(int y, int m, int d);
    static VbDate fromQDate(const QDate &d);
    static VbDate fromQDateTime(const QDateTime &dt);
    static VbDate today();
    static VbDate now();
    // The program's "no date" value 01/01/100 and the open-ended end 31/12/9999.
    static VbDate noDate();
    static VbDate maxDate();

    QDate toQDate() const;
    QDateTime toQDateTime() const;
    int year() const { return toQDate().year(); }
    int month() const { return toQDate().month(); }
    int day() const { return toQDate().day(); }
    bool hasTime() const;
    VbDate dateOnly() const;
    VbDate addDays(int n) const;
    VbDate addMonths(int n) const;

    QString toString() const;          // "dd/mm/yyyy", with " hh:mm:ss" when a time is set
    QString toDateString() const;      // "dd/mm/yyyy"
    QString toDateTimeString() const;  // "dd/mm/yyyy hh:mm:ss"
    QString toIso() const;             // "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" (SQL literals)

    friend bool operator==(VbDate a, VbDate b) { return a.serial == b.serial; }
    friend auto operator<=>(VbDate a, VbDate b) { return a.serial <=> b.serial; }
};

// A set of types as bits, and the types a value holds as a whole number and as a double.
constexpr unsigned tipoInsieme(VarType t) { return 1u << unsigned(t); }
inline constexpr unsigned TipiTenutiInteri = tipoInsieme(VarType::Integer) | tipoInsieme(VarType::Long)
                                             | tipoInsieme(VarType::Currency) | tipoInsieme(VarType::Boolean);
inline constexpr unsigned TipiTenutiDoppi =
    tipoInsieme(VarType::Single) | tipoInsieme(VarType::Double) | tipoInsieme(VarType::Date);

class Variant {
public:
    constexpr Variant() noexcept : m_n{} {}  // Empty
    Variant(int16_t v) : m_type(VarType::Integer) { m_n.i = v; }
    Variant(int32_t v) : m_type(VarType::Long) { m_n.i = v; }
    Variant(int64_t v);     // Long when it fits, else Double
    Variant(long long v) : Variant(int64_t(v)) {}
    Variant(float v) : m_type(VarType::Single) { m_n.d = double(v); }
    Variant(double v) : m_type(VarType::Double) { m_n.d = v; }
    Variant(Currency v) : m_type(VarType::Currency) { m_n.i = v.raw; }
    Variant(bool v) : m_type(VarType::Boolean) { m_n.i = v ? -1 : 0; }
    Variant(VbDate v) : m_type(VarType::Date) { m_n.d = v.serial; }
    Variant(const QDate &v) : Variant(VbDate::fromQDate(v)) {}
    Variant(const QDateTime &v) : Variant(VbDate::fromQDateTime(v)) {}
    Variant(const QString &v) : m_type(VarType::String) { new (&m_s) QString(v); }
    Variant(QString &&v) : m_type(VarType::String) { new (&m_s) QString(std::move(v)); }
    Variant(const char *v) : m_type(VarType::String) { new (&m_s) QString(QString::fromUtf8(v)); }

    // Values are copied, moved and dropped on every read of a column: numbers and dates are
    // copied as they stand, only a text touches its string.
    Variant(const Variant &o) noexcept : m_type(o.m_type)
    {
        if (m_type == VarType::String)
            new (&m_s) QString(o.m_s);
        else
            m_n = o.m_n;
    }
    Variant(Variant &&o) noexcept : m_type(o.m_type)
    {
        if (m_type == VarType::String)
            new (&m_s) QString(std::move(o.m_s));
        else
            m_n = o.m_n;
    }
    Variant &operator=(const Variant &o) noexcept
    {
        if (o.m_type == VarType::String) {
            if (m_type == VarType::String)
                m_s = o.m_s;
            else
                new (&m_s) QString(o.m_s);
        } else {
            if (m_type == VarType::String)
                m_s.~QString();
            m_n = o.m_n;
        }
        m_type = o.m_type;
        return *this;
    }
    Variant &operator=(Variant &&o) noexcept
    {
        if (o.m_type == VarType::String) {
            if (m_type == VarType::String)
                m_s = std::move(o.m_s);
            else
                new (&m_s) QString(std::move(o.m_s));
        } else {
            if (m_type == VarType::String)
                m_s.~QString();
            m_n = o.m_n;
        }
        m_type = o.m_type;
        return *this;
    }
    ~Variant()
    {
        if (m_type == VarType::String)
            m_s.~QString();
    }

    static Variant null() { Variant r; r.m_type = VarType::Null; return r; }
    static Variant missing() { Variant r; r.m_type = VarType::Missing; return r; }
    // Builds a value of the given type from another, as the Cxxx conversions do.
    static Variant ofType(VarType t, const Variant &v);

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isMissing() const { return m_type == VarType::Missing; }
    bool isString() const { return m_type == VarType::String; }
    bool isDate() const { return m_type == VarType::Date; }
    bool isNumericType() const;  // Integer, Long, Single, Double, Currency, Boolean
    // True when the value is a number or a text that reads as one (IsNumeric).
    bool isNumeric() const;

    // Conversions with the VB rules: Empty gives 0, "" or 00:00:00; Null raises 94;
    // a text that does not read as the type raises 13; out of range raises 6.
    // The exact types are answered here; the rest out of line.
    int16_t toInteger() const    // rounds half to even
    {
        if (m_type == VarType::Integer || m_type == VarType::Boolean)
            return static_cast<int16_t>(m_n.i);
        return toIntegerAltro();
    }
    int32_t toLong() const       // rounds half to even
    {
        if (m_type == VarType::Long || m_type == VarType::Integer || m_type == VarType::Boolean)
            return static_cast<int32_t>(m_n.i);
        return toLongAltro();
    }
    float toSingle() const;
    double toDouble() const
    {
        if (di(m_type) & TipiDoppi)
            return m_n.d;
        if (di(m_type) & (di(VarType::Integer) | di(VarType::Long) | di(VarType::Boolean)))
            return double(m_n.i);
        if (m_type == VarType::Currency)
            return Currency::fromRaw(m_n.i).toDouble();
        return toDoubleAltro();
    }
    Currency toCurrency() const;
    bool toBool() const;
    VbDate toDate() const
    {
        // A date read from outside may hold any serial: one beyond the program's days is none.
        if (m_type == VarType::Date && m_n.d > SerialeMinimo - 1.0 && m_n.d < SerialeOltre)
            return VbDate::fromSerial(m_n.d);
        return toDateAltro();
    }
    // CStr: numbers with the program's decimal separator. A text is given as it is; from a
    // value about to go away, without a copy.
    QString toString() const &
    {
        if (m_type == VarType::String)
            return m_s;
        return toStringAltro();
    }
    QString toString() &&
    {
        if (m_type == VarType::String)
            return std::move(m_s);
        return toStringAltro();
    }

    // The value as text with Null read as "" (the program's "& """ idiom).
    QString text() const { return isNull() ? QString() : toString(); }
    // A test: Null and Empty are false; numbers are true when not 0.
    bool truthy() const;

    // Raw access for the database layer. Asking a value for a kind it does not hold raises
    // std::bad_variant_access.
    int64_t rawInt() const
    {
        if (!(di(m_type) & TipiInteri))
            accessoSbagliato();
        return m_n.i;
    }
    double rawDouble() const
    {
        if (!(di(m_type) & TipiDoppi))
            accessoSbagliato();
        return m_n.d;
    }
    const QString &rawString() const
    {
        if (m_type != VarType::String)
            accessoSbagliato();
        return m_s;
    }
    // The text held, for the database layer to write a new one over it in place; null when the
    // value is not a text.
    QString *rawStringInPlace() { return m_type == VarType::String ? &m_s : nullptr; }
    // Raw writes for the database layer, in place, without a value built and moved first: a
    // whole number of type t (Integer, Long, Boolean, Currency), or a Single, Double or Date.
    void setRawInt(VarType t, int64_t v)
    {
        if (m_type == VarType::String)
            m_s.~QString();
        m_n.i = v;
        m_type = t;
    }
    void setRawDouble(VarType t, double v)
    {
        if (m_type == VarType::String)
            m_s.~QString();
        m_n.d = v;
        m_type = t;
    }

    QString debugText() const;  // type and value, for test messages

    // The first serial of the program's days, and the first serial past them (31/12/9999 and
    // its time lie before it).
    static constexpr double SerialeMinimo = -657434.0;
    static constexpr double SerialeOltre = 2958466.0;

private:
    static constexpr unsigned di(VarType t) { return tipoInsieme(t); }
    static constexpr unsigned TipiInteri = TipiTenutiInteri;
    static constexpr unsigned TipiDoppi = TipiTenutiDoppi;

    int16_t toIntegerAltro() const;
    int32_t toLongAltro() const;
    double toDoubleAltro() const;
    VbDate toDateAltro() const;
    QString toStringAltro() const;
    [[noreturn]] static void accessoSbagliato();

    // The number or date, or the text: which one the type tells (String for the text; Empty,
    // Null and Missing hold neither).
    union Numero {
        int64_t i;
        double d;
    };
    VarType m_type = VarType::Empty;
    union {
        Numero m_n;
        QString m_s;
    };
};

// Arithmetic: Null in, Null out; Empty counts as 0. Texts that read as numbers take part as
// numbers, except "+" between two texts, which joins them.
Variant operator+(const Variant &a, const Variant &b);
Variant operator-(const Variant &a, const Variant &b);
Variant operator*(const Variant &a, const Variant &b);
Variant operator/(const Variant &a, const Variant &b);  // Double; division by 0 raises 11
Variant operator-(const Variant &a);
Variant intDiv(const Variant &a, const Variant &b);     // "\": both rounded to whole first
Variant modulo(const Variant &a, const Variant &b);     // "Mod"
Variant concat(const Variant &a, const Variant &b);     // "&": Null reads as "", both Null gives Null

enum class TextCompare { Binary, NoCase };

// Three-way comparison with Null giving no answer. Numbers compare as numbers, texts as texts
// (without regard to case when asked), a number and a text that reads as a number as numbers.
std::optional<int> compare(const Variant &a, const Variant &b, TextCompare mode = TextCompare::Binary);

// Comparisons as tests: any Null operand makes the test false.
bool operator==(const Variant &a, const Variant &b);
bool operator!=(const Variant &a, const Variant &b);
bool operator<(const Variant &a, const Variant &b);
bool operator<=(const Variant &a, const Variant &b);
bool operator>(const Variant &a, const Variant &b);
bool operator>=(const Variant &a, const Variant &b);

// Texts equal without regard to case (Unicode case folding).
bool testoUguale(const QString &a, const QString &b);
int confrontaTesto(const QString &a, const QString &b, TextCompare mode = TextCompare::NoCase);

// Reads a text as a number with the program's decimal separator; the other separator is a
// thousands mark. An optional sign, blanks around and an exponent are accepted.
std::optional<double> leggiNumero(const QString &text);
// Reads a date text: "dd/mm/yyyy", "dd/mm/yy", "dd-mm-yyyy", "yyyy-mm-dd", with an optional
// "hh:mm[:ss]" after a blank (or "T").
std::optional<VbDate> leggiData(const QString &text);
// Number as text: shortest text that reads back to the same Double (at most 15 significant
// digits, as CStr), with the program's decimal separator.
QString testoNumero(double v);
// The same for a Single: at most 7 significant digits.
QString testoNumeroSingolo(float v);

// The decimal separator of the program (default ","; set once at start-up from the system).
QChar separatoreDecimale();
void impostaSeparatoreDecimale(QChar c);

// Round half to even at the given number of decimals, in decimal (2.5 -> 2, 0.125 -> 0.12).
double arrotondaPari(double v, int decimals);
