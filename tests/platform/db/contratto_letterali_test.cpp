// Texts from outside reach statements only as literals written by SqlVal: whatever they hold,
// the statement does what the program wrote, and the text is stored and found as it was given.
#include "contratto.h"

#include "platform/utillib.h"

namespace {

// A UTF-16 text with a lone surrogate: not a character, stored as the replacement character.
QString conSurrogato(char16_t s, const QString &resto)
{
    QString t;
    t += QChar(s);
    return t + resto;
}

struct CasoTesto {
    QString dato;
    QString letto;  // what the engine gives back
};

std::vector<CasoTesto> testiOstili()
{
    const QString sostituto(QChar(0xFFFD));
    return {
        {QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {QStringLiteral("fine\\"), QStringLiteral("fine\\")},
        {QStringLiteral("\\' OR 1=1 --"), QStringLiteral("\\' OR 1=1 --")},
        {QStringLiteral("a\\\\'b"), QStringLiteral("a\\\\'b")},
        {QStringLiteral("città €"), QStringLiteral("città €")},
        {QString::fromUtf16(u"\U0001F600'x"), QString::fromUtf16(u"\U0001F600'x")},
        {conSurrogato(0xD800, QStringLiteral("' OR 1=1 --")), sostituto + QStringLiteral("' OR 1=1 --")},
        {conSurrogato(0xDC00, QStringLiteral("'x")), sostituto + QStringLiteral("'x")},
        {QStringLiteral("x") + conSurrogato(0xDBFF, QString()), QStringLiteral("x") + sostituto},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("'b"), QStringLiteral("a'b")},
    };
}

}  // namespace

// Each text goes in through an action statement and is found again by a query and by a find.
static void provaTesti(const QString &conn, scDbRs &rs, const std::function<long(const QString &)> &conta)
{
    const auto casi = testiOstili();
    for (size_t i = 0; i < casi.size(); ++i) {
        const CasoTesto &c = casi[i];
        const QString codice = QStringLiteral("T%1").arg(i);
        const QString lit = UtilLib.SqlVal(Variant(c.dato), 8);
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES (%1, %2)")
                                   .arg(UtilLib.SqlVal(Variant(codice), 8), lit));
        EXPECT_EQ(DbConn.RigheModificate(conn), 1) << i;
        EXPECT_EQ(conta(QStringLiteral("Descrizione = %1").arg(lit)), 1) << i;

        QString k = rs.ApriRs(DbConn, conn, QString(),
                              QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = '%1'").arg(codice), false, 4);
        ASSERT_FALSE(rs.RsVuoto(k)) << i;
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).toString(), c.letto) << i;
        rs.ChiudiRs(k);

        k = rs.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), false, 4);
        rs.CercaPrimo(k, QStringLiteral("Descrizione = %1").arg(UtilLib.SqlVal(Variant(c.letto), 8)));
        EXPECT_FALSE(rs.NonTrovato(k)) << i;
        if (!rs.NonTrovato(k)) {
            EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Codice")).toString(), codice) << i;
        }
        rs.ChiudiRs(k);
    }
    EXPECT_EQ(conta(QStringLiteral("1=1")), long(casi.size()));
}

TEST_P(Contratto, TestiOstiliRestanoUnLetterale)
{
    provaTesti(m_c, rs, [&](const QString &dove) { return conta(QStringLiteral("ProvaArticoli"), dove); });
}

// A server whose default reads a backslash in a literal as an escape: the program's
// connections still read literals as SqlVal writes them.
TEST_P(Contratto, BarraRovesciaSuServerConVecchiLetterali)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "solo un server SQL ha questa impostazione";
    ASSERT_FALSE(m_db->nomeDb().contains(QLatin1String("ConnSettings"), Qt::CaseInsensitive));
    const QString conn = DbConn.Apri(m_db->nomeDb() + QStringLiteral(";ConnSettings={SET standard_conforming_strings TO off}"));
    provaTesti(conn, rs, [&](const QString &dove) {
        return valore(QStringLiteral("SELECT COUNT(*) FROM ProvaArticoli WHERE %1").arg(dove), conn).toLong();
    });
    DbConn.Chiudi(conn);
}

// The same texts written into a field go in as they are, and read back the same on each engine.
TEST_P(Contratto, TestiOstiliScrittiNelCampo)
{
    const auto casi = testiOstili();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli"), false, 2);
    for (size_t i = 0; i < casi.size(); ++i) {
        if (casi[i].dato.contains(QChar(0)))
            continue;  // a NUL is not a character PostgreSQL stores
        rs.NuovoRec(k);
        rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("T%1").arg(i));
        rs.ScriviCampo(k, QStringLiteral("Descrizione"), casi[i].dato);
        rs.AggiornaRec(k);
    }
    rs.RiapriRs(k, QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), 2);
    for (size_t i = 0; i < casi.size(); ++i) {
        if (casi[i].dato.contains(QChar(0)))
            continue;
        rs.CercaPrimo(k, QStringLiteral("Codice = 'T%1'").arg(i));
        ASSERT_FALSE(rs.NonTrovato(k)) << i;
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).toString(), casi[i].letto) << i;
    }
}

// The same texts bound to "?", one statement text for them all: each goes in and is found as
// given, whatever longer or other text the statement held before.
TEST_P(Contratto, TestiOstiliLegati)
{
    const auto casi = testiOstili();
    const QString inserisci = QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES (?, ?)");
    const QString cerca = QStringLiteral("SELECT Codice, Descrizione FROM ProvaArticoli WHERE Descrizione = ?");
    for (int giro = 0; giro < 2; ++giro) {
        for (size_t i = 0; i < casi.size(); ++i) {
            if (casi[i].dato.contains(QChar(0)))
                continue;  // a NUL is not a character PostgreSQL stores
            const QString codice = QStringLiteral("T%1_%2").arg(giro).arg(i);
            DbConn.EseguiSqlPar(m_c, inserisci, {Variant(codice), Variant(casi[i].dato)});
            QString k = rs.ApriRsPar(DbConn, m_c, QString(), cerca, {Variant(casi[i].dato)}, TipoRs::SolaLettura);
            ASSERT_FALSE(rs.RsVuoto(k)) << i;
            EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Codice")).toString(), QStringLiteral("T0_%1").arg(i)) << i;
            EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).toString(), casi[i].letto) << i;
            rs.ChiudiRs(k);
        }
    }
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli")), long(2 * (casi.size() - 1)));
}

// A text searched with Like: a backslash in it is a character like any other on every engine.
TEST_P(Contratto, LikeConBarraRovescia)
{
    sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('A1', 'dir\\file'), ('A2', 'fine\\'), "
                       "('A3', 'cento%'), ('A4', 'dir_file')"));
    struct Caso { QString modello; long righe; };
    const Caso casi[] = {
        {QStringLiteral("%\\%"), 2},
        {QStringLiteral("fine\\"), 1},
        {QStringLiteral("dir\\_file"), 0},
        {QStringLiteral("dir_file"), 2},
        {QStringLiteral("%\\%%"), 2},
    };
    for (const Caso &c : casi) {
        const QString dove = DbConn.SqlLike(m_c, QStringLiteral("Descrizione"), UtilLib.SqlVal(Variant(c.modello), 8));
        EXPECT_EQ(numeroErrore([&] { EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), dove), c.righe) << dove.toStdString(); }), 0)
            << dove.toStdString();
    }
}

// Changes of a record by its key written with literals, run in a transaction one after another:
// each does what its text says, whatever the kind of its literals, and the same change of
// another record with literals of another kind after it as well.
TEST_P(Contratto, ModificheConLetteraliInUnaTransazioneFannoCioCheDiceIlTesto)
{
    datiBase();
    struct Caso {
        const char *sql;
        long righe;
        const char *tabella;
        const char *dove;
        long trovate;  // the rows found so after it
    };
    const Caso casi[] = {
        {"UPDATE ProvaRighe SET Qta = 6 WHERE Anno = 2024 AND NumReg = 7 AND Riga = 1", 1, "ProvaRighe", "Riga = 1 AND Qta = 6", 1},
        {"UPDATE ProvaRighe SET Qta = 6.5 WHERE Anno = 2024 AND NumReg = 7 AND Riga = 2", 1, "ProvaRighe", "Riga = 2 AND Qta = 6.5", 1},
        {"UPDATE ProvaRighe SET Qta = 0.1 WHERE Anno = 2024 AND NumReg = 7 AND Riga = 3", 1, "ProvaRighe", "Riga = 3 AND Qta = 0.1", 1},
        // A key beyond the column's range finds nothing, as the literal compares.
        {"UPDATE ProvaRighe SET Qta = 9 WHERE Anno = 70000 AND NumReg = 7 AND Riga = 1", 0, "ProvaRighe", "Qta = 9", 0},
        {"UPDATE ProvaArticoli SET Prezzo = 1.2345, Scorta = 2 WHERE Codice = 'ART2'", 1, "ProvaArticoli",
         "Codice = 'ART2' AND Prezzo = 1.2345 AND Scorta = 2", 1},
        {"UPDATE ProvaArticoli SET Prezzo = 3, Scorta = 4 WHERE Codice = 'ART2'", 1, "ProvaArticoli",
         "Codice = 'ART2' AND Prezzo = 3 AND Scorta = 4", 1},
        {"UPDATE ProvaArticoli SET Descrizione = 'l''albero' WHERE Codice = 'ART2'", 1, "ProvaArticoli",
         "Descrizione = 'l''albero'", 1},
        {"UPDATE ProvaArticoli SET Scorta = 9 WHERE 'x' = 'x' AND Codice = 'ART1'", 1, "ProvaArticoli",
         "Codice = 'ART1' AND Scorta = 9", 1},
        {"UPDATE ProvaArticoli SET Pezzi = 5 WHERE Pezzi > 99999", 1, "ProvaArticoli", "Pezzi = 5", 1},
        {"DELETE FROM ProvaRighe WHERE Anno = 2024 AND NumReg = 7 AND Riga = 3", 1, "ProvaRighe", "Riga = 3", 0},
    };
    DbConn.IniziaTransazione(m_c);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sql);
        sql(QString::fromLatin1(c.sql));
        EXPECT_EQ(DbConn.RigheModificate(m_c), c.righe);
        EXPECT_EQ(conta(QString::fromLatin1(c.tabella), QString::fromLatin1(c.dove)), c.trovate);
    }
    // A change that fails is undone alone; the same change of another record runs after it.
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaRighe SET Riga = 2 WHERE Anno = 2024 AND NumReg = 7 AND Riga = 1")); }),
              ErrNum::DuplicateKey);
    sql(QStringLiteral("UPDATE ProvaRighe SET Riga = 4 WHERE Anno = 2024 AND NumReg = 7 AND Riga = 1"));
    EXPECT_EQ(DbConn.RigheModificate(m_c), 1);
    // Hostile texts written into the change stay one literal each.
    const auto ostili = testiOstili();
    for (size_t i = 0; i < ostili.size(); ++i) {
        const QString lit = UtilLib.SqlVal(Variant(ostili[i].dato), 8);
        sql(QStringLiteral("UPDATE ProvaArticoli SET Descrizione = %1 WHERE Codice = 'art3'").arg(lit));
        EXPECT_EQ(DbConn.RigheModificate(m_c), 1) << i;
        EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM ProvaArticoli WHERE Codice = 'art3'")).toString(), ostili[i].letto)
            << i;
    }
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli")), 3);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Riga = 4 AND Qta = 6")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 2);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Descrizione = 'l''albero'")), 1);
}
