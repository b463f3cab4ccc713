// The "CampiAgg:" line and the extra fields of records.
#include "fixture_caricamento.h"

#include "orderload/campi_agg.h"
#include "platform/errors.h"

namespace {

using CampiAggTest = DbCaricamento;

QStringList Nomi(const std::vector<ColonnaAgg> &lista, bool soloScritte = true)
{
    QStringList r;
    for (const ColonnaAgg &c : lista)
        if (c.scrivi || !soloScritte)
            r << c.nome.toLower() + QLatin1Char(':') + QString::number(c.tipo);  // PostgreSQL names are folded
    return r;
}

TEST_P(CampiAggTest, ListsPerRecordTypeInLineOrder)
{
    CampiAggOrd liste;
    NomiCamiAggOrd(QStringLiteral("CampiAgg:\td:qta\t5\tT:Descrizione\t8\tD:DataCons\t7\tX:Qta\t5\ts:Importo\t6\t"
                                  "L:qta\tabc"),
                   liste);
    EXPECT_EQ(Nomi(liste.dettaglio), QStringList({"qta:5", "datacons:7"})) << "names as the table writes them";
    EXPECT_EQ(Nomi(liste.testata), QStringList({"descrizione:8"}));
    if (GetParam() == Motore::Sqlite) {
        EXPECT_EQ(liste.dettaglio[0].nome, QStringLiteral("Qta")) << "written as the table names it";
    }
    EXPECT_EQ(Nomi(liste.spesa), QStringList({"importo:6"}));
    EXPECT_EQ(Nomi(liste.livello), QStringList({"qta:0"})) << "a type that is no number means text";

    NomiCamiAggOrd(QStringLiteral("CampiAgg:\tT:Cambio\t5"), liste);
    EXPECT_TRUE(liste.dettaglio.empty()) << "a second line replaces the first";
    EXPECT_EQ(Nomi(liste.testata), QStringList({"cambio:5"}));

    EXPECT_THROW(NomiCamiAggOrd(QStringLiteral("CampiAgg:\tT:Cambio"), liste), VbError)
        << "a last pair without its type";
    EXPECT_NO_THROW(NomiCamiAggOrd(QStringLiteral("CampiAgg:\tT:Manca"), liste));
}

TEST_P(CampiAggTest, UnwritableColumnsKeepTheirPlace)
{
    CampiAggOrd liste;
    NomiCamiAggOrd(QStringLiteral("CampiAgg:\tD:Manca\t8\tD:Anno\t2\tD:NUMRIF\t3\tD:RigLiv\t3\tD:Qta\t5\tD:qta\t5\t"
                                  "D:Descrizione; DROP TABLE Tabiva\t8\tD:Descrizione\t8\tS:Riga\t3"),
                   liste);
    EXPECT_EQ(Nomi(liste.dettaglio), QStringList({"qta:5", "descrizione:8"}));
    EXPECT_EQ(liste.dettaglio.size(), 8u);
    EXPECT_TRUE(Nomi(liste.spesa).isEmpty());

    QString riga = QStringLiteral("m\t2024\t9\t9\t12,5\t99\tx\tdescr 'a'\tin più");
    const ColonneAggSql sql = ColonneAggInsert(liste.dettaglio, riga);
    EXPECT_EQ(sql.colonne.toLower(), QStringLiteral(", qta, descrizione"));
    EXPECT_EQ(sql.valori, QStringLiteral(", 12.5, 'descr ''a'''"));
    EXPECT_EQ(riga, QStringLiteral("in più")) << "fields beyond the list are left";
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
        QString riga = QString::fromUtf8(c.campo) + QStringLiteral("\tresto");
        EXPECT_EQ(ConvSql(riga, c.tipo), QString::fromUtf8(c.letterale)) << c.campo << " " << c.tipo;
        EXPECT_EQ(riga, QStringLiteral("resto"));
    }
}

TEST_P(CampiAggTest, HeaderExtraColumnsSetOnTheNewRow)
{
    CampiAggOrd liste;
    NomiCamiAggOrd(QStringLiteral("CampiAgg:\tT:Manca\t8\tT:Descrizione\t8\tT:Cambio\t5\tT:NumDoc\t3"), liste);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM OrdVenTest WHERE 1 = 0"));
    rs.NuovoRec(k);
    rs.ScriviCampo(k, QStringLiteral("Anno"), Variant(int16_t(2024)));
    rs.ScriviCampo(k, QStringLiteral("NumRif"), Variant(int32_t(1)));
    rs.ScriviCampo(k, QStringLiteral("NumDoc"), Variant(int32_t(5)));
    QString riga = QStringLiteral("ignorato\tDescr 'x'\t1,5");
    ImpostaColonneAgg(rs, k, liste.testata, riga);
    rs.AggiornaRec(k);
    rs.ChiudiRs(k);
    EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM OrdVenTest"), QStringLiteral("Descrizione")).text(),
              QStringLiteral("Descr 'x'"));
    EXPECT_DOUBLE_EQ(valore(QStringLiteral("SELECT Cambio FROM OrdVenTest"), QStringLiteral("Cambio")).toDouble(), 1.5);
    EXPECT_EQ(valore(QStringLiteral("SELECT NumDoc FROM OrdVenTest"), QStringLiteral("NumDoc")).toLong(), 5)
        << "a missing extra field leaves the column untouched";
}

TEST_P(CampiAggTest, NothingCarriesOverIntoTheNextFile)
{
    LettoreOrdini &lettore = l();
    lettore.NomiCamiAggOrd(QStringLiteral("CampiAgg:\tD:Qta\t5"));
    EXPECT_EQ(lettore.CampiAgg.dettaglio.size(), 1u);
    lettore.IniziaFile();
    EXPECT_TRUE(lettore.CampiAgg.dettaglio.empty());
}

ORV_CARICAMENTO_SU_OGNI_MOTORE(CampiAggTest);

}  // namespace
