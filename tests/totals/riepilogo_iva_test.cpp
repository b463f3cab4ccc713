// The VAT summary records and the engine's error list and accessors, without a database.
#include <gtest/gtest.h>

#include "totals/calc_piede_fat.h"
#include "totals/riepilogo_iva.h"

namespace {

TEST(RiepilogoIva, KeysIgnoreCaseKeepOrderAndRefuseDuplicates)
{
    // Keys are added in mixed case and out of sorted order, so the order check below can only pass
    // if the collection keeps insertion order.
    scIve ive;
    ive.AddIva(QStringLiteral("N22"));
    ive.AddIva(ChiaveDaRipartire);
    ive.AddIva(QStringLiteral("10"));
    EXPECT_TRUE(ive.obEsiste(QStringLiteral("n22")));
    // The write goes through "n22" and is read back through "N22": both spellings must reach the
    // same record, and importo must hand back the field itself, not a copy.
    ive.importo(QStringLiteral("n22"), &ImportiIva::odSVal) = Currency::fromDouble(5);
    EXPECT_EQ(ive.ogIva(QStringLiteral("N22")).odSVal, Currency::fromDouble(5));
    QStringList ordine;
    for (const scIva &k : ive.ocCollIva)
        ordine << k.osIva;
    EXPECT_EQ(ordine, (QStringList{QStringLiteral("N22"), ChiaveDaRipartire, QStringLiteral("10")}));
    EXPECT_THROW(ive.AddIva(QStringLiteral("n22")), VbError);
    EXPECT_THROW(ive.ogIva(QStringLiteral("4")), VbError);
    EXPECT_FALSE(ive.obEsiste(QStringLiteral("4")));

    // Takes out the middle one of three records. "10" moves from third to second place and must
    // still be found by its key.
    ive.ocCollIva.rimuovi(ChiaveDaRipartire);
    EXPECT_EQ(ive.ocCollIva.conta(), 2);
    EXPECT_EQ(ive.ogIva(QStringLiteral("10")).osIva, QStringLiteral("10"));

    ive.Clear();
    EXPECT_FALSE(ive.obEsiste(QStringLiteral("N22")));
    EXPECT_FALSE(ive.obEsiste(QStringLiteral("10")));
    // A key left behind by Clear would make this raise the duplicate error tested above.
    ive.AddIva(QStringLiteral("10"));
    EXPECT_TRUE(ive.obEsiste(QStringLiteral("10")));
}

TEST(RiepilogoIva, AccountsAndComponents)
{
    scIve ive;
    scIva &k = ive.AddIva(QStringLiteral("22"));
    k.AddControP(QStringLiteral("040100"), QString(), QString());
    EXPECT_TRUE(k.obCdcCompEsiste(QStringLiteral("040100"), QString(), QString()));
    EXPECT_EQ(k.ogCdcComp(QStringLiteral("040100"), QString(), QString()).osKey, QStringLiteral("CD"));
    k.assicuraControP(QStringLiteral("040100"), QStringLiteral("MI"), QString());
    k.aggiungiCP(QStringLiteral("040100"), QStringLiteral("MI"), QString(), &ImportiIva::odMerce, Currency::fromDouble(3));
    k.aggiungiCP(QStringLiteral("040100"), QString(), QString(), &ImportiIva::odMerce, Currency::fromDouble(4));
    // With true the account's amounts are summed over its components: 3 under MI plus 4 under the
    // empty one give 7. With false only the named component counts, hence 3.
    EXPECT_EQ(k.odCP(QStringLiteral("040100"), true, QString(), QString(), &ImportiIva::odMerce), Currency::fromDouble(7));
    EXPECT_EQ(k.odCP(QStringLiteral("040100"), false, QStringLiteral("MI"), QString(), &ImportiIva::odMerce),
              Currency::fromDouble(3));
    // For an unknown account this question answers false, while the one about its components
    // raises, so the account has to be asked for first.
    EXPECT_FALSE(k.obCPEsiste(QStringLiteral("999")));
    EXPECT_THROW(k.obCdcCompEsiste(QStringLiteral("999"), QString(), QString()), VbError);
}

TEST(RiepilogoIva, DiscountStepsGrowFromTheLastStep)
{
    scIva k;
    k.odMerce = Currency::fromDouble(50);
    EXPECT_EQ(k.odMerceSco(1), 50.0);  // no steps: the goods
    k.PrepMerceSco(2);
    EXPECT_EQ(k.odMerceSco(0), 0.0);
    EXPECT_EQ(k.odMerceSco(2), 0.0);
    k.setOdMerceSco(1, 100);
    k.setOdMerceSco(2, 90);
    EXPECT_EQ(k.odMerceSco(3), 50.0);  // beyond its own steps: the goods
    // Growing from 2 to 4 steps carries the last step's 90 into steps 3 and 4, so step 3 no longer
    // falls back to the goods' 50.
    k.PrepMerceSco(4);
    EXPECT_EQ(k.oiNumSconti, 4);
    EXPECT_EQ(k.odMerceSco(3), 90.0);
    EXPECT_EQ(k.odMerceSco(4), 90.0);
    // Asking for fewer steps never shrinks the list. Writing past its end raises, although reading
    // there answers the goods.
    k.PrepMerceSco(3);
    EXPECT_EQ(k.oiNumSconti, 4);
    EXPECT_THROW(k.setOdMerceSco(5, 1), VbError);
}

TEST(ErroriPiede, ThirtyEntriesThenPoints)
{
    scCalcPiedeFat p;
    for (int i = 0; i < 32; ++i)
        p.AggErrore(3146, QStringLiteral("guasto"));
    // The count goes on to 32 while the text stops at 30 entries and closes with dots, so the text
    // cannot be used to count errors.
    EXPECT_EQ(p.oiNumErrori, 32);
    EXPECT_EQ(p.osErrori.count(QStringLiteral("Errore n°3146 : guasto in  CalcPiedeFat () \r\n")), 30);
    EXPECT_TRUE(p.osErrori.endsWith(QStringLiteral("\r\n..............")));
    EXPECT_FALSE(p.obRiuscito());
}

TEST(ErroriPiede, AccessorsOutsideTheirRange)
{
    scCalcPiedeFat p;
    EXPECT_EQ(p.odTotMerceSco(0).type(), VarType::Integer);
    EXPECT_EQ(p.odTotMerceSco(1).toInteger(), 0);
    EXPECT_EQ(p.oiSpeseScadNum(), 0);
    EXPECT_TRUE(p.obErrNoDett);
    EXPECT_TRUE(p.osTipoGest.isEmpty());
}

}  // namespace
