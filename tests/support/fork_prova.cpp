#include "support/fork_prova.h"

#include <unistd.h>

#include <QDir>
#include <QThreadPool>
#include <QtGlobal>

namespace {

// Waits until the threads that are ending have ended: until the process runs on the calling
// thread alone, or its count of threads has stayed the same for a while (threads of its own that
// live on, such as a bus connection's).
void soloQuestoThread()
{
    const auto conta = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    qsizetype prima = conta();
    for (int stabile = 0; prima > 1 && stabile < 50;) {
        usleep(1000);
        const qsizetype ora = conta();
        stabile = ora == prima ? stabile + 1 : 0;
        prima = ora;
    }
}

}  // namespace

void PrimaDellaFork()
{
    // A pool thread that has finished its work may still be ending (its thread-local clean-up
    // holds the event library's allocator lock): the fork waits until it is gone, or the
    // child's first thread would wait on that lock for ever.
    QThreadPool::globalInstance()->waitForDone();
    soloQuestoThread();
}

void NelFiglioDopoLaFork() { qputenv("QT_NO_GLIB", "1"); }
