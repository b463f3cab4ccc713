// What a test that forks its process does around the fork. Only the calling thread goes on in
// the child: a thread the parent's pool keeps idle is one the child's pool still counts on, so
// that the child's first work handed to the pool (the raster painter of a progress window hands
// its fills to the global pool) waits for it for ever.
#pragma once

// Before fork(): empties the global thread pool and waits until the threads that are ending
// have ended, so that the child starts threads of its own as it needs them.
void PrimaDellaFork();

// First thing in the child: threads it starts keep out of glib, whose locks the fork may have
// copied taken.
void NelFiglioDopoLaFork();
