// Lira/Euro/document-currency conversions at the fixed rate, the rounding tables and the
// currency settings of Monete.
#include <gtest/gtest.h>

#include "common/valute.h"
#include "db_comune.h"
#include "support/errore_vb.h"

namespace {

class Conversioni : public ParametriPredefiniti {};

class Valute : public DbComune {
protected:
    void bandeLire()
    {
        esegui(QStringLiteral("INSERT INTO ArrotLire (FinoA, ValArrot, TipoArrot) VALUES (1000, 10, 'A')"));
        esegui(QStringLiteral("INSERT INTO ArrotLire (FinoA, ValArrot, TipoArrot) VALUES (100000, 100, 'S')"));
    }
    void bandeEuro()
    {
        esegui(QStringLiteral("INSERT INTO ArrotEuro (FinoA, ValArrot, TipoArrot) VALUES (10, 0.05, 'A')"));
        esegui(QStringLiteral("INSERT INTO ArrotEuro (FinoA, ValArrot, TipoArrot) VALUES (1000, 1, 'T')"));
    }
};

TEST_F(Conversioni, FixedRateConversionsRoundedToDecimals)
{
    EXPECT_NEAR(LireInEuro(Variant(1936270), false, true), 1000.00, 1e-9);
    EXPECT_NEAR(EuroInLire(Variant(10), false, true), 19363, 1e-9);
    EXPECT_NEAR(EuroInLire(Variant(10), false, false), 19362.7, 1e-9);
    EXPECT_NEAR(LireInEuro(Variant(10000), false, true), 5.16, 1e-9);
    EXPECT_NEAR(LireInEuro(Variant(10000), false, true, Variant(4)), 5.1646, 1e-9);
    EXPECT_NEAR(ArrotEuro(Variant(1936270), false, true), 1000.00, 1e-9);
    EXPECT_NEAR(ArrotLire(Variant(QStringLiteral("10")), false, true), 19363, 1e-9);
    // The rate is text with the decimal comma; "*" turns the operator round.
    gsOperCambio = QStringLiteral("*");
    gsCambioLiraEuro = QStringLiteral("0,0005");
    EXPECT_NEAR(LireInEuro(Variant(10000), false, true), 5.00, 1e-9);
    EXPECT_NEAR(EuroInLire(Variant(5), false, true), 10000, 1e-9);
}

TEST_P(Valute, ConversionsRoundedByEachTableBand)
{
    bandeLire();
    bandeEuro();
    struct Caso {
        double euro;
        double lire;
    };
    // Euro -> Lira by the Lira table: up to 1000 to tens to nearest, up to 100000 to hundreds
    // upwards, and beyond the last band by the last band's rule.
    const Caso lire[] = {
        {0.5, 970},         // 968.135
        {0.5164, 1000},     // 999.89: band 1 (up to and including 1000), nearest ten
        {0.5165, 1100},     // 1000.08: band 2, upwards to hundreds
        {1, 2000},          // 1936.27
        {51.645, 100000},   // 99999.66: upwards onto the band's bound
        {51.6457, 100100},  // 100000.02: beyond every band, the last band's rule
        {200, 387300},      // 387254
    };
    for (const auto &c : lire)
        EXPECT_NEAR(EuroInLire(Variant(c.euro), true, false), c.lire, 1e-9) << c.euro;

    const Caso euro[] = {
        {10000, 5.15},     // 5.1646 to 0.05 nearest
        {19362.7, 10.00},  // exactly 10: first band
        {19400, 10},       // 10.019: second band, truncated to units
        {100000, 51},      // 51.6457
        {5000000, 2582},   // 2582.28: beyond the last band
    };
    for (const auto &c : euro)
        EXPECT_NEAR(LireInEuro(Variant(c.euro), true, false), c.lire, 1e-9) << c.euro;
}

TEST_P(Valute, ArrotTabBandBounds)
{
    bandeLire();
    EXPECT_NEAR(ArrotTab(Variant(1000), QStringLiteral("L")).toDouble(), 1000, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(995), QStringLiteral("l")).toDouble(), 1000, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(994.9), QStringLiteral("L")).toDouble(), 990, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(1000.01), QStringLiteral("L")).toDouble(), 1100, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(250000), QStringLiteral("L")).toDouble(), 250000, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(250001), QStringLiteral("L")).toDouble(), 250100, 1e-9);
}

TEST_P(Valute, TablesAreReadOncePerRun)
{
    // Empty tables round to the currencies' decimals, and rows added later are not seen...
    EXPECT_NEAR(ArrotTab(Variant(1234.5), QStringLiteral("L")).toDouble(), 1235, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(1.235), QStringLiteral("E")).toDouble(), 1.24, 1e-9);
    bandeLire();
    bandeEuro();
    EXPECT_NEAR(ArrotTab(Variant(1234.5), QStringLiteral("L")).toDouble(), 1235, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(1.235), QStringLiteral("E")).toDouble(), 1.24, 1e-9);
    // ...until the next run.
    DimenticaTabArrot();
    EXPECT_NEAR(ArrotTab(Variant(1234.5), QStringLiteral("L")).toDouble(), 1300, 1e-9);
    EXPECT_NEAR(ArrotTab(Variant(1.235), QStringLiteral("E")).toDouble(), 1.25, 1e-9);
    esegui(QStringLiteral("DELETE FROM ArrotLire"));
    EXPECT_NEAR(ArrotTab(Variant(1234.5), QStringLiteral("L")).toDouble(), 1300, 1e-9);
}

TEST_P(Valute, AFailedReadLeavesTheTableUnloaded)
{
    esegui(QStringLiteral("DROP TABLE ArrotEuro"));
    EXPECT_THROW(ArrotTab(Variant(1.235), QStringLiteral("E")), VbError);
    esegui(QStringLiteral("CREATE TABLE ArrotEuro (FinoA DOUBLE PRECISION, ValArrot DOUBLE PRECISION, TipoArrot TEXT)"));
    bandeEuro();
    EXPECT_NEAR(ArrotTab(Variant(1.235), QStringLiteral("E")).toDouble(), 1.25, 1e-9);
}

TEST_F(Conversioni, AMissingRateIsAnErrorNeverAWrongAmount)
{
    // Without a rate a foreign amount would come out unchanged (worth one Euro each) or 0.
    const Variant usd(QStringLiteral("USD"));
    const Variant cambi[] = {Variant(QString()), Variant(QStringLiteral("  ")), Variant(0), Variant(0.0),
                             Variant(QStringLiteral("0")), Variant::null(), Variant(), Variant::missing()};
    for (const Variant &cambio : cambi) {
        for (const char *oper : {"/", "*"}) {
            const Variant o(QString::fromLatin1(oper));
            const std::string caso = cambio.debugText().toStdString() + " " + oper;
            EXPECT_EQ(numeroErrore([&] { (void)ConvInEuro(Variant(123.45), cambio, o, usd, false, Variant::missing(), false); }),
                      ErrNum::InvalidProcedureCall)
                << caso;
            EXPECT_EQ(numeroErrore([&] { (void)ConvDaEuro(Variant(123.45), cambio, o, usd, false, Variant::missing(), false); }),
                      ErrNum::InvalidProcedureCall)
                << caso;
        }
        EXPECT_EQ(numeroErrore([&] {
                      (void)ConvInLire(Variant(123.45), cambio, Variant(QStringLiteral("/")), usd, false,
                                       Variant::missing(), false);
                  }),
                  ErrNum::InvalidProcedureCall);
    }
    // The error names the currency; the Euro needs no rate at all.
    try {
        (void)ConvInEuro(Variant(1), Variant(QString()), Variant(QStringLiteral("/")), usd, false, Variant::missing(), false);
        ADD_FAILURE();
    } catch (const VbError &e) {
        EXPECT_TRUE(e.descrizione().contains(QStringLiteral("USD"))) << e.descrizione().toStdString();
    }
    EXPECT_NEAR(ConvInEuro(Variant(7), Variant(QString()), Variant(QStringLiteral("/")), Variant(QStringLiteral("Euro")),
                           false, Variant::missing(), false),
                7, 1e-12);
}

TEST_F(Conversioni, ConvInEuroAndDaEuroByTheOperator)
{
    const Variant usd(QStringLiteral("USD"));
    // A missing operator takes the company's for the way in only.
    EXPECT_NEAR(ConvInEuro(Variant(100), Variant(1.25), Variant::missing(), usd, true, Variant::missing(), false),
                80, 1e-12);
    EXPECT_NEAR(ConvDaEuro(Variant(80), Variant(1.25), Variant::missing(), usd, false, Variant::missing(), false),
                100, 1e-12);
    // The Euro and the Lira ignore the rate given.
    EXPECT_NEAR(ConvInEuro(Variant(7), Variant(99), Variant(QStringLiteral("/")), Variant(QStringLiteral("euro")),
                           false, Variant::missing(), false),
                7, 1e-12);
    EXPECT_THROW(ConvInEuro(Variant(7), Variant(QStringLiteral("abc")), Variant(QStringLiteral("/")), usd, false,
                            Variant::missing(), false),
                 VbError);
}

TEST_F(Conversioni, ConvValutaByDocumentCurrency)
{
    struct Caso {
        const char *nome;
        Variant importo;
        Variant moneta;
        double cambio;
        const char *modo;
        bool catena;
        double lire, euro, risultato;
    };
    const Caso casi[] = {
        // Euro document: Lira at the fixed rate; with the chain the Euro is rebuilt from it.
        {"euro", Variant(10.0), Variant(QStringLiteral("Euro")), 0, "E", false, 19363, 10.00, 10.00},
        {"euro chain", Variant(10.0), Variant(QStringLiteral("Euro")), 0, "E", true, 19363, 10.00, 10.00},
        {"euro chain 0.01", Variant(0.01), Variant(QStringLiteral("Euro")), 0, "L", true, 19, 0.01, 0.01},
        // Lira document: the Euro by the fixed rate; with the chain the Lira is rebuilt.
        {"lira", Variant(19362), Variant(QStringLiteral("L.")), 0, "E", false, 19362, 10.00, 10.00},
        {"lira chain", Variant(19362), Variant(QStringLiteral("L.")), 0, "L", true, 19363, 10.00, 10.00},
        // Another currency: Euro by the document's rate, Lira from the unrounded Euro.
        {"usd", Variant(100.0), Variant(QStringLiteral("USD")), 1.25, "L", false, 154902, 80.00, 80.00},
        {"usd E chain", Variant(10.0), Variant(QStringLiteral("USD")), 3, "E", true, 6448, 3.33, 3.33},
        {"usd L chain", Variant(10.0), Variant(QStringLiteral("USD")), 3, "L", true, 6454, 3.33, 3.33},
        {"usd E no chain", Variant(10.0), Variant(QStringLiteral("USD")), 3, "E", false, 6454, 3.33, 3.33},
    };
    for (const auto &c : casi) {
        Variant lire, euro, valuta;
        const Variant r = ConvValuta(c.importo, Variant(c.cambio), QStringLiteral("/"), c.moneta, &lire, &euro,
                                     &valuta, true, true, true, Variant::missing(), Variant::missing(),
                                     Variant::missing(), false, false, QString::fromLatin1(c.modo), QString(),
                                     c.catena);
        EXPECT_NEAR(lire.toDouble(), c.lire, 1e-9) << c.nome;
        EXPECT_NEAR(euro.toDouble(), c.euro, 1e-9) << c.nome;
        EXPECT_NEAR(r.toDouble(), c.risultato, 1e-9) << c.nome;
    }
}

TEST_F(Conversioni, ConvValutaChainRebuildsTheEuroFromTheRoundedLira)
{
    // 0.26 Euro = 503.43 Lire -> 503, and 503 Lire are 0.2598 Euro -> 0.26 again; with 4
    // Euro decimals the chain shows the difference.
    Variant lire, euro;
    ConvValuta(Variant(0.26), Variant(1), QStringLiteral("/"), Variant(QStringLiteral("Euro")), &lire, &euro, nullptr,
               true, true, false, Variant::missing(), Variant(4), Variant::missing(), false, false,
               QStringLiteral("E"), QString(), true);
    EXPECT_NEAR(lire.toDouble(), 503, 1e-9);
    EXPECT_NEAR(euro.toDouble(), 0.2598, 1e-9);
    ConvValuta(Variant(0.26), Variant(1), QStringLiteral("/"), Variant(QStringLiteral("Euro")), &lire, &euro, nullptr,
               true, true, false, Variant::missing(), Variant(4), Variant::missing(), false, false,
               QStringLiteral("E"), QString(), false);
    EXPECT_NEAR(euro.toDouble(), 0.26, 1e-9);
}

TEST_F(Conversioni, ConvValutaFromTheCompanyCurrency)
{
    // Mode "M": the amount is Euro (or Lira with "L") and the document-currency value is wanted.
    Variant lire, euro, valuta;
    Variant r = ConvValuta(Variant(10), Variant(1.25), QStringLiteral("/"), Variant(QStringLiteral("USD")), &lire,
                           &euro, &valuta, true, true, true, Variant::missing(), Variant::missing(),
                           Variant::missing(), false, false, QStringLiteral("m"), QString(), false);
    EXPECT_NEAR(r.toDouble(), 12.5, 1e-9);
    EXPECT_NEAR(valuta.toDouble(), 12.5, 1e-9);
    EXPECT_NEAR(euro.toDouble(), 10, 1e-9);
    EXPECT_NEAR(lire.toDouble(), 19363, 1e-9);

    r = ConvValuta(Variant(19363), Variant(1.25), QStringLiteral("/"), Variant(QStringLiteral("USD")), &lire, &euro,
                   &valuta, true, true, true, Variant::missing(), Variant::missing(), Variant::missing(), false,
                   false, QStringLiteral("M"), QStringLiteral("l"), false);
    EXPECT_NEAR(lire.toDouble(), 19363, 1e-9);
    EXPECT_NEAR(euro.toDouble(), 19363 / 1936.27, 1e-9);  // not rounded in this mode
    EXPECT_NEAR(valuta.toDouble(), 12.5, 1e-9);
    EXPECT_NEAR(r.toDouble(), 12.5, 1e-9);
}

TEST_F(Conversioni, ConvValutaAnswersInTheCompanyCurrency)
{
    gsMonetaDitta = QStringLiteral("l.");
    Variant lire, euro;
    // The currency left out is the company's: a Lira amount.
    const Variant r = ConvValuta(Variant(19363), Variant(1), QStringLiteral("/"), Variant::missing(), &lire, &euro,
                                 nullptr, true, true, true, Variant::missing(), Variant::missing(),
                                 Variant::missing(), false, false, QStringLiteral("E"), QString(), false);
    EXPECT_NEAR(r.toDouble(), 19363, 1e-9);
    EXPECT_NEAR(euro.toDouble(), 10.00, 1e-9);
}

TEST_P(Valute, ConvValutaByTables)
{
    bandeLire();
    bandeEuro();
    Variant lire, euro;
    ConvValuta(Variant(1), Variant(1), QStringLiteral("/"), Variant(QStringLiteral("Euro")), &lire, &euro, nullptr,
               false, false, false, Variant::missing(), Variant::missing(), Variant::missing(), true, true,
               QStringLiteral("E"), QString(), true);
    EXPECT_NEAR(lire.toDouble(), 2000, 1e-9);   // 1936.27 up to hundreds
    EXPECT_NEAR(euro.toDouble(), 1.05, 1e-9);   // 2000 Lire = 1.0329 Euro to 0.05
}

TEST_P(Valute, LeggiMoneta)
{
    esegui(QStringLiteral("INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore, Cee) VALUES ('L.', 0, 3, '*', 'S')"));
    QString operatore, cee;
    Variant dec, decGest;
    EXPECT_EQ(LeggiMoneta(QStringLiteral("XYZ"), &decGest, &dec, operatore, cee), 2);
    EXPECT_EQ(operatore, QStringLiteral("/"));
    EXPECT_EQ(cee, QStringLiteral("N"));
    EXPECT_EQ(dec.toLong(), 2);
    EXPECT_EQ(decGest.toLong(), 2);

    EXPECT_EQ(LeggiMoneta(QStringLiteral("l."), &decGest, &dec, operatore, cee), 0);
    EXPECT_EQ(dec.toLong(), 0);
    EXPECT_EQ(decGest.toLong(), 3);
    EXPECT_EQ(operatore, QStringLiteral("*"));
    EXPECT_EQ(cee, QStringLiteral("S"));

    Variant soloGest;
    EXPECT_EQ(LeggiMoneta(QStringLiteral("L."), &soloGest, nullptr, operatore, cee), 3);
    EXPECT_EQ(soloGest.toLong(), 3);
    EXPECT_EQ(LeggiMoneta(QStringLiteral("L."), nullptr, nullptr, operatore, cee), 0);
    // A code that would break out of its literal finds nothing and changes nothing.
    EXPECT_EQ(LeggiMoneta(QStringLiteral("x' OR '1'='1"), nullptr, nullptr, operatore, cee), 2);
}

ORV_SU_OGNI_MOTORE(Valute);

}  // namespace
