// The connection's own services: named properties, the table definitions standing in for the
// engine's, rows affected, the dialect helpers, and opening errors.
#include "contratto.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/db/dialetto.h"
#include "platform/utillib.h"

// Checks the connection object DbConn, first on the engine that each parameterised run is given,
// then on its own for openings that must fail. The parameterised tests reach the database through
// the connection key m_c, and compare what DbConn reports or generates with the effect of running
// it. Statements build on each other: counts after datiBase() hold only for its rows as changed by
// the statements above them, so inserting or moving one alters later expectations. Failures are
// compared by the error number that numeroErrore gets from the call.
TEST_P(Contratto, ProprietaEDefinizioniDelleTabelle)
{
    EXPECT_EQ(DbConn.LeggiProprieta(m_c + QStringLiteral(":DbTipoSql"), 12).toBool(), GetParam() == Motore::Postgres);
    EXPECT_TRUE(DbConn.LeggiProprieta(QStringLiteral("MaiScritta")).isEmpty());
    DbConn.ScriviProprieta(QStringLiteral("DbSqlPubUID"), QStringLiteral("utente"), 12);
    EXPECT_EQ(DbConn.LeggiProprieta(QStringLiteral("dbsqlpubuid")).toString(), QStringLiteral("utente"));
    // This name has no connection key in front, so the value is emptied here rather than left in
    // DbConn for whatever runs next.
    DbConn.ScriviProprieta(QStringLiteral("DbSqlPubUID"), Variant());

    DbDatabase db = DbConn.DbDao(m_c);
    QStringList tabelle;
    // Names are lowered before comparing, so the check does not depend on the case in which an
    // engine reports them.
    for (const QString &t : db.NomiTabelle())
        tabelle << t.toLower();
    for (const char *t : {"lockgest", "appoggiotemp", "docdaelab", "provarighe"})
        EXPECT_TRUE(tabelle.contains(QLatin1String(t))) << t;

    DbTableDef def = DbConn.DefTabella(m_c, QStringLiteral("provarighe"));
    QStringList chiave;
    for (const DbIndex &ix : def.Indexes)
        if (ix.Primary)
            for (const DbField &f : ix.Fields)
                chiave << f.Name.toLower();
    // List equality includes order, so the right key columns in another sequence would fail.
    EXPECT_EQ(chiave, QStringList({"anno", "numreg", "riga"}));
    EXPECT_EQ(def.Field(QStringLiteral("QTAEVASA")).Tipo, TipoCampo::Doppio);
    EXPECT_EQ(numeroErrore([&] { def.Field(QStringLiteral("QtaEvasaa")); }), ErrNum::ItemNotFound);
    EXPECT_EQ(numeroErrore([&] { DbConn.DefTabella(m_c, QStringLiteral("NonCe")); }), ErrNum::ItemNotFound);
    EXPECT_EQ(DbConn.DefTabella(m_c, QStringLiteral("LockGest")).Field(QStringLiteral("Ora")).Tipo, TipoCampo::Data);

    // Rows touched by the last action statement.
    datiBase();
    sql(QStringLiteral("UPDATE ProvaRighe SET QtaEvasa = QtaEvasa + 1 WHERE Articolo = 'art1'"));
    EXPECT_EQ(db.RecordsAffected(), 2);
    // No row has Riga 99: the count must drop to 0, not keep the 2 of the statement before.
    sql(QStringLiteral("UPDATE ProvaRighe SET QtaEvasa = 0 WHERE Riga = 99"));
    EXPECT_EQ(db.RecordsAffected(), 0);
    EXPECT_EQ(numeroErrore([&] { DbConn.EseguiSql(QStringLiteral("NessunaConnessione"), QStringLiteral("SELECT 1")); }),
              ErrNum::ItemNotFound);
}

TEST_P(Contratto, AiutiDelDialetto)
{
    datiBase();
    const QString primo = DbConn.SqlPrimaRiga(m_c, QStringLiteral("SELECT Codice FROM ProvaArticoli ORDER BY Codice DESC"));
    EXPECT_EQ(valore(primo).toString(), QStringLiteral("art3"));

    // The parts are SQL expressions, not values, which is why the dash carries its own quotes.
    const QString unito = DbConn.SqlConcatena(m_c, {QStringLiteral("Codice"), QStringLiteral("'-'"), QStringLiteral("Descrizione")});
    EXPECT_EQ(valore(QStringLiteral("SELECT %1 FROM ProvaArticoli WHERE Codice = 'art3'").arg(unito)).toString(),
              QStringLiteral("art3-"));

    // The pattern is translated first and quoted second. Upper-case AR* has to match all three
    // codes, including art3, so the comparison must ignore case.
    const QString like = DbConn.SqlLike(m_c, QStringLiteral("Codice || ''"),
                                        UtilLib.SqlVal(Variant(Dialetto::modelloLike(QStringLiteral("AR*"))), 8));
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), like), 3);

    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), DbConn.SqlLunghezza(m_c, QStringLiteral("Descrizione")) + QStringLiteral(" = 4")),
              2);

    sql(DbConn.SqlAggiornaConJoin(m_c, QStringLiteral("ProvaRighe"), QStringLiteral("Prezzo = ProvaArticoli.Prezzo"),
                                  QStringLiteral("ProvaArticoli"), QStringLiteral("ProvaArticoli.Codice = ProvaRighe.Articolo")));
    // All three rows find their article and are counted, though only two of them end up at 1.2345.
    EXPECT_EQ(DbConn.RigheModificate(m_c), 3);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Prezzo = 1.2345")), 2);

    // Only ProvaRighe loses rows; the joined table just selects them, here one of three.
    sql(DbConn.SqlCancellaConJoin(m_c, QStringLiteral("ProvaRighe"), QStringLiteral("ProvaArticoli"),
                                  QStringLiteral("ProvaArticoli.Codice = ProvaRighe.Articolo AND ProvaArticoli.Attivo = 0")));
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 2);

    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("DataIns < ") + DbConn.SqlData(m_c, VbDate::fromYmd(2024, 3, 2))), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("DataIns = ") + UtilLib.SqlVal(Variant(VbDate::fromYmd(2024, 3, 1)), 7)),
              1);
    // Literals of every kind the utility library writes are accepted by both engines.
    sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione, Prezzo, Giacenza, Scorta, DataIns) VALUES (%1, %2, %3, %4, %5, %6)")
            .arg(UtilLib.SqlVal(Variant(QStringLiteral("Q'1")), 8), UtilLib.SqlVal(Variant(QStringLiteral("l'uno; l'altro")), 8),
                 UtilLib.SqlVal(Variant(Currency::fromRaw(-12345)), 6), UtilLib.SqlVal(Variant(0.1), 5),
                 UtilLib.SqlVal(Variant(int16_t(-3)), 2), UtilLib.SqlVal(Variant(VbDate::fromSerial(45000.5)), 7)));
    // The doubled apostrophe stands for one, and the lower-case q must still find the code saved
    // as Q'1.
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'q''1'"), false, 4);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).toString(), QStringLiteral("l'uno; l'altro"));
    // The raw value counts ten-thousandths, so -12345 is -1.2345.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Prezzo")).toCurrency().raw, -12345);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Giacenza")).toDouble(), 0.1);
    // The half in 45000.5 is noon, so a literal that dropped the time would fail here.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("DataIns")).toDate(), VbDate::fromSerial(45000.5));
}

TEST(ConnessioneDb, ErroriDiApertura)
{
    QTemporaryDir dir;
    const QString manca = dir.filePath(QStringLiteral("manca.db"));
    EXPECT_EQ(numeroErrore([&] { DbConn.Apri(manca); }), 3024);
    // SQLite by default creates a missing file when opening it, so the refusal must also leave
    // nothing on disk.
    EXPECT_FALSE(QFile::exists(manca));

    const QString finto = dir.filePath(QStringLiteral("finto.mdb"));
    QFile f(finto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    // Closing flushes the buffered bytes, so Apri finds the full 4096.
    f.close();
    EXPECT_EQ(numeroErrore([&] { DbConn.Apri(finto); }), ErrNum::UnrecognisedFormat);

    const QString pg = qEnvironmentVariable("ORV_TEST_PG");
    // Without the variable this part is passed over and the test still succeeds.
    if (!pg.isEmpty()) {
        // A login the server refuses asks for the login again (3059).
        QString sbagliata = pg;
        // The replacement runs up to the next semicolon and needs a PWD= item; without one the
        // string stays as it was.
        sbagliata.replace(QRegularExpression(QStringLiteral("PWD=[^;]*")), QStringLiteral("PWD=sbagliata"));
        EXPECT_EQ(numeroErrore([&] { DbConn.Apri(sbagliata); }), ErrNum::Cancelled);
        // The same refusal must come when the login details arrive as the last argument.
        EXPECT_EQ(numeroErrore([&] { DbConn.Apri(QStringLiteral("x"), 0, false, false, sbagliata); }), ErrNum::Cancelled);
    }
}
