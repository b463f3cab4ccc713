// While a statement waits for what another user holds (a row, a table, the write lock of a file
// database), the engine calls the program back again and again, so that its windows stay painted
// and its clocks go on for as long as the wait lasts. The library itself draws nothing: the
// program says what a call does; without one, a wait is only a wait.
#pragma once

namespace AttesaAltri {

// How often at most the program is called during one wait, in ms.
constexpr int IntervalloMs = 40;

using Funzione = void (*)();
using Condizione = bool (*)();
// The program's call, and whether a call from the thread at hand would serve anything (nullptr:
// always); nullptr: no call.
void imposta(Funzione f, Condizione serve = nullptr);
// Whether a call is set.
bool impostata();
// Whether a wait met now, on this thread, would call the program: a call is set, it serves this
// thread, and the thread is not inside a call of its own. An engine whose wait blocks the thread
// (a server's) then runs the statement on a thread of its own while this one is served.
bool servita();
// For the engines while they wait: calls the program's function when the interval has passed
// since the last call, never from inside a call of its own.
void servi();

}  // namespace AttesaAltri
