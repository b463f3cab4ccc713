// Account codes, document numbers, fiscal-year placement and VAT summary keys.
#include <gtest/gtest.h>

#include "common/conti.h"
#include "fixture_comune.h"

namespace {

// Checks the rules that work on codes, dates and numbers without a database, using only company
// parameters held by the fixture. Most tests run a table of cases through one function and name
// the failing case in the message. The fiscal-year tests must set the current year and its two
// limits before calling, since ControllaDataStampa takes the year from them.
class Conti : public ParametriPredefiniti {};

TEST_F(Conti, DividiCodiceWithAndWithoutDashes)
{
    struct Caso {
        const char *codice, *gruppo, *mastro, *conto;
    };
    // Dashes are dropped, then the code is cut as two characters, two characters and the rest, so
    // 01-02-0003 and 01020003 give the same parts. A short code fills the parts from the left:
    // 01-2 gives 01, 2 and an empty account.
    const Caso casi[] = {
        {"01020003", "01", "02", "0003"},
        {"01-02-0003", "01", "02", "0003"},
        {"010203", "01", "02", "03"},
        {"01-02-03", "01", "02", "03"},
        {"0102", "01", "02", ""},
        {"01020012345678", "01", "02", "0012345678"},
        {"01", "01", "", ""},
        {"0", "0", "", ""},
        {"", "", "", ""},
        {"01-2", "01", "2", ""},
    };
    for (const auto &c : casi) {
        // Starting from "x" shows that all three outputs are written, emptied when the code is too
        // short to fill them.
        QString g = QStringLiteral("x"), m = QStringLiteral("x"), k = QStringLiteral("x");
        DividiCodice(QString::fromLatin1(c.codice), g, m, k);
        EXPECT_EQ(g, QLatin1String(c.gruppo)) << c.codice;
        EXPECT_EQ(m, QLatin1String(c.mastro)) << c.codice;
        EXPECT_EQ(k, QLatin1String(c.conto)) << c.codice;
    }
}

TEST_F(Conti, ControllaDataStampaPlacesTheDateInAFiscalYear)
{
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    struct Caso {
        VbDate data;
        int esito;
        int anno;
        const char *messaggio;  // nullptr: the caller's text is left alone
    };
    // With 2024 as the current year, dates from 01/01/2023 to 31/12/2025 are accepted and placed
    // in their own year. One day further out gives 4 (before) or 5 (after), with year 0 and a
    // message. Inside the current year the message is cleared; in the years on either side it is
    // not touched.
    const Caso casi[] = {
        {VbDate::fromYmd(2024, 6, 15), 0, 2024, ""},
        {VbDate::fromYmd(2024, 1, 1), 0, 2024, ""},
        {VbDate::fromYmd(2024, 12, 31), 0, 2024, ""},
        {VbDate::fromYmd(2023, 12, 31), 0, 2023, nullptr},
        {VbDate::fromYmd(2023, 1, 1), 0, 2023, nullptr},
        {VbDate::fromYmd(2022, 12, 31), 4, 0, "La data di stampa è precedente all' esercizio"},
        {VbDate::fromYmd(2025, 12, 31), 0, 2025, nullptr},
        {VbDate::fromYmd(2026, 1, 1), 5, 0, "La data di stampa è successiva all' esercizio"},
    };
    for (const auto &c : casi) {
        // Neither -1 nor "prima" is an expected output, so a value left unwritten is visible.
        int16_t anno = -1;
        QString msg = QStringLiteral("prima");
        EXPECT_EQ(ControllaDataStampa(c.data, anno, msg), c.esito) << c.data.toString().toStdString();
        EXPECT_EQ(anno, c.anno) << c.data.toString().toStdString();
        EXPECT_EQ(msg, c.messaggio ? QString::fromUtf8(c.messaggio) : QStringLiteral("prima"))
            << c.data.toString().toStdString();
    }
}

TEST_F(Conti, ControllaDataStampaWithAnUnreadableParameter)
{
    // The date tested lies within 2024, so the result 3 comes from the parameter alone. An empty
    // start date, tried further down, gives the same result.
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("non è una data"));
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    int16_t anno = -1;
    QString msg;
    EXPECT_EQ(ControllaDataStampa(VbDate::fromYmd(2024, 6, 15), anno, msg), 3);
    EXPECT_EQ(anno, 0);
    imposta(QStringLiteral("Mag.DataInizio"), QString());
    EXPECT_EQ(ControllaDataStampa(VbDate::fromYmd(2024, 6, 15), anno, msg), 3);
}

TEST_F(Conti, ControllaDataStampaLeapYearStart)
{
    // A fiscal year starting on 29/02 moves back to 28/02 of the year before.
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("29/02/2024"));
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("27/02/2025"));
    int16_t anno = 0;
    QString msg;
    EXPECT_EQ(ControllaDataStampa(VbDate::fromYmd(2023, 2, 28), anno, msg), 0);
    EXPECT_EQ(anno, 2023);
    // One day before the shifted start of 28/02/2023, the date falls outside the previous year.
    EXPECT_EQ(ControllaDataStampa(VbDate::fromYmd(2023, 2, 27), anno, msg), 4);
}

TEST_F(Conti, NumDocSerie)
{
    struct Caso {
        const char *serie;
        Variant numero;
        bool libera;
        const char *atteso;
    };
    // The series is put in upper case and joined with a slash. With libera false, "1" and "ZA" add
    // no prefix while "Z" and "AB" do. With libera true a lone dot or blanks add none, but " x "
    // keeps its blanks. Fractions round to whole numbers with halves going up, so 12.5 gives 13
    // where rounding to even would give 12; text such as 12bis is kept as it is.
    const Caso casi[] = {
        {"b", Variant(125), false, "B/125"},
        {"", Variant(125), false, "125"},
        {"1", Variant(125), false, "125"},
        {"AB", Variant(125), false, "AB/125"},
        {"ZA", Variant(125), false, "125"},
        {"Z", Variant(125), false, "Z/125"},
        {".", Variant(125), true, "125"},
        {" . ", Variant(125), true, "125"},
        {"X1", Variant(125), true, "X1/125"},
        {" x ", Variant(125), true, " X /125"},
        {"  ", Variant(125), true, "125"},
        {"B", Variant(125.0), false, "B/125"},
        {"B", Variant(QStringLiteral("12bis")), false, "B/12bis"},
        {"B", Variant(12.6), false, "B/13"},
        {"B", Variant(12.5), false, "B/13"},
        {"B", Variant(QStringLiteral("125")), false, "B/125"},
        {"a", Variant(37), false, "A/37"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(NumDocSerie(QString::fromLatin1(c.serie), c.numero, c.libera), QLatin1String(c.atteso))
            << "'" << c.serie << "' " << c.numero.debugText().toStdString();
}

TEST_F(Conti, ChiaveIva)
{
    EXPECT_EQ(ChiaveIva(QStringLiteral("01"), QStringLiteral("2024")), QStringLiteral("C01D2024"));
    // The letters C and D stay even when both parts are empty.
    EXPECT_EQ(ChiaveIva(QString(), QString()), QStringLiteral("CD"));
}

}  // namespace
