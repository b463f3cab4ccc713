// The retry of a row's work on row conflicts, shared by every updater that posts rows one
// transaction at a time. A row runs as a list of steps, the first beginning its transaction and
// a later one committing it. When a step raises, the transaction is rolled back, then:
// - 3260 (row locked) and 3197 (row changed by another user) run the whole attempt again at once,
//   up to ten attempts, showing the attempt on the progress; then the user is asked whether to
//   retry ("Sì": ten more attempts; "No": the row goes on with the step after the failed one,
//   without its transaction);
// - any other error is handed to the caller's policy, which either stops the row (its number is
//   the result) or lets it go on with the step after the failed one.
// Run inside a transaction of the caller's (on the company connection), the row's transaction is
// a savepoint in it, rolled back alone on an error. A row changed by another user is then run
// again up to ten attempts; any other error, a locked row or the tenth change stops the row with
// its number (no question, no step past the failure); the policy is told, its answer not asked.
// The caller then rolls its own transaction back, and may run the whole of it again.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/errors.h"

class AvanzElab;

struct RiprovaRiga {
    AvanzElab *avanz = nullptr;  // where the attempt is shown (with the label below), if anywhere
    QString etichetta;
    // The number shown for a changed row: the counter after the increment (as for a locked row)
    // or before it.
    bool modificatiDopoIncremento = true;
    // Errors other than row conflicts: true stops the row with that error.
    std::function<bool(const VbError &)> altroErrore;
};

// Runs the steps of one row; 0 when the row went to its end, else the number that stopped it.
long EseguiRigaConRiprova(const std::vector<std::function<void()>> &passi, const RiprovaRiga &regole);
