// The database name tests, the password-free form of connect texts, and the lookup library's
// notifications.
#include <gtest/gtest.h>

#include "platform/lookup/aiuto_lib.h"
#include "programma/globals.h"
#include "startup/ini_db.h"
#include "startup/orv_util_prg.h"

namespace {

TEST(IniDb, FileOSorgenteOdbc)
{
    struct Caso {
        QString nome;
        bool odbc, file;
    };
    // The two answers are independent, not opposites, so each name is checked against both. The
    // "odbc;" prefix and the ".dsn" ending count in small or capital letters.
    const Caso casi[] = {
        {QStringLiteral("ODBC;DSN=ditta;UID=a"), true, false},
        {QStringLiteral("odbc;Driver=PostgreSQL Unicode;Server=x.y"), true, false},
        {QStringLiteral("/srv/ditta.dsn"), true, true},   // a ".dsn" file: ODBC for the login, a file here
        {QStringLiteral("C:\\DITTA.DSN"), true, true},
        {QStringLiteral("ditta01"), true, false},         // a data source name
        {QStringLiteral("/var/lib/orvano/ditta01.db"), false, true},
        {QStringLiteral("\\\\server\\dati\\ditta.mdb"), false, true},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(EConnOdbc(c.nome), c.odbc) << c.nome.toStdString();
        EXPECT_EQ(EFileDb(c.nome), c.file) << c.nome.toStdString();
    }
}

TEST(IniDb, TestoSenzaPassword)
{
    struct Caso {
        QString dato, atteso;
    };
    // The mask is four asterisks whatever the length of the password, and the key keeps its own
    // spelling. A value without braces runs to the next semicolon or to the end, blanks included.
    // Inside braces a semicolon belongs to the value and "}}" is an escaped brace, so the third
    // password ends at the "}" just before ";UID=x".
    const Caso casi[] = {
        {QStringLiteral("ODBC;DSN=ditta;UID=mario;PWD=segreta;"), QStringLiteral("ODBC;DSN=ditta;UID=mario;PWD=****;")},
        {QStringLiteral("ODBC;Driver=X;pwd=a b c"), QStringLiteral("ODBC;Driver=X;pwd=****")},
        {QStringLiteral("ODBC;PWD={con;punto}}evirgola};UID=x"), QStringLiteral("ODBC;PWD=****;UID=x")},
        {QStringLiteral("Server=s;Password=p;Port=5432"), QStringLiteral("Server=s;Password=****;Port=5432")},
        {QStringLiteral("/var/lib/orvano/ditta.db"), QStringLiteral("/var/lib/orvano/ditta.db")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(TestoSenzaPassword(c.dato), c.atteso) << c.dato.toStdString();
}

TEST(IniDb, IniDiInstallazione)
{
    qputenv("ORVANO_INST_INI", "/tmp/prova/OrvanoInst.ini");
    EXPECT_EQ(PercorsoIniInstallazione(), QStringLiteral("/tmp/prova/OrvanoInst.ini"));
    qunsetenv("ORVANO_INST_INI");
    // The environment belongs to the whole process, so the old value is put back at the end. A
    // null array means the variable was unset, which differs from set but empty.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // With no such folder there is no ini to find in it, which leaves the one under /etc.
    qputenv("XDG_CONFIG_HOME", "/percorso/che/non/esiste");
    EXPECT_EQ(PercorsoIniInstallazione(), QStringLiteral("/etc/OrvanoInst.ini"));
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
}

TEST(OrvUtilPrg, NotificheDellaLibreriaDiRicerca)
{
    // These globals outlive the test, so they are emptied before and after it.
    gsLanciaKeyPrim.clear();
    gsLanciaKeySec.clear();
    scOrvUtilPrg u;
    ASSERT_TRUE(u.ogOrvAiuti);
    // The signals below are therefore emitted by the library's own event object, as its real
    // notifications would be.
    ASSERT_EQ(u.mgOrvAiuto.data(), u.ogOrvAiuti->Eventi());

    // A second key replaces the first.
    emit u.mgOrvAiuto->LanciaKeyPrim(QStringLiteral("ORVART"));
    emit u.mgOrvAiuto->LanciaKeyPrim(QStringLiteral("ORVCLI"));
    emit u.mgOrvAiuto->LanciaKeySec(QStringLiteral("C001"));
    EXPECT_EQ(gsLanciaKeyPrim, QStringLiteral("ORVCLI"));
    EXPECT_EQ(gsLanciaKeySec, QStringLiteral("C001"));

    // The decode hook answers True; a filter flag given stays, a missing one becomes 113.
    struct Caso {
        Variant sqlNoFiltro;
        Variant atteso;
    };
    const Caso casi[] = {{Variant(int32_t(7)), Variant(int32_t(7))}, {Variant::missing(), Variant(int32_t(113))}};
    for (const Caso &c : casi) {
        // The hook answers through these arguments: ritorno starts empty, so a true value can only
        // come from the hook, and sqlNoFiltro is read back after the call.
        Variant valore(QStringLiteral("A1")), soloDecod(false), sqlNoFiltro = c.sqlNoFiltro, ritorno;
        emit u.mgOrvAiuto->ClsPrepDecod(QStringLiteral("id"), QStringLiteral("Articoli"), QStringLiteral("CodArt"), valore,
                                        soloDecod, sqlNoFiltro, ritorno);
        EXPECT_TRUE(ritorno.truthy());
        EXPECT_EQ(sqlNoFiltro.debugText(), c.atteso.debugText());
    }
    gsLanciaKeyPrim.clear();
    gsLanciaKeySec.clear();
}
}  // namespace
