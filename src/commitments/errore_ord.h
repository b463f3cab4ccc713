// The order posting error window's seam: the commitment drivers show a failed row through
// MostraErrAggOrd, which fills the window's values from the order header and the row and hands
// them to the installed display (the real window frmErrAggOrd, or a test's recorder). Without a
// display the values go to stderr, so a run without windows never blocks.
#pragma once

#include <QString>

#include "common/errore_agg.h"
#include "platform/variant.h"

class scDbRs;

// What frmErrAggOrd shows (its fields Lab(40), Lab(50), Lab(110) and Lab(130) stay empty).
using DatiErrAggOrd = DatiErrAgg;
using GestoreErrAggOrd = GestoreErrAgg;
void impostaGestoreErrAggOrd(GestoreErrAggOrd gestore);

// Fills the values from the header's current row and the row's (fields read as psTabRighe.field)
// and shows them modally; returns when the user has pressed "Prosegui".
void MostraErrAggOrd(const Variant &pvTesto, const Variant &pvTitolo, scDbRs &poRs, const QString &psRsTes,
                     const QString &pvRsRighe, const QString &psTabRighe);
