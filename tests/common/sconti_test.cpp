// Cascading discounts: the equivalent percentage of a discount text and its validation.
#include <gtest/gtest.h>

#include "common/sconti.h"
#include "platform/variant.h"

namespace {

struct CasoScontoTesto {
    const char *testo;
    double atteso;
    bool errore;
};

// Each text from 0 with 6 decimals: its percentage and whether it is an error.
template <size_t N>
void controllaCasi(const CasoScontoTesto (&casi)[N])
{
    for (const auto &c : casi) {
        bool errore = !c.errore;
        const double p = CalcSconto(QString::fromUtf8(c.testo), &errore, 0, 6);
        EXPECT_NEAR(p, c.atteso, 1e-9) << "text '" << c.testo << "'";
        EXPECT_EQ(errore, c.errore) << "text '" << c.testo << "'";
    }
}

TEST(CalcSconto, EquivalentPercentageOfEachText)
{
    const CasoScontoTesto casi[] = {
        {"", 0, false},
        {"   ", 0, false},
        {"20", 20, false},
        {"50+10", 55, false},
        {"10+5", 14.5, false},
        {"10+5-2", 12.79, false},
        {"5+5+5", 14.2625, false},
        {"10,5+2", 12.29, false},
        {"-5", -5, false},
        {"+10", 10, false},
        {"10+", 10, false},
        {"10,", 10, false},
        {"150", 150, false},
        {"100+20", 100, false},
        {"10 +5", 14.5, false},
        {"10++5", 0, true},
        {"10+-5", 0, true},
        {"10 - +5", 0, true},
        {"10.5", 0, true},
        {"10%", 0, true},
        {"abc", 0, true},
        {"10#", 0, true},
    };
    controllaCasi(casi);
}

TEST(CalcSconto, StartsFromTheGivenPercentage)
{
    EXPECT_NEAR(CalcSconto(QStringLiteral("5"), nullptr, 10, 6), 14.5, 1e-9);
    // An empty or invalid text gives the start back untouched, not rounded.
    EXPECT_DOUBLE_EQ(CalcSconto(QString(), nullptr, 12.3456789, 2), 12.3456789);
    bool errore = false;
    EXPECT_DOUBLE_EQ(CalcSconto(QStringLiteral("x"), &errore, 7.5, 6), 7.5);
    EXPECT_TRUE(errore);
}

TEST(CalcSconto, RoundsOnlyWhenAsked)
{
    // 100 - 90 * 97 / 100 = 12.7 exactly; 5+5+5 keeps all its decimals at -999.
    EXPECT_NEAR(CalcSconto(QStringLiteral("5+5+5"), nullptr, 0, 2), 14.26, 1e-9);
    EXPECT_NEAR(CalcSconto(QStringLiteral("5+5+5"), nullptr, 0, -999), 14.2625, 1e-12);
    EXPECT_NEAR(CalcSconto(QStringLiteral("33,333333"), nullptr, 0, 0), 33, 1e-12);
}

TEST(CalcSconto, TermTooLargeIsAnError)
{
    bool errore = false;
    const QString enorme = QString(300, QLatin1Char('9'));  // 1e300: the product overflows
    EXPECT_DOUBLE_EQ(CalcSconto(enorme + QStringLiteral("+") + enorme, &errore, 3, 6), 3);
    EXPECT_TRUE(errore);
}

TEST(CalcSconto, BlanksAfterASignKeepTheTerm)
{
    // A blank between a sign and its digits must not turn the term into 0.
    const CasoScontoTesto casi[] = {
        {"10 + 5", 14.5, false},
        {"10 - 5", 5.5, false},
        {"10 + 5,5 - 2", 13.249, false},
        {"- 5", -5, false},
    };
    controllaCasi(casi);
}

TEST(CalcSconto, TermBeyondADoubleIsAnError)
{
    // A term no Double can hold is an overflow, not a term of 0.
    bool errore = false;
    EXPECT_DOUBLE_EQ(CalcSconto(QStringLiteral("10+") + QString(400, QLatin1Char('9')), &errore, 3, 6), 3);
    EXPECT_TRUE(errore);
    // A fraction too small for a Double is only 0.
    EXPECT_NEAR(CalcSconto(QStringLiteral("10+0,") + QString(400, QLatin1Char('0')) + QStringLiteral("1"), &errore, 0, 6),
                10, 1e-9);
    EXPECT_FALSE(errore);
}

TEST(CalcSconto, ABlankInsideANumberOrABlankOfAnotherKindIsAnInvalidText)
{
    // Never an overflow, never another number: the text is not a discount.
    const CasoScontoTesto casi[] = {
        {"0 5", 0, true},
        {"10 5", 0, true},
        {"10, 5", 0, true},
        {"10 ,5+2", 0, true},
        {"5+0 5", 0, true},
        {"\t", 0, true},
        {"\xC2\xA0", 0, true},  // a no-break space
        {"10\t+5", 0, true},
        {"  10  +  5  ", 14.5, false},
    };
    controllaCasi(casi);
    for (const auto &c : casi)
        EXPECT_EQ(VerificaSconto(QString::fromUtf8(c.testo)), !c.errore) << "text '" << c.testo << "'";
}

TEST(CalcSconto, TheCommaIsTheDecimalMarkWhicheverTheSystemUses)
{
    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        impostaSeparatoreDecimale(sep);
        EXPECT_NEAR(CalcSconto(QStringLiteral("1,000"), nullptr, 0, 6), 1, 1e-9) << char(sep.unicode());
        EXPECT_NEAR(CalcSconto(QStringLiteral("10,5+2"), nullptr, 0, 6), 12.29, 1e-9) << char(sep.unicode());
    }
}

TEST(VerificaSconto, AcceptsOnlyDiscountCharacters)
{
    EXPECT_TRUE(VerificaSconto(QString()));
    EXPECT_TRUE(VerificaSconto(QStringLiteral("10 + 5,5 - 2")));
    EXPECT_TRUE(VerificaSconto(QStringLiteral("-5")));
    EXPECT_FALSE(VerificaSconto(QStringLiteral("10 + + 5")));
    EXPECT_FALSE(VerificaSconto(QStringLiteral("--5")));
    EXPECT_FALSE(VerificaSconto(QStringLiteral("1e3")));
}

}  // namespace
