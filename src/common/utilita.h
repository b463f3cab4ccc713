// The utility-library calls of the common rules, gathered in one place so that every rounding,
// number reading and SQL literal of this folder goes through the same door.
#pragma once

#include <QString>

#include "platform/variant.h"

namespace comune {

// Rounds to a step of 1 at 10^-decimali ("A" nearest, "S" up, "I" down, "T" towards zero).
Variant arrotonda(const Variant &valore, const QString &modo, int decimali);
// The same with the utility's position argument as given (minus the decimals: -8, -2, ...).
Variant arrotondaPos(const Variant &valore, const QString &modo, const Variant &posizione);
// Rounds to a multiple of `passo`, the decimals argument left out (rounding-table bands).
Variant arrotondaPasso(const Variant &valore, const QString &modo, const Variant &passo);

// A text or value read as a number, never raising (an empty text reads as 0).
double valDbl(const Variant &valore, bool opzione);
// The value as an SQL literal of the given type code (8 text, 2 Integer, 3 Long, 7 date).
QString sqlVal(const Variant &valore, int tipo);
// True when the value counts as empty (Empty, Null, an empty text).
bool valVuoto(const Variant &valore);

}  // namespace comune
