// The highest account number in use under a group and ledger.
#include <gtest/gtest.h>

#include "common/conti.h"
#include "db_comune.h"

namespace {

// Stores account codes in PianoConti and checks which one UltimoConto reports as the highest for a
// group and ledger. The prefix and the third argument change which codes count and how they are
// compared. Rows accumulate within a test, so some tests add codes and ask again.
class UltimoContoTest : public DbComune {
protected:
    void conti(const char *gruppo, const char *mastro, std::initializer_list<const char *> numeri)
    {
        for (const char *n : numeri)
            esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto) VALUES ('%1', '%2', '%3')")
                       .arg(QLatin1String(gruppo), QLatin1String(mastro), QLatin1String(n)));
    }
};

TEST_P(UltimoContoTest, PrefixedFourCharacterAccounts)
{
    // Of these, A001 and A017 qualify: A2 is too short, A01X does not end in digits and B999 has
    // another prefix. A500 sits in ledger 03 and would win if the ledger were ignored.
    conti("01", "02", {"A001", "A017", "A2", "B999", "A01X"});
    conti("01", "03", {"A500"});
    EXPECT_EQ(UltimoConto(QStringLiteral("01"), QStringLiteral("02"), 0, QStringLiteral("A")), QStringLiteral("017"));
    // ProxConto returns the highest number in use, not the next free one, and the prefix matches
    // in either case.
    EXPECT_EQ(ProxConto(QStringLiteral("01"), QStringLiteral("02"), 0, QStringLiteral("a")), QStringLiteral("017"));
    EXPECT_EQ(UltimoConto(QStringLiteral("01"), QStringLiteral("02"), 0, QStringLiteral("C")), QString());
}

TEST_P(UltimoContoTest, WithoutPrefixOnlyFourDigitAccountsCount)
{
    // 12345 is larger but has five digits, so 0010 wins.
    conti("01", "02", {"0009", "0010", "12345", "AB12", "9"});
    EXPECT_EQ(UltimoConto(QStringLiteral("01"), QStringLiteral("02"), 0, QString()), QStringLiteral("0010"));
}

TEST_P(UltimoContoTest, AccountsOfDifferentLengthsCompareAsNumbers)
{
    // As text "9" would be the largest and the caller's next account, 10, would collide.
    conti("05", "01", {"9", "10", "0008", "CASSA"});
    // CASSA is skipped because it is not a number.
    EXPECT_EQ(UltimoConto(QStringLiteral("05"), QStringLiteral("01"), -1, QString()), QStringLiteral("10"));
    conti("05", "01", {"100"});
    EXPECT_EQ(UltimoConto(QStringLiteral("05"), QStringLiteral("01"), 1, QString()), QStringLiteral("100"));
}

TEST_P(UltimoContoTest, NoAccountOrAnErrorGivesAnEmptyText)
{
    EXPECT_EQ(UltimoConto(QStringLiteral("09"), QStringLiteral("09"), 0, QString()), QString());
    EXPECT_EQ(UltimoConto(QStringLiteral("09"), QStringLiteral("09"), -1, QString()), QString());
    conti("09", "09", {"CASSA"});
    EXPECT_EQ(UltimoConto(QStringLiteral("09"), QStringLiteral("09"), -1, QString()), QString());
    // Dropping the table makes the query fail. The error comes back as an empty text, so a caller
    // cannot tell it from a ledger without accounts.
    esegui(QStringLiteral("DROP TABLE PianoConti"));
    EXPECT_EQ(UltimoConto(QStringLiteral("09"), QStringLiteral("09"), -1, QString()), QString());
}

ORV_SU_OGNI_MOTORE(UltimoContoTest);

}  // namespace
