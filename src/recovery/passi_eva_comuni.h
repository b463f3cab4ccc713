// What the steps resuming the fulfilment runs share: the message of a step, the check that a
// lock row is really gone once the engine was meant to release it, the kind of run a user left.
#pragma once

#include <QString>
#include <cstdint>

struct FamigliaOrdini;

// A message of a recovery step (single "&Ok").
void AvvisoPasso(const QString &testo);

// Whether the lock row of that kind, year and number is still in LockGest.
bool LockPresente(const QString &tipo, int16_t anno, int32_t numero);

// Whether the statement selects any row.
bool RigheTrovate(const QString &sql);


// Whether the run the user left of the family was a counter sale (by its saved parameters).
bool RunACorrispettivo(const QString &psUtente, const FamigliaOrdini &famiglia);
