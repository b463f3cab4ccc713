/*
 * Converts between the text and numbers a database engine deals in and the Variant, VbDate and
 * Currency values of the program, in both directions. The small parsers for digits, doubles, dates
 * and money report unreadable text with an empty optional, and the valoreDa functions build on
 * them to pick the Variant that suits a TipoCampo. A value that does not fit its field type is
 * often kept in a wider type or as text rather than refused, while money outside its range raises
 * an overflow. predefinitoDaSql passes column defaults through the same conversions, and
 * valorePerCampo prepares a value for writing.
 */
#include "platform/db/driver.h"
#include "platform/utillib.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool cifra(char c) { return c >= '0' && c <= '9'; }

// Reads n digits at s[i]; -1 when they are not all digits.
int leggiCifre(const char *s, int len, int i, int n)
{
    // Checked before any character is read, so a short text gives -1. dataDaIso relies on this and
    // lets dataDaCampi refuse the negative field.
    if (i + n > len)
        return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        if (!cifra(s[i + k]))
            return -1;
        v = v * 10 + (s[i + k] - '0');
    }
    return v;
}

// A whole number beyond 32 bits becomes a double, which is exact only up to 2^53.
Variant intero(long long v)
{
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return Variant(int32_t(v));
    return Variant(double(v));
}

std::optional<double> doppioDaTesto(const char *s, int len)
{
    while (len > 0 && *s == ' ') {
        ++s;
        --len;
    }
    while (len > 0 && s[len - 1] == ' ')
        --len;
    if (len == 0)
        return std::nullopt;
    // std::from_chars does not accept a leading plus, so it is taken off first.
    if (*s == '+') {
        ++s;
        --len;
    }
    double d = 0;
    auto [p, ec] = std::from_chars(s, s + len, d);
    // The whole text must be used: "12abc" is not a number, and one outside the range of a double
    // is refused as well.
    if (ec != std::errc() || p != s + len)
        return std::nullopt;
    return d;
}

// Days from 01/01/1970 of a civil date, and back (proleptic Gregorian calendar).
long long giorniDaCivile(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, so that the leap day falls at its end; January and February
    // belong to the year before. For 01/01/1970 y becomes 1969, era 4, yoe 369 and doy 306, which
    // makes day 0.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is shifted first to land in the era
    // below.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // 153 days span five months counted from March, and the integer division spreads the 30s and
    // 31s over them.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void civileDaGiorni(long long z, int &y, int &m, int &d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
    // spill into the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // Back from months counted from March: mp 10 is January, and the year then goes up by one.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int((long long)yoe + era * 400 + (m <= 2));
}

// 30/12/1899, day 0 of the serials, counted from 01/01/1970.
constexpr long long Giorno0 = -25569;

bool bisestile(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int giorniDelMese(int y, int m)
{
    static const int g[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && bisestile(y) ? 29 : g[m - 1];
}

}  // namespace

// Writes "yyyy-mm-dd", or "yyyy-mm-dd hh:mm:ss" when there is a time, and returns the length, 10
// or 19. Returns 0 with buf untouched for a year outside 0 to 9999. No closing zero is written, so
// the caller must use the length.
int isoDaData(const VbDate &data, char *buf)
{
    // The serial split as the value type splits it: whole days, the time as a positive fraction.
    double g = std::trunc(data.serial);
    double f = std::fabs(data.serial - g);
    long long giorno = (long long)g;
    long long sec = std::llround(f * 86400.0);
    // Rounding can reach a full day: 86399.7 seconds become 86400, which is midnight of the next
    // day and not an hour 24.
    if (sec >= 86400) {
        sec -= 86400;
        giorno += 1;
    }
    int y, m, d;
    civileDaGiorni(giorno + Giorno0, y, m, d);
    if (y < 0 || y > 9999)
        return 0;
    auto due = [](char *p, int v) {
        p[0] = char('0' + v / 10);
        p[1] = char('0' + v % 10);
    };
    buf[0] = char('0' + y / 1000);
    buf[1] = char('0' + y / 100 % 10);
    due(buf + 2, y % 100);
    buf[4] = '-';
    due(buf + 5, m);
    buf[7] = '-';
    due(buf + 8, d);
    if (sec == 0)
        return 10;
    buf[10] = ' ';
    due(buf + 11, int(sec / 3600));
    buf[13] = ':';
    due(buf + 14, int(sec / 60 % 60));
    buf[16] = ':';
    due(buf + 17, int(sec % 60));
    return 19;
}

std::optional<VbDate> dataDaIso(const char *s, int len)
{
    // The length is tested first, which makes the fixed positions read here and below valid.
    if (len < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
    // In unsigned arithmetic a character below '0' wraps to a huge number, so the single test
    // against 9 refuses characters on both sides of the digits.
    const unsigned c[8] = {u[0] - 48u, u[1] - 48u, u[2] - 48u, u[3] - 48u, u[5] - 48u, u[6] - 48u, u[8] - 48u, u[9] - 48u};
    for (unsigned x : c)
        if (x > 9)
            return std::nullopt;
    const int y = int(c[0] * 1000 + c[1] * 100 + c[2] * 10 + c[3]), m = int(c[4] * 10 + c[5]), d = int(c[6] * 10 + c[7]);
    if (len == 10)
        return dataDaCampi(y, m, d, 0, 0, 0);
    // After the date at least "hh:mm" is required, set off by a blank or a T; the seconds are
    // optional.
    if ((s[10] != ' ' && s[10] != 'T') || len < 16 || s[13] != ':')
        return std::nullopt;
    int h = leggiCifre(s, len, 11, 2), mi = leggiCifre(s, len, 14, 2), se = 0;
    int i = 16;
    if (len > 16) {
        if (s[16] != ':')
            return std::nullopt;
        se = leggiCifre(s, len, 17, 2);
        i = 19;
        if (i < len && s[i] == '.') {  // fractions of a second are dropped
            ++i;
            while (i < len && cifra(s[i]))
                ++i;
        }
    }
    // Anything left over, such as a time zone, makes the whole text unreadable rather than being
    // silently dropped.
    if (i != len)
        return std::nullopt;
    return dataDaCampi(y, m, d, h, mi, se);
}

std::optional<VbDate> dataDaCampi(int y, int m, int d, int h, int mi, int se)
{
    // Years before 100 are outside the dates of the value type.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > giorniDelMese(y, m))
        return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
        return std::nullopt;
    const VbDate data = VbDate::fromSerial(double(giorniDaCivile(y, unsigned(m), unsigned(d)) - Giorno0));
    if (h == 0 && mi == 0 && se == 0)
        return data;
    // 29/12/1899 at 06:00 is day -1 with a fraction of 0.25, so the serial is -1.25 and not -0.75.
    // isoDaData undoes this by truncating and taking the absolute fraction.
    double frazione = (h * 3600 + mi * 60 + se) / 86400.0;
    // Before 30/12/1899 the serial is negative and the time still counts forward in the day.
    return VbDate::fromSerial(data.serial < 0 ? data.serial - frazione : data.serial + frazione);
}

std::optional<VbDate> dataDaIso(const QString &s)
{
    QByteArray b = s.toLatin1();
    return dataDaIso(b.constData(), int(b.size()));
}

std::optional<Currency> valutaDaTesto(const char *s, int len)
{
    int i = 0;
    bool negativo = false;
    // The sign is set aside and applied after rounding, so that -x rounds as the mirror of x.
    if (i < len && (s[i] == '-' || s[i] == '+'))
        negativo = s[i++] == '-';
    if (i >= len)
        return std::nullopt;
    // Wide enough for any integer part that could still fit, and capped past it: a number
    // outside Currency's range is an overflow, never a number wrapped round.
    __int128 intera = 0;
    bool qualcosa = false;
    while (i < len && cifra(s[i])) {
        // Past 2^100 further digits are read but no longer added. The value is by then far beyond
        // the range, and the later multiplication by 10000 still fits in 128 bits.
        if (intera < __int128(1) << 100)
            intera = intera * 10 + (s[i] - '0');
        ++i;
        qualcosa = true;
    }
    int64_t decimi = 0;
    int nDec = 0;
    // Four decimals are kept. The fifth digit and whether anything but zeros follows it are all
    // the rounding needs.
    bool oltre = false, oltreDispari = false, restoNonZero = false;
    int quinta = -1;
    if (i < len && s[i] == '.') {
        ++i;
        while (i < len && cifra(s[i])) {
            int c = s[i++] - '0';
            qualcosa = true;
            if (nDec < 4) {
                decimi = decimi * 10 + c;
                ++nDec;
            } else if (quinta < 0) {
                quinta = c;
                oltre = true;
            } else if (c != 0) {
                restoNonZero = true;
            }
        }
    }
    // qualcosa asks for at least one digit, so ".5" and "5." pass but "." does not. "1e3" stops at
    // the e and is read as the double 1000.
    if (!qualcosa || i != len) {
        // Exponent forms and the like go through a double.
        auto d = doppioDaTesto(s, len);
        if (!d)
            return std::nullopt;
        return Currency::fromDouble(*d);
    }
    // Pads to four places, since raw counts ten-thousandths: "1.5" has decimi 5, which becomes
    // 5000, and raw 15000.
    while (nDec < 4) {
        decimi *= 10;
        ++nDec;
    }
    __int128 raw = intera * 10000 + decimi;
    if (oltre) {
        oltreDispari = (raw % 2) != 0;
        // An exact half goes to the even neighbour: "1.00005" stays at raw 10000, "1.00015" goes
        // from 10001 to 10002, and "1.000051" rises to 10001 because a digit follows the half.
        if (quinta > 5 || (quinta == 5 && (restoNonZero || oltreDispari)))
            ++raw;
    }
    if (negativo)
        raw = -raw;
    // Checked after the sign and the rounding, since either can decide whether the value fits: the
    // negative side reaches one unit further.
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
        sollevaErrore(ErrNum::Overflow);
    return Currency::fromRaw(int64_t(raw));
}

int testoDaValuta(Currency c, char *buf)
{
    const int64_t r = c.raw;
    const bool neg = r < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t a = neg ? uint64_t(0) - uint64_t(r) : uint64_t(r);
    char *p = buf;
    if (neg)
        *p++ = '-';
    p = std::to_chars(p, buf + 32, a / 10000).ptr;
    *p++ = '.';
    // The four decimals are written out with their zeros, so raw 5 gives "0.0005" and raw -12345
    // gives "-1.2345".
    const unsigned dec = unsigned(a % 10000);
    p[0] = char('0' + dec / 1000);
    p[1] = char('0' + dec / 100 % 10);
    p[2] = char('0' + dec / 10 % 10);
    p[3] = char('0' + dec % 10);
    return int(p + 4 - buf);
}

QByteArray testoDaValuta(Currency c)
{
    char buf[32];
    return QByteArray(buf, testoDaValuta(c, buf));
}

int testoDaDoppio(double d, char *buf)
{
    // The shortest text that reads back the same: at most 24 characters.
    return int(std::to_chars(buf, buf + 32, d).ptr - buf);
}

QByteArray testoDaDoppio(double d)
{
    char buf[32];
    return QByteArray(buf, testoDaDoppio(d, buf));
}

TipoCampo tipoDaNomeSql(const QString &nome)
{
    // The order of the tests below matters, since they look for parts of the name and the first
    // match wins: "SMALLINT" also contains "INT" and must be met before it.
    const QString n = nome.toUpper();
    if (n.isEmpty())
        return TipoCampo::Sconosciuto;
    if (n.contains(QLatin1String("CHAR")) || n.contains(QLatin1String("TEXT")) || n.contains(QLatin1String("CLOB"))
        || n.contains(QLatin1String("MEMO")))
        return TipoCampo::Testo;
    if (n.contains(QLatin1String("SMALLINT")) || n.contains(QLatin1String("INT2")) || n.contains(QLatin1String("TINYINT")))
        return TipoCampo::Intero;
    if (n.contains(QLatin1String("BOOL")) || n == QLatin1String("BIT"))
        return TipoCampo::SiNo;
    // Takes in BIGINT as well; a value too wide for 32 bits is then handed over as a double by
    // intero.
    if (n.contains(QLatin1String("INT")))
        return TipoCampo::Lungo;
    if (n.contains(QLatin1String("CURRENCY")) || n.contains(QLatin1String("MONEY")) || n.contains(QLatin1String("DEC"))
        || n.contains(QLatin1String("NUMERIC")))
        return TipoCampo::Valuta;
    if (n.contains(QLatin1String("REAL")) || n.contains(QLatin1String("FLOA")) || n.contains(QLatin1String("DOUB")))
        return TipoCampo::Doppio;
    if (n.contains(QLatin1String("DATE")) || n.contains(QLatin1String("TIME")))
        return TipoCampo::Data;
    if (n.contains(QLatin1String("BLOB")) || n.contains(QLatin1String("BYTEA")) || n.contains(QLatin1String("BINARY")))
        return TipoCampo::Binario;
    return TipoCampo::Sconosciuto;
}

Variant predefinitoDaSql(const QString &sql, TipoCampo tipo)
{
    QString t = sql.trimmed();
    // A cast suffix outside quotes ("'a'::citext", "0::smallint").
    int fineQuote = t.lastIndexOf(QLatin1Char('\''));
    int cast = t.lastIndexOf(QLatin1String("::"));
    // In "'a::b'" the last quote comes after the colons, so they are part of the text and nothing
    // is cut.
    if (cast > fineQuote)
        t = t.left(cast).trimmed();
    // Some engines wrap defaults in brackets, even several times over: "((0))" becomes "0".
    while (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        t = t.mid(1, t.size() - 2).trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return Variant::null();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) {
        QString testo = t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        return valoreDaTesto(tipo, testo);
    }
    // True is -1 in a numeric field, as in Visual Basic; only a yes/no field gets a real Boolean.
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return tipo == TipoCampo::SiNo ? Variant(true) : valoreDaIntero(tipo, -1);
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return tipo == TipoCampo::SiNo ? Variant(false) : valoreDaIntero(tipo, 0);
    QByteArray b = t.toLatin1();
    bool intero = true;
    for (int i = 0; i < b.size(); ++i)
        if (!cifra(b[i]) && !(i == 0 && (b[i] == '-' || b[i] == '+')))
            intero = false;
    if (intero) {
        long long v = 0;
        // Skips a leading plus, which std::from_chars refuses. A whole number too long for 64 bits
        // fails here and is tried as money or a double below.
        auto [p, ec] = std::from_chars(b.constData() + (b[0] == '+'), b.constData() + b.size(), v);
        if (ec == std::errc() && p == b.constData() + b.size())
            return valoreDaIntero(tipo, v);
    }
    // Money is read from its digits before the double is tried, so "0.1" does not pass through a
    // binary fraction.
    if (tipo == TipoCampo::Valuta) {
        if (auto c = valutaDaTesto(b.constData(), int(b.size())))
            return Variant(*c);
    }
    if (auto d = doppioDaTesto(b.constData(), int(b.size())))
        return valoreDaDoppio(tipo, *d);
    // A default that is no constant, such as a function call, gives Null.
    return Variant::null();
}

Variant valoreDaIntero(TipoCampo tipo, long long v)
{
    switch (tipo) {
    case TipoCampo::Intero:
        // A value too wide for its field is widened, not cut: 40000 in an Intero field comes back
        // as a 32-bit number.
        if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())
            return Variant(int16_t(v));
        return intero(v);
    case TipoCampo::Valuta:
        return Variant(Currency::fromLongLong(v));  // 6 outside Currency's range
    case TipoCampo::Doppio:
        return Variant(double(v));
    case TipoCampo::SiNo:
        return Variant(v != 0);
    case TipoCampo::Data:
        return Variant(VbDate::fromSerial(double(v)));
    case TipoCampo::Testo:
        return Variant(QString::number(v));
    default:
        return intero(v);
    }
}

Variant valoreDaDoppio(TipoCampo tipo, double v)
{
    switch (tipo) {
    case TipoCampo::Valuta: {
        long long grezzo = 0;
        // When valutaVicina finds a raw amount for the double, that amount is used as it is;
        // otherwise fromDouble does the conversion.
        if (valutaVicina(v, grezzo))
            return Variant(Currency::fromRaw(grezzo));
        return Variant(Currency::fromDouble(v));  // 6 outside Currency's range
    }
    case TipoCampo::Intero:
    case TipoCampo::Lungo:
        // The range test comes before the cast, which would be undefined for a double too large
        // for a long long. 3.0 becomes a whole number, while 2.5 stays a double.
        if (v == std::floor(v) && std::fabs(v) < 2147483648.0)
            return valoreDaIntero(tipo, (long long)v);
        return Variant(v);
    case TipoCampo::SiNo:
        return Variant(v != 0);
    case TipoCampo::Data:
        return Variant(VbDate::fromSerial(v));
    case TipoCampo::Testo:
        return Variant(QString::fromLatin1(testoDaDoppio(v)));
    default:
        return Variant(v);
    }
}

Variant valoreDaTesto(TipoCampo tipo, const char *p, int n)
{
    switch (tipo) {
    case TipoCampo::Data:
        if (auto d = dataDaIso(p, n))
            return Variant(*d);
        break;
    case TipoCampo::Valuta:
        if (auto c = valutaDaTesto(p, n))
            return Variant(*c);
        break;
    case TipoCampo::Intero:
    case TipoCampo::Lungo: {
        long long v = 0;
        auto [e, ec] = std::from_chars(p, p + n, v);
        if (ec == std::errc() && e == p + n && n > 0)
            return valoreDaIntero(tipo, v);
        // Second try for texts std::from_chars does not read whole as an integer, such as "3.0" or
        // one with blanks around it.
        if (auto d = doppioDaTesto(p, n))
            return valoreDaDoppio(tipo, *d);
        break;
    }
    case TipoCampo::Doppio:
        if (auto d = doppioDaTesto(p, n))
            return Variant(*d);
        break;
    case TipoCampo::SiNo:
        // Accepts the spellings engines use for Booleans: 1 and 0, t and f, true and false in
        // either case, and -1. Any other text, such as "2", stays text.
        if (n == 1 && (p[0] == '1' || p[0] == 't' || p[0] == 'T'))
            return Variant(true);
        if (n == 1 && (p[0] == '0' || p[0] == 'f' || p[0] == 'F'))
            return Variant(false);
        if (n == 4 && qstrnicmp(p, "true", 4) == 0)
            return Variant(true);
        if (n == 5 && qstrnicmp(p, "false", 5) == 0)
            return Variant(false);
        if (n == 2 && p[0] == '-' && p[1] == '1')
            return Variant(true);
        break;
    default:
        break;
    }
    // Reached by text fields and by text that could not be read as its type: the reader gets the
    // stored text itself instead of an error.
    return Variant(QString::fromUtf8(p, n));
}

Variant valoreDaTesto(TipoCampo tipo, const QString &testo)
{
    // These types would come back as text anyway, so the trip through UTF-8 is spared.
    if (tipo == TipoCampo::Testo || tipo == TipoCampo::Sconosciuto || tipo == TipoCampo::Binario)
        return Variant(testo);
    QByteArray b = testo.toUtf8();
    return valoreDaTesto(tipo, b.constData(), int(b.size()));
}

Variant valorePerCampo(TipoCampo tipo, const Variant &v, bool obbligatorio)
{
    if (v.isEmpty() || v.isNull() || v.isMissing())
        return Variant::null();
    // An empty string becomes Null except in a required text field, where Null would not be
    // accepted.
    if (v.isString() && v.rawString().isEmpty())
        return obbligatorio && tipo == TipoCampo::Testo ? Variant(QString()) : Variant::null();
    switch (tipo) {
    case TipoCampo::Testo:
        // As the engine will store it, so that the row kept after the write is the row stored.
        return Variant(UtilLibrary::TestoBenFormato(v.isString() ? v.rawString() : v.toString()));
    // From here the value is converted to exactly the type of the field, unlike the reading
    // functions above, which may widen it.
    case TipoCampo::Intero:
        return Variant(v.toInteger());
    case TipoCampo::Lungo:
        return Variant(v.toLong());
    case TipoCampo::Doppio:
        return Variant(v.toDouble());
    case TipoCampo::Valuta:
        return Variant(v.toCurrency());
    case TipoCampo::Data:
        return Variant(v.toDate());
    case TipoCampo::SiNo:
        return Variant(v.toBool());
    default:
        return v;
    }
}

QStringList InfoTabella::chiavePrimaria() const
{
    // The first index marked primary decides, with its fields in the index's own order. A table
    // without one gives an empty list, which callers must allow for.
    for (const InfoIndice &ix : indici)
        if (ix.primario)
            return ix.campi;
    return {};
}

const InfoCampo *InfoTabella::campo(const QString &n) const
{
    // Case folds one character into one: names of another length are passed over at once (the
    // recordsets look up every column of a table by its name).
    for (const InfoCampo &c : campi)
        if (c.nome.size() == n.size() && c.nome.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    // Null means no such field. A pointer returned above leads into campi, so it lasts only as
    // long as this table's list is left unchanged.
    return nullptr;
}
