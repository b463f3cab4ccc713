// Decoding of order files, their lines, and the cutting and reading of record fields.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "orderload/campi_riga.h"
#include "orderload/testo_1252.h"
#include "platform/errors.h"

namespace {

// Follows order text from bytes to values: code page 1252 is decoded, the text is split into
// lines, lines are cut at TABs, and fields are read as numbers or shortened for messages. ProxDato
// consumes the string it is given, while CursoreCampi keeps its own position over a constant line,
// and both are held to the same results. Cutting and counting share a limit: a TAB beyond
// character 32767 raises VbError. The number test also depends on a decimal separator that stays
// set between calls, so it is set before each parse.
TEST(Testo1252, DecodesTheCodePageExplicitly)
{
    // Byte 0x80 tells code page 1252 from Latin-1: it must give U+20AC, not U+0080. Byte 0x81 has
    // no character assigned in the code page and passes through as U+0081.
    const QByteArray byte("\x80 \x8A\x9F \xE0\xE8 \x81");
    const QString atteso = QString(QChar(0x20AC)) + QStringLiteral(" ") + QChar(0x0160) + QChar(0x0178) +
                           QStringLiteral(" ") + QChar(0xE0) + QChar(0xE8) + QStringLiteral(" ") + QChar(0x81);
    EXPECT_EQ(Decodifica1252(byte), atteso);
    const QString testo = QString::fromUtf8("Città € “quoted” ‰ ŸÿÀ");
    EXPECT_EQ(Decodifica1252(Codifica1252(testo)), testo);
    EXPECT_EQ(Codifica1252(QString::fromUtf8("€")), QByteArray("\x80"));
    EXPECT_EQ(Codifica1252(QString::fromUtf8("中")), QByteArray("?"));
    // The round trip must hold for unassigned bytes and for zero too, so no byte may decode to a
    // substitute character that would come back as a question mark.
    for (int b = 0; b < 256; ++b) {
        const QByteArray uno(1, char(b));
        EXPECT_EQ(Codifica1252(Decodifica1252(uno)), uno) << b;
    }
}

// With Qualunque, CR, LF and the pair CR LF each end one line, the pair counting once: "a\n\r\nb"
// gives "a", "" and "b". With CrLfOCr a lone LF stays inside its line. A final line end opens no
// further empty line, and an empty text has no lines at all.
TEST(Testo1252, LinesEndWhereTheirKindOfFileSays)
{
    struct Caso {
        const char *testo;
        FineRiga fine;
        QStringList righe;
    } casi[] = {
        {"a\r\nb\r\n", FineRiga::Qualunque, {"a", "b"}},
        {"a\r\nb", FineRiga::Qualunque, {"a", "b"}},
        {"a\nb\n", FineRiga::Qualunque, {"a", "b"}},
        {"a\rb\r", FineRiga::Qualunque, {"a", "b"}},
        {"a\rx\ny\r\nb", FineRiga::Qualunque, {"a", "x", "y", "b"}},
        {"\r\n\r\nc", FineRiga::Qualunque, {"", "", "c"}},
        {"a\n\r\nb", FineRiga::Qualunque, {"a", "", "b"}},
        {"", FineRiga::Qualunque, {}},
        {"a\rb\r\nc\nd", FineRiga::CrLfOCr, {"a", "b", "c\nd"}},
        {"a\r", FineRiga::CrLfOCr, {"a"}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(DividiRighe(QString::fromLatin1(c.testo), c.fine), c.righe) << c.testo;
}

TEST(Testo1252, FileRigheReadsAFileLineByLine)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("a.ord"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Azienda: 001\nT\t\x80uro\r\n");
    // Closing flushes QFile's buffer, so the reader opened next finds the whole content.
    f.close();
    FileRighe r;
    ASSERT_TRUE(r.apri(p, FineRiga::Qualunque));
    EXPECT_EQ(r.numeroRiga(), 0);
    EXPECT_EQ(r.leggiRiga(), QStringLiteral("Azienda: 001"));
    EXPECT_FALSE(r.fine());
    EXPECT_EQ(r.leggiRiga(), QString::fromUtf8("T\t€uro"));
    EXPECT_EQ(r.numeroRiga(), 2);
    // The end is reached as soon as the last line is read, although the file closes with CR LF.
    // Reading on gives an empty string.
    EXPECT_TRUE(r.fine());
    EXPECT_EQ(r.leggiRiga(), QString());
    EXPECT_FALSE(r.apri(dir.filePath(QStringLiteral("manca.ord")), FineRiga::Qualunque));
    EXPECT_TRUE(r.fine());
}

TEST(CampiRiga, ProxDatoCutsTrimmedFieldsOffTheFront)
{
    // The rest shrinks from the front: after "a b" it is "\tc\t d ", whose leading TAB yields an
    // empty field, then "c\t d ", then " d ". The last field has no TAB and empties the line.
    QString riga = QStringLiteral("  a b \t\tc\t d ");
    EXPECT_EQ(ProxDato(riga), QStringLiteral("a b"));
    EXPECT_EQ(ProxDato(riga), QString());
    EXPECT_EQ(ProxDato(riga), QStringLiteral("c"));
    EXPECT_EQ(riga, QStringLiteral(" d "));
    EXPECT_EQ(ProxDato(riga), QStringLiteral("d"));
    EXPECT_EQ(riga, QString());
    EXPECT_EQ(ProxDato(riga), QString());
    QString blank = QStringLiteral("   ");
    EXPECT_EQ(ProxDato(blank), QString());
    EXPECT_EQ(blank, QStringLiteral("   ")) << "an empty line is left as it is";
    // The line comes back unchanged, so a loop that waits for it to become empty would never end
    // on white space.
    QString bianca = QStringLiteral("\t \t\r");
    EXPECT_EQ(ProxDato(bianca), QString()) << "white space only, TABs included, is an empty line";
    EXPECT_EQ(bianca, QStringLiteral("\t \t\r"));

    // Here the TAB is character 32767, the last position accepted; one more x moves it to 32768
    // and the cut raises Overflow.
    QString lunga = QString(32766, QLatin1Char('x')) + QStringLiteral("\ty");
    EXPECT_EQ(ProxDato(lunga).size(), 32766);
    QString troppo = QString(32767, QLatin1Char('x')) + QStringLiteral("\ty");
    try {
        ProxDato(troppo);
        FAIL() << "a TAB past the 32767th character overflows";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), ErrNum::Overflow);
    }
}

TEST(CampiRiga, ACursorCutsALineAsProxDatoAndLeavesTheSameRest)
{
    // Each line cut field by field: the fields, then what is left of the line.
    const struct {
        const char *riga;
        // May exceed the number of fields in the line: reads past the end must go on giving empty
        // strings.
        int campi;
        QStringList attesi;
        QString resto;
    } casi[] = {
        {"  a b \t\tc\t d ", 6, {"a b", "", "c", "d", "", ""}, QString()},
        {"x\ty\t\t  \t", 4, {"x", "y", "", ""}, QStringLiteral("\t  \t")},
        {"x\ty\tz", 2, {"x", "y"}, QStringLiteral("z")},
        {"x\t", 2, {"x", ""}, QString()},
        {"   ", 2, {"", ""}, QStringLiteral("   ")},
    };
    // In "x\ty\t\t  \t" the reads of x and y leave "\t  \t". That is white space only, so the next
    // two reads return empty strings and the rest stays as it is.
    for (const auto &c : casi) {
        const QString riga = QString::fromUtf8(c.riga);
        CursoreCampi cursore(riga);
        QStringList letti;
        for (int i = 0; i < c.campi; ++i)
            letti << cursore.prossimo();
        EXPECT_EQ(letti, c.attesi) << c.riga;
        EXPECT_EQ(cursore.resto(), c.resto) << c.riga;
    }

    // A field too long to cut leaves the rest as it was before it.
    const QString lunga = QStringLiteral("a\t") + QString(32767, QLatin1Char('x')) + QStringLiteral("\ty");
    CursoreCampi cursore(lunga);
    EXPECT_EQ(cursore.prossimo(), QStringLiteral("a"));
    try {
        cursore.prossimo();
        FAIL() << "a TAB past the 32767th character of the rest overflows";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), ErrNum::Overflow);
    }
    // The call that throws must not advance the cursor; mid(2) drops just "a" and its TAB, already
    // read.
    EXPECT_EQ(cursore.resto(), lunga.mid(2));
}

// The result is the number of TABs plus one, so an empty line counts as one field and "a\tb\t" as
// three, the last one empty.
TEST(CampiRiga, ContaTabCountsFields)
{
    EXPECT_EQ(ContaTab(QString()), 1);
    EXPECT_EQ(ContaTab(QStringLiteral("a")), 1);
    EXPECT_EQ(ContaTab(QStringLiteral("a\tb\t")), 3);
    EXPECT_EQ(ContaTab(QStringLiteral("\t\t\t")), 4);
    EXPECT_THROW(ContaTab(QString(40000, QLatin1Char('x')) + QLatin1Char('\t')), VbError);
}

TEST(CampiRiga, NumbersTakeAnyDecimalMarkAndNothingElse)
{
    struct Caso {
        const char *testo;
        QChar sep;
        double atteso;
        // Keeps a refused text apart from a true zero: an empty or blank field is read as 0, while
        // "-" or "." gives no value.
        bool rifiutato;
    } casi[] = {
        {"12.5", ',', 12.5, false},   {"12,5", ',', 12.5, false},   {" 12,5 ", ',', 12.5, false},
        {"12.5", '.', 12.5, false},   {"12,5", '.', 12.5, false},   {"-3", ',', -3, false},
        {"+3", ',', 3, false},        {"", ',', 0, false},          {"   ", ',', 0, false},
        {"7", ',', 7, false},         {"0'5", ',', 0.5, false},     {",5", ',', 0.5, false},
        {"5.", ',', 5, false},        {"007", ',', 7, false},       {" 42 ", '.', 42, false},
        {"123456789012345", ',', 123456789012345.0, false}, {"1234567890123456", ',', 1234567890123456.0, false},
        {"abc", ',', 0, true},        {"due", ',', 0, true},        {"1e23", ',', 0, true},
        {"12a", ',', 0, true},        {"- 5", ',', 0, true},        {"-", ',', 0, true},
        {".", ',', 0, true},          {"1.234,50", ',', 0, true},   {"1,234.50", '.', 0, true},
        {"1 234", ',', 0, true},      {"1.234.567", ',', 0, true},  {"12-5", ',', 0, true},
        {"5-", ',', 0, true},         {"+-5", ',', 0, true},        {"1\x01", ',', 0, true},
    };
    for (const Caso &c : casi) {
        // Point and comma are both accepted under either setting, so "12.5" is 12.5 even when the
        // separator is a comma. A second mark is refused, which rules out grouped thousands such
        // as "1.234,50".
        impostaSeparatoreDecimale(c.sep);
        const std::optional<double> n = LeggiNumeroOrd(QString::fromLatin1(c.testo));
        if (c.rifiutato) {
            EXPECT_FALSE(n.has_value()) << c.testo;
        } else {
            // Stops the test here when there is no value, since dereferencing an empty optional is
            // undefined.
            ASSERT_TRUE(n.has_value()) << c.testo;
            EXPECT_DOUBLE_EQ(*n, c.atteso) << c.testo;
        }
    }
    EXPECT_FALSE(LeggiNumeroOrd(QString::fromUtf8("–5")).has_value()) << "a dash is no minus sign";
    EXPECT_FALSE(LeggiNumeroOrd(QString::fromUtf8("12\u00A0500")).has_value()) << "nor a no-break space a mark";
    impostaSeparatoreDecimale(QLatin1Char(','));
    // Digits, spaces and signs are kept, while the point and even the letter x become the
    // separator set above, so the result need not be a readable number.
    EXPECT_EQ(SistSepDec(QStringLiteral(" 1.5x-+ ")), QStringLiteral(" 1,5,-+ "));
}

TEST(CampiRiga, LongTextsAreCutForMessages)
{
    EXPECT_EQ(TestoPerMessaggio(QStringLiteral("breve")), QStringLiteral("breve"));
    // The cut at 120 falls within the 200 a's, so no b may appear, and the count in brackets is
    // the full length of 1000, not the number of characters removed.
    const QString lungo = QString(200, QLatin1Char('a')) + QString(800, QLatin1Char('b'));
    EXPECT_EQ(TestoPerMessaggio(lungo), QString(120, QLatin1Char('a')) + QString::fromUtf8("… (1000 caratteri)"));
}

}  // namespace
