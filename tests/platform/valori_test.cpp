// Currency, dates and the Italian number and date texts.
#include "platform/variant.h"
#include "support/errore_vb.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>

namespace {

TEST(Currency, DoubleRoundsHalfToEvenAtFourDecimals)
{
    struct Case { double in; int64_t raw; };
    const Case cases[] = {
        {0.12345, 1234},   // a half: to the even 4
        {0.12355, 1236},   // a half: to the even 6
        {0.123451, 1235},  // above a half
        {2.50005, 25000},
        {-2.50015, -25002},
        {1.1, 11000},      // binary 1.1 is 1.10000000000000008...: still 1.1
        {922337203685477.0, 9223372036854770000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Currency::fromDouble(c.in).raw, c.raw) << c.in;
    EXPECT_EQ(numeroErrore([] { (void)Currency::fromDouble(1e15); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([] { (void)Currency::fromDouble(std::nan("")); }), ErrNum::Overflow);
}

TEST(Currency, ArithmeticAndText)
{
    Currency a = Currency::fromDouble(1.2345), b = Currency::fromDouble(2);
    EXPECT_EQ((a + b).raw, 32345);
    EXPECT_EQ((a - b).raw, -7655);
    EXPECT_EQ((a * b).raw, 24690);
    // 0.0005 * 0.5 = 0.00025: a half at the fourth decimal goes to the even 0.0002
    EXPECT_EQ((Currency::fromRaw(5) * Currency::fromRaw(5000)).raw, 2);
    EXPECT_EQ(numeroErrore([] { (void)(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1)); }), ErrNum::Overflow);
    // The lowest amount has no opposite within the range.
    EXPECT_EQ(numeroErrore([] { (void)-Currency::fromRaw(INT64_MIN); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([] { (void)-Variant(Currency::fromRaw(INT64_MIN)); }), ErrNum::Overflow);
    EXPECT_EQ((-Currency::fromRaw(INT64_MAX)).raw, -INT64_MAX);
    EXPECT_EQ(Currency::fromDouble(1234.5).toString(), QStringLiteral("1234,5"));
    EXPECT_EQ(Currency::fromDouble(-0.0001).toString(), QStringLiteral("-0,0001"));
    EXPECT_EQ(Currency::fromLongLong(3).toString(), QStringLiteral("3"));
}

TEST(VbDate, LimitsOfTheProgramsDates)
{
    EXPECT_EQ(VbDate::noDate().serial, -657434.0);
    EXPECT_EQ(VbDate::noDate().toString(), QStringLiteral("01/01/100"));
    EXPECT_EQ(VbDate::maxDate().serial, 2958465.0);
    EXPECT_EQ(VbDate::maxDate().toString(), QStringLiteral("31/12/9999"));
    EXPECT_EQ(VbDate::fromYmd(100, 1, 1), VbDate::noDate());
    EXPECT_EQ(VbDate::fromYmd(1899, 12, 30).serial, 0.0);
    EXPECT_EQ(VbDate::noDate().toIso(), QStringLiteral("0100-01-01"));
    EXPECT_EQ(numeroErrore([] { (void)VbDate::maxDate().addDays(1); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([] { (void)VbDate::noDate().addDays(-1); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([] { (void)Variant(3e6).toDate(); }), ErrNum::Overflow);
    // A serial that came from outside (a stored number, a peer) and lies beyond the program's
    // dates is no date: every reading of it raises 6 instead of making up a calendar day.
    for (double s : {3e6, -7e5, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
        const VbDate d = VbDate::fromSerial(s);
        EXPECT_EQ(numeroErrore([&] { (void)d.toString(); }), ErrNum::Overflow) << s;
        EXPECT_EQ(numeroErrore([&] { (void)d.toIso(); }), ErrNum::Overflow) << s;
        EXPECT_EQ(numeroErrore([&] { (void)d.toQDate(); }), ErrNum::Overflow) << s;
        EXPECT_EQ(numeroErrore([&] { (void)Variant(d).toDate(); }), ErrNum::Overflow) << s;
    }
    // The first and last days keep their times.
    EXPECT_EQ(VbDate::fromSerial(2958465.5).toString(), QStringLiteral("31/12/9999 12:00:00"));
    EXPECT_EQ(VbDate::fromSerial(-657434.5).toString(), QStringLiteral("01/01/100 12:00:00"));
    // Less than half a second before the end of the last day is still that day.
    EXPECT_EQ(VbDate::fromSerial(2958465.999999).toString(), QStringLiteral("31/12/9999 23:59:59"));
    EXPECT_EQ(VbDate::fromSerial(2958465.999999).toIso(), QStringLiteral("9999-12-31 23:59:59"));
    // Months and days far beyond their range are out of range, not a wrapped-around date.
    for (auto ymd : {std::array{2024, 1, INT_MIN}, std::array{2024, 1, INT_MAX}, std::array{2024, INT_MIN, 1},
                     std::array{2024, INT_MAX, 1}, std::array{INT_MAX, 12, 1}, std::array{INT_MIN, 1, 1}})
        EXPECT_EQ(numeroErrore([&] { (void)VbDate::fromYmd(ymd[0], ymd[1], ymd[2]); }), ErrNum::Overflow)
            << ymd[0] << "/" << ymd[1] << "/" << ymd[2];
}

TEST(VbDate, CalendarArithmetic)
{
    // Days beyond the month's length run on; months beyond 12 move the year.
    EXPECT_EQ(VbDate::fromYmd(2023, 2, 30).toString(), QStringLiteral("02/03/2023"));
    EXPECT_EQ(VbDate::fromYmd(2024, 4, 31).toString(), QStringLiteral("01/05/2024"));
    EXPECT_EQ(VbDate::fromYmd(2024, 13, 1).toString(), QStringLiteral("01/01/2025"));
    EXPECT_EQ(VbDate::fromYmd(2024, 0, 1).toString(), QStringLiteral("01/12/2023"));
    EXPECT_EQ(VbDate::fromYmd(2024, 3, 0).toString(), QStringLiteral("29/02/2024"));
    // Adding months keeps the day, or takes the last day of a shorter month.
    EXPECT_EQ(VbDate::fromYmd(2024, 1, 31).addMonths(1).toString(), QStringLiteral("29/02/2024"));
    EXPECT_EQ(VbDate::fromYmd(2023, 1, 31).addMonths(1).toString(), QStringLiteral("28/02/2023"));

    Variant d(VbDate::fromYmd(2024, 1, 31));
    Variant piu = d + Variant(int16_t(1));
    EXPECT_EQ(piu.type(), VarType::Date);
    EXPECT_EQ(piu.toString(), QStringLiteral("01/02/2024"));
    Variant diff = Variant(VbDate::fromYmd(2024, 3, 1)) - d;
    EXPECT_EQ(diff.type(), VarType::Double);
    EXPECT_EQ(diff.toDouble(), 30.0);
}

TEST(VbDate, TimesAndNegativeSerials)
{
    VbDate t = VbDate::fromQDateTime(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 15)));
    EXPECT_TRUE(t.hasTime());
    EXPECT_EQ(t.toString(), QStringLiteral("06/05/2024 14:30:15"));
    EXPECT_EQ(t.toIso(), QStringLiteral("2024-05-06 14:30:15"));
    EXPECT_EQ(t.dateOnly().toString(), QStringLiteral("06/05/2024"));
    EXPECT_EQ(t.addDays(1).toString(), QStringLiteral("07/05/2024 14:30:15"));
    // Before 30/12/1899 the time is still a positive fraction of its day.
    EXPECT_EQ(VbDate::fromSerial(-1.25).toString(), QStringLiteral("29/12/1899 06:00:00"));
    VbDate neg = VbDate::fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(neg.serial, -1.25);
    EXPECT_EQ(VbDate::fromSerial(0.5).toQDateTime(), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
}

TEST(TestoValori, DatesReadInTheProgramsForms)
{
    struct Case { const char *text; const char *expected; };  // expected "" = not a date
    const Case cases[] = {
        {"31/12/2024", "31/12/2024"},
        {"1/2/2024", "01/02/2024"},
        {"01/01/100", "01/01/100"},
        {"31/12/9999", "31/12/9999"},
        {"31-12-2024", "31/12/2024"},
        {"2024-12-31", "31/12/2024"},
        {"31/12/24", "31/12/2024"},
        {"01/01/29", "01/01/2029"},
        {"01/01/30", "01/01/1930"},
        {" 06/05/2024 14:30 ", "06/05/2024 14:30:00"},
        {"2024-05-06T14:30:15", "06/05/2024 14:30:15"},
        {"29/02/2023", ""},
        {"32/01/2024", ""},
        {"01/01/99999", ""},
        {"01/01/0099", ""},
        {"06/05/2024 25:00", ""},
        {"abc", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        auto d = leggiData(QString::fromUtf8(c.text));
        if (*c.expected)
            EXPECT_EQ(d ? d->toString() : QStringLiteral("<none>"), QString::fromUtf8(c.expected)) << c.text;
        else
            EXPECT_FALSE(d.has_value()) << c.text;
    }
    EXPECT_EQ(leggiData(QStringLiteral("12:00"))->serial, 0.5);
}

TEST(TestoValori, NumbersWithDecimalComma)
{
    struct Case { const char *text; bool ok; double v; };
    const Case cases[] = {
        {"12,5", true, 12.5},
        {" -3,25 ", true, -3.25},
        {"+7", true, 7},
        {"1.234,5", true, 1234.5},
        {"1.234.567", true, 1234567},
        {"12.5", true, 12.5},       // not a thousands mark (three digits must follow): the decimal one
        {",5", true, 0.5},
        {"1,5E3", true, 1500},
        {"1,2,3", false, 0},
        {"12a", false, 0},
        {"1E", false, 0},
        {".5", true, 0.5},
        {"-", false, 0},
        {"", false, 0},
        {"1E999", false, 0},
    };
    for (const auto &c : cases) {
        auto n = leggiNumero(QString::fromUtf8(c.text));
        EXPECT_EQ(n.has_value(), c.ok) << c.text;
        if (c.ok && n) {
            EXPECT_DOUBLE_EQ(*n, c.v) << c.text;
        }
    }
    EXPECT_EQ(testoNumero(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(testoNumero(0.1 + 0.2), QStringLiteral("0,3"));  // at most 15 significant digits
    EXPECT_EQ(testoNumero(-0.00001), QStringLiteral("-0,00001"));
    EXPECT_EQ(testoNumero(1e20), QStringLiteral("1E+20"));
    EXPECT_EQ(testoNumero(1.5e-7), QStringLiteral("1,5E-07"));
    EXPECT_EQ(testoNumero(100), QStringLiteral("100"));
    EXPECT_EQ(testoNumeroSingolo(2.255f), QStringLiteral("2,255"));
}

TEST(TestoValori, OneRuleForDecimalMarksWhicheverTheSystemUses)
{
    // A text is read the system's way when it is written so; else one mark alone is its decimal
    // mark; anything else is no number at all, never another number.
    struct Case { const char *text; std::optional<double> virgola, punto; };
    const Case cases[] = {
        {"1.5", 1.5, 1.5},
        {"1,5", 1.5, 1.5},
        {"1936.27", 1936.27, 1936.27},
        {"1936,27", 1936.27, 1936.27},
        {"-3,5", -3.5, -3.5},
        {"1.234", 1234, 1.234},          // a thousands mark the system's way, else a decimal one
        {"1,234", 1.234, 1234},
        {"0.125", 0.125, 0.125},         // a group of thousands never begins with 0
        {"1.000.000", 1000000, std::nullopt},
        {"1.234,5", 1234.5, std::nullopt},
        {"1,234.5", std::nullopt, 1234.5},
        {"1.234.567", 1234567, std::nullopt},
        {"1,234,567", std::nullopt, 1234567},
        {"12.345.678,25", 12345678.25, std::nullopt},
        {"1.23.456", std::nullopt, std::nullopt},     // groups of three only
        {"1234.567,5", std::nullopt, std::nullopt},   // a first group of more than three digits
        {"1.2345,5", std::nullopt, std::nullopt},
        {"1,2,3", std::nullopt, std::nullopt},
        {"1.5.3", std::nullopt, std::nullopt},
        {"1,5E3", 1500, 1500},
    };
    for (QChar sep : {QLatin1Char(','), QLatin1Char('.')}) {
        impostaSeparatoreDecimale(sep);
        for (const auto &c : cases) {
            const std::optional<double> atteso = sep == QLatin1Char(',') ? c.virgola : c.punto;
            const auto n = leggiNumero(QString::fromUtf8(c.text));
            EXPECT_EQ(n.has_value(), atteso.has_value()) << c.text << " sep " << char(sep.unicode());
            if (n && atteso) {
                EXPECT_DOUBLE_EQ(*n, *atteso) << c.text << " sep " << char(sep.unicode());
            }
        }
    }
    impostaSeparatoreDecimale(QLatin1Char(','));
}

TEST(TestoValori, DecimalPointWhenTheSystemUsesIt)
{
    impostaSeparatoreDecimale(QLatin1Char('.'));
    EXPECT_EQ(*leggiNumero(QStringLiteral("1,234.5")), 1234.5);
    EXPECT_EQ(testoNumero(2.5), QStringLiteral("2.5"));
    impostaSeparatoreDecimale(QLatin1Char(','));
    EXPECT_EQ(testoNumero(2.5), QStringLiteral("2,5"));
}

TEST(TestoValori, HalfToEvenInDecimal)
{
    EXPECT_EQ(arrotondaPari(2.5, 0), 2.0);
    EXPECT_EQ(arrotondaPari(3.5, 0), 4.0);
    EXPECT_EQ(arrotondaPari(0.125, 2), 0.12);
    EXPECT_EQ(arrotondaPari(2.675, 2), 2.68);  // binary 2.67499999...: decimal 2.675
    EXPECT_EQ(arrotondaPari(-0.125, 2), -0.12);
    EXPECT_EQ(arrotondaPari(1250, -2), 1200);
}

}  // namespace
