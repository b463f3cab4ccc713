#include "recovery/run_in_vita.h"

namespace VitaRun {
std::function<bool(const LockDiRun &)> lettore;
}  // namespace VitaRun

bool RunDelLockInVita(const LockDiRun &lock) { return VitaRun::lettore && VitaRun::lettore(lock); }
