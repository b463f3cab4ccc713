// The order posting error window's seam: the commitment drivers show a failed row through
// MostraErrAggOrd, which fills the window's values from the order header and the row and hands
// them to the installed display (the real window frmErrAggOrd, or a test's recorder). Without a
// display the values go to stderr, so a run without windows never blocks.
#pragma once

#include <QString>
#include <functional>

#include "platform/variant.h"

class scDbRs;

// What frmErrAggOrd shows: caption/title, the message and its value fields, already formatted,
// by field index / 10 (Lab(10) is campi[1] ... Lab(150) is campi[15]; unused ones stay empty).
struct DatiErrAggOrd {
    QString titolo;
    QString messaggio;
    QString campi[16];
};

using GestoreErrAggOrd = std::function<void(const DatiErrAggOrd &)>;
void impostaGestoreErrAggOrd(GestoreErrAggOrd gestore);

// Fills the values from the header's current row and the row's (fields read as psTabRighe.field)
// and shows them modally; returns when the user has pressed "Prosegui".
void MostraErrAggOrd(const Variant &pvTesto, const Variant &pvTitolo, scDbRs &poRs, const QString &psRsTes,
                     const QString &pvRsRighe, const QString &psTabRighe);
