// The users' processes themselves: a process forked from a test that has used the global thread
// pool (the raster painter of a progress window hands its fills to it) gets its pool work done,
// instead of waiting for ever for a thread that stayed in the parent.
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "support/db_prova.h"
#include "support/utenti_insieme.h"

namespace {

TEST(ProcessiUtenti, WorkAChildHandsToTheThreadPoolIsDone)
{
    // The parent's pool keeps threads idle after their work, as after a progress window painted.
    QSemaphore fatti;
    for (int i = 0; i < 4; ++i)
        QThreadPool::globalInstance()->start([&fatti] { fatti.release(); });
    fatti.acquire(4);

    DatabaseProva db(Motore::Sqlite);
    std::vector<UtenteInsieme> utenti;
    for (const char *u : {"anna", "bruno"})
        utenti.push_back({QLatin1String(u), [](const QString &, RapportoUtente &r) {
                              QSemaphore fatto;
                              QThreadPool::globalInstance()->start([&fatto] { fatto.release(); });
                              if (fatto.tryAcquire(1, 5000))
                                  r.operazioni = 1;
                              else
                                  r.anomalie << QStringLiteral("lavoro del pool mai eseguito");
                          }});
    const EsitoUtentiInsieme esito = UtentiInsieme(db.nomeDb(), utenti, 30);
    EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(esito.operazioni, 2);
}

}  // namespace
