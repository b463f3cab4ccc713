// The recompute's way into the commitment posting, for the open rows it cannot add up by
// itself: a sales-order detail row whose article explodes a bill of materials, whose
// components the posting walks and posts. The row's fields are read from the recordset
// under their table names, as the posting reads them.
#pragma once

#include <QString>
#include <cstdint>

class scDbRs;

void PostaRigaOrdinato(scDbRs &rs, const QString &chiave, const QString &detLiv, const QString &cauDiBa,
                       const QString &magComp, int16_t annoDa);
