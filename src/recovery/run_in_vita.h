// Whether the run that holds a lock is still alive. A lock whose run is alive is work in
// progress, not work left behind: the recovery windows neither list it nor clean up the
// leftovers its run still needs.
//
// This is the one place that asks. Until runs carry a mark of their own life that dies with
// their process, no run can be told alive and the answer is always false; the mark's reader
// plugs itself in here.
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

namespace VitaRun {
// The reader of the runs' life marks; empty: none is known alive.
extern std::function<bool(const LockDiRun &)> lettore;
}  // namespace VitaRun
