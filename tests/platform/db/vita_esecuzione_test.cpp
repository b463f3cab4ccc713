// A run's liveness mark on each engine: alive while the process that took it runs (seen from
// another process and from another run of the same process), gone once that process is killed
// or the mark released; a text that is no mark cannot tell.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>

#include "platform/db/dbconn.h"
#include "platform/db/vita_esecuzione.h"
#include "support/db_prova.h"

namespace {

class VitaEsecuzioneTest : public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        if (!DatabaseProva::disponibile(GetParam()))
            GTEST_SKIP() << "no " << nomeMotore(GetParam()) << " server for the tests";
        db = std::make_unique<DatabaseProva>(GetParam());
    }
    std::unique_ptr<DatabaseProva> db;
};

TEST_P(VitaEsecuzioneTest, AMarkLivesExactlyAsLongAsItsRun)
{
    const QString c = db->apri();
    EXPECT_EQ(StatoEsecuzione(c, QString()), VitaEsecuzione::Ignota);
    EXPECT_EQ(StatoEsecuzione(c, QStringLiteral("qualcosa")), VitaEsecuzione::Ignota);
    QString testo;
    {
        MarcaEsecuzione marca(c);
        MarcaEsecuzione altra(c);
        testo = marca.testo();
        EXPECT_TRUE(testo.startsWith(QStringLiteral("Esec:")));
        EXPECT_NE(testo, altra.testo());
        EXPECT_EQ(StatoEsecuzione(c, testo), VitaEsecuzione::Viva);
        const QString d = db->apri();
        EXPECT_EQ(StatoEsecuzione(d, testo), VitaEsecuzione::Viva) << "seen from another connection";
        // Kept after a row's own text, which stays first and whole.
        const QString conTesto = TestoConMarca(QStringLiteral("2024-11"), testo);
        EXPECT_EQ(conTesto.section(QLatin1Char(';'), 0, 0), QStringLiteral("2024-11"));
        EXPECT_EQ(StatoEsecuzione(d, conTesto), VitaEsecuzione::Viva);
        EXPECT_EQ(TestoConMarca(QStringLiteral("2024-11"), QString()), QStringLiteral("2024-11"));
        EXPECT_EQ(StatoEsecuzione(d, QStringLiteral("2024-11")), VitaEsecuzione::Ignota);
    }
    EXPECT_EQ(StatoEsecuzione(c, testo), VitaEsecuzione::Finita);
    EXPECT_EQ(StatoEsecuzione(c, TestoConMarca(QStringLiteral("2024-11"), testo)), VitaEsecuzione::Finita);
}

// A child process takes a mark and hands its text over; killed, its mark is gone with it.
TEST_P(VitaEsecuzioneTest, AMarkDiesWithItsKilledProcess)
{
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t figlio = fork();
    if (figlio == 0) {
        ::close(tubo[0]);
        const QString c = DbConn.Apri(db->nomeDb());
        MarcaEsecuzione marca(c);
        const QByteArray testo = marca.testo().toUtf8() + '\n';
        if (::write(tubo[1], testo.constData(), size_t(testo.size())) < 0)
            _exit(2);
        for (;;)
            pause();
    }
    ::close(tubo[1]);
    char buffer[64] = {};
    ssize_t letti = 0;
    while (letti < ssize_t(sizeof buffer - 1)) {
        const ssize_t n = ::read(tubo[0], buffer + letti, 1);
        if (n <= 0 || buffer[letti] == '\n')
            break;
        letti += n;
    }
    ::close(tubo[0]);
    const QString testo = QString::fromUtf8(buffer, letti);
    ASSERT_TRUE(testo.startsWith(QStringLiteral("Esec:"))) << testo.toStdString();
    const QString c = db->apri();
    EXPECT_EQ(StatoEsecuzione(c, testo), VitaEsecuzione::Viva);
    ::kill(figlio, SIGKILL);
    int stato = 0;
    waitpid(figlio, &stato, 0);
    // The server notices the session's end a moment after the process.
    VitaEsecuzione vita = VitaEsecuzione::Viva;
    for (int i = 0; i < 100 && vita == VitaEsecuzione::Viva; ++i) {
        vita = StatoEsecuzione(c, testo);
        if (vita == VitaEsecuzione::Viva)
            QThread::msleep(50);
    }
    EXPECT_EQ(vita, VitaEsecuzione::Finita);
}

ORV_SU_OGNI_MOTORE(VitaEsecuzioneTest);

}  // namespace
