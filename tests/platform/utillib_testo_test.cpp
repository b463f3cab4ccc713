// Text helpers, number masks, field checks, paths and the hooks of the utility library.
#include "platform/utillib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises the library's text splitting, replacing and searching, its number masks, the checks on
// typed dates and ranges, its path functions and its hooks. Most tests run a table of inputs
// through UtilLib and compare the exact text or answer. Those that set hooks do so on a
// UtilLibrary of their own, because the hooks capture local variables by reference and must not
// outlive them. Expected numbers and dates are in Italian form, with a decimal comma and the day
// first. File checks work in a temporary folder that is removed when the test ends.
TEST(DividiTesto, PartsFromIndexOne)
{
    struct Case { const char *testo; const char *sep; QStringList parti; };
    const Case cases[] = {
        {"01,05,", ",", {"01", "05"}},          // a text ending with the separator: no empty last part
        {"01,,05", ",", {"01", "", "05"}},      // two separators enclose an empty part
        {"a\tb\tc", "\t", {"a", "b", "c"}},
        {"10+5-2", "+", {"10", "5-2"}},
        {"solo", ";", {"solo"}},
        {",", ",", {""}},
        {"", ",", {}},
        {"a;b", "", {"a;b"}},
    };
    for (const auto &c : cases) {
        QStringList parti;
        // The count leaves out the filler at index 0, so the list is one longer than n: "01,05,"
        // gives n = 2 and three entries. An empty text gives n = 0 and still has the filler.
        int n = UtilLib.DividiTesto(QString::fromUtf8(c.testo), QString::fromUtf8(c.sep), parti);
        EXPECT_EQ(n, c.parti.size()) << c.testo;
        // This one is an ASSERT because the next line reads parti[0], which needs at least one
        // entry.
        ASSERT_EQ(parti.size(), c.parti.size() + 1) << c.testo;
        EXPECT_EQ(parti[0], QString()) << c.testo;
        EXPECT_EQ(parti.mid(1), c.parti) << c.testo;
    }
}

TEST(SostTesto, EveryOccurrenceExactCase)
{
    EXPECT_EQ(UtilLib.SostTesto(QStringLiteral("a~§b~§c"), QStringLiteral("~§"), Variant("\r\n")), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(UtilLib.SostTesto(QStringLiteral("1 0 %"), QStringLiteral(" "), Variant("")), QStringLiteral("10%"));
    // The closing §§ belongs to the marker: çç1§§ is not found inside çç11§§, so replacing marker
    // 1 leaves marker 11 whole.
    EXPECT_EQ(UtilLib.SostTesto(QStringLiteral("çç1§§,çç11§§"), QStringLiteral("çç1§§"), Variant("'x'")), QStringLiteral("'x',çç11§§"));
    EXPECT_EQ(UtilLib.SostTesto(QStringLiteral("Tot §Importo§"), QStringLiteral("§Importo§"), Variant(12.5)), QStringLiteral("Tot 12,5"));
    EXPECT_EQ(UtilLib.SostTesto(QStringLiteral("aAa"), QStringLiteral("a"), Variant("x")), QStringLiteral("xAx"));
    // An empty search text leaves the input as it is, while an empty or Null replacement, as in
    // the next line, deletes what was found.
    EXPECT_EQ(UtilLib.SostTesto(QStringLiteral("abc"), QString(), Variant("x")), QStringLiteral("abc"));
    EXPECT_EQ(UtilLib.SostTesto(QStringLiteral("a?b"), QStringLiteral("?"), Variant::null()), QStringLiteral("ab"));
}

TEST(CercaIndietro, LastOccurrenceWithinTheStart)
{
    const QString t = QStringLiteral("abcABCabc");
    // Positions count from 1, and 0 means not found. The whole match has to end at or before the
    // start position: abc at 7 to 9 fits in 9.
    EXPECT_EQ(UtilLib.CercaIndietro(9, t, QStringLiteral("abc"), 0), 7);
    EXPECT_EQ(UtilLib.CercaIndietro(8, t, QStringLiteral("abc"), 0), 1);  // 7..9 does not fit in 8
    // With 1 as the last argument case is ignored, so ABC at 4 to 6 counts and comes before the
    // match at 1 when searching backwards.
    EXPECT_EQ(UtilLib.CercaIndietro(8, t, QStringLiteral("abc"), 1), 4);
    // A start of -1 searches from the end of the text.
    EXPECT_EQ(UtilLib.CercaIndietro(-1, t, QStringLiteral("abc"), 0), 7);
    EXPECT_EQ(UtilLib.CercaIndietro(9, t, QStringLiteral("xyz"), 0), 0);
    EXPECT_EQ(UtilLib.CercaIndietro(0, QString(), QStringLiteral("a"), 0), 0);
}

TEST(FormattaVal, MasksAndAccounts)
{
    struct Case { Variant v; const char *maschera; const char *atteso; };
    // Masks are written with a comma for thousands and a point for decimals, but the result uses
    // the Italian marks. Each ^ is a decimal shown if needed: six of them turn 1.23456789 into
    // 1,234568, and 1.0 into 1 with no comma left over. A value that rounds to zero loses its
    // minus. The conto mask cuts after two and four characters, adds no trailing dash to a short
    // text and leaves one that already has dashes alone. Dates ignore the mask, and text that is
    // no number comes back as it is.
    const Case cases[] = {
        {Variant(1936.27), "#,###.^^^^^^", "1.936,27"},
        {Variant(0.5), "#,###.^^^^^^", "0,5"},
        {Variant(1.0), "#,###.^^^^^^", "1"},
        {Variant(1.23456789), "#,###.^^^^^^", "1,234568"},
        {Variant(-1234567.5), "#,##0", "-1.234.568"},
        {Variant(2.5), "0", "3"},                      // a half away from zero
        {Variant(-2.5), "0", "-3"},
        {Variant(int32_t(7)), "000", "007"},
        {Variant(1234.5), "#,##0.00", "1.234,50"},
        {Variant(-0.001), "0.00", "0,00"},
        {Variant(Currency::fromDouble(2.255)), "0.00", "2,26"},
        {Variant("12,5"), "0.0", "12,5"},
        {Variant("abc"), "0.0", "abc"},
        {Variant::null(), "0", ""},
        {Variant(), "#,##0", ""},
        {Variant("01020003"), "conto", "01-02-0003"},
        {Variant("0102A001"), "Conto", "01-02-A001"},
        {Variant("01-02-0003"), "conto", "01-02-0003"},
        {Variant("0102"), "conto", "01-02"},
        {Variant(VbDate::fromYmd(2024, 5, 6)), "0", "06/05/2024"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UtilLib.FormattaVal(c.v, QString::fromUtf8(c.maschera)), QString::fromUtf8(c.atteso))
            << c.v.debugText().toStdString() << " " << c.maschera;
}

TEST(CreaMaschera, FixedDecimalsThatReadBack)
{
    EXPECT_EQ(UtilLib.CreaMaschera(Variant(1234.5), 2), QStringLiteral("1.234,50"));
    // The mask sets the grouping and the second argument the decimals, so "#,###" without any
    // decimal part still gives three here.
    EXPECT_EQ(UtilLib.CreaMaschera(Variant(12.3456), 3, QStringLiteral("#,###")), QStringLiteral("12,346"));
    EXPECT_EQ(UtilLib.CreaMaschera(Variant(0.5), 0), QStringLiteral("1"));
    EXPECT_EQ(UtilLib.CreaMaschera(Variant(0.25), 2, QStringLiteral("#,###")), QStringLiteral("0,25"));
    // The largest amounts with many decimals: written in full, digits exact.
    EXPECT_EQ(UtilLib.CreaMaschera(Variant(Currency::fromRaw(INT64_MAX)), 24),
              QStringLiteral("922.337.203.685.477,") + QStringLiteral("5807") + QString(20, QLatin1Char('0')));
    EXPECT_EQ(UtilLib.CreaMaschera(Variant(Currency::fromRaw(-INT64_MAX)), 30, QStringLiteral("0")),
              QStringLiteral("-922337203685477,") + QStringLiteral("5807") + QString(26, QLatin1Char('0')));
    // The text, read back, must equal the amount rounded by Arrotonda. 0.005 and -42.125 are
    // halves at the second decimal, where two different rounding rules would disagree.
    for (double v : {1234567.891, 0.005, -42.125}) {
        const QString t = UtilLib.CreaMaschera(Variant(v), 2);
        EXPECT_EQ(UtilLib.ValDbl(Variant(t)), UtilLib.Arrotonda(Variant(v), QStringLiteral("A"), 1, -2)) << t.toStdString();
    }
}

TEST(ControllaDataCampo, ValidDatesAreRewrittenBadOnesAnswerOutsideTheDates)
{
    QString campo = QStringLiteral("6/5/24");
    EXPECT_EQ(UtilLib.ControllaDataCampo(campo, 1, false), long(VbDate::fromYmd(2024, 5, 6).serial));
    EXPECT_EQ(campo, QStringLiteral("06/05/2024"));
    // Eight digits without separators are read as day, month and year, and the field is rewritten
    // in full.
    campo = QStringLiteral("06052024");
    EXPECT_GT(UtilLib.ControllaDataCampo(campo, 1, false), 0);
    EXPECT_EQ(campo, QStringLiteral("06/05/2024"));

    QStringList mostrati;
    // mostrati is declared before u because the hook refers to it.
    UtilLibrary u;
    u.agganci.mostraMessaggio = [&](const QString &t) { mostrati << t; };
    QString msg;
    campo = QStringLiteral("31/02/2024");
    EXPECT_EQ(u.ControllaDataCampo(campo, 1, true, &msg), UtilLibrary::DataCampoNonValida);
    EXPECT_EQ(campo, QStringLiteral("31/02/2024")) << "a bad date is left as typed";
    EXPECT_EQ(msg, QStringLiteral("Data Errata"));
    EXPECT_EQ(mostrati, QStringList{QStringLiteral("Data Errata")});
    campo = QStringLiteral("01/01/100");
    // The earliest date answers -657434, which must not be confused with DataCampoNonValida.
    EXPECT_EQ(u.ControllaDataCampo(campo, 1, false), -657434);
    EXPECT_EQ(mostrati.size(), 1) << "no message when not asked";
    // A blank field is not an error: it answers 0 and shows nothing even though a message was
    // asked for.
    campo = QStringLiteral("  ");
    EXPECT_EQ(u.ControllaDataCampo(campo, 1, true), 0);
    // Day -2 is a date like any other.
    campo = QStringLiteral("28121899");
    // 30/12/1899 is day 0, so 28/12/1899 is -2. A negative answer is therefore no sign of a bad
    // date; compare with DataCampoNonValida instead.
    EXPECT_EQ(u.ControllaDataCampo(campo, 1, true), -2);
    EXPECT_EQ(campo, QStringLiteral("28/12/1899"));
    EXPECT_EQ(mostrati.size(), 1);
}

TEST(ControllaIntervallo, OutOfOrderPairsAnswerOne)
{
    struct Case { Variant da, a; int tipo; int atteso; };
    // 0 is in order, 1 is reversed and 2 is an end that cannot be read. Equal ends are in order,
    // and a blank end leaves the range open on that side. Compared as texts, "10" would come
    // before "9" and the pair would wrongly pass.
    const Case cases[] = {
        {Variant("02/01/2024"), Variant("01/01/2024"), 7, 1},
        {Variant("01/01/2024"), Variant("01/01/2024"), 7, 0},
        {Variant("01/01/2024"), Variant("31/12/2024"), 7, 0},
        {Variant(""), Variant("01/01/2024"), 7, 0},
        {Variant("02/01/2024"), Variant("  "), 7, 0},
        {Variant("32/01/2024"), Variant("01/01/2024"), 7, 2},
        {Variant("10"), Variant("9"), 3, 1},  // numbers, not texts
        {Variant("9"), Variant("10"), 3, 0},
        {Variant("x"), Variant("10"), 3, 2},
        {Variant("b"), Variant("A"), 8, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UtilLib.ControllaIntervallo(c.da, c.a, c.tipo, false, 1, false, true), c.atteso)
            << c.da.debugText().toStdString() << " " << c.a.debugText().toStdString();
}

TEST(Percorsi, JoinMapAndTest)
{
    // A separator is added only where the folder lacks one, in the style the folder uses: the next
    // call ends in / and gets no second one.
    EXPECT_EQ(UtilLib.UnisciPercorso(QStringLiteral("ditta.db"), QStringLiteral("C:"), QStringLiteral("\\Orvano\\Dati")),
              QStringLiteral("C:\\Orvano\\Dati\\ditta.db"));
    EXPECT_EQ(UtilLib.UnisciPercorso(QStringLiteral("ditta.db"), QString(), QStringLiteral("/srv/orvano/")),
              QStringLiteral("/srv/orvano/ditta.db"));
    EXPECT_EQ(UtilLib.UnisciPercorso(QStringLiteral("ditta.db"), QString(), QString()), QStringLiteral("ditta.db"));
    // A file name that is already absolute, with a leading / or a drive, ignores the other two
    // arguments.
    EXPECT_EQ(UtilLib.UnisciPercorso(QStringLiteral("/abs/ditta.db"), QStringLiteral("C:"), QStringLiteral("x")),
              QStringLiteral("/abs/ditta.db"));
    EXPECT_EQ(UtilLib.UnisciPercorso(QStringLiteral("D:\\x.db"), QStringLiteral("C:"), QString()), QStringLiteral("D:\\x.db"));
    EXPECT_EQ(UtilLibrary::PercorsoLocale(QStringLiteral("C:\\Orvano\\dati.db")), QStringLiteral("/Orvano/dati.db"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("a.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Rewrites the temporary path with a drive and backslashes. EsisteFile has to map it back as
    // PercorsoLocale does, dropping C: and turning the slashes, to find the same file.
    QString stileWindows = QStringLiteral("C:") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("a.ini"))).replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_TRUE(UtilLib.EsisteFile(dir.filePath(QStringLiteral("a.ini"))));
    EXPECT_TRUE(UtilLib.EsisteFile(stileWindows));
    EXPECT_FALSE(UtilLib.EsisteFile(dir.path())) << "a folder is not a file";
    EXPECT_FALSE(UtilLib.EsisteFile(QString()));
    EXPECT_EQ(UtilLib.NomeCartella(dir.path()), dir.path());
    // The path comes back only if the folder exists, otherwise an empty text.
    EXPECT_EQ(UtilLib.NomeCartella(dir.filePath(QStringLiteral("manca"))), QString());
    EXPECT_EQ(UtilLib.SepDecimale(), QStringLiteral(","));
}

TEST(Agganci, UnsetHooksAreHarmless)
{
    UtilLibrary u;
    QObject *f = nullptr;
    QString nome;
    int indice = -1;
    // With no hook set, the transaction calls must simply return.
    u.IniziaTransazione();
    u.ConfermaTransazione();
    u.AnnullaTransazione();
    EXPECT_EQ(u.MostraForm(f, 1), 0);
    EXPECT_FALSE(u.FormOccupate({}));
    EXPECT_NE(u.RiparaDb(QStringLiteral("x.db")), 0) << "unset: not repaired, so a retry loop stops";
    EXPECT_FALSE(u.CercaCampoErrato(nullptr, 255, nome, indice));

    QStringList chiamate;
    // Both recording hooks append to chiamate, so the final comparison checks the arguments, the
    // order and that each ran once.
    u.agganci.iniziaTransazione = [&](int ws, bool) { chiamate << QStringLiteral("inizia %1").arg(ws); };
    u.agganci.riparaDb = [&](const QString &p) { chiamate << p; return 0L; };
    u.agganci.formOccupate = [](const QList<QObject *> &l) { return !l.isEmpty(); };
    u.IniziaTransazione(0, false);
    EXPECT_EQ(u.RiparaDb(QStringLiteral("x.db")), 0);
    QObject finestra;
    EXPECT_TRUE(u.FormOccupate({&finestra}));
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(chiamate, (QStringList{QStringLiteral("inizia 0"), QStringLiteral("x.db")}));
}

}  // namespace
