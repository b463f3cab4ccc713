/*
 * Pins down how Variant behaves: which type arithmetic yields, how conversions round or fail, and
 * how Null, Empty and text compare. Each test builds values whose kind follows from the C++
 * argument type, applies an operator or conversion, and often checks the type as well as the
 * number. Errors are read through numeroErrore, which gives 0 when the lambda raises nothing,
 * while the raw accessors throw std::bad_variant_access instead. The two constants shared by the
 * tests are const, so no test depends on another having run.
 */
#include "platform/variant.h"
#include "support/errore_vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace {

const Variant Null = Variant::null();
// Default construction gives Empty, which is not Null: it stands in for 0 or for empty text as the
// other operand requires, where Null would spread or raise an error.
const Variant Vuoto;

TEST(Variant, NullPropagatesThroughArithmeticAndTestsOnNullAreFalse)
{
    // The cast chooses the stored kind: int16_t makes an Integer, int32_t a Long.
    const Variant uno(int16_t(1));
    // Null is tried on both sides, since one Null operand is enough to make the result Null.
    for (const Variant &r : {Null + uno, uno - Null, Null * uno, uno / Null, -Null, intDiv(Null, uno), modulo(uno, Null)})
        EXPECT_TRUE(r.isNull()) << r.debugText().toStdString();
    EXPECT_FALSE(Null.truthy());
    // Every comparison with Null is false, "not equal" included.
    EXPECT_FALSE(Null == Null);
    EXPECT_FALSE(Null != uno);
    EXPECT_FALSE(Null < uno);
    EXPECT_FALSE(uno >= Null);
    // An empty optional means "no order", so a result of compare must not be dereferenced when an
    // operand may be Null.
    EXPECT_FALSE(compare(Null, uno).has_value());
    // "&" reads Null as an empty text; only two Nulls give Null.
    EXPECT_EQ(concat(Null, Variant("a")).toString(), QStringLiteral("a"));
    EXPECT_TRUE(concat(Null, Null).isNull());
    // text() is the lenient reading and gives an empty string for Null; toString() and toLong()
    // raise an error for the same value.
    EXPECT_EQ(Null.text(), QString());
    EXPECT_EQ(numeroErrore([&] { (void)Null.toLong(); }), ErrNum::InvalidUseOfNull);
    EXPECT_EQ(numeroErrore([&] { (void)Null.toString(); }), ErrNum::InvalidUseOfNull);
}

TEST(Variant, EmptyReadsAsZeroOrEmptyText)
{
    EXPECT_EQ(Vuoto.toLong(), 0);
    EXPECT_EQ(Vuoto.toDouble(), 0.0);
    EXPECT_EQ(Vuoto.toString(), QString());
    EXPECT_FALSE(Vuoto.truthy());
    // Empty equals both 0 and "", although those are values of different kinds.
    EXPECT_TRUE(Vuoto == Variant(int16_t(0)));
    EXPECT_TRUE(Vuoto == Variant(""));
    EXPECT_TRUE(Vuoto < Variant("a"));
    // Empty counts as 0 and leaves the result type to the other operand: 0 + 5 stays Long. With
    // Empty on both sides the sum is an Integer.
    Variant s = Vuoto + Variant(int32_t(5));
    EXPECT_EQ(s.type(), VarType::Long);
    EXPECT_EQ(s.toLong(), 5);
    EXPECT_EQ((Vuoto + Variant("x")).toString(), QStringLiteral("x"));
    EXPECT_EQ((Vuoto + Vuoto).type(), VarType::Integer);
    EXPECT_EQ(Vuoto.toDate().serial, 0.0);
}

TEST(Variant, IntegerIs16BitAndOverflowIsError6)
{
    // An err of 0 means the conversion must succeed and give `expected`; otherwise `expected` is
    // not looked at.
    struct Case { Variant v; long err; int16_t expected; };
    // Rounding comes before the range check, and halves go to the even neighbour for Currency too:
    // raw 25000 is 2.5 at four decimals, which gives 2.
    const Case cases[] = {
        {Variant(int32_t(32767)), 0, 32767},
        {Variant(int32_t(32768)), ErrNum::Overflow, 0},
        {Variant(int32_t(-32768)), 0, -32768},
        {Variant(int32_t(-32769)), ErrNum::Overflow, 0},
        {Variant(32767.5), ErrNum::Overflow, 0},  // rounds to 32768 first
        {Variant(2.5), 0, 2},                      // a half goes to the even neighbour
        {Variant(3.5), 0, 4},
        {Variant(-2.5), 0, -2},
        {Variant("1.234"), 0, 1234},               // "." is the thousands mark
        {Variant("12,5"), 0, 12},
        {Variant("abc"), ErrNum::TypeMismatch, 0},
        {Variant(Currency::fromRaw(25000)), 0, 2},
        {Variant(true), 0, -1},
    };
    for (const auto &c : cases) {
        int16_t got = 0;
        long err = numeroErrore([&] { got = c.v.toInteger(); });
        EXPECT_EQ(err, c.err) << c.v.debugText().toStdString();
        if (!c.err) {
            EXPECT_EQ(got, c.expected) << c.v.debugText().toStdString();
        }
    }
    // Building a value of a given type applies the same 16-bit limit: 40000 is above 32767.
    EXPECT_EQ(numeroErrore([] { (void)Variant::ofType(VarType::Integer, Variant(int32_t(40000))); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([] { (void)Variant(3e9).toLong(); }), ErrNum::Overflow);
}

TEST(Variant, WholeNumberArithmeticMovesUpInsteadOfOverflowing)
{
    // 32767 + 1 = 32768 no longer fits 16 bits, so the result becomes a Long instead of raising
    // Overflow.
    Variant r = Variant(int16_t(32767)) + Variant(int16_t(1));
    EXPECT_EQ(r.type(), VarType::Long);
    EXPECT_EQ(r.toLong(), 32768);
    // The product 4294967294 is beyond 32 bits, so it moves up to Double, which still holds it
    // exactly.
    Variant big = Variant(int32_t(2147483647)) * Variant(int16_t(2));
    EXPECT_EQ(big.type(), VarType::Double);
    EXPECT_EQ(big.toDouble(), 4294967294.0);
    EXPECT_EQ((Variant(int16_t(2)) * Variant(int16_t(3))).type(), VarType::Integer);
    // Negation can overflow as well: 32768 has no 16-bit form.
    EXPECT_EQ((-Variant(int16_t(-32768))).type(), VarType::Long);
}

TEST(Variant, ResultTypesAndTexts)
{
    // Two texts are joined by "+" even when both read as numbers; a text with a number is added,
    // with the comma as decimal mark.
    EXPECT_EQ((Variant("1") + Variant("2")).toString(), QStringLiteral("12"));
    Variant n = Variant("1,5") + Variant(int16_t(2));
    EXPECT_EQ(n.type(), VarType::Double);
    EXPECT_EQ(n.toDouble(), 3.5);
    EXPECT_EQ(numeroErrore([] { (void)(Variant("abc") - Variant(int16_t(1))); }), ErrNum::TypeMismatch);

    Variant c = Variant(Currency::fromDouble(1.25)) + Variant(int32_t(2));
    EXPECT_EQ(c.type(), VarType::Currency);
    // Currency is a whole number of ten-thousandths: 12500 + 20000 = 32500, that is 3.25.
    EXPECT_EQ(c.toCurrency().raw, 32500);
    EXPECT_EQ((Variant(Currency::fromDouble(1.25)) * Variant(0.5)).type(), VarType::Double);
    // Single with Integer stays Single; Single with Long is Double, as a Single cannot hold
    // every Long.
    EXPECT_EQ((Variant(0.5f) * Variant(int16_t(3))).type(), VarType::Single);
    // 16777217 is 2^24 + 1, the first whole number a Single cannot hold; the exact .5 in the sum
    // shows that the work was done in Double.
    Variant sl = Variant(0.5f) + Variant(int32_t(16777217));
    EXPECT_EQ(sl.type(), VarType::Double);
    EXPECT_EQ(sl.toDouble(), 16777217.5);
    EXPECT_EQ((Variant(int32_t(3)) - Variant(0.5f)).type(), VarType::Double);

    EXPECT_EQ((Variant(int16_t(7)) / Variant(int16_t(2))).toDouble(), 3.5);
    EXPECT_EQ(numeroErrore([] { (void)(Variant(int16_t(7)) / Variant(int16_t(0))); }), ErrNum::DivisionByZero);
    // An Empty divisor counts as 0 and so raises the division error, whereas a Null one gives
    // Null.
    EXPECT_EQ(numeroErrore([] { (void)intDiv(Variant(int16_t(7)), Vuoto); }), ErrNum::DivisionByZero);
    EXPECT_EQ(intDiv(Variant(int16_t(7)), Variant(int16_t(2))).toLong(), 3);
    EXPECT_EQ(intDiv(Variant(7.5), Variant(int16_t(2))).toLong(), 4);  // 7.5 rounds to 8 first
    // The remainder takes the sign of the dividend: -7 = 2 * -3 - 1.
    EXPECT_EQ(modulo(Variant(int16_t(-7)), Variant(int16_t(2))).toLong(), -1);

    EXPECT_EQ(Variant(2.5).toString(), QStringLiteral("2,5"));
    // The text is made from the Single's own precision; widened to Double first, it would show
    // stray digits after 0,1.
    EXPECT_EQ(Variant(0.1f).toString(), QStringLiteral("0,1"));
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_TRUE(Variant("Vero").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_EQ(numeroErrore([] { (void)Variant("forse").truthy(); }), ErrNum::TypeMismatch);
    // A 64-bit argument too large for a Long is stored as a Double.
    EXPECT_EQ(Variant(int64_t(5000000000)).type(), VarType::Double);
}

TEST(Variant, ComparisonRules)
{
    // A text that reads as a number compares as a number; otherwise the number is smaller.
    EXPECT_TRUE(Variant(int16_t(10)) > Variant("9"));
    EXPECT_TRUE(Variant(int16_t(10)) < Variant("abc"));
    EXPECT_TRUE(Variant("abc") > Variant(int16_t(10)));
    EXPECT_TRUE(Variant("10") < Variant("9"));  // two texts compare as texts
    EXPECT_TRUE(Variant(Currency::fromRaw(10000)) == Variant(int16_t(1)));
    // The text is read as a date, day first, before comparing.
    EXPECT_TRUE(Variant(VbDate::fromYmd(2024, 1, 31)) == Variant("31/01/2024"));
    EXPECT_TRUE(Variant(VbDate::fromYmd(2024, 1, 31)) < Variant(VbDate::fromYmd(2024, 2, 1)));

    // Dereferencing is fine here as neither side is Null. Case matters unless NoCase is passed.
    EXPECT_EQ(*compare(Variant("abc"), Variant("ABC"), TextCompare::NoCase), 0);
    EXPECT_NE(*compare(Variant("abc"), Variant("ABC")), 0);
    // Case is ignored for accented letters too.
    EXPECT_TRUE(testoUguale(QStringLiteral("Città"), QStringLiteral("CITTÀ")));
    EXPECT_FALSE(testoUguale(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(confrontaTesto(QStringLiteral("b"), QStringLiteral("A")), 1);
}

TEST(Variant, IsNumeric)
{
    EXPECT_TRUE(Variant("12,5").isNumeric());
    EXPECT_TRUE(Variant(" -3 ").isNumeric());
    EXPECT_FALSE(Variant("12a").isNumeric());
    EXPECT_FALSE(Null.isNumeric());
    EXPECT_TRUE(Vuoto.isNumeric());
    // A date is not numeric, even though it is held as a serial number.
    EXPECT_FALSE(Variant(VbDate::today()).isNumeric());
}

// Values are copied, moved and assigned over values of every other kind (a row read into the
// slots of rows read before): each keeps its own type and value, and a text copied stays as it
// was whatever happens to the value it was copied from.
TEST(Variant, CopiesMovesAndAssignmentsBetweenEveryKind)
{
    const QString lungo = QStringLiteral("un testo abbastanza lungo da stare fuori");
    const Variant valori[] = {Vuoto,
                              Null,
                              Variant::missing(),
                              Variant(int16_t(-7)),
                              Variant(int32_t(70000)),
                              Variant(1.5f),
                              Variant(2.25),
                              Variant(Currency::fromRaw(123456)),
                              Variant(VbDate::fromYmd(2024, 2, 29)),
                              Variant(true),
                              Variant(QString()),
                              Variant(QStringLiteral("abc")),
                              Variant(lungo)};
    // Covers all 169 ordered pairs of the 13 values, a kind assigned over itself included.
    for (const Variant &a : valori) {
        for (const Variant &b : valori) {
            const std::string caso = a.debugText().toStdString() + " <- " + b.debugText().toStdString();
            Variant x = a;
            x = b;
            // Compared by debugText because Null == Null is false, so "==" would fail for a
            // correct copy.
            EXPECT_EQ(x.debugText(), b.debugText()) << caso;
            EXPECT_EQ(x.type(), b.type()) << caso;
            Variant y = a;
            Variant z = b;
            y = std::move(z);
            EXPECT_EQ(y.debugText(), b.debugText()) << caso;
            Variant tenuto = x;
            x = a;  // what was copied out stays
            EXPECT_EQ(tenuto.debugText(), b.debugText()) << caso;
            EXPECT_EQ(x.debugText(), a.debugText()) << caso;
            // The alias makes this an assignment of x to itself, which must not lose its value.
            const Variant &stesso = x;
            x = stesso;
            EXPECT_EQ(x.debugText(), a.debugText()) << caso;
        }
        Variant m = a;
        const Variant mosso(std::move(m));
        EXPECT_EQ(mosso.debugText(), a.debugText());
    }
    // A text taken from a value about to go away is the same text.
    EXPECT_EQ(Variant(lungo).toString(), lungo);
    EXPECT_EQ(Variant(int32_t(12)).toString(), QStringLiteral("12"));
}

TEST(Variant, RawAccessOfAnotherKindIsRefused)
{
    EXPECT_EQ(Variant(int16_t(3)).rawInt(), 3);
    // Raw access gives the stored integer unscaled: -5 here means -0.0005.
    EXPECT_EQ(Variant(Currency::fromRaw(-5)).rawInt(), -5);
    EXPECT_EQ(Variant(true).rawInt(), -1);
    EXPECT_EQ(Variant(VbDate::fromSerial(45000.5)).rawDouble(), 45000.5);
    EXPECT_EQ(Variant(QStringLiteral("x")).rawString(), QStringLiteral("x"));
    // Raw access never converts, so even a whole 2.0 is refused as an integer.
    EXPECT_THROW((void)Variant(2.0).rawInt(), std::bad_variant_access);
    EXPECT_THROW((void)Variant(int32_t(2)).rawDouble(), std::bad_variant_access);
    EXPECT_THROW((void)Variant(QStringLiteral("2")).rawInt(), std::bad_variant_access);
    EXPECT_THROW((void)Null.rawString(), std::bad_variant_access);
    EXPECT_THROW((void)Vuoto.rawDouble(), std::bad_variant_access);
    Variant v(QStringLiteral("testo"));
    ASSERT_NE(v.rawStringInPlace(), nullptr);
    // Writing a raw number replaces the kind as well as the value; the text is gone, so a pointer
    // obtained earlier must not be used any more.
    v.setRawInt(VarType::Long, 9);
    EXPECT_EQ(v.rawStringInPlace(), nullptr);
    EXPECT_EQ(v.debugText(), Variant(int32_t(9)).debugText());
    v.setRawDouble(VarType::Date, 2.0);
    EXPECT_EQ(v.toDate().serial, 2.0);
}

// The conversions answer the exact types at once and the rest through the full rules: both
// ways give the same answers, at the edges of the range of dates too.
TEST(Variant, ConversionsOfTheExactTypes)
{
    EXPECT_EQ(Variant(int16_t(-3)).toDouble(), -3.0);
    EXPECT_EQ(Variant(true).toDouble(), -1.0);
    EXPECT_EQ(Variant(Currency::fromRaw(15)).toDouble(), 0.0015);
    EXPECT_EQ(Variant(1.25f).toDouble(), 1.25);
    EXPECT_EQ(Variant(int32_t(-70000)).toLong(), -70000);
    EXPECT_EQ(Variant(true).toInteger(), -1);
    EXPECT_EQ(Variant(2.5).toLong(), 2);
    EXPECT_EQ(Variant(QStringLiteral("7")).toDouble(), 7.0);
    EXPECT_EQ(numeroErrore([] { (void)Variant(int32_t(40000)).toInteger(); }), ErrNum::Overflow);
    struct Data {
        double seriale;
        long errore;
    };
    // The fraction is the time of day, also on negative serials: -657434.99 still belongs to the
    // first allowed day, and 2958465.99 to the last. The limits to refuse are therefore the next
    // whole numbers, -657435 and 2958466.
    for (const Data d : {Data{-657434.0, 0}, Data{-657434.99, 0}, Data{-657435.0, ErrNum::Overflow},
                         Data{2958465.99, 0}, Data{2958466.0, ErrNum::Overflow}, Data{0.0, 0}}) {
        double letto = 0;
        // fromSerial accepts an out-of-range serial; the error comes from toDate.
        const long e = numeroErrore([&] { letto = Variant(VbDate::fromSerial(d.seriale)).toDate().serial; });
        EXPECT_EQ(e, d.errore) << d.seriale;
        if (!e) {
            EXPECT_EQ(letto, d.seriale);
        }
    }
    // NaN compares false with both limits, so a check that only looks for "too low" or "too high"
    // would let it through.
    EXPECT_EQ(numeroErrore([] { (void)Variant(VbDate::fromSerial(std::nan(""))).toDate(); }), ErrNum::Overflow);
}

}  // namespace
