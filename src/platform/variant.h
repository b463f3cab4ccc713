// The program's one value type: a tagged value with the conversion and comparison rules the
// whole program relies on (Null propagates, a test on Null is false, Empty reads as 0 or "").
// Every conversion, rounding into Currency and date arithmetic lives here once.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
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

class Variant {
public:
    Variant() = default;  // Empty
    Variant(int16_t v) : m_type(VarType::Integer), m_v(int64_t(v)) {}
    Variant(int32_t v) : m_type(VarType::Long), m_v(int64_t(v)) {}
    Variant(int64_t v);     // Long when it fits, else Double
    Variant(long long v) : Variant(int64_t(v)) {}
    Variant(float v) : m_type(VarType::Single), m_v(double(v)) {}
    Variant(double v) : m_type(VarType::Double), m_v(v) {}
    Variant(Currency v) : m_type(VarType::Currency), m_v(v.raw) {}
    Variant(bool v) : m_type(VarType::Boolean), m_v(int64_t(v ? -1 : 0)) {}
    Variant(VbDate v) : m_type(VarType::Date), m_v(v.serial) {}
    Variant(const QDate &v) : Variant(VbDate::fromQDate(v)) {}
    Variant(const QDateTime &v) : Variant(VbDate::fromQDateTime(v)) {}
    Variant(const QString &v) : m_type(VarType::String), m_v(v) {}
    Variant(QString &&v) : m_type(VarType::String), m_v(std::move(v)) {}
    Variant(const char *v) : m_type(VarType::String), m_v(QString::fromUtf8(v)) {}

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
    int16_t toInteger() const;   // rounds half to even
    int32_t toLong() const;      // rounds half to even
    float toSingle() const;
    double toDouble() const;
    Currency toCurrency() const;
    bool toBool() const;
    VbDate toDate() const;
    QString toString() const;    // CStr: numbers with the program's decimal separator

    // The value as text with Null read as "" (the program's "& """ idiom).
    QString text() const { return isNull() ? QString() : toString(); }
    // A test: Null and Empty are false; numbers are true when not 0.
    bool truthy() const;

    // Raw access for the database layer.
    int64_t rawInt() const { return std::get<int64_t>(m_v); }
    double rawDouble() const { return std::get<double>(m_v); }
    const QString &rawString() const { return std::get<QString>(m_v); }
    // Raw writes for the database layer, in place, without a value built and moved first: a
    // whole number of type t (Integer, Long, Boolean, Currency), or a Single, Double or Date.
    void setRawInt(VarType t, int64_t v)
    {
        if (int64_t *p = std::get_if<int64_t>(&m_v))
            *p = v;
        else
            m_v = v;
        m_type = t;
    }
    void setRawDouble(VarType t, double v)
    {
        if (double *p = std::get_if<double>(&m_v))
            *p = v;
        else
            m_v = v;
        m_type = t;
    }

    QString debugText() const;  // type and value, for test messages

private:
    VarType m_type = VarType::Empty;
    std::variant<std::monostate, int64_t, double, QString> m_v;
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
