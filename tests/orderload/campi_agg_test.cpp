// The "CampiAgg:" line and the extra fields of records.
#include "fixture_caricamento.h"

#include "orderload/campi_agg.h"
#include "platform/errors.h"

namespace {

// Checks how a "CampiAgg:" line becomes four lists of extra columns and how those lists turn the
// trailing fields of a record into column values. The prefix letter picks the list (T testata, D
// dettaglio, S spesa, L livello), and the columns found in the database decide which entries are
// written. The parsed lists then drive the insert text or the open record set, both of which take
// fields off the record in list order. The reader object is tested too, for its messages and for
// emptying its lists when a file starts.
class CampiAggTest : public DbCaricamento {
protected:
    void SetUp() override
    {
        DbCaricamento::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this test
        // the columns would be added even for a skipped engine.
        if (!IsSkipped())
            colonneAziendali();
    }
};

// Gives each entry as "name:type", for example "peso:5". With soloScritte false it also returns
// the entries that keep a place but are not written.
QStringList Nomi(const std::vector<ColonnaAgg> &lista, bool soloScritte = true)
{
    QStringList r;
    for (const ColonnaAgg &c : lista)
        if (c.scrivi() || !soloScritte)
            r << c.nome.toLower() + QLatin1Char(':') + QString::number(c.tipo);  // PostgreSQL names are folded
    return r;
}

TEST_P(CampiAggTest, ListsPerRecordTypeInLineOrder)
{
    CampiAggOrd liste;
    // Prefix letters count in either case: "d:" and "D:" both fill dettaglio. The unknown prefix X
    // is dropped together with its type, so the pairs after it stay aligned.
    NomiCamiAggOrd(QStringLiteral("CampiAgg:\td:rif1\t8\tT:NumNota\t8\tD:Peso\t5\tX:Rif1\t5\ts:NotaSpesa\t6\t"
                                  "L:notaliv\tabc"),
                   liste);
    EXPECT_EQ(Nomi(liste.dettaglio), QStringList({"rif1:8", "peso:5"})) << "names as the table writes them";
    EXPECT_EQ(Nomi(liste.testata), QStringList({"numnota:8"}));
    if (GetParam() == Motore::Sqlite) {
        EXPECT_EQ(liste.testata[0].nome, QStringLiteral("NumNota")) << "written as the table names it";
    }
    EXPECT_EQ(Nomi(liste.spesa), QStringList({"notaspesa:6"}));
    EXPECT_EQ(Nomi(liste.livello), QStringList({"notaliv:0"})) << "a type that is no number means text";

    // Each later line replaces the lists. A last pair without its type raises 9, unless the
    // table lacks its column: that pair keeps its place (its field is still cut off each record)
    // and is never written.
    struct Caso {
        const char *riga;
        bool errore;
        QStringList testata;         // every entry, written or not
        QStringList testataScritta;  // the entries written
        QStringList dettaglio;
    };
    const Caso casi[] = {
        {"CampiAgg:\tT:Peso\t5", false, {"peso:5"}, {"peso:5"}, {}},
        {"CampiAgg:\tT:Peso", true, {}, {}, {}},
        {"CampiAgg:\tD:Peso\t5\tT:Manca", false, {"manca:8"}, {}, {"peso:5"}},
    };
    // The list object is shared by the cases, so each one starts from what the previous line left
    // in it.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga);
        if (c.errore) {
            EXPECT_THROW(NomiCamiAggOrd(QString::fromUtf8(c.riga), liste), VbError);
            continue;
        }
        NomiCamiAggOrd(QString::fromUtf8(c.riga), liste);
        EXPECT_EQ(Nomi(liste.testata, false), c.testata);
        EXPECT_EQ(Nomi(liste.testata), c.testataScritta);
        EXPECT_EQ(Nomi(liste.dettaglio, false), c.dettaglio);
        // The first line of the test filled spesa and livello, so finding them empty shows that a
        // new line also clears the lists it doesn't name.
        EXPECT_TRUE(liste.spesa.empty() && liste.livello.empty());
    }
}

// A column the record writes itself (a fixed field's column, a key column, a line number) or a
// column named twice would go into the statement twice: SQLite kept the first value, PostgreSQL
// refused the statement. Each keeps its place, is never written and says why.
TEST_P(CampiAggTest, UnwritableColumnsKeepTheirPlace)
{
    CampiAggOrd liste;
    // Names match without regard to case: NUMRIF is recognised as a key column and rif1 as a
    // repeat of Rif1. The entry holding SQL text matches no column, so it is marked Assente and
    // its text stays out of the statement.
    NomiCamiAggOrd(QStringLiteral("CampiAgg:\tD:Manca\t8\tD:Anno\t2\tD:NUMRIF\t3\tD:RigLiv\t3\tD:Qta\t5\tD:Rif1\t8\t"
                                  "D:rif1\t8\tD:Descrizione; DROP TABLE Tabiva\t8\tD:RigDet\t3\tD:Peso\t5\tS:Riga\t3\t"
                                  "L:Livello2\t8\tL:StatoRiga\t8\tT:Nota\t8\tT:Stato\t8"),
                   liste);
    using S = StatoColonnaAgg;
    const std::vector<S> dettaglio{S::Assente, S::Chiave, S::Chiave, S::Chiave, S::Fissa,  S::Scritta,
                                   S::Ripetuta, S::Assente, S::Fissa, S::Scritta};
    // Must stop the test on a mismatch, because the loop below indexes both vectors with the same
    // i.
    ASSERT_EQ(liste.dettaglio.size(), dettaglio.size());
    for (size_t i = 0; i < dettaglio.size(); ++i)
        EXPECT_EQ(liste.dettaglio[i].stato, dettaglio[i]) << i;
    EXPECT_EQ(Nomi(liste.dettaglio), QStringList({"rif1:8", "peso:5"}));
    EXPECT_EQ(liste.spesa.at(0).stato, S::Chiave);
    EXPECT_EQ(liste.livello.at(0).stato, S::Chiave);
    EXPECT_EQ(liste.livello.at(1).stato, S::Fissa);
    EXPECT_EQ(liste.testata.at(0).stato, S::Fissa);
    EXPECT_EQ(liste.testata.at(1).stato, S::Fissa);

    // Ten fields answer the ten detail entries, then one is left over. Only the sixth (r'1, for
    // Rif1) and the tenth (2,5, for Peso) are written; the other eight, such as r1bis for the
    // repeated rif1, are cut off and discarded.
    QString riga = QStringLiteral("m\t2024\t9\t9\t12,5\tr'1\tr1bis\tx\t7\t2,5\tin più");
    const ColonneAggSql sql = ColonneAggInsert(liste.dettaglio, riga);
    EXPECT_EQ(sql.colonne.toLower(), QStringLiteral(", rif1, peso"));
    // The text starts with a comma so that it can follow a list of fixed columns. The quote is
    // doubled and the decimal comma becomes a point.
    EXPECT_EQ(sql.valori, QStringLiteral(", 'r''1', 2.5"));
    EXPECT_EQ(riga, QStringLiteral("in più")) << "fields beyond the list are left";
}

// The run refuses such a line, naming the file, the line and each column.
TEST_P(CampiAggTest, RefusedColumnsAreNamedWithFileAndLine)
{
    LettoreOrdini &lettore = l();
    lettore.IniziaFile(QStringLiteral("/ordini/a.ord"));
    // Set by hand because no file is being read here; the messages below quote this number.
    lettore.RigaInLettura = 3;
    EXPECT_TRUE(lettore.NomiCamiAggOrd(QStringLiteral("CampiAgg:\tD:Rif1\t8\tD:Manca\t8")));
    EXPECT_TRUE(messaggi.testi().isEmpty()) << "a column the table lacks is passed over";
    // The message groups the refusals as T, D, S, L, whatever their order in the line, which here
    // begins with D:Qta and L:Livello1.
    EXPECT_FALSE(lettore.NomiCamiAggOrd(QStringLiteral("CampiAgg:\tD:Qta\t5\tL:Livello1\t8\tT:Peso\t5\tT:peso\t5\tS:Riga\t3")));
    ASSERT_EQ(messaggi.testi().size(), 1);
    EXPECT_EQ(messaggi.testi()[0].toLower(),
              QStringLiteral("Errore nel file /ordini/a.ord, riga 3: colonne aggiuntive che non si possono caricare:\r\n"
                             "T:Peso è indicata più di una volta\r\n"
                             "D:Qta è un campo fisso del record\r\n"
                             "S:Riga è una colonna della chiave del record\r\n"
                             "L:Livello1 è una colonna della chiave del record\r\n"
                             "Il file non può essere caricato")
                  .toLower());
    messaggi.azzera();
    // Peso exists, so its missing type is an error. The free function throws for this same line,
    // while the reader's method turns the error into a message and returns false.
    EXPECT_FALSE(lettore.NomiCamiAggOrd(QStringLiteral("CampiAgg:\tT:Peso")));
    ASSERT_EQ(messaggi.testi().size(), 1);
    EXPECT_TRUE(messaggi.testi()[0].startsWith(QStringLiteral("Errore(9)"))) << messaggi.testi()[0].toStdString();
    EXPECT_TRUE(messaggi.testi()[0].contains(QStringLiteral("Errore nel file /ordini/a.ord, riga 3: la riga \"CampiAgg:\" non "
                                                            "indica il tipo della sua ultima colonna")));
}

TEST_P(CampiAggTest, ConvSqlByTypeCode)
{
    struct Caso {
        const char *campo;
        int16_t tipo;
        const char *letterale;
    } casi[] = {
        {"", 7, "Null"},           {"  ", 8, "Null"},          {"12", 2, "12"},
        {"70000", 3, "70000"},     {"2,5", 5, "2.5"},          {"1,25", 6, "1.25"},
        {"15/03/2024", 7, "'2024-03-15'"}, {"a'b", 8, "'a''b'"}, {"a'b", 11, "'a''b'"},
        {"x", 0, "'x'"},           {"çç1§§", 8, "'çç1§§'"},
    };
    for (const Caso &c : casi) {
        // The extra field shows that exactly one field and its tab are consumed, even when the
        // field is empty.
        QString riga = QString::fromUtf8(c.campo) + QStringLiteral("\tresto");
        EXPECT_EQ(ConvSql(riga, c.tipo), QString::fromUtf8(c.letterale)) << c.campo << " " << c.tipo;
        EXPECT_EQ(riga, QStringLiteral("resto"));
    }
}

TEST_P(CampiAggTest, HeaderExtraColumnsSetOnTheNewRow)
{
    CampiAggOrd liste;
    NomiCamiAggOrd(QStringLiteral("CampiAgg:\tT:Manca\t8\tT:NumNota\t8\tT:Peso\t5\tT:PdcDicIntenti\t8"), liste);
    scDbRs rs;
    // The condition matches no row, so the record set opens empty and serves only to add one.
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM OrdVenTest WHERE 1 = 0"));
    rs.NuovoRec(k);
    rs.ScriviCampo(k, QStringLiteral("Anno"), Variant(int16_t(2024)));
    rs.ScriviCampo(k, QStringLiteral("NumRif"), Variant(int32_t(1)));
    // Written beforehand so that a later overwrite with null or empty text would show.
    rs.ScriviCampo(k, QStringLiteral("PdcDicIntenti"), Variant(QStringLiteral("prima")));
    // Three fields for four columns: "ignorato" is used up by the absent Manca, NumNota gets the
    // second, Peso gets 1,5, and PdcDicIntenti finds none. The text N 'x' must be stored
    // literally, quotes included.
    QString riga = QStringLiteral("ignorato\tN 'x'\t1,5");
    ImpostaColonneAgg(rs, k, liste.testata, riga);
    rs.AggiornaRec(k);
    rs.ChiudiRs(k);
    EXPECT_EQ(valore(QStringLiteral("SELECT NumNota FROM OrdVenTest"), QStringLiteral("NumNota")).text(),
              QStringLiteral("N 'x'"));
    EXPECT_DOUBLE_EQ(valore(QStringLiteral("SELECT Peso FROM OrdVenTest"), QStringLiteral("Peso")).toDouble(), 1.5);
    EXPECT_EQ(valore(QStringLiteral("SELECT PdcDicIntenti FROM OrdVenTest"), QStringLiteral("PdcDicIntenti")).text(),
              QStringLiteral("prima"))
        << "a missing extra field leaves the column untouched";
}

TEST_P(CampiAggTest, NothingCarriesOverIntoTheNextFile)
{
    LettoreOrdini &lettore = l();
    // Qta is a fixed field, so this line is refused, yet its entry still stays in the list. That
    // makes it enough to show that IniziaFile empties it.
    lettore.NomiCamiAggOrd(QStringLiteral("CampiAgg:\tD:Qta\t5"));
    EXPECT_EQ(lettore.CampiAgg.dettaglio.size(), 1u);
    lettore.IniziaFile();
    EXPECT_TRUE(lettore.CampiAgg.dettaglio.empty());
}

ORV_CARICAMENTO_SU_OGNI_MOTORE(CampiAggTest);

}  // namespace
