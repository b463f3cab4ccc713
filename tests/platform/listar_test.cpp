/*
 * Exercises a keyed collection of values through its public calls, with a fresh ListarColl in each
 * test so that nothing carries over. Elements are added under a key, then looked up, walked in the
 * order of insertion or cleared. Two ways of adding are contrasted: Aggiungi refuses a key already
 * present, while AggiungiImporto replaces the amount stored there.
 */
#include "platform/listar.h"

#include <gtest/gtest.h>

namespace {

TEST(ListarColl, KeysIgnoreCaseAndKeepTheirOrder)
{
    ListarColl c;
    EXPECT_TRUE(c.Aggiungi(QStringLiteral("USD"), true, Variant(1.08)));
    EXPECT_TRUE(c.Aggiungi(QStringLiteral("chf"), true, Variant(0.95)));
    EXPECT_FALSE(c.Aggiungi(QStringLiteral("usd"), true, Variant(2.0))) << "an existing element is kept";
    EXPECT_EQ(c.Valore(QStringLiteral("Usd")).toDouble(), 1.08);
    EXPECT_TRUE(c.Esiste(QStringLiteral("CHF")));
    EXPECT_TRUE(c.Esiste(QStringLiteral("ÇÀ")) == false);

    QStringList chiavi;
    for (const ListarElem &e : c.Elementi())
        chiavi << e.Chiave;
    EXPECT_EQ(chiavi, (QStringList{QStringLiteral("USD"), QStringLiteral("chf")}));
    EXPECT_EQ(c.Conta(), 2);
    c.Svuota();
    EXPECT_EQ(c.Conta(), 0);
    EXPECT_FALSE(c.Esiste(QStringLiteral("USD")));
}

TEST(ListarColl, MissingKeyAnswersTheEmptyValue)
{
    ListarColl c;
    Variant v = c.Valore(QStringLiteral("GBP"), true);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.toDouble(), 0.0);
    EXPECT_EQ(c.ValoreImporto(QStringLiteral("GBP"), true).raw, 0);
    EXPECT_FALSE(c.Esiste(QStringLiteral("GBP")));
    EXPECT_EQ(c.Conta(), 0) << "asking adds nothing";
}

TEST(ListarColl, AmountsAreSetUnderTheirKey)
{
    // The charges step adds a print reference with 0 when absent, then sets it to its value
    // plus the row's amount: two rows of 10.50 and 4.25 under one reference sum to 14.75.
    ListarColl spese;
    for (double importo : {10.50, 4.25}) {
        const QString rif = QStringLiteral("T1");
        if (!spese.Esiste(rif))
            spese.AggiungiImporto(rif, true, Currency{});
        // The call replaces the stored amount, hence the sum with the value just read. On the
        // second row that is 10.50 + 4.25 = 14.75; a call that added by itself would end at 10.50
        // + 14.75 = 25.25.
        spese.AggiungiImporto(rif, true, spese.ValoreImporto(rif, true) + Currency::fromDouble(importo));
    }
    // raw counts ten-thousandths, so 14.75 reads as 147500.
    EXPECT_EQ(spese.ValoreImporto(QStringLiteral("t1")).raw, 147500);
    // A double is turned into Currency on the way in, as the type check below shows.
    spese.AggiungiImporto(QStringLiteral("3"), true, Variant(80.0));
    EXPECT_EQ(spese.ValoreImporto(QStringLiteral("3")).raw, 800000);
    EXPECT_EQ(spese.Valore(QStringLiteral("3")).type(), VarType::Currency);
    EXPECT_EQ(spese.Conta(), 2);
}

}  // namespace
