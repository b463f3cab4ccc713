// Whether the run that holds a lock is still alive. A lock whose run is alive is work in
// progress, not work left behind: the recovery windows neither list it, nor act on it, nor
// clean up the leftovers its run still needs.
//
// This is the one place that asks. A run that marks its locks with its liveness (the order
// load) is told alive while its process holds the mark; a lock that carries no mark cannot be
// told alive, and is taken as left behind.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

struct LockDiRun {
    QString tipo;
    int16_t anno = 0;
    int32_t numReg = 0;
    QString utente;
    QString gestione;
    QString varie;
};

bool RunDelLockInVita(const LockDiRun &lock);

// The refusal a recovery step gives for a lock whose run is alive, naming the lock's user.
QString MsgLockInVita(const QString &utente);

namespace VitaRun {
// Replaces the reader of the runs' liveness marks (tests); empty: the marks themselves answer.
extern std::function<bool(const LockDiRun &)> lettore;
}  // namespace VitaRun
