// Level conditions, stock sums of the progressives, the validity chain of price-list rows and
// the promotional-price warning.
#include <gtest/gtest.h>

#include <vector>

#include "common/articoli.h"
#include "db_comune.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"

namespace {

// Runs the article rules and compares what they return or leave behind with values worked out by
// hand. The level tests need just the company parameters and compare SQL text, while the others
// fill tables of a fresh database with esegui, call the rule, then check its results or read the
// rows back through a new recordset. The price-list tests share helpers that write one chain of
// rows, trigger the update and return the chain as text. Two of them also make a save fail on
// purpose, to see what the transaction leaves. The database tests are parameterised by engine and
// get their engines from the lines at the end.
class Articoli : public DbComune {};
class Livelli : public ParametriPredefiniti {};

// Builds the expected text with the same SqlVal call and type code for both levels, so a
// comparison with it turns on which level value was chosen and not on quoting. The texts are read
// as UTF-8 because the marker ~ç~ is not plain ASCII.
QString condizione(const char *l1, const char *l2)
{
    return QStringLiteral(" And Livello1 = ") + UtilLib.SqlVal(Variant(QString::fromUtf8(l1)), 8)
           + QStringLiteral(" And Livello2 = ") + UtilLib.SqlVal(Variant(QString::fromUtf8(l2)), 8);
}

TEST_F(Livelli, PrepSqlLivelliUsesALevelOnlyWhenItApplies)
{
    const Variant xl(QStringLiteral("XL"));
    const Variant rosso(QStringLiteral("Red"));
    const Variant manca = Variant::missing();
    // Inputs come first and expectations last: a1 and a2 are the level values the condition must
    // contain, with ~ç~ standing where a level is not used.
    struct Caso {
        const char *nome;
        const char *gesTaglie;
        int numLivelli;
        Variant l1, l2;
        bool noLivelli, forza;
        const char *a1, *a2;
    };
    // Neighbouring cases differ in few inputs, so a failure points at one rule. With numLivelli 1
    // the second level becomes ~ç~, and forza brings it back, even when the count is 0. noLivelli
    // wins over forza, and a missing level gives ~ç~ even when forced. The levels are judged
    // separately: a blank first one still leaves Red in second place.
    const Caso casi[] = {
        {"levels not managed", "N", 2, xl, rosso, false, false, "~ç~", "~ç~"},
        {"parameter unset", "", 2, xl, rosso, false, false, "~ç~", "~ç~"},
        {"two levels", "S", 2, xl, rosso, false, false, "XL", "Red"},
        {"lower case parameter", "s", 2, xl, rosso, false, false, "XL", "Red"},
        {"one level", "S", 1, xl, rosso, false, false, "XL", "~ç~"},
        {"one level forced", "S", 1, xl, rosso, false, true, "XL", "Red"},
        {"no level forced", "S", 0, xl, rosso, false, true, "XL", "Red"},
        {"no levels flag", "S", 2, xl, rosso, true, true, "~ç~", "~ç~"},
        {"level left out", "S", 2, xl, manca, false, false, "XL", "~ç~"},
        {"both left out", "S", 2, manca, manca, false, true, "~ç~", "~ç~"},
        // An article of one size group: its level rows' second level is empty.
        {"empty second level forced", "S", 0, xl, Variant(QString()), false, true, "XL", "~ç~"},
        {"blank first level", "S", 2, Variant(QStringLiteral(" ")), rosso, false, false, "~ç~", "Red"},
        // A level is used as read, leading blanks and all; only a Null, empty or blank one is no level.
        {"leading blank kept", "S", 0, Variant(QStringLiteral(" M")), Variant(QStringLiteral("  R")), false, true, " M",
         "  R"},
        {"Null second level", "S", 0, Variant(QStringLiteral(" M")), Variant::null(), false, true, " M", "~ç~"},
        {"blanks second level", "S", 0, Variant(QStringLiteral(" M")), Variant(QStringLiteral("   ")), false, true, " M",
         "~ç~"},
        {"Null first level", "S", 2, Variant::null(), rosso, false, false, "~ç~", "Red"},
    };
    for (const auto &c : casi) {
        // The parameter is set again before each call because the cases share one fixture, and a
        // value left by the case before would decide this one.
        imposta(QStringLiteral("Mag.GesTaglie"), QString::fromLatin1(c.gesTaglie));
        EXPECT_EQ(PrepSqlLivelli(c.numLivelli, c.l1, c.l2, c.noLivelli, c.forza), condizione(c.a1, c.a2)) << c.nome;
    }
}

TEST_F(Livelli, ValLivelloStoresTheTrimmedLevel)
{
    // The argument is also an output: the call returns the level and writes the trimmed text back
    // into the caller's variable.
    QString livello = QStringLiteral("  M");
    EXPECT_EQ(ValLivello(livello), QStringLiteral("M"));
    EXPECT_EQ(livello, QStringLiteral("M"));
    livello = QStringLiteral("   ");
    // For blanks the two results differ: the returned value is the marker ~ç~, while the variable
    // is left empty.
    EXPECT_EQ(DividiChiave(livello), QStringLiteral("~ç~"));
    EXPECT_EQ(livello, QString());
    livello = QStringLiteral(" L ");
    // Leading blanks go and trailing ones stay, so " L " gives "L " and not "L".
    EXPECT_EQ(ValLivello(livello), QStringLiteral("L "));
}

TEST_P(Articoli, LeggiProgArtSumsTheProgressives)
{
    // The expected sums depend on this global: with two decimals 13.005 becomes 13.01 and 11.005
    // becomes 11.01.
    giNumDecQtaArr = 2;
    // The first two rows belong to the same article, year and levels in two warehouses. Each of
    // the others differs from the first in one key field (level, year or article) and carries 100
    // or 1000, so a forgotten filter would throw the sum far off.
    const char *righe[] = {
        // Anno, Magazzino, Articolo, Livello1, Livello2, QtaIniziale, QtaCarico, QtaScarico, QtaOrdFor, QtaImpCli
        "2024, 'M1', 'A100', 'XL', 'Red', 10, 5, 3, 4, 6",
        "2024, 'M2', 'A100', 'XL', 'Red', 1, 0.005, 0, 0, 0",
        "2024, 'M1', 'A100', 'L', 'Red', 100, 0, 0, 0, 0",
        "2023, 'M1', 'A100', 'XL', 'Red', 1000, 0, 0, 0, 0",
        "2024, 'M1', 'B200', 'XL', 'Red', 1000, 0, 0, 0, 0",
    };
    for (const char *r : righe)
        esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaIniziale, "
                              "QtaCarico, QtaScarico, QtaOrdFor, QtaImpCli) VALUES (%1)")
                   .arg(QLatin1String(r)));
    const Variant xl(QStringLiteral("XL")), rosso(QStringLiteral("Red")), m1(QStringLiteral("M1"));
    const Variant manca = Variant::missing();

    // Passing disp also affects the result. With no selector the call returns the available
    // quantity when disp is given, and the on-hand quantity when it is null, as the 13.01 and 112
    // below show. The selectors "g" and "d" ask for on hand and available by name.
    Variant disp, giac, ord;
    // One warehouse: on hand 12, available 12 + 4 - 6 = 10; the result is the available one.
    EXPECT_NEAR(LeggiProgArt(QStringLiteral("A100"), 2024, m1, xl, rosso, &disp, &giac, &ord).toDouble(), 10, 1e-9);
    // On hand is initial plus loaded minus unloaded: 10 + 5 - 3 = 12.
    EXPECT_NEAR(giac.toDouble(), 12, 1e-9);
    EXPECT_NEAR(ord.toDouble(), 4, 1e-9);
    // Every warehouse (missing or empty): 13.005 rounds to 13.01.
    EXPECT_NEAR(LeggiProgArt(QStringLiteral("A100"), 2024, manca, xl, rosso, nullptr, &giac, nullptr).toDouble(), 13.01,
                1e-9);
    // Here disp is given, yet "g" makes the on-hand quantity the result.
    EXPECT_NEAR(LeggiProgArt(QStringLiteral("A100"), 2024, Variant(QString()), xl, rosso, &disp, &giac, nullptr,
                             Variant(QStringLiteral("g")))
                    .toDouble(),
                13.01, 1e-9);
    // Available over both warehouses is 13.005 + 4 - 6 = 11.005, rounded to 11.01.
    EXPECT_NEAR(disp.toDouble(), 11.01, 1e-9);
    // A Null level sums every value of it.
    EXPECT_NEAR(LeggiProgArt(QStringLiteral("A100"), 2024, m1, Variant::null(), rosso, nullptr, &giac, nullptr).toDouble(),
                112, 1e-9);
    // With both levels Null the XL and L rows add up: on hand 12 + 100 = 112, available 112 + 4 -
    // 6 = 110, which "d" returns.
    EXPECT_NEAR(LeggiProgArt(QStringLiteral("A100"), 2024, m1, Variant::null(), Variant::null(), &disp, &giac, nullptr,
                             Variant(QStringLiteral("d")))
                    .toDouble(),
                110, 1e-9);
    // No progressive row: nothing on hand, nothing available.
    disp = Variant(99);
    // The outputs hold old values at this point: 99 in disp, 112 in giac and 4 in ord. Finding no
    // row must overwrite them with zero, or a caller reusing its variables would read the previous
    // article's stock.
    EXPECT_NEAR(LeggiProgArt(QStringLiteral("ZZZ"), 2024, m1, xl, rosso, &disp, &giac, &ord).toDouble(), 0, 1e-12);
    EXPECT_NEAR(disp.toDouble(), 0, 1e-12);
    EXPECT_NEAR(giac.toDouble(), 0, 1e-12);
    EXPECT_NEAR(ord.toDouble(), 0, 1e-12);
}

// Fixture for the validity chain. Rows made by riga share article, levels and list, so they form
// one chain in which only the dates vary.
class Listini : public DbComune {
protected:
    // Without an end date the row is stored with a Null DataFine, the state of a newly entered row
    // before the update closes it.
    void riga(const char *inizio, const char *fine = nullptr)
    {
        esegui(QStringLiteral("INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, DataFine) "
                              "VALUES ('A100', '~ç~', '~ç~', 'L1', %1, %2)")
                   .arg(UtilLib.SqlVal(Variant(QString::fromLatin1(inizio)), 7),
                        fine ? UtilLib.SqlVal(Variant(QString::fromLatin1(fine)), 7) : QStringLiteral("Null")));
    }
    // "start-end" of every row of the chain, in start order.
    std::vector<QString> catena(const char *listino = "L1", const char *livello1 = "~ç~")
    {
        std::vector<QString> out;
        scDbRs rs;
        // Reads the stored rows through its own recordset, so the tests see what reached the
        // database. The list and first-level filters keep other chains out, and the order by start
        // makes the result independent of insertion order.
        const QString k = rs.ApriRs(DbConn, nome, QString(),
                                    QStringLiteral("Select DataInizio, DataFine from ArtListini where Listino = ")
                                        + UtilLib.SqlVal(Variant(QString::fromLatin1(listino)), 8)
                                        + QStringLiteral(" and Livello1 = ")
                                        + UtilLib.SqlVal(Variant(QString::fromUtf8(livello1)), 8)
                                        + QStringLiteral(" order by DataInizio"),
                                    Variant(false), Variant(int32_t(4)));
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            // Read with the Null-preserving call so that an end never filled in shows as "?" and
            // cannot pass for a date.
            const Variant fine = rs.LeggiCampoNull(k, QStringLiteral("DataFine"));
            out.push_back(rs.LeggiCampo(k, QStringLiteral("DataInizio")).toDate().toDateString() + QLatin1Char('-')
                          + (fine.isNull() ? QStringLiteral("?") : fine.toDate().toDateString()));
        }
        return out;
    }
    void aggiorna(const char *inizio)
    {
        // The levels are passed as a blank and as an empty text although the rows hold ~ç~. The
        // update has to turn both into the marker, otherwise it would find no row.
        AggDataFineListino(QStringLiteral("A100"), QStringLiteral(" "), QString(), QStringLiteral("L1"),
                           QString::fromLatin1(inizio));
    }
};

// The new row goes in the middle. It ends the day before the next start (31/05/2023), the row
// before it ends the day before the new start (28/02/2023), and the last row keeps its open end.
TEST_P(Listini, NewRowBetweenTwoOthers)
{
    riga("01/01/2023", "31/12/9999");
    riga("01/06/2023", "31/12/9999");
    riga("01/03/2023");
    aggiorna("01/03/2023");
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2023-28/02/2023", "01/03/2023-31/05/2023",
                                              "01/06/2023-31/12/9999"}));
}

// Same insertion in a leap year: the day before 01/03/2024 is 29/02/2024, so the end must come
// from date arithmetic and not from a fixed month length.
TEST_P(Listini, NewRowBetweenInALeapYear)
{
    riga("01/01/2024", "31/12/9999");
    riga("01/06/2024", "31/12/9999");
    riga("01/03/2024");
    aggiorna("01/03/2024");
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2024-29/02/2024", "01/03/2024-31/05/2024",
                                              "01/06/2024-31/12/9999"}));
}

// With no later row the new one gets 31/12/9999. Only the row directly before it is closed, on
// 31/05/2024; the 01/01/2024 row keeps its end even though it overlaps, since the update does not
// rebuild the whole chain.
TEST_P(Listini, NewRowAfterTheLast)
{
    riga("01/01/2024", "31/12/9999");
    riga("01/03/2024", "31/12/9999");
    riga("01/06/2024");
    aggiorna("01/06/2024");
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2024-31/12/9999", "01/03/2024-31/05/2024",
                                              "01/06/2024-31/12/9999"}));
}

// With no earlier row there is one end to write: the new row stops on 29/02/2024, the day before
// the next start.
TEST_P(Listini, NewRowBeforeTheFirst)
{
    riga("01/03/2024", "31/12/9999");
    riga("01/01/2024");
    aggiorna("01/01/2024");
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2024-29/02/2024", "01/03/2024-31/12/9999"}));
}

// A chain of one row is opened to 31/12/9999 whatever end it had, here 30/04/2024.
TEST_P(Listini, SingleRowEndsOnTheLastDay)
{
    riga("15/04/2024", "30/04/2024");
    aggiorna("01/01/2020");  // its start need not be the date given
    EXPECT_EQ(catena(), (std::vector<QString>{"15/04/2024-31/12/9999"}));
}

// With two or more rows, a date that matches no start changes nothing, unlike the single-row case.
// The gap from 11/01/2024 to 29/02/2024 stays as it was.
TEST_P(Listini, NothingToDo)
{
    aggiorna("01/01/2024");  // no rows at all
    EXPECT_TRUE(catena().empty());
    riga("01/01/2024", "10/01/2024");
    riga("01/03/2024", "10/03/2024");
    aggiorna("01/02/2024");  // no row starts on that date
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2024-10/01/2024", "01/03/2024-10/03/2024"}));
}

TEST_P(Listini, OtherListsAndLevelsAreLeftAlone)
{
    riga("01/01/2024", "31/12/9999");
    riga("01/03/2024");
    // These two rows start on the same day as the row that will be closed, one in another list and
    // one at another level. Their end of 05/01/2024 would change if the update filtered by article
    // alone.
    esegui(QStringLiteral("INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, DataFine) "
                          "VALUES ('A100', '~ç~', '~ç~', 'L2', '2024-01-01', '2024-01-05'),"
                          " ('A100', 'XL', '~ç~', 'L1', '2024-01-01', '2024-01-05')"));
    aggiorna("01/03/2024");
    EXPECT_EQ(catena("L2"), (std::vector<QString>{"01/01/2024-05/01/2024"}));
    EXPECT_EQ(catena("L1", "XL"), (std::vector<QString>{"01/01/2024-05/01/2024"}));
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2024-29/02/2024", "01/03/2024-31/12/9999"}));
}

TEST_P(Listini, BothEndsAreSavedOrNeither)
{
    riga("01/01/2024", "31/12/9999");
    riga("01/03/2024", "31/12/9999");
    riga("01/06/2024", "31/12/9999");
    // Taken before the failure, so the check below compares the whole chain with its earlier
    // state.
    const auto prima = catena();
    // The second save (the row before the new one) fails: the first is taken back too.
    DbConn.ImpostaGuasto(nome, 2);
    EXPECT_THROW(aggiorna("01/03/2024"), VbError);
    // The fault is removed before the retry, which has to save both rows.
    DbConn.TogliGuasto(nome);
    EXPECT_EQ(catena(), prima);
    // Level 0 means the failed call closed the transaction it had opened; one left open would
    // swallow the work that follows.
    EXPECT_EQ(DbConn.LivelloTransazione(nome), 0);
    // The same call now succeeds, so the failure left nothing behind that blocks a second attempt.
    aggiorna("01/03/2024");
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2024-29/02/2024", "01/03/2024-31/05/2024",
                                              "01/06/2024-31/12/9999"}));
}

TEST_P(Listini, AFailureInsideTheCallersTransactionKeepsItsOtherWork)
{
    riga("01/01/2024", "31/12/9999");
    riga("01/03/2024", "31/12/9999");
    riga("01/06/2024", "31/12/9999");
    DbConn.IniziaTransazione(nome);
    // The caller's own work, done before the fault is set so that this insert cannot be the save
    // that fails.
    esegui(QStringLiteral("INSERT INTO Monete (Moneta) VALUES ('USD')"));
    DbConn.ImpostaGuasto(nome, 2);
    EXPECT_THROW(aggiorna("01/03/2024"), VbError);
    DbConn.TogliGuasto(nome);
    // The caller's transaction must still be open: the failed update undoes its own part and
    // leaves the outer level for the caller to confirm or cancel.
    EXPECT_EQ(DbConn.LivelloTransazione(nome), 1);
    DbConn.ConfermaTransazione(nome);
    EXPECT_EQ(catena(), (std::vector<QString>{"01/01/2024-31/12/9999", "01/03/2024-31/12/9999",
                                              "01/06/2024-31/12/9999"}));
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("Select * from Monete"), Variant(false),
                                Variant(int32_t(4)));
    // The currency row outlives the undone update, which shows that the rollback did not reach
    // back to the start of the outer transaction.
    EXPECT_FALSE(rs.RsVuoto(k));
}

TEST_P(Articoli, MsgPromoWarnsOnlyForPromotionalPrices)
{
    // Three flags for three articles: a lower-case s counts as yes, while N and Null both mean no
    // warning.
    esegui(QStringLiteral("INSERT INTO Articoli (Articolo, Descrizione, MessProm) VALUES "
                          "('A1', 'Tavolo', 's'), ('A2', 'Sedia', 'N'), ('A3', 'Lampada', Null)"));
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("Select * from Articoli order by Articolo"),
                                Variant(false), Variant(int32_t(4)));
    for (; !rs.FineRs(k); rs.ProssimoRec(k))
        MsgPromo(rs, k);
    const auto &mostrati = messaggi.mostrati();
    // An assertion that stops the test, because the lines below read the first element and would
    // run past the end of an empty list.
    ASSERT_EQ(mostrati.size(), 1u);
    EXPECT_EQ(mostrati[0].testo, QStringLiteral("Articolo con prezzo in promozione: \r\nTavolo"));
    EXPECT_EQ(mostrati[0].com1, QStringLiteral("&Ok"));
    EXPECT_EQ(mostrati[0].numeroBottoni(), 1);
    EXPECT_EQ(mostrati[0].largForm, 80);
    EXPECT_EQ(mostrati[0].latiForm, 600);
    EXPECT_EQ(mostrati[0].comDefault, 1);
    EXPECT_FALSE(mostrati[0].suona);
    EXPECT_FALSE(mostrati[0].sempreTxt);
}

// TEST_P bodies run only for the parameters they are instantiated with, so a new parameterised
// fixture needs its own line here. Livelli uses TEST_F and needs none.
ORV_SU_OGNI_MOTORE(Articoli);
ORV_SU_OGNI_MOTORE(Listini);

}  // namespace
