// Table files written for the purpose: definitions, inserts and updates, translated columns,
// accounts found and created, and definitions or values that try to reach other tables or
// change what a statement does.
#include "fixture_caricamento.h"

#include <QTemporaryDir>

#include "orderload/caricatore_tabelle.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"

namespace {

// Builds one line of a table file by joining the fields with TABs. The literals are read as UTF-8,
// so accented letters and § arrive as single characters.
QString T(std::initializer_list<const char *> campi)
{
    QStringList r;
    for (const char *c : campi)
        r << QString::fromUtf8(c);
    return r.join(QLatin1Char('\t'));
}

// Works with two databases: the company one that tables are loaded into, and a common one whose
// Appoggio rows say which columns may be updated. The loader is made late, so a test can first
// change imp or add options; after a later change it must call car.reset() to get a loader that
// sees them.
class TabelleTest : public DbCaricamento {
protected:
    void SetUp() override
    {
        DbCaricamento::SetUp();
        if (IsSkipped())
            return;
        dbComune = std::make_unique<DatabaseProva>(GetParam(), Schema::incorporato(QStringLiteral("comune")));
        nomeComune = dbComune->apri();
        // With an empty list no table is left out of the translation by TabTrascod; tests that
        // need a restriction set their own list.
        imp.TabTrascod.clear();
    }
    // The loader goes first because it works on both connections, then the common database, and
    // the base fixture closes the company database last. After a skipped SetUp the pointers are
    // null and the resets do nothing.
    void TearDown() override
    {
        car.reset();
        dbComune.reset();
        DbCaricamento::TearDown();
    }
    // Makes the loader on the first call and returns the same one until car.reset(), so the
    // current table and the counts carry over from one line to the next.
    CaricatoreTabelle &c()
    {
        if (!car)
            car = std::make_unique<CaricatoreTabelle>(imp, nome, nomeComune);
        return *car;
    }
    // Adds an option row: Descr1 is the table and Descr2 is "tutti" or a column name, with further
    // names separated by commas in Memo1. SqlVal quotes the values, so they may hold apostrophes.
    void opzione(const char *codice, const char *tabella, const char *d2, const char *memo = "")
    {
        DbConn.EseguiSql(nomeComune, QStringLiteral("INSERT INTO Appoggio (Codice, Descr1, Descr2, Memo1) VALUES (%1, %2, %3, %4)")
                                         .arg(UtilLib.SqlVal(Variant(QString::fromUtf8(codice))),
                                              UtilLib.SqlVal(Variant(QString::fromUtf8(tabella))),
                                              UtilLib.SqlVal(Variant(QString::fromUtf8(d2))),
                                              UtilLib.SqlVal(Variant(QString::fromUtf8(memo)))));
    }
    QString articolo(const char *codice, const char *colonna)
    {
        // The code is put between apostrophes as it is, so callers must pass one without
        // apostrophes.
        return valore(QStringLiteral("SELECT %1 FROM Articoli WHERE Articolo = '%2'").arg(QLatin1String(colonna), QLatin1String(codice)),
                      QLatin1String(colonna))
            .text();
    }
    long conta(const QString &tabella)
    {
        return valore(QStringLiteral("SELECT COUNT(*) AS n FROM ") + tabella, QStringLiteral("n")).toLong();
    }

    ImpostazioniCarOrd imp;
    std::unique_ptr<DatabaseProva> dbComune;
    QString nomeComune;
    std::unique_ptr<CaricatoreTabelle> car;
};

// A definition line gives the table, the number of columns, then a name and a type for each. A
// negative type takes one more field, the table whose translations apply: 22 in the last row is
// looked up under Tabiva and becomes 20. That translation was loaded by the second line, so rows
// must take effect at once for later lines to use them.
TEST_P(TabelleTest, WorkedExample)
{
    for (const QString &r : {T({"Tabella:", "TabTrascod", "3", "Tabella", "8", "CodExt", "8", "CodInt1", "8"}),
                             T({"Tabiva", "22", "20"}),
                             T({"Tabella:", "Articoli", "2", "Articolo", "8", "IvaVendite", "-8", "Tabiva"}),
                             T({"A100", "22"})})
        ASSERT_TRUE(c().CaricaRigaTab(r)) << messaggi.testi().join(QLatin1Char('|')).toStdString();
    // The summary is closed before it is compared; it then has one line for each table loaded, in
    // the order of the file.
    c().ChiudiRiepilogo();
    EXPECT_EQ(articolo("A100", "IvaVendite"), QStringLiteral("20"));
    EXPECT_EQ(c().msRiepTabelle, QStringLiteral("Caricamento tabelle\r\nTabTrascod Record inseriti: 1\r\n"
                                                "Articoli Record inseriti: 1\r\n"));
    EXPECT_EQ(c().Pannello.LabTSDL, QStringLiteral("Articoli"));
    EXPECT_EQ(c().Pannello.LabTit2, QStringLiteral("IvaVendite"));
    // The panel shows the last column with its translated value, 20, and not the 22 of the file.
    EXPECT_EQ(c().Pannello.LabDet2, QStringLiteral("20"));
    EXPECT_TRUE(messaggi.testi().isEmpty());
}

// A refused table gives one question. Answer 1 goes on with the load but skips the rows of that
// definition, and answer 2 makes CaricaRigaTab return false so that the caller stops.
TEST_P(TabelleTest, DefinitionsMayNameOnlyLoadableTables)
{
    // The table is created so that its refusal comes from its name and not from its being absent,
    // as it is for Manca.
    esegui(QStringLiteral("CREATE TABLE EvaOrdini (Codice VARCHAR(10))"));
    const char *tabelle[] = {"Manca", "LockGest", "lockgest", "AppoggioTemp", "DocDaElab", "OrdVenDettApp",
                             "EvaOrdini", "Articoli; DROP TABLE Tabiva", "Articoli(Articolo) SELECT"};
    for (const char *t : tabelle) {
        messaggi.azzera();
        messaggi.rispondi({1});
        EXPECT_TRUE(c().CaricaRigaTab(T({"Tabella:", t, "1", "Articolo", "8"}))) << t;
        ASSERT_EQ(messaggi.testi().size(), 1) << t;
        EXPECT_TRUE(messaggi.testi()[0].contains(QStringLiteral("Vuoi proseguire col caricamento"))) << t;
        // The row returns true and adds no second message: the question was already answered for
        // the whole definition.
        EXPECT_TRUE(c().CaricaRigaTab(QStringLiteral("X1"))) << "rows of a refused definition are skipped: " << t;
        EXPECT_EQ(messaggi.testi().size(), 1) << t;
    }
    messaggi.rispondi({2});
    EXPECT_FALSE(c().CaricaRigaTab(T({"Tabella:", "LockGest", "1", "Tipo", "8"})));
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
    EXPECT_EQ(conta(QStringLiteral("Articoli")), 0);
    EXPECT_EQ(conta(QStringLiteral("Tabiva")), 0);
    EXPECT_TRUE(c().msRiepTabelle.isEmpty());
}

// Column names are matched to the table's own columns without regard to case. The two that match
// none, Manca and the one holding SQL text, are dropped without a message, but they keep their
// place in the row: m and z below are read and thrown away.
TEST_P(TabelleTest, ColumnsAndValuesCannotChangeTheStatement)
{
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "articoli", "4", "Manca", "8", "ARTICOLO", "8",
                                     "Descrizione) VALUES ('x'); --", "8", "Descrizione", "8"})));
    const char *valori[] = {"a'b", "çç2§§", "ççCodTras£$%§§", "x'); DROP TABLE Tabiva; --", "\\'", "; \"q\" ;"};
    for (const char *v : valori) {
        // The row count gives a new key each time, K0 to K5, so no row meets an existing one and
        // six rows remain at the end.
        const QString codice = QStringLiteral("K") + QString::number(conta(QStringLiteral("Articoli")));
        ASSERT_TRUE(c().CaricaRigaTab(QStringLiteral("m\t") + codice + QStringLiteral("\tz\t") + QString::fromUtf8(v) +
                                      QStringLiteral("   ")))
            << v << messaggi.testi().join(QLatin1Char('|')).toStdString();
        // The three blanks added after the value are gone, and the rest is stored character for
        // character, quotes, backslash and marker-like texts included.
        EXPECT_EQ(articolo(codice.toLatin1().constData(), "Descrizione"), QString::fromUtf8(v)) << v;
    }
    EXPECT_EQ(conta(QStringLiteral("Articoli")), 6);
    EXPECT_TRUE(messaggi.testi().isEmpty());
}

TEST_P(TabelleTest, DefinitionQuestionsAndColumnPlaces)
{
    // One answer for each faulty definition: a column count of 0, a second column without its
    // type, and no count at all. The last answer is 2, which is why the third call returns false.
    messaggi.rispondi({1, 1, 2});
    EXPECT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Articoli", "0"})));
    EXPECT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Articoli", "2", "Articolo", "8", "Descrizione"})));
    EXPECT_FALSE(c().CaricaRigaTab(T({"Tabella:", "Articoli"})));
    EXPECT_EQ(messaggi.testi()[0], QStringLiteral("Manca il numero dei campi\r\nTabella:\tArticoli\t0\r\nVuoi proseguire col caricamento"));
    EXPECT_TRUE(messaggi.testi()[1].startsWith(QStringLiteral("Troppo pochi campi\r\n")));
    messaggi.azzera();
    // X is not a table of the database: the name after a negative type serves just as the key of
    // the TabTrascod rows, so e becomes Art9. The extra field also shifts what follows it, and
    // Descrizione must still be found as the second column.
    righe(QStringLiteral("TabTrascod"), QStringLiteral("Tabella, CodExt, CodInt1"), {"'X', 'e', 'Art9'"});
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Articoli", "2", "Articolo", "-8", "X", "Descrizione", "8"})));
    ASSERT_TRUE(c().CaricaRigaTab(T({"e", "descr"})));
    EXPECT_EQ(articolo("Art9", "Descrizione"), QStringLiteral("descr"));
    // A row with fewer fields than columns fails with the line, then the question.
    messaggi.rispondi({1});
    // One field for two columns: nothing is filled in for the missing one. The first message ends
    // with the line itself, the second asks whether to go on, and answer 1 does.
    EXPECT_TRUE(c().CaricaRigaTab(QStringLiteral("solo")));
    ASSERT_EQ(messaggi.testi().size(), 2);
    EXPECT_TRUE(messaggi.testi()[0].endsWith(QStringLiteral("\r\nsolo")));
    EXPECT_EQ(messaggi.testi()[1], QStringLiteral("Vuoi proseguire col caricamento"));
}

// IniziaFile makes the loader forget the current table. Without that, 11 and 12 would be added to
// Tabiva, the last table of the file before.
TEST_P(TabelleTest, RowsBeforeAnyDefinitionAreNeverWritten)
{
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Tabiva", "1", "Iva", "8"})));
    ASSERT_TRUE(c().CaricaRigaTab(QStringLiteral("10")));
    c().IniziaFile();
    // One answer is enough for two rows because the question is asked once for a file. The next
    // IniziaFile makes it come up again, and there answer 2 stops the load.
    messaggi.rispondi({1});
    EXPECT_TRUE(c().CaricaRigaTab(QStringLiteral("11")));
    EXPECT_TRUE(c().CaricaRigaTab(QStringLiteral("12")));
    EXPECT_EQ(messaggi.testi(), QStringList{QStringLiteral("Ci sono dei dati antecedenti la definizione di tabelle "
                                                           "da caricare\r\nVuoi proseguire col caricamento")});
    EXPECT_EQ(conta(QStringLiteral("Tabiva")), 1) << "the next file's rows do not go into the last file's table";
    c().IniziaFile();
    messaggi.rispondi({2});
    EXPECT_FALSE(c().CaricaRigaTab(QStringLiteral("13")));
}

// Loads a row whose key already exists under different options and checks which columns change.
// Whether the loader tries the update or the insert first (OrdRIc A or i) must not alter the
// result.
TEST_P(TabelleTest, UpdatesFollowTheOptionsOfTheCommonDatabase)
{
    righe(QStringLiteral("Articoli"), QStringLiteral("Articolo, Descrizione, ArtUM"), {"'A1', 'vecchia', 'PZ'"});
    // contati is the expected record count after the existing row, avvisi the number of messages.
    // In the case of the blank after the comma, " Descrizione" does not match the column, so ArtUM
    // alone is updated.
    struct Caso {
        const char *nome;
        const char *opzione;   // Descr2 of the option row, or null for none
        const char *memo;
        const char *ordine;    // CarOrdOrdRIc
        const char *descr, *um;
        int contati;
        int avvisi;
    } casi[] = {
        {"no option: insert only", nullptr, "", "A", "vecchia", "PZ", 0, 0},
        {"every column, update first", "tutti", "", "A", "nuova", "KG", 1, 0},
        {"every column, insert first", "tutti", "", "i", "nuova", "KG", 1, 0},
        {"named columns", "Descrizione", "Manca", "A", "nuova", "PZ", 1, 1},
        {"memo with a blank after the comma", "", "ArtUM, Descrizione", "A", "vecchia", "KG", 1, 1},
        {"no column to update", "Manca", "", "A", "vecchia", "PZ", 0, 1},
    };
    for (const Caso &k : casi) {
        // Puts A1 back to its old values, so that a case cannot pass on what the one before it
        // left.
        esegui(QStringLiteral("UPDATE Articoli SET Descrizione = 'vecchia', ArtUM = 'PZ'"));
        DbConn.EseguiSql(nomeComune, QStringLiteral("DELETE FROM Appoggio"));
        if (k.opzione)
            opzione("ImportaTab1", "articoli", k.opzione, k.memo);
        // This row names the same table with "tutti" but has another code, so it must be ignored.
        // If it counted, the case without options would update the row.
        opzione("AltroCodice", "Articoli", "tutti");
        imp.OrdRIc = QString::fromLatin1(k.ordine);
        car.reset();
        messaggi.azzera();
        ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Articoli", "3", "Articolo", "8", "Descrizione", "8", "ArtUM", "8"})));
        ASSERT_TRUE(c().CaricaRigaTab(T({"A1", "nuova", "KG"}))) << k.nome;
        EXPECT_EQ(articolo("A1", "Descrizione"), QString::fromLatin1(k.descr)) << k.nome;
        EXPECT_EQ(articolo("A1", "ArtUM"), QString::fromLatin1(k.um)) << k.nome;
        // Despite its name the counter also goes up for an updated row. A row that exists and is
        // left alone counts as nothing.
        EXPECT_EQ(c().mlRecInseriti, k.contati) << k.nome;
        EXPECT_EQ(messaggi.testi().size(), k.avvisi) << k.nome << messaggi.testi().join(QLatin1Char('|')).toStdString();
        // A new key is inserted under every option, since the options govern updates and not
        // inserts. It is deleted again so that the next case can insert it too.
        ASSERT_TRUE(c().CaricaRigaTab(T({"A2", "altra", "PZ"}))) << k.nome;
        EXPECT_EQ(articolo("A2", "Descrizione"), QStringLiteral("altra")) << k.nome;
        esegui(QStringLiteral("DELETE FROM Articoli WHERE Articolo = 'A2'"));
    }
}

// The key column has plain type 8, yet its value is translated because TabTrascod has rows under
// the loaded table's own name. Insert and update must translate alike: if only the insert did, the
// second row would look for EXT1, miss A1 and add another article.
TEST_P(TabelleTest, KeyTranslationIsTheSameForInsertAndUpdate)
{
    righe(QStringLiteral("TabTrascod"), QStringLiteral("Tabella, CodExt, CodInt1"), {"'Articoli', 'EXT1', 'A1'"});
    opzione("ImportaTab", "Articoli", "tutti");
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Articoli", "2", "Descrizione", "8", "Articolo", "8"})));
    ASSERT_TRUE(c().CaricaRigaTab(T({"prima", "EXT1"})));
    EXPECT_EQ(articolo("A1", "Descrizione"), QStringLiteral("prima"));
    ASSERT_TRUE(c().CaricaRigaTab(T({"seconda", "EXT1"})));
    EXPECT_EQ(articolo("A1", "Descrizione"), QStringLiteral("seconda"));
    EXPECT_EQ(conta(QStringLiteral("Articoli")), 1) << "the update neither missed the row nor renamed its key";
    // A list that does not name the table translates no key.
    imp.TabTrascod = QStringLiteral(";ArticoliFor;");
    car.reset();
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Articoli", "2", "Descrizione", "8", "Articolo", "8"})));
    ASSERT_TRUE(c().CaricaRigaTab(T({"terza", "EXT1"})));
    EXPECT_EQ(articolo("EXT1", "Descrizione"), QStringLiteral("terza"));
}

// An update needs the primary key to find its row. Without one the loader says so once, at the
// definition, and then inserts even though the option asks for updates; the same k therefore gives
// two rows.
TEST_P(TabelleTest, TableWithoutPrimaryIndexIsNeverUpdated)
{
    esegui(QStringLiteral("CREATE TABLE SenzaChiave (Codice VARCHAR(10), Descr VARCHAR(50))"));
    opzione("ImportaTab", "SenzaChiave", "tutti");
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "SenzaChiave", "2", "Codice", "8", "Descr", "8"})));
    EXPECT_EQ(messaggi.testi(), QStringList{QStringLiteral("Tabella SenzaChiave: non ha una chiave primaria, le sue "
                                                           "righe non possono essere aggiornate")});
    ASSERT_TRUE(c().CaricaRigaTab(T({"k", "uno"})));
    ASSERT_TRUE(c().CaricaRigaTab(T({"k", "due"})));
    EXPECT_EQ(conta(QStringLiteral("SenzaChiave")), 2);
    EXPECT_EQ(messaggi.testi().size(), 1);
}

// An insert can fail because the row is already there, which is normal and passes without a
// message, or because the server call failed, which must be reported. Taking the second for the
// first would lose rows unnoticed.
TEST_P(TabelleTest, AServerCallFailureIsAnErrorNotAnExistingRow)
{
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Tabiva", "1", "Iva", "8"})));
    DbConn.ImpostaGuasto(nome, 1, TipoGuasto::Errore, ErrNum::ServerCallFailed);
    // Answer 1 goes to the error message and answer 2 to the question after it, which ends the
    // load.
    messaggi.rispondi({1, 2});
    EXPECT_FALSE(c().CaricaRigaTab(QStringLiteral("20")));
    DbConn.TogliGuasto(nome);
    ASSERT_EQ(messaggi.testi().size(), 2);
    EXPECT_TRUE(messaggi.testi()[0].startsWith(QStringLiteral("Errore(3146)"))) << messaggi.testi()[0].toStdString();
    EXPECT_EQ(messaggi.testi()[1], QStringLiteral("Vuoi proseguire col caricamento"));
    // A duplicate is a row already there: no message, nothing counted.
    messaggi.azzera();
    // The first 20 goes in now, which shows that the failed attempt left no row behind. The second
    // is the duplicate, so the count stays at 1.
    ASSERT_TRUE(c().CaricaRigaTab(QStringLiteral("20")));
    ASSERT_TRUE(c().CaricaRigaTab(QStringLiteral("20")));
    EXPECT_TRUE(messaggi.testi().isEmpty());
    EXPECT_EQ(c().mlRecInseriti, 1);
}

// CodIvaDef replaces an empty VAT code of an article, both when the row is inserted and when it is
// updated.
TEST_P(TabelleTest, DefaultVatCodeOfArticles)
{
    imp.CodIvaDef = QStringLiteral("4");
    opzione("ImportaTab", "Articoli", "IvaAcquisti");
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "Articoli", "3", "Articolo", "8", "IvaVendite", "8", "IvaAcquisti", "8"})));
    ASSERT_TRUE(c().CaricaRigaTab(T({"A1", "", ""})));
    EXPECT_EQ(articolo("A1", "IvaVendite"), QStringLiteral("4"));
    EXPECT_EQ(articolo("A1", "IvaAcquisti"), QStringLiteral("4"));
    // The stored code is changed to 20 so that the update can be seen. The field then holds a
    // single blank, which counts as empty, and the default 4 is written over the 20.
    esegui(QStringLiteral("UPDATE Articoli SET IvaAcquisti = '20'"));
    ASSERT_TRUE(c().CaricaRigaTab(T({"A1", "", " "})));
    EXPECT_EQ(articolo("A1", "IvaAcquisti"), QStringLiteral("4"));
}

// A CodTrasc column does not name a column of PianoConti: its value leads to an account, found by
// its stored CodTrascodifica or else created with a free number.
TEST_P(TabelleTest, AccountRowsFoundAndCreated)
{
    righe(QStringLiteral("PianoConti"), QStringLiteral("Gruppo, Mastro, Conto, Descrizione, CodTrascodifica"),
          {"'03', '01', '2345', 'preso', ''", "'03', '05', '2345', 'preso', ''", "'03', '01', '0042', 'x', ''",
           "'01', '02', '0003', 'esistente', 'C77'"});
    // The list keeps its empty middle entry, and the candidates are looked for in ledgers 01 and
    // 05 of group 03.
    imp.MastroDef = ImpostazioniCarOrd::DividiMastri(QStringLiteral("01,,05"));
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "PianoConti", "2", "CodTrasc", "8", "Descrizione", "8"})));
    // The last four characters of C12345 give 2345, which SetUp-like rows above hold in both
    // ledgers. The loader then takes the highest number of ledger 01, 2345, and adds one.
    ASSERT_TRUE(c().CaricaRigaTab(T({"C12345", "nuovo"})));
    EXPECT_EQ(valore(QStringLiteral("SELECT Conto FROM PianoConti WHERE CodTrascodifica = 'C12345'"), QStringLiteral("Conto")).text(),
              QStringLiteral("2346"))
        << "both candidates taken: the next number of the first ledger";
    ASSERT_TRUE(c().CaricaRigaTab(T({"C77", "cambiata?"})));
    EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM PianoConti WHERE CodTrascodifica = 'C77'"), QStringLiteral("Descrizione")).text(),
              QStringLiteral("esistente"))
        << "an existing account is left alone without update options";
    // The new account is the one record counted; the existing C77 added nothing.
    EXPECT_EQ(c().mlRecInseriti, 1);
    opzione("ImportaTab", "PianoConti", "Descrizione");
    // A new loader is needed for the option just added to take effect.
    car.reset();
    ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "PianoConti", "2", "CodTrasc", "8", "Descrizione", "8"})));
    ASSERT_TRUE(c().CaricaRigaTab(T({"C77", "cambiata"})));
    EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM PianoConti WHERE CodTrascodifica = 'C77'"), QStringLiteral("Descrizione")).text(),
              QStringLiteral("cambiata"));
}

// The account-code column stands for the account's key, not for a column to update: a
// definition with it warns of no update column missing, whatever the options name.
TEST_P(TabelleTest, AccountDefinitionsGiveNoNoticeOfMissingUpdateColumns)
{
    righe(QStringLiteral("PianoConti"), QStringLiteral("Gruppo, Mastro, Conto, Descrizione, CodTrascodifica"),
          {"'01', '02', '0003', 'esistente', 'C77'"});
    struct Caso {
        const char *descr2, *memo, *descrizione;
    } casi[] = {{"tutti", "", "prima"}, {"Descrizione", "Manca", "seconda"}};
    // In the second case the options name Manca, which is no column of the definition, and do not
    // name CodTrasc. Neither may give a notice, and the description is still updated.
    for (const Caso &k : casi) {
        DbConn.EseguiSql(nomeComune, QStringLiteral("DELETE FROM Appoggio"));
        opzione("ImportaTab", "PianoConti", k.descr2, k.memo);
        car.reset();
        messaggi.azzera();
        ASSERT_TRUE(c().CaricaRigaTab(T({"Tabella:", "PianoConti", "2", "CodTrasc", "8", "Descrizione", "8"})));
        EXPECT_TRUE(messaggi.testi().isEmpty()) << k.descr2 << messaggi.testi().join('|').toStdString();
        ASSERT_TRUE(c().CaricaRigaTab(T({"C77", k.descrizione})));
        EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM PianoConti WHERE CodTrascodifica = 'C77'"),
                         QStringLiteral("Descrizione"))
                      .text(),
                  QString::fromLatin1(k.descrizione))
            << k.descr2;
    }
}

// Tries the ways to an account in their order: the stored code, the translation, four characters
// of the code in each default ledger, and finally the next free number. The result is -1 for an
// account already stored, 1 for a translated or newly chosen one and -2 when no number is left.
TEST_P(TabelleTest, CercaCliForChoosesAccountNumbers)
{
    righe(QStringLiteral("PianoConti"), QStringLiteral("Gruppo, Mastro, Conto, CodTrascodifica"),
          {"'01', '02', '0003', 'C77'", "'03', '01', '2345', ''", "'03', '01', 'C123', ''"});
    // C77 is also in PianoConti with another account, so this translation shows that the stored
    // code comes first.
    righe(QStringLiteral("TabTrascod"), QStringLiteral("Tabella, CodExt, CodInt1, CodInt2, CodInt3"),
          {"'PianoConti', 'T1', '05', '06', '0007'", "'PianoConti', 'C77', '09', '09', '0009'"});
    struct Caso {
        const char *nome, *codice, *lista, *desSin, *mastri, *keyBase;
        std::vector<const char *> pianoExtra;
        int esito;
        const char *gruppo, *mastro, *conto;
    } casi[] = {
        {"stored code wins", "C77", "", "D", "01", "", {}, -1, "01", "02", "0003"},
        {"translated", "T1", "", "D", "01", "", {}, 1, "05", "06", "0007"},
        {"list without PianoConti", "T1", ";Tabiva;", "D", "01", "", {}, 1, "03", "01", "T1"},
        {"right base", "X2345", "", "D", "01,05", "", {}, 1, "03", "05", "2345"},
        {"left base", "C12345", "", "s", "01,05", "", {}, 1, "03", "05", "C123"},
        {"short code", "AB", "", "S", "07", "", {}, 1, "03", "07", "AB"},
        {"next number", "XQ999", "", "D", "08", "", {"'03', '08', 'Q999'", "'03', '08', '0042'"}, 1, "03", "08", "0043"},
        {"numbers used up", "XQ999", "", "D", "08", "", {"'03', '08', 'Q999'", "'03', '08', '9999'"}, 1, "03", "08", "A001"},
        {"key base Y", "XQ999", "", "D", "08", "Y", {"'03', '08', 'Q999'", "'03', '08', 'Y999'"}, 1, "03", "08", "Z001"},
        {"key base z used up", "XQ999", "", "D", "08", "z", {"'03', '08', 'Q999'", "'03', '08', 'z999'"}, -2, "", "", ""},
        {"key base of four", "XQ999", "", "D", "08", "ABCD", {"'03', '08', 'Q999'"}, -2, "", "", ""},
    };
    // ContoDesSin picks the end of the code: with D, X2345 gives 2345, with S, C12345 gives C123.
    // Both are taken in ledger 01, so 05 is used. In ledger 08 Q999 is always taken: after 0042
    // comes 0043, after 9999 comes A001, and with base Y, Y999 is followed by Z001. After z999, or
    // with a base that fills all four characters, nothing is left.
    for (const Caso &k : casi) {
        ImpostazioniCarOrd i;
        i.TabTrascod = QString::fromLatin1(k.lista);
        i.ContoDesSin = QString::fromLatin1(k.desSin);
        i.MastroDef = ImpostazioniCarOrd::DividiMastri(QString::fromLatin1(k.mastri));
        i.ContoKeyBase = QString::fromLatin1(k.keyBase);
        for (const char *r : k.pianoExtra)
            righe(QStringLiteral("PianoConti"), QStringLiteral("Gruppo, Mastro, Conto"), {r});
        messaggi.azzera();
        QString g, m, cc;
        // Two blanks are added to the code; they must not count, or the right-hand base and the
        // lookups would come out wrong.
        EXPECT_EQ(CercaCliFor(nome, i, QString::fromLatin1(k.codice) + QStringLiteral("  "), g, m, cc), k.esito) << k.nome;
        if (k.esito != -2) {
            EXPECT_EQ(QStringList({g, m, cc}), QStringList({k.gruppo, k.mastro, k.conto})) << k.nome;
            EXPECT_TRUE(messaggi.testi().isEmpty()) << k.nome;
        } else {
            EXPECT_EQ(messaggi.testi(), QStringList{QStringLiteral("Impossibile creare codice nel Pianoconti per XQ999")})
                << k.nome;
        }
        // Removes the rows of ledger 08 that a case added, as they would take numbers the next
        // case expects to be free.
        esegui(QStringLiteral("DELETE FROM PianoConti WHERE Mastro = '08'"));
    }
    ImpostazioniCarOrd lunga;
    lunga.ContoKeyBase = QStringLiteral("ABCDE");
    lunga.MastroDef = {QStringLiteral("01")};
    // 0001 is taken in the one default ledger, so the search has to go on to the numbering, where
    // a base of five characters throws instead of returning -2.
    righe(QStringLiteral("PianoConti"), QStringLiteral("Gruppo, Mastro, Conto"), {"'03', '01', '0001'"});
    QString g, m, cc;
    EXPECT_THROW(CercaCliFor(nome, lunga, QStringLiteral("0001"), g, m, cc), VbError);
}

// Blanks at the end are ignored for the lookup, but a code without a translation comes back with
// them. Rows are tied to their table: E1 is known for Articoli and stays E1 for Tabiva.
TEST_P(TabelleTest, CercaCodTrascKeepsUnknownCodesAsTheyCame)
{
    righe(QStringLiteral("TabTrascod"), QStringLiteral("Tabella, CodExt, CodInt1"), {"'Articoli', 'E1', 'A1'"});
    EXPECT_EQ(CercaCodTrasc(nome, QStringLiteral("Articoli"), QStringLiteral("E1  ")).text(), QStringLiteral("A1"));
    EXPECT_EQ(CercaCodTrasc(nome, QStringLiteral("Articoli"), QStringLiteral("E2  ")).text(), QStringLiteral("E2  "));
    EXPECT_EQ(CercaCodTrasc(nome, QStringLiteral("Tabiva"), QStringLiteral("E1")).text(), QStringLiteral("E1"));
}

// The company is checked in the order file and in its table file, and a mismatch in either must
// stop the load before the first row is written.
TEST_P(TabelleTest, AFileForAnotherCompanyWritesNothing)
{
    QTemporaryDir dir;
    // Writes the text in the single-byte encoding the loader reads. A failed ASSERT leaves just
    // this lambda, not the test.
    auto scrivi = [&](const QString &nomeFile, const QString &testo) {
        QFile f(dir.filePath(nomeFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Codifica1252(testo));
    };
    const QString def = T({"Tabella:", "Tabiva", "1", "Iva", "8"}) + QStringLiteral("\r\n20\r\n");
    struct Caso {
        const char *nome, *rigaOrdini, *aziendaTabelle;
        bool ok;
        long righe;
    } casi[] = {
        {"same company", "Azienda: 002", "azienda:  002 ", true, 2},
        {"order file for another", "AZIENDA: 003", "azienda: 002", false, 0},
        // A company line after rows: the table file's company is known before they are written.
        {"table file for another", "T\t01/01/2024", "Azienda: 003", false, 0},
        {"no company lines", "T\t01/01/2024", "", true, 2},
    };
    for (const Caso &k : casi) {
        esegui(QStringLiteral("DELETE FROM Tabiva"));
        scrivi(QStringLiteral("Ord1.ORD"), QString::fromLatin1(k.rigaOrdini) + QStringLiteral("\r\n"));
        QString tab = def;
        // The company line goes between rows 20 and 21. A loader that wrote rows as it read them
        // would already have stored 20 when it met company 003, and the expected count of 0 would
        // fail.
        if (*k.aziendaTabelle)
            tab += QString::fromLatin1(k.aziendaTabelle) + QStringLiteral("\r\n");
        scrivi(QStringLiteral("Ord1Tab.ord"), tab + QStringLiteral("21\r\n"));
        messaggi.azzera();
        car.reset();
        c().AzzeraRiepilogo();
        // The call is given the order file's name and finds the table file from it: Ord1.ORD leads
        // to Ord1Tab.ord.
        EXPECT_EQ(c().CaricaFileTabelle(dir.filePath(QStringLiteral("Ord1.ORD")), QStringLiteral("002")), k.ok) << k.nome;
        EXPECT_EQ(conta(QStringLiteral("Tabiva")), k.righe) << k.nome;
        if (!k.ok) {
            EXPECT_TRUE(messaggi.testi().value(0).startsWith(QStringLiteral("Il file non è per questa azienda ma per: 003")))
                << k.nome;
        }
    }
    EXPECT_EQ(NomeFileTabelle(QStringLiteral("/a/b.ord")), QStringLiteral("/a/bTab.ord"));
    // An ending other than .ord is kept and the suffix is added after it.
    EXPECT_EQ(NomeFileTabelle(QStringLiteral("/a/b.txt")), QStringLiteral("/a/b.txtTab.ord"));
    // An order file without a table file is a normal case and returns true.
    EXPECT_TRUE(c().CaricaFileTabelle(dir.filePath(QStringLiteral("senza.ord")), QStringLiteral("002")));
}

// Reads the settings first with nothing stored, to check the defaults, and then after the user's
// values have been set.
TEST_P(TabelleTest, SettingsOfTheUser)
{
    ImpostazioniCarOrd predefinite = ImpostazioniCarOrd::Leggi();
    EXPECT_EQ(predefinite.TabTrascod, QString());
    EXPECT_EQ(predefinite.OrdRIc, QStringLiteral("A"));
    EXPECT_EQ(predefinite.GruppoDef, QStringLiteral("03"));
    EXPECT_EQ(predefinite.MastroDef, QStringList{QStringLiteral("01")});
    EXPECT_EQ(predefinite.ContoDesSin, QStringLiteral("D"));
    menu.impostaPersonale(QStringLiteral("tutti"), QStringLiteral("TabTrascod"), QStringLiteral("Articoli;Tabiva"));
    menu.impostaPersonale(QStringLiteral("Ordini"), QStringLiteral("CarOrdMastroDef"), QStringLiteral("01,,05"));
    menu.impostaPersonale(QStringLiteral("Ordini"), QStringLiteral("CarOrdContoKeyBase"), QStringLiteral("C"));
    menu.impostaPersonale(QStringLiteral("Articoli"), QStringLiteral("CodIvaDef"), QStringLiteral("22"));
    const ImpostazioniCarOrd i = ImpostazioniCarOrd::Leggi();
    // A semicolon is added at both ends of the list, so that a name can be looked for together
    // with its separators and a part of a longer name does not match.
    EXPECT_EQ(i.TabTrascod, QStringLiteral(";Articoli;Tabiva;"));
    // The empty entry between the two commas is kept, so the ledgers stay at their places in the
    // list.
    EXPECT_EQ(i.MastroDef, QStringList({QStringLiteral("01"), QString(), QStringLiteral("05")}));
    EXPECT_EQ(i.ContoKeyBase, QStringLiteral("C"));
    EXPECT_EQ(i.CodIvaDef, QStringLiteral("22"));
}

// Runs the tests above once for each engine the macro supplies; the common database of the fixture
// is made on that same engine.
ORV_CARICAMENTO_SU_OGNI_MOTORE(TabelleTest);

}  // namespace
