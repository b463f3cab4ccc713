// The per-row unit of work of the movement loops: the row's steps in one transaction, rows
// locked or changed by other users retried and then left to the user, any other failure shown
// in the posting error window.
#pragma once

#include <QString>
#include <functional>

#include "platform/errors.h"
#include "startup/avanz_elab.h"

struct RigaInTransazione {
    AvanzElab &avanz;
    QString testo;          // progress text of the loop
    int tentativoIniziale;  // 1 for the posting (ten tries), 0 for the undo (eleven)
    // The attempt shown for a row changed by another user: the counter after the increment (as
    // for a locked row) or before it (the posting).
    bool modificatiDopoIncremento = true;

    // True when the row's transaction was committed; false when it was rolled back and left
    // (the user said no, or the error was shown through `mostraErrore`).
    bool esegui(const std::function<void()> &passi, const std::function<void(const VbError &)> &mostraErrore) const;
};
