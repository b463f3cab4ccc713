// Rounding, the never-failing conversions, the empty test and the small number helpers.
#include "platform/decimale.h"
#include "platform/utillib.h"
#include "support/errore_vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs tables of values through UtilLib's rounding, conversion, emptiness and comparison helpers
// and compares the results, nearly all of them exactly. Decimale is checked apart from these,
// against digits taken from printf. The decimal separator is a setting shared by the whole
// process: the test that switches it ends by choosing the comma, which the later tables need for
// texts such as "1.234,5". Two ways of treating bad input run through the file: the Val
// conversions answer with zero or the no-date value, while rounding, comparing and ConvTipo raise
// a type mismatch.
TEST(Arrotonda, EveryModeInDecimal)
{
    // The step rounded to is passo times ten to the power dec: 1 with -2 gives hundredths, 10 with
    // 0 gives tens. With a step of 0.05, 1.025 is 20.5 steps, which rounds to 21 and gives 1.05.
    struct Case { Variant v; const char *modo; double passo; int dec; double atteso; };
    // Several inputs are halves only in decimal. 1.005 is stored as a double slightly below that
    // value, so rounding the binary number would give 1.00 where 1.01 is expected.
    const Case cases[] = {
        // "A": to nearest, a half away from zero; computed on the decimal value.
        {Variant(2.255), "A", 1, -2, 2.26},
        {Variant(2.254), "A", 1, -2, 2.25},
        {Variant(-2.255), "A", 1, -2, -2.26},
        {Variant(1.005), "A", 1, -2, 1.01},
        {Variant(2.5), "A", 1, 0, 3},
        {Variant(-2.5), "A", 1, 0, -3},
        {Variant(0.125), "A", 1, -2, 0.13},
        {Variant(10.01 * 22 / 100), "A", 1, -2, 2.2},
        {Variant(9.99 - 9.99 * 12.5 / 100), "A", 1, -2, 8.74},
        {Variant(19362.7), "A", 1, 0, 19363},
        {Variant(100.0 * 100 / 122), "A", 1, -2, 81.97},
        {Variant(1.000000001), "A", 1, -8, 1.0},
        {Variant(1234.0), "A", 10, 0, 1230},
        {Variant(1235.0), "A", 10, 0, 1240},
        {Variant(1.025), "A", 0.05, 0, 1.05},
        {Variant(2.255), "a", 1, -2, 2.26},
        // "S" upwards, "I" downwards, "T" towards zero.
        {Variant(2.2022), "S", 1, -2, 2.21},
        {Variant(-2.2022), "S", 1, -2, -2.2},
        {Variant(2.2022), "I", 1, -2, 2.2},
        {Variant(-2.2022), "I", 1, -2, -2.21},
        {Variant(2.2099), "T", 1, -2, 2.2},
        {Variant(-2.2099), "T", 1, -2, -2.2},
        {Variant(1000.01), "S", 100, 0, 1100},
        {Variant(7.0 / 3), "S", 1, 0, 3},
        {Variant(-1237.0), "I", 5, 0, -1240},
        // A value already on a step stays, whatever the mode.
        {Variant(2.2), "S", 1, -2, 2.2},
        {Variant(-2.2), "I", 1, -2, -2.2},
        {Variant(250000.0), "S", 100, 0, 250000},
        {Variant(int32_t(7)), "S", 1, 0, 7},
        // Exact inputs and texts.
        {Variant(Currency::fromRaw(22550)), "A", 1, -2, 2.26},
        {Variant("2,255"), "A", 1, -2, 2.26},
        // Unknown modes and a zero step leave the value unrounded; Null and Empty give 0.
        {Variant(2.255), "Nessuno", 1, -2, 2.255},
        {Variant(2.255), "", 1, -2, 2.255},
        {Variant(2.255), "A", 0, -2, 2.255},
        {Variant::null(), "A", 1, -2, 0},
        {Variant(), "S", 1, 0, 0},
    };
    for (const auto &c : cases) {
        // No tolerance is allowed: the result must be the very double that the expected literal
        // compiles to.
        EXPECT_EQ(UtilLib.Arrotonda(c.v, QString::fromUtf8(c.modo), c.passo, c.dec), c.atteso)
            << c.v.debugText().toStdString() << " " << c.modo << " " << c.passo << " " << c.dec;
    }
    // Text that is not a number raises an error here, unlike Null and Empty, which round to 0.
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.Arrotonda(Variant("abc")); }), ErrNum::TypeMismatch);
}

// A Double is read as the decimal its printf "%.14e" text shows: the 15 digits and the exponent
// of that text, trailing zeros dropped, across magnitudes, signs and the awkward binary values.
TEST(Decimale, ReadsADoubleAsItsFifteenDigitText)
{
    // Builds the expected digits and exponent from the printed text. For 1936.27 the text is
    // 1.93627000000000e+03: the digits are 193627000000000 and the exponent is 3 - 14 = -11;
    // dropping nine zeros leaves 193627 and -2.
    const auto comeTesto = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", v);
        const char *e = std::strchr(buf, 'e');
        std::string cifre;
        // Only digits are copied, so the sign and the decimal mark fall away; the sign is put back
        // when the pair is returned.
        for (const char *p = buf; p < e; ++p)
            if (*p >= '0' && *p <= '9')
                cifre += *p;
        int esp = std::atoi(e + 1) - 14;
        // Each zero dropped raises the exponent by one, which keeps the value the same. One digit
        // is always left, so a zero gives "0" and not an empty text.
        while (cifre.size() > 1 && cifre.back() == '0') {
            cifre.pop_back();
            ++esp;
        }
        return std::make_pair((buf[0] == '-' ? "-" : "") + cifre, esp);
    };
    // Picked for their edges: the smallest and largest doubles, a full fifteen digits, and sums
    // such as 0.1 + 0.2 whose binary error lies beyond the fifteenth digit and must vanish.
    std::vector<double> valori{2.255, -2.255, 1.005, 0.125, 10.01 * 22 / 100, 9.99 - 9.99 * 12.5 / 100, 19362.7,
                               100.0 * 100 / 122, 1.000000001, 1e-300, -4.9e-324, 1.7976931348623157e308,
                               123456789012345.0, 0.1 + 0.2, 1936.27, 5e-5, 99999999999999.0, 1.0, -1.0};
    // The seed is fixed, so each run tests the same numbers and a failure can be repeated.
    std::mt19937_64 caso(42);
    for (int i = 0; i < 20000; ++i) {
        double v;
        const uint64_t bit = caso();
        // Random bits reinterpreted as a double spread the samples over the whole exponent range.
        // Infinities, NaN and zero can turn up this way and are left out.
        std::memcpy(&v, &bit, sizeof v);
        if (std::isfinite(v) && v != 0)
            valori.push_back(v);
        // Adds ordinary amounts too, with up to four decimals, from -10000 to 9999.9999; random
        // bits would hardly ever produce one.
        valori.push_back(double(int64_t(caso() % 200000000) - 100000000) / 10000.0);
    }
    for (const double v : valori) {
        const Decimale d = Decimale::daDouble(v);
        const auto [cifre, esp] = comeTesto(v);
        // The sign is handled apart so that the mantissa's magnitude, written with exponent 0, can
        // be compared digit for digit with the printed text.
        const std::string mant = d.mant < 0 ? "-" + Decimale{-d.mant, 0}.testo() : Decimale{d.mant, 0}.testo();
        ASSERT_EQ(mant, cifre) << v;
        ASSERT_EQ(d.exp, esp) << v;
    }
    EXPECT_TRUE(Decimale::daDouble(0.0).zero());
    EXPECT_TRUE(Decimale::daDouble(-0.0).zero());
}

TEST(ValConversions, DecimalTextsReadTheSameWhicheverSeparatorTheSystemUses)
{
    for (QChar sep : {QLatin1Char(','), QLatin1Char('.')}) {
        impostaSeparatoreDecimale(sep);
        const std::string s(1, char(sep.unicode()));
        // Settings and parameters written either way ("Generale" = 1.5, a Lira rate).
        EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1.5"))), 1.5) << s;
        EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1,5"))), 1.5) << s;
        EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1936.27"))), 1936.27) << s;
        // The raw field counts ten-thousandths, so 1936.27 is 19362700.
        EXPECT_EQ(UtilLib.ValCur(Variant(QStringLiteral("1936,27"))).raw, 19362700) << s;
        // An order-file number 3,5 has its mark turned into the system's separator first.
        QString campo = QStringLiteral("3,5");
        campo.replace(QLatin1Char(','), UtilLib.SepDecimale());
        EXPECT_EQ(UtilLib.ValDbl(Variant(campo), false), 3.5) << s;
        // A unit after the number does not change it.
        EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("12,5 kg"))), 12.5) << s;
    }
    // Texts that are not numbers the system's way are 0, never another number cut short.
    impostaSeparatoreDecimale(QLatin1Char('.'));
    // With the dot as decimal mark, a comma after it cannot be a grouping mark, so the result is 0
    // and not 1.234.
    EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1.234,5"))), 0.0);
    EXPECT_EQ(UtilLib.ValLng(Variant(QStringLiteral("1.234,5"))), 0);
    EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1,234.5"))), 1234.5);
    impostaSeparatoreDecimale(QLatin1Char(','));
    EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1,234.5"))), 0.0);
    // A single dot was accepted as a decimal mark under the comma setting above, but two dots that
    // do not separate groups of three make the text unreadable.
    EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1.5.3"))), 0.0);
    EXPECT_EQ(UtilLib.ValDbl(Variant(QStringLiteral("1.234,5"))), 1234.5);
}

TEST(ValConversions, BadInputGivesZeroOrTheNoDateValue)
{
    // A row holds the result expected as Double, Integer, Long and raw Currency; ValNum must agree
    // with ValDbl.
    struct Case { Variant v; double dbl; int16_t i; int32_t l; int64_t curRaw; };
    // Range is judged by the target type: 1e10 fits Double and Currency but gives 0 as Integer and
    // Long, and 1e20 fits Double alone. Currency keeps four decimals, so 1,23456 becomes 12346
    // raw. True converts to -1.
    const Case cases[] = {
        {Variant::null(), 0, 0, 0, 0},
        {Variant(), 0, 0, 0, 0},
        {Variant::missing(), 0, 0, 0, 0},
        {Variant(""), 0, 0, 0, 0},
        {Variant("   "), 0, 0, 0, 0},
        {Variant("abc"), 0, 0, 0, 0},
        {Variant("--5"), 0, 0, 0, 0},
        {Variant("12abc"), 12, 12, 12, 120000},
        {Variant("1000#"), 1000, 1000, 1000, 10000000},
        {Variant(" 12,5 "), 12.5, 12, 12, 125000},  // whole types round a half to even
        {Variant("13,5"), 13.5, 14, 14, 135000},
        {Variant("1.234,5"), 1234.5, 1234, 1234, 12345000},
        {Variant("99999"), 99999, 0, 99999, 999990000},    // out of Integer range: 0
        {Variant("1e400"), 0, 0, 0, 0},                    // not a finite number
        {Variant("1,23456"), 1.23456, 1, 1, 12346},
        {Variant(1e10), 1e10, 0, 0, 100000000000000},
        {Variant(1e20), 1e20, 0, 0, 0},
        {Variant(true), -1, -1, -1, -10000},
        {Variant(std::nan("")), 0, 0, 0, 0},
        {Variant(-HUGE_VAL), 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const std::string what = c.v.debugText().toStdString();
        EXPECT_EQ(UtilLib.ValDbl(c.v), c.dbl) << what;
        EXPECT_EQ(UtilLib.ValNum(c.v), c.dbl) << what;
        EXPECT_EQ(UtilLib.ValInt(c.v, true, true), c.i) << what;
        EXPECT_EQ(UtilLib.ValLng(c.v, true), c.l) << what;
        EXPECT_EQ(UtilLib.ValCur(c.v).raw, c.curRaw) << what;
    }
    // 1e39 is a valid Double but too large for a Single, and the answer is 0, not infinity.
    EXPECT_EQ(UtilLib.ValSng(Variant("1e39")), 0.0f);
    EXPECT_EQ(UtilLib.ValSng(Variant("0,5")), 0.5f);
    EXPECT_EQ(UtilLib.ValSng(Variant(std::nan(""))), 0.0f);
    EXPECT_EQ(UtilLib.ValSng(Variant(HUGE_VAL)), 0.0f);

    const VbDate nessuna = VbDate::noDate();
    EXPECT_EQ(UtilLib.ValData(Variant("31/12/2024")), VbDate::fromYmd(2024, 12, 31));
    EXPECT_EQ(UtilLib.ValData(Variant(VbDate::fromYmd(2024, 1, 2))), VbDate::fromYmd(2024, 1, 2));
    // A plain number is taken as a date serial.
    EXPECT_EQ(UtilLib.ValData(Variant(int32_t(45000))).serial, 45000.0);
    // Dates that cannot exist, serials out of range and even Date values holding NaN must come
    // back as the no-date value. NaN equals nothing, itself included, so the comparison shows that
    // it really was replaced.
    for (const Variant &v : {Variant(""), Variant("31/02/2024"), Variant("abc"), Variant::null(), Variant(), Variant(1e9),
                            Variant(VbDate::fromSerial(1e300)), Variant(VbDate::fromSerial(std::nan("")))})
        EXPECT_EQ(UtilLib.ValData(v), nessuna) << v.debugText().toStdString();
}

TEST(ValVuoto, WhatCountsAsEmpty)
{
    struct Case { Variant v; int tipo; bool vuoto; };
    // A zero is a value, not an empty one. The outcome can depend on tipo: the text 01/01/100 is
    // empty under 7 and not under 8, while a Date holding the no-date value is empty under both.
    const Case cases[] = {
        {Variant::null(), 8, true},
        {Variant(), 8, true},
        {Variant::missing(), 8, true},
        {Variant(""), 8, true},
        {Variant("   "), 8, true},
        {Variant(" a "), 8, false},
        {Variant(int16_t(0)), 8, false},
        {Variant(0.0), 7, false},
        {Variant(VbDate::noDate()), 7, true},
        {Variant(VbDate::noDate()), 8, true},
        {Variant("01/01/100"), 7, true},
        {Variant("01/01/100"), 8, false},
        {Variant("31/12/2024"), 7, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UtilLib.ValVuoto(c.v, c.tipo, 1, false), c.vuoto) << c.v.debugText().toStdString() << " " << c.tipo;
}

TEST(MinimoMassimo, EmptyValuesAreLeftOut)
{
    EXPECT_EQ(UtilLib.Minimo({Variant(12.5), Variant()}).toDouble(), 12.5);
    EXPECT_EQ(UtilLib.Minimo({Variant::null(), Variant(3.0), Variant(int16_t(-2))}).toDouble(), -2.0);
    EXPECT_EQ(UtilLib.Massimo({Variant(int16_t(2024)), Variant(int16_t(2023))}).toLong(), 2024);
    // The values are compared as numbers, but the winner is returned as it was given, here still a
    // text.
    EXPECT_EQ(UtilLib.Massimo({Variant("5"), Variant(int16_t(4))}).toString(), QStringLiteral("5"));
    Variant c = UtilLib.Minimo({Variant(Currency::fromDouble(2.5)), Variant(3.0)});
    EXPECT_EQ(c.type(), VarType::Currency) << "the chosen value keeps its type";
    // With nothing left to compare, the result is Empty and no error is raised.
    EXPECT_TRUE(UtilLib.Minimo({Variant(), Variant("")}).isEmpty());
    // Texts that read as numbers (or dates) are compared by what they read as, not as texts.
    EXPECT_EQ(UtilLib.Minimo({Variant("10"), Variant("9")}).toString(), QStringLiteral("9"));
    EXPECT_EQ(UtilLib.Massimo({Variant("9"), Variant("10")}).toString(), QStringLiteral("10"));
    // 1.000 reads as one thousand here, so it beats 999,5; read as 1 it would lose.
    EXPECT_EQ(UtilLib.Massimo({Variant("1.000"), Variant("999,5")}).toString(), QStringLiteral("1.000"));
    // As texts, 31/12/2023 would sort higher; as dates, 5 January 2024 is the later one.
    EXPECT_EQ(UtilLib.Massimo({Variant("05/01/2024"), Variant("31/12/2023")}).toString(), QStringLiteral("05/01/2024"));
    // Only empty values are left out. A text that cannot be compared with a number is an error.
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.Massimo({Variant("abc"), Variant(1.0)}); }), ErrNum::TypeMismatch);
}

TEST(UtilNumeri, QuotientEndOfMonthAndTypeConversion)
{
    EXPECT_DOUBLE_EQ(UtilLib.Quoziente(Currency::fromDouble(8200), Variant(Currency::fromDouble(10000))), 0.82);
    // A zero or Null divisor gives 0 instead of a division error.
    EXPECT_EQ(UtilLib.Quoziente(Currency::fromDouble(100), Variant(int16_t(0))), 0.0);
    EXPECT_EQ(UtilLib.Quoziente(Currency::fromDouble(100), Variant::null()), 0.0);

    EXPECT_EQ(UtilLib.FineMese(Variant(VbDate::fromYmd(2024, 2, 10))).toString(), QStringLiteral("29/02/2024"));
    // A date given as text is accepted, and its time of day does not survive into the result.
    EXPECT_EQ(UtilLib.FineMese(Variant("15/12/2023 10:00")).toString(), QStringLiteral("31/12/2023"));
    // The largest date must return itself: working out the month's end may not step past the end
    // of the range.
    EXPECT_EQ(UtilLib.FineMese(Variant(VbDate::maxDate())), VbDate::maxDate());

    Variant d = UtilLib.ConvTipo(Variant("06/05/2024"), 7);
    EXPECT_EQ(d.type(), VarType::Date);
    EXPECT_EQ(d.toString(), QStringLiteral("06/05/2024"));
    // Null stays Null whatever type is asked for, while text that is no date raises an error
    // below, where ValData would answer with the no-date value.
    EXPECT_TRUE(UtilLib.ConvTipo(Variant::null(), 7).isNull());
    EXPECT_EQ(UtilLib.ConvTipo(Variant("12"), 2).type(), VarType::Integer);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.ConvTipo(Variant("abc"), 7); }), ErrNum::TypeMismatch);
}

}  // namespace
