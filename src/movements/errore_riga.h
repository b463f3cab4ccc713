// The posting error window's seam: the posting and the undo of a movement show a failed row
// through MostraErrAggMov, which fills the window's values from the header and the row and
// hands them to the installed display (the real window frmErrAggMov, or a test's recorder).
// Without a display the values go to stderr, so a run without windows never blocks.
#pragma once

#include <QString>

#include "common/errore_agg.h"
#include "platform/db/dbrs.h"
#include "platform/variant.h"

// What frmErrAggMov shows: all fifteen fields, campi[1] NumReg ... campi[15] ValEuro.
using DatiErrAggMov = DatiErrAgg;
using GestoreErrAggMov = GestoreErrAgg;
void impostaGestoreErrAggMov(GestoreErrAggMov gestore);

// Fills the values from the header's and the row's current rows (the row fields read as
// `tabella`.field) and shows them modally; returns when the user has pressed "Prosegui".
void MostraErrAggMov(const Variant &messaggio, const Variant &titolo, scDbRs &rs, const QString &chiaveTes,
                     const QString &chiaveRiga, const QString &tabella);
