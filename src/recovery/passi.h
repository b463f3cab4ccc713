// The built steps of the recovery windows, by group. Each group answers the work of a step for
// a window's family, or an empty function when it has none; the dispatch falls back to a clear
// "not available" message for a step no group builds.
#pragma once

#include "recovery/ripristino_lock.h"

// Finishing or undoing interrupted document editing (every family).
FunzionePasso PassoDocumento(Famiglia f, Passo p);
// Resuming the fulfilment runs of each window.
FunzionePasso PassoEvaVendite(Passo p);
FunzionePasso PassoEvaPreventivi(Passo p);
FunzionePasso PassoEvaAcquisti(Passo p);

// The end of a resumed run's step for one parent lock: releases the parent lock and, once no
// lock of the user's run is left, the run's journal and saved parameters (which the run's other
// locks still need while any remains).
void ChiusuraRunRipresa(RipristinoLock &r, const QString &psUtente);
