// The demo builder (tools/interrotti) whatever display its caller has, and with a try that never
// ends: it runs its engines off screen, and gives up a try past its limit with a message.
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <unistd.h>

#include "interruzione.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "support/db_prova.h"

#include <gtest/gtest.h>

namespace {

TEST(Interrotti, StartsOffScreenWhateverPlatformTheCallerAsks)
{
    // A platform that needs a display, and no display: the tool would stop before it says
    // anything if it kept the caller's platform.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORV_INTERROTTI), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Uso: interrotti"));
}

TEST(Interrotti, ATryThatNeverEndsIsStoppedAtItsLimitWithAMessage)
{
    DatabaseProva db(Motore::Sqlite);
    const AperturaDb apertura{[](const QString &file) { return DbConn.Apri(file); },
                              [](const QString &conn) { DbConn.Chiudi(conn); }};
    Interruzione op;
    op.nome = QStringLiteral("Prova senza fine");
    op.esegui = [](const QString &) {
        for (;;)
            pause();
    };
    op.lasciato = [](const QString &) { return false; };
    op.limiteSecondi = 1;
    QElapsedTimer t;
    t.start();
    try {
        InterrompiAllaScrittura(db.nomeDb(), op, apertura);
        FAIL() << "no error";
    } catch (const VbError &e) {
        EXPECT_TRUE(e.descrizione().startsWith(QStringLiteral("Prova senza fine: ")));
        EXPECT_TRUE(e.descrizione().contains(QStringLiteral("non è terminato entro 1 secondi")))
            << e.descrizione().toStdString();
    }
    EXPECT_LT(t.elapsed(), 20000);
    // The copy the try worked on is gone with it.
    EXPECT_FALSE(QFile::exists(db.nomeDb() + QStringLiteral(".interrotto")));
}

}  // namespace
