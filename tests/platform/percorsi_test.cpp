// Windows-style paths from ini files and settings become paths of this system in one place.
#include <gtest/gtest.h>

#include "platform/percorsi.h"

namespace {
// Checks how PercorsoLocale rewrites paths while the environment variables it depends on are held
// at known values. The guard object gives network paths and drive D a root, leaves drive C without
// one, and removes its settings when the test ends.
struct Ambiente {
    Ambiente()
    {
        qputenv("ORVANO_UNC", "/srv/rete");
        qputenv("ORVANO_UNITA_D", "/dati/unita_d");
        qunsetenv("ORVANO_UNITA_C");
    }
    ~Ambiente()
    {
        qunsetenv("ORVANO_UNC");
        qunsetenv("ORVANO_UNITA_D");
    }
};

TEST(PercorsoLocale, Regole)
{
    Ambiente a;
    struct Caso {
        QString dato, atteso;
    };
    // Drive C has no root here, so its letter is dropped and the rest hangs from /, while
    // D:\archivi\ditta.db lands under /dati/unita_d. A connection string is no path and keeps its
    // backslash.
    const Caso casi[] = {
        {QStringLiteral("\\\\server\\orvano\\ditta01.db"), QStringLiteral("/srv/rete/server/orvano/ditta01.db")},
        {QStringLiteral("C:\\OrvanoInst.ini"), QStringLiteral("/OrvanoInst.ini")},
        {QStringLiteral("c:\\Orvano\\\\Dati\\orvano.ini"), QStringLiteral("/Orvano/Dati/orvano.ini")},
        {QStringLiteral("D:\\archivi\\ditta.db"), QStringLiteral("/dati/unita_d/archivi/ditta.db")},
        {QStringLiteral("d:ditta.db"), QStringLiteral("/dati/unita_d/ditta.db")},
        {QStringLiteral("dati\\ditta.db"), QStringLiteral("dati/ditta.db")},
        {QStringLiteral("/home/utente/ditta.db"), QStringLiteral("/home/utente/ditta.db")},
        {QStringLiteral("ditta.db"), QStringLiteral("ditta.db")},
        {QStringLiteral("ODBC;DSN=ditta;UID=a\\b"), QStringLiteral("ODBC;DSN=ditta;UID=a\\b")},
        {QString(), QString()},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(PercorsoLocale(c.dato), c.atteso) << c.dato.toStdString();
}

TEST(PercorsoLocale, RadiceUncPredefinita)
{
    // With the variable gone, network paths fall back to /mnt.
    qunsetenv("ORVANO_UNC");
    EXPECT_EQ(PercorsoLocale(QStringLiteral("\\\\srv\\condivisa\\a.ini")), QStringLiteral("/mnt/srv/condivisa/a.ini"));
}
}  // namespace
