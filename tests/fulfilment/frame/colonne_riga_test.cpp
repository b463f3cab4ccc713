// Reads of the current row by names looked up once: they answer what LeggiCampo and
// LeggiCampoNull answer, on every row, and on a recordset that got other columns.
#include "common/db_comune.h"
#include "fulfilment/frame/colonne_riga.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"

namespace {

// Seeds two order lines that differ in article and quantity, and holds the manager whose
// LeggiCampo and LeggiCampoNull serve as the reference. A test moves or reopens a recordset
// through rs, then compares the same position through ColonneRiga.
class ColonneRigaLette : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        // A skip raised in the base SetUp only ends that function, so without this check the
        // inserts would run on a skipped test.
        if (IsSkipped())
            return;
        esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, Articolo, Qta) VALUES (2024, 1, 1, 1, 'A1', 2)"));
        // The NULL quantity makes the two kinds of read differ: nullo must return Null here, campo
        // Empty.
        esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, Articolo, Qta) VALUES (2024, 1, 2, 2, 'A2', NULL)"));
    }

    // Every name read through `c` and through the manager, on the current row of `k`.
    void comeLeggiCampo(ColonneRiga &c, const QString &k, const char *prefisso)
    {
        // The prefix must be the one c was built with, because c gets the bare name while the
        // manager gets prefix and name joined. NonCe is a name the table lacks, so the answer for
        // an unknown column is compared too.
        Recordset &r = rs.rs(k);
        for (const char *nome : {"Articolo", "Qta", "RigDet", "Descrizione", "NonCe"}) {
            SCOPED_TRACE(nome);
            const QString pieno = QLatin1String(prefisso) + QLatin1String(nome);
            const Variant atteso = rs.LeggiCampo(k, pieno), attesoNull = rs.LeggiCampoNull(k, pieno);
            EXPECT_EQ(c.campo(r, nome).text(), atteso.text());
            // The state is compared as well as the text, so that an Empty value and a blank string
            // can't pass for each other.
            EXPECT_EQ(c.campo(r, nome).isEmpty(), atteso.isEmpty());
            EXPECT_EQ(c.nullo(r, nome).isNull(), attesoNull.isNull());
            EXPECT_EQ(c.nullo(r, nome).text(), attesoNull.text());
        }
    }

    scDbRs rs;
};

TEST_P(ColonneRigaLette, EachRowAnswersWhatLeggiCampoAnswers)
{
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM OrdVenDett ORDER BY RigDet"),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    ColonneRiga c(QStringLiteral("OrdVenDett."));
    // The reference is taken once and kept while the manager moves on, so each read through c has
    // to follow the current row rather than keep earlier values.
    Recordset &r = rs.rs(k);
    EXPECT_EQ(c.campo(r, "Articolo").text(), QStringLiteral("A1"));
    EXPECT_EQ(c.campo(r, "Qta").toDouble(), 2.0);
    comeLeggiCampo(c, k, "OrdVenDett.");
    rs.ProssimoRec(k);
    EXPECT_EQ(c.campo(r, "Articolo").text(), QStringLiteral("A2"));
    EXPECT_TRUE(c.nullo(r, "Qta").isNull());  // Null as read, and Empty the other way
    EXPECT_TRUE(c.campo(r, "Qta").isEmpty());
    comeLeggiCampo(c, k, "OrdVenDett.");
    // Past the last row nothing is current.
    rs.ProssimoRec(k);
    ASSERT_TRUE(rs.FineRs(k));
    EXPECT_TRUE(c.campo(r, "Articolo").isEmpty());
    comeLeggiCampo(c, k, "OrdVenDett.");
    rs.ChiudiRs(k);
}

TEST_P(ColonneRigaLette, ARecordsetWithOtherColumnsIsReadWithItsOwn)
{
    // One object serves both recordsets. They sort in opposite directions, so the first row is A1
    // in a and A2 in b, and a read from the wrong one shows at once. The second pass checks the
    // return to a after b has been read.
    ColonneRiga c;
    const QString a = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM OrdVenDett ORDER BY RigDet"),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const QString b = rs.ApriRs(DbConn, nome, QString(),
                                QStringLiteral("SELECT Qta, Articolo, RigDet FROM OrdVenDett ORDER BY RigDet DESC"),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    // Asked in turn, each with its own places.
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(c.campo(rs.rs(a), "Articolo").text(), QStringLiteral("A1"));
        EXPECT_EQ(c.campo(rs.rs(b), "Articolo").text(), QStringLiteral("A2"));
        comeLeggiCampo(c, a, "");
        comeLeggiCampo(c, b, "");
    }
    // The same key opened again on other columns.
    rs.RiapriRs(a, QStringLiteral("SELECT RigDet, Articolo FROM OrdVenDett WHERE RigDet = 2"),
                Variant(int32_t(TipoRs::SolaLettura)));
    // The key is unchanged but the columns are not. Column 0 was Qta in b and is RigDet here, so a
    // place kept from b would give 2 for Qta instead of Empty.
    EXPECT_EQ(c.campo(rs.rs(a), "Articolo").text(), QStringLiteral("A2"));
    EXPECT_TRUE(c.campo(rs.rs(a), "Qta").isEmpty());
    comeLeggiCampo(c, a, "");
    rs.ChiudiRs(a);
    rs.ChiudiRs(b);
}

TEST_P(ColonneRigaLette, ARowBeingAddedIsReadAsLeggiCampoReadsIt)
{
    // The condition is false for every row, so the recordset opens with its columns but no rows,
    // and the only values to read are those of the row being added.
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM OrdVenDett WHERE 0=1"));
    ColonneRiga c;
    rs.NuovoRec(k);
    rs.ScriviCampo(k, QStringLiteral("Articolo"), QStringLiteral("NUOVO"));
    EXPECT_EQ(c.campo(rs.rs(k), "Articolo").text(), QStringLiteral("NUOVO"));
    comeLeggiCampo(c, k, "");
    rs.ChiudiRs(k);
}

TEST_P(ColonneRigaLette, WritesGoWhereScriviCampoPutsThemWithItsErrors)
{
    // Two tables of other columns written in turn through one set of names.
    const QString a = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM OrdVenDett WHERE 0=1"));
    const QString b = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM OrdVenLiv WHERE 0=1"));
    ColonneRiga c;
    for (int riga = 3; riga <= 4; ++riga) {
        rs.NuovoRec(a);
        rs.NuovoRec(b);
        for (const QString &k : {a, b}) {
            c.scrivi(rs.rs(k), "Anno", Variant(int16_t(2024)));
            c.scrivi(rs.rs(k), "NumRif", Variant(int32_t(1)));
            c.scrivi(rs.rs(k), "RigLiv", Variant(int32_t(riga)));
            c.scrivi(rs.rs(k), "Qta", Variant(double(riga * 10)));
        }
        c.scrivi(rs.rs(a), "Articolo", Variant(QStringLiteral("A%1").arg(riga)));
        c.scrivi(rs.rs(b), "Livello1", Variant(QStringLiteral("L%1").arg(riga)));
        c.scrivi(rs.rs(b), "Livello2", Variant(QString()));
        // A column the table lacks is refused as ScriviCampo refuses it, and the row stays.
        for (const QString &k : {a, b}) {
            try {
                c.scrivi(rs.rs(k), "NonCe", Variant(1));
                ADD_FAILURE() << "a column the recordset lacks was written";
            } catch (const VbError &e) {
                EXPECT_EQ(e.numero(), ErrNum::ItemNotFound);
                EXPECT_TRUE(e.descrizione().contains(QStringLiteral("NonCe"))) << e.descrizione().toStdString();
            }
        }
        // Saving after the refused write shows that the failure did not discard the pending row or
        // the values already set in it.
        rs.AggiornaRec(a);
        rs.AggiornaRec(b);
    }
    // No row being added or edited: refused as ScriviCampo refuses it.
    try {
        // The last AggiornaRec closed the pending row of a, so this write has nothing to go into.
        c.scrivi(rs.rs(a), "Qta", Variant(1.0));
        ADD_FAILURE() << "a write with no row being added or edited";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), 3020);
    }
    rs.ChiudiRs(a);
    rs.ChiudiRs(b);
    const QString k = rs.ApriRs(DbConn, nome, QString(),
                                QStringLiteral("SELECT OrdVenDett.RigLiv, OrdVenDett.Articolo, OrdVenDett.Qta, OrdVenLiv.Livello1,"
                                               " OrdVenLiv.Qta AS QtaLiv FROM OrdVenDett JOIN OrdVenLiv ON"
                                               " OrdVenLiv.Anno = OrdVenDett.Anno AND OrdVenLiv.NumRif = OrdVenDett.NumRif AND"
                                               " OrdVenLiv.RigLiv = OrdVenDett.RigLiv ORDER BY OrdVenDett.RigLiv"),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    for (int riga = 3; riga <= 4; ++riga) {
        ASSERT_FALSE(rs.FineRs(k));
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("RigLiv")).toLong(), riga);
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Articolo")).text(), QStringLiteral("A%1").arg(riga));
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Qta")).toDouble(), riga * 10.0);
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Livello1")).text(), QStringLiteral("L%1").arg(riga));
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("QtaLiv")).toDouble(), riga * 10.0);
        rs.ProssimoRec(k);
    }
    // Being at the end after two rows also rules out a line stored twice.
    EXPECT_TRUE(rs.FineRs(k));
    rs.ChiudiRs(k);
}

}  // namespace

ORV_SU_OGNI_MOTORE(ColonneRigaLette);
