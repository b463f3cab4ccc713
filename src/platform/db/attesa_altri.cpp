#include "platform/db/attesa_altri.h"

#include <QElapsedTimer>
#include <atomic>

namespace {
std::atomic<AttesaAltri::Funzione> gFunzione{nullptr};
std::atomic<AttesaAltri::Condizione> gCondizione{nullptr};
// Per thread: a wait met while the program's call runs (its own statement waiting) is a plain
// wait, and the pace is that of the thread's own waits.
thread_local bool tInCorso = false;
thread_local QElapsedTimer tUltima;
}  // namespace

namespace AttesaAltri {

void imposta(Funzione f, Condizione serve)
{
    gCondizione.store(serve);
    gFunzione.store(f);
}

bool impostata() { return gFunzione.load() != nullptr; }

bool servita()
{
    if (!gFunzione.load() || tInCorso)
        return false;
    const Condizione c = gCondizione.load();
    return !c || c();
}

void servi()
{
    const Funzione f = gFunzione.load();
    if (!f || tInCorso)
        return;
    if (tUltima.isValid() && tUltima.elapsed() < IntervalloMs)
        return;
    tInCorso = true;
    try {
        f();
    } catch (...) {
    }
    tInCorso = false;
    tUltima.start();
}

}  // namespace AttesaAltri
