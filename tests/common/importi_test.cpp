// VAT and amount arithmetic with the figures the program's users know from their invoices.
#include <gtest/gtest.h>

#include "common/importi.h"
#include "fixture_comune.h"

namespace {

// Checks the amount functions against tables of worked figures, starting from the default
// parameters. The VAT functions read their rounding mode from gsArrotIvaEuro, so the tests set
// that global before the call. Results are compared with a small tolerance because they pass
// through doubles.
class Importi : public ParametriPredefiniti {};

// One row serves both directions: importo is the net amount when VAT is computed and the gross
// amount when it is taken out.
struct CasoIva {
    double importo;
    double aliquota;
    int decimali;
    const char *arrotIvaEuro;
    double atteso;
};

TEST_F(Importi, ArrotIvaByDecimalsAndSetting)
{
    // 22 % of 10.01 is 2.2022: "A" rounds to the nearest cent, 2.20, while "S" goes away from zero
    // to 2.21, and to -2.21 for a negative amount. With 0 decimals both modes go away from zero,
    // so 200.2 becomes 201, but an exact 200 stays as it is.
    const CasoIva casi[] = {
        {10.01, 22, 2, "A", 2.20},
        {10.01, 22, 2, "S", 2.21},
        {10.01, 22, 2, "s", 2.21},
        {-10.01, 22, 2, "S", -2.21},
        {-10.01, 22, 2, "A", -2.20},
        {1001, 20, 0, "A", 201},
        {-1001, 20, 0, "A", -201},
        {1001, 20, 0, "S", 201},
        {1000, 20, 0, "A", 200},
        {10.01, 0, 2, "S", 0},
    };
    for (const auto &c : casi) {
        gsArrotIvaEuro = QString::fromLatin1(c.arrotIvaEuro);
        const Variant iva = ArrotIva(Variant(c.importo), Variant(c.aliquota), c.decimali);
        EXPECT_NEAR(iva.toDouble(), c.atteso, 1e-9)
            << c.importo << " at " << c.aliquota << " with " << c.arrotIvaEuro;
    }
}

TEST_F(Importi, ScorporaIvaNeverRebuildsMoreThanTheAmount)
{
    // Truncation goes toward zero: -10.12 / 1.22 is -8.295, which gives -8.29 under "S" but is
    // rounded to -8.30 under "A". With 0 decimals 1000 / 1.22 = 819.67 becomes 819.
    const CasoIva casi[] = {
        {100.00, 22, 2, "A", 81.97},   // VAT 18.03, sum 100.00
        {10.12, 22, 2, "A", 8.29},     // 8.30 + 1.83 = 10.13: truncated
        {-10.12, 22, 2, "A", -8.30},   // -10.13 is below the amount: kept
        {122, 22, 2, "A", 100},
        {10.12, 22, 2, "S", 8.29},     // directed rounding truncates
        {-10.12, 22, 2, "S", -8.29},
        {1000, 22, 0, "A", 819},       // fewer than two decimals: always truncated
        {1000, 22, 1, "A", 819.6},
        {100.456, 0, 2, "A", 100.456}, // rate 0: untouched, even with more decimals
    };
    for (const auto &c : casi) {
        gsArrotIvaEuro = QString::fromLatin1(c.arrotIvaEuro);
        const Variant netto = ScorporaIva(Variant(c.importo), Variant(c.aliquota), c.decimali);
        EXPECT_NEAR(netto.toDouble(), c.atteso, 1e-9)
            << c.importo << " at " << c.aliquota << " with " << c.arrotIvaEuro;
    }
}

TEST_F(Importi, CalcLordoIvaAddsVatToTheRoundedNet)
{
    EXPECT_NEAR(CalcLordoIva(Variant(100.456), Variant(0), 2, QStringLiteral("A")).toDouble(), 100.456, 1e-12);
    // The net is rounded first, 100.456 to 100.46, then its VAT of 22.1012 to 22.10, and the two
    // add up to 122.56. At rate 0 above, even the net is left unrounded.
    EXPECT_NEAR(CalcLordoIva(Variant(100.456), Variant(22), 2, QStringLiteral("A")).toDouble(), 122.56, 1e-9);
    EXPECT_NEAR(CalcLordoIva(Variant(10.01), Variant(22), 2, QStringLiteral("A")).toDouble(), 12.21, 1e-9);
    gsArrotIvaEuro = QStringLiteral("S");
    // The argument still says "A", but the global "S" decides the VAT rounding: 2.21 instead of
    // 2.20.
    EXPECT_NEAR(CalcLordoIva(Variant(10.01), Variant(22), 2, QStringLiteral("A")).toDouble(), 12.22, 1e-9);
}

struct CasoSconto {
    double importo;
    double perc;
    int decimali;
    bool arrotonda;
    double atteso;
};

TEST_F(Importi, CalcScontatoTakesOffOrAddsAPercentage)
{
    // A negative percentage adds to the amount. 9.99 less 12.5 % is 8.74125, cut to 8.74 only when
    // rounding is asked for. Without it the result is still held to 8 decimals, as the 1.123456789
    // row shows.
    const CasoSconto casi[] = {
        {100, 10, 2, true, 90.00},
        {100, -25, 2, true, 125.00},
        {9.99, 12.5, 2, true, 8.74},
        {9.99, 12.5, 2, false, 8.74125},
        {1.123456789, 0, 2, false, 1.12345679},
        {1999, 33, 0, true, 1339},
    };
    for (const auto &c : casi) {
        EXPECT_NEAR(CalcScontato(Variant(c.importo), Variant(c.perc), c.decimali, c.arrotonda).toDouble(),
                    c.atteso, 1e-10)
            << c.importo << " less " << c.perc << (c.arrotonda ? " rounded" : "");
        // CalcLordoArr must give the same figures, but takes the rounding flag before the
        // decimals.
        EXPECT_NEAR(CalcLordoArr(Variant(c.importo), Variant(c.perc), c.arrotonda, c.decimali).toDouble(),
                    c.atteso, 1e-10);
    }
}

TEST_F(Importi, CalcScontatoRigaRoundsOnlyTheUnitPrice)
{
    // The discounted price is rounded before it is multiplied: 8.74 * 3 = 26.22. Without rounding
    // it is 8.74125 * 3 = 26.22375, and the line total is not rounded afterwards.
    EXPECT_NEAR(CalcScontatoRiga(Variant(9.99), Variant(3), Variant(12.5), true, 2).toDouble(), 26.22, 1e-9);
    EXPECT_NEAR(CalcScontatoRiga(Variant(9.99), Variant(3), Variant(12.5), false, 2).toDouble(), 26.22375, 1e-9);
    EXPECT_NEAR(CalcLordoRiga(Variant(9.99), Variant(3), Variant(12.5), true, 2).toDouble(), 26.22, 1e-9);
    // A line of Currency values keeps its exact product.
    EXPECT_NEAR(CalcScontatoRiga(Variant(Currency::fromDouble(0.35)), Variant(7), Variant(0), true, 2).toDouble(),
                2.45, 1e-12);
}

TEST_F(Importi, ConfrontaArrotComparesAfterRounding)
{
    struct Caso {
        // pos is the rounding position as a negative exponent: -2 compares at two decimals, -8 at
        // eight.
        Variant a, b, pos;
        int atteso;
    };
    // The two sides are not interchangeable. An empty value or empty string on the left equals
    // Null on the right, but Null on the left does not and gives 1, as 0 does. At two decimals
    // 10.004 counts as 10, while 10.006 becomes 10.01 and is greater.
    const Caso casi[] = {
        {Variant(), Variant::null(), Variant(-8), 0},
        {Variant(QString()), Variant::null(), Variant(-8), 0},
        {Variant(0), Variant::null(), Variant(-8), 1},
        {Variant::null(), Variant::null(), Variant(-8), 1},
        {Variant(1.000000001), Variant(1), Variant(-8), 0},
        {Variant(1.00000001), Variant(1), Variant(-8), 1},
        {Variant(0.99999999), Variant(1), Variant(-8), -1},
        {Variant(10.004), Variant(10), Variant(-2), 0},
        {Variant(10.006), Variant(10), Variant(-2), 1},
        {Variant(QStringLiteral("5")), Variant(6), Variant(-2), -1},
    };
    for (const auto &c : casi)
        EXPECT_EQ(ConfrontaArrot(c.a, c.b, c.pos), c.atteso) << c.a.debugText().toStdString() << " vs "
                                                            << c.b.debugText().toStdString();
}

TEST_F(Importi, CalcRitenutaPlainAndEncodedPercentages)
{
    struct Caso {
        double importo, perc, atteso, imponibile;
    };
    // Below 100 the number is a plain percentage. From 100 up it is encoded: the whole part over
    // 100 is the rate and the fraction is the share of the amount it applies to, where no fraction
    // means all of it.
    const Caso casi[] = {
        {1000.00, 20, 200, 1000.00},
        {1000.00, 2000.5, 100, 500.00},  // 20 % on 50 % of the amount
        {1000.00, 100, 10, 1000.00},     // encoded: 1 % of the whole
        {1000.00, 2000, 200, 1000.00},   // 20 % on 100 %
        {333.33, 2000.2, 13.334, 66.67}, // share 20 %: 66.666 rounds to 66.67, the result is not
    };
    for (const auto &c : casi) {
        Currency imponibile = Currency::fromDouble(c.importo);
        // The first argument is also an output: it comes back as the taxable share, rounded. For
        // 333.33 at 2000.2 the share is 66.67, and 20 % of that rounded figure gives 13.334.
        const double r = CalcRitenuta(imponibile, c.perc, 2);
        EXPECT_NEAR(r, c.atteso, 1e-9) << c.perc;
        EXPECT_EQ(imponibile, Currency::fromDouble(c.imponibile)) << c.perc;
        // A fresh copy, because the call above has replaced imponibile with the taxable share.
        Currency altro = Currency::fromDouble(c.importo);
        EXPECT_NEAR(ArrotPrezzo(altro, c.perc, 2), c.atteso, 1e-9);
    }
}

TEST_F(Importi, CalcDecimaliSplitsRateAndShare)
{
    struct Caso {
        double perc, aliquota, quota;
    };
    // For 1500.25 the rate is 1500 / 100 = 15 and the share 0.25 * 100 = 25. A fraction of zero
    // means a share of 100, not 0.
    const Caso casi[] = {{400, 4.00, 100}, {1500.25, 15.00, 25.00}, {2000.5, 20, 50}, {2000.3, 20, 30},
                         {2000, 20, 100}};
    for (const auto &c : casi) {
        double aliquota = -1, quota = -1;
        CalcDecimali(c.perc, aliquota, quota);
        // A fraction such as the .3 of 2000.3 has no exact binary form, so the parts are compared
        // with a tolerance.
        EXPECT_NEAR(aliquota, c.aliquota, 1e-12) << c.perc;
        EXPECT_NEAR(quota, c.quota, 1e-12) << c.perc;
    }
}

TEST_F(Importi, DecValutaIsTheCurrencyDecimals)
{
    // The result is the number of decimals passed in, whatever the amount holds: five decimals in
    // the value still give 2, and Null is accepted.
    EXPECT_EQ(DecValuta(Variant(1.23456), 2), 2);
    EXPECT_EQ(DecValuta(Variant::null(), 0), 0);
}

}  // namespace
