// The ini reader and the command-line switches.
#include "platform/inifile.h"
#include "platform/switches.h"
#include "platform/utillib.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, deleted with the fixture, so ini files of the same
// name in two tests never meet.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the bytes as given: without QIODevice::Text no line end is translated, so the reader
    // meets the exact \r\n, \n or \r under test. The full path is returned, and the file is
    // flushed and closed as f leaves scope, before the caller reads it.
    QString scrivi(const QString &nome, const QByteArray &dati)
    {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
        return f.fileName();
    }
    QTemporaryDir dir;
};

// The tests count on the oddities here: a semicolon inside a value, a key given twice, an empty
// value, and numbers with trailing letters or none at all. Changing a value also means changing
// the lengths expected below.
const QByteArray Suite =
    "; ini della suite\r\n"
    "[Parametri Generali]\r\n"
    "NumIni = 2\r\n"
    "OrdIniDBase=C:\\Orvano\\ditta1.ini\r\n"
    "VisParam=db1 ; resta nel valore\r\n"
    "Intero=12abc\r\n"
    "Negativo=-3\r\n"
    "Lettere=abc\r\n"
    "[Lista File Ini]\r\n"
    "OrdIniDBase1=\"tra virgolette\"\r\n"
    "OrdIniDBase1=seconda\r\n"
    "Vuoto=\r\n"
    "[Menu]\r\n"
    "NomeDB=comune.db\r\n"
    "DriveDB=C:\r\n";

TEST_F(IniTest, SectionsAndKeysIgnoreCaseValuesAreRaw)
{
    const QString ini = scrivi(QStringLiteral("orvano.ini"), Suite);
    // n is the expected return value, the length of the text read and not of what ends up in v: a
    // default of three letters still gives 0.
    struct Case { const char *sez, *chiave, *valore; int n; };
    const Case cases[] = {
        {"Parametri Generali", "NumIni", "2", 1},
        {"PARAMETRI GENERALI", "numini", "2", 1},
        {"parametri generali", "OrdIniDBase", "C:\\Orvano\\ditta1.ini", 20},
        {"Parametri Generali", "VisParam", "db1 ; resta nel valore", 22},
        {"lista file ini", "ORDINIDBASE1", "\"tra virgolette\"", 16},  // first occurrence, quotes kept
        {"Lista File Ini", "Vuoto", "", 0},                               // an empty value reads nothing
        {"Lista File Ini", "Manca", "def", 0},                            // missing key: the default
        {"Manca", "NumIni", "def", 0},                                    // missing section
    };
    for (const auto &c : cases) {
        // Starts with a text that no case expects, so a call that left v untouched would fail,
        // even where the result is empty.
        QString v = QStringLiteral("prima");
        int n = UtilLib.LeggiIniFile(QString::fromUtf8(c.sez), QString::fromUtf8(c.chiave), QStringLiteral("def"), v, ini);
        EXPECT_EQ(v, QString::fromUtf8(c.valore)) << c.sez << "/" << c.chiave;
        EXPECT_EQ(n, c.n) << c.sez << "/" << c.chiave;
    }
}

TEST_F(IniTest, MissingFileGivesTheDefault)
{
    QString v;
    EXPECT_EQ(UtilLib.LeggiIniFile(QStringLiteral("Menu"), QStringLiteral("NomeDB"), QStringLiteral("def"), v,
                                   dir.filePath(QStringLiteral("manca.ini"))), 0);
    EXPECT_EQ(v, QStringLiteral("def"));
    // An empty path acts like a missing file. v still holds "def" from the call before, so this
    // also shows that an empty default overwrites it.
    EXPECT_EQ(UtilLib.LeggiIniFile(QStringLiteral("Menu"), QStringLiteral("NomeDB"), QString(), v, QString()), 0);
    EXPECT_EQ(v, QString());
    EXPECT_EQ(UtilLib.LeggiIntIni(QStringLiteral("Parametri Generali"), QStringLiteral("NumIni"), 7,
                                  dir.filePath(QStringLiteral("manca.ini"))), 7);
    EXPECT_FALSE(IniFile::apri(dir.filePath(QStringLiteral("manca.ini"))).has_value());
}

TEST_F(IniTest, IntegerReadAsTheSystemDoes)
{
    const QString ini = scrivi(QStringLiteral("orvano.ini"), Suite);
    struct Case { const char *chiave; int atteso; };
    // Leading digits count and the rest is dropped, so "12abc" gives 12. A key that is present but
    // has no digits gives 0; the default 99 is for a missing key alone.
    const Case cases[] = {{"NumIni", 2}, {"Intero", 12}, {"Negativo", -3}, {"Lettere", 0}, {"Manca", 99}};
    for (const auto &c : cases)
        EXPECT_EQ(UtilLib.LeggiIntIni(QStringLiteral("parametri generali"), QString::fromUtf8(c.chiave), 99, ini), c.atteso)
            << c.chiave;
}

TEST_F(IniTest, DatabaseIniAnswersBeforeTheSuiteIni)
{
    const QString suite = scrivi(QStringLiteral("orvano.ini"), Suite);
    // Shares both keys with the suite ini but fills in just NomeDB, so one pair of files shows the
    // override and the fallback.
    const QString db = scrivi(QStringLiteral("ditta1.ini"), "[menu]\nNomeDB=dalla_ditta.db\nDriveDB=\n");
    QString v;
    EXPECT_GT(UtilLib.LeggiValoreIni(QStringLiteral("Menu"), QStringLiteral("NomeDB"), QString(), v, suite, db), 0);
    EXPECT_EQ(v, QStringLiteral("dalla_ditta.db"));
    // An empty value in the database ini reads nothing: the suite ini answers.
    EXPECT_GT(UtilLib.LeggiValoreIni(QStringLiteral("Menu"), QStringLiteral("DriveDB"), QString(), v, suite, db), 0);
    EXPECT_EQ(v, QStringLiteral("C:"));
    // With no database ini path the suite ini answers alone, hence the other NomeDB.
    EXPECT_GT(UtilLib.LeggiValoreIni(QStringLiteral("Menu"), QStringLiteral("NomeDB"), QString(), v, suite, QString()), 0);
    EXPECT_EQ(v, QStringLiteral("comune.db"));
    // Neither file has this key, so the default comes back with length 0.
    EXPECT_EQ(UtilLib.LeggiValoreIni(QStringLiteral("Menu"), QStringLiteral("Connect"), QStringLiteral("d"), v, suite, db), 0);
    EXPECT_EQ(v, QStringLiteral("d"));
}

TEST_F(IniTest, EncodingsLineEndsAndWindowsPaths)
{
    // Single bytes for the accented letters, and a lone \r as line end.
    const QString latin = scrivi(QStringLiteral("latin.ini"), QByteArray("[Base]\rCitt\xe0=Forl\xec\r"));
    // The same text in UTF-8 behind a byte order mark, which must not become part of the first
    // line or [Base] would not be found.
    const QString utf8 = scrivi(QStringLiteral("utf8.ini"), QByteArray("\xef\xbb\xbf[Base]\nCitt\xc3\xa0=Forl\xc3\xac\n"));
    for (const QString &p : {latin, utf8}) {
        QString v;
        // The key is asked for in capitals, so ignoring case has to work for À as well as for
        // plain ASCII letters.
        EXPECT_GT(UtilLib.LeggiIniFile(QStringLiteral("base"), QStringLiteral("CITTÀ"), QString(), v, p), 0) << p.toStdString();
        EXPECT_EQ(v, QStringLiteral("Forlì")) << p.toStdString();
    }
    QString v;
    // Turns a path such as /tmp/x/latin.ini into C:\tmp\x\latin.ini, which the reader must still
    // resolve to the same file. The copy is needed because replace() changes the string in place.
    QString windows = QStringLiteral("C:") + QString(latin).replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_GT(UtilLib.LeggiIniFile(QStringLiteral("Base"), QStringLiteral("Città"), QString(), v, windows), 0);
    // [A] and [a] are one section, listed once under its first spelling. A key before the first
    // header opens no section of its own.
    EXPECT_EQ(IniFile::daTesto(QStringLiteral("chiave=fuori\n[A]\nx=1\n[a]\nx=2\ny=3")).sezioni(), QStringList{QStringLiteral("A")});
    IniFile doppia = IniFile::daTesto(QStringLiteral("chiave=fuori\n[A]\nx=1\n[a]\nx=2\ny=3"));
    // In the merged section the first x wins, giving 1 and not 2, while y, found just in the
    // second block, is still reached.
    EXPECT_EQ(doppia.leggi(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(doppia.leggi(QStringLiteral("A"), QStringLiteral("y")), QStringLiteral("3"));
    EXPECT_FALSE(doppia.valore(QStringLiteral("A"), QStringLiteral("chiave")).has_value());
}

TEST(Switches, OneSyntaxForEverySwitch)
{
    const QString riga = QStringLiteral("/M:menu1 /P:\"ORV01 ORDVEN 2\" /F:frmCaricOrd /I:C:\\Orvano\\orvano.ini /RO");
    struct Case { QString riga; const char *nome; const char *atteso; };
    // A switch without a value returns itself as typed, so "/ro" stays lower case, and an absent
    // one returns an empty text. The name must match whole: R does not find /RO. Quotes may wrap
    // the value or the entire switch, and a doubled quote inside them stands for one. An empty /F:
    // does not take the next switch as its value, the first of two equal switches wins, and a
    // slash in the middle of a word starts nothing.
    const Case cases[] = {
        {riga, "M", "menu1"},
        {riga, "P", "ORV01 ORDVEN 2"},
        {riga, "p", "ORV01 ORDVEN 2"},
        {riga, "F", "frmCaricOrd"},
        {riga, "I", "C:\\Orvano\\orvano.ini"},
        {riga, "RO", "/RO"},
        {riga, "R", ""},
        {riga, "H", ""},
        {QStringLiteral("/ro"), "RO", "/ro"},
        {QStringLiteral("/I:/etc/orvano.ini"), "I", "/etc/orvano.ini"},
        {QStringLiteral("\"/P:ORV01 Chiave\" /F:x"), "P", "ORV01 Chiave"},
        {QStringLiteral("/P:\"a \"\"b\"\"\""), "P", "a \"b\""},
        {QStringLiteral("/F: /H:aiuto.htm"), "F", ""},
        {QStringLiteral("/F:uno /F:due"), "F", "uno"},
        {QStringLiteral("x/F:uno"), "F", ""},
        {QStringLiteral("\t/H:guida.html\t"), "H", "guida.html"},
        {QString(), "F", ""},
        {riga, "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UtilLib.LeggiSwitch(c.riga, QString::fromUtf8(c.nome)), QString::fromUtf8(c.atteso))
            << c.riga.toStdString() << " / " << c.nome;
}

TEST(Switches, ArgumentsJoinIntoALineThatReadsBack)
{
    // Two arguments contain spaces and one of these also has quotes; the other two need no
    // quoting.
    const QStringList args = {QStringLiteral("/P:ORV01 Chiave"), QStringLiteral("/F:frmCaricOrd"),
                              QStringLiteral("/H:a \"b\".htm"), QStringLiteral("/RO")};
    const QString riga = rigaComando(args);
    // Quotes go around the whole argument, switch name included, and just where needed: /H:a
    // "b".htm is wrapped and its inner quotes doubled, while /RO stays bare.
    EXPECT_EQ(riga, QStringLiteral("\"/P:ORV01 Chiave\" /F:frmCaricOrd \"/H:a \"\"b\"\".htm\" /RO"));
    // Reading back must undo the quoting exactly, or a value with spaces would be cut at the first
    // one.
    EXPECT_EQ(leggiSwitch(riga, QStringLiteral("P")), QStringLiteral("ORV01 Chiave"));
    EXPECT_EQ(leggiSwitch(riga, QStringLiteral("H")), QStringLiteral("a \"b\".htm"));
    EXPECT_EQ(leggiSwitch(riga, QStringLiteral("RO")), QStringLiteral("/RO"));
}

}  // namespace
