// Start-up on the PostgreSQL server named by ORV_TEST_PG: a wrong database password in the
// connect text, and a refused SQL login of a data source, retried through the menu or given up.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "avvio_prova.h"
#include "platform/db/dbconn.h"
#include "startup/finestre_lavoro.h"
#include "programma/globals.h"
#include "startup/ini_db.h"

namespace {

QString connectPg() { return qEnvironmentVariable("ORV_TEST_PG"); }

// The value of a keyword of the connect text, without the braces that may enclose it.
QString valore(const QString &connect, const QString &chiave)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)") + chiave + QStringLiteral("=(\\{[^}]*\\}|[^;]*)"),
                                QRegularExpression::CaseInsensitiveOption);
    QString v = re.match(connect).captured(1);
    if (v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}')))
        v = v.mid(1, v.size() - 2);
    return v;
}

class AvvioSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (connectPg().isEmpty())
            GTEST_SKIP() << "ORV_TEST_PG non impostata";
        if (!ServerMenuDiProva::busDisponibile())
            GTEST_SKIP() << "nessun bus di sessione";
    }
    void TearDown() override { qunsetenv("ODBCINI"); }
};

TEST_F(AvvioSql, PasswordNelTestoDiConnessioneSbagliata)
{
    // An "ODBC;" text is no data source: its refused login is an opening error like any other,
    // shown in the standard error window, and the start stops. The password is never shown.
    AvvioProva p;
    QString connect = connectPg();
    connect.replace(QRegularExpression(QStringLiteral("PWD=[^;]*"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("PWD=Sbagliata.123"));
    p.iniMenu.replace(QStringLiteral("NomeDBAzie=@DIR@/ditta.db"), QStringLiteral("NomeDBAzie=") + connect);
    ASSERT_TRUE(p.avvia());
    ASSERT_EQ(p.messaggi.testi().size(), 1);
    EXPECT_TRUE(p.messaggi.testi()[0].startsWith(QStringLiteral("Errore(3059): "))) << p.messaggi.testi()[0].toStdString();
    EXPECT_EQ(gsNomeConn, QStringLiteral("Err: 3059"));
    for (const QString &t : p.messaggi.tuttiITesti())
        EXPECT_FALSE(t.contains(QStringLiteral("Sbagliata.123"))) << t.toStdString();
    EXPECT_TRUE(p.attendiFine());
    EXPECT_FALSE(gfrmCaricOrd);
}

TEST_F(AvvioSql, DatabaseComuneSulServerConUnaUnitaImpostata)
{
    // The "Menu" section names the common database by a connect text and sets DriveDB for the
    // files: the connect text is opened as it is.
    AvvioProva p;
    p.iniSuite.replace(QStringLiteral("NomeDB=comune.db\n"), QStringLiteral("NomeDB=") + connectPg() + QStringLiteral("\n"));
    ASSERT_TRUE(p.avvia());
    EXPECT_TRUE(p.messaggi.tuttiITesti().isEmpty()) << p.messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gsNomeDbComune, connectPg());
    EXPECT_TRUE(DbConn.Aperta(gsNomeConnComune));
    EXPECT_TRUE(gfrmCaricOrd);
    EXPECT_FALSE(p.programmaFinito());
}

TEST_F(AvvioSql, LoginSqlRifiutato_RiprovaPoiAnnulla)
{
    // A data source in a user odbc.ini; the menu's SQL login has a wrong password.
    const QString pg = connectPg();
    AvvioProva p;
    const QString odbcIni = p.percorso(QStringLiteral("odbc.ini"));
    p.scrivi(QStringLiteral("odbc.ini"),
             QStringLiteral("[orvprova]\nDriver=%1\nServername=%2\nPort=%3\nDatabase=%4\n")
                 .arg(valore(pg, QStringLiteral("Driver")), valore(pg, QStringLiteral("Server")),
                      valore(pg, QStringLiteral("Port")), valore(pg, QStringLiteral("Database"))));
    qputenv("ODBCINI", odbcIni.toUtf8());
    p.iniMenu.replace(QStringLiteral("NomeDBAzie=@DIR@/ditta.db"),
                      QStringLiteral("NomeDBAzie=orvprova\nSqlLogin=%1\nSqlPwd=Sbagliata.123").arg(valore(pg, QStringLiteral("UID"))));
    p.messaggi.rispondi({1, 2});  // "&Riprovare", then "&Annulla"
    ASSERT_TRUE(p.avvia());
    const QString msg = QStringLiteral("Utente o password non validi per SQL");
    ASSERT_EQ(p.messaggi.testi(), (QStringList{msg, msg})) << p.messaggi.testi().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p.messaggi.mostrati()[0].com1, QStringLiteral("&Riprovare"));
    EXPECT_EQ(p.messaggi.mostrati()[0].com2.text(), QStringLiteral("&Annulla"));
    // Given up: no connection, and the start stops without a message of its own.
    EXPECT_TRUE(gsNomeConn.isEmpty());
    EXPECT_TRUE(p.attendiFine());
    EXPECT_FALSE(gfrmCaricOrd);
}
}  // namespace
