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
