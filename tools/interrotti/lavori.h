// The interrupted work the demo company comes with, one operation of each kind the recovery
// windows list, each run by the program's own engine and stopped at a write (interruzione.h):
// a sales-order fulfilment run into delivery notes, stopped while writing a delivery note's
// lines; a quote fulfilment run, stopped the same way; a purchase-order fulfilment run, stopped
// while staging a goods receipt; an order load, stopped while writing an order of its file.
#pragma once

#include <QString>

#include "interruzione.h"

// Loads an order file whole, as the order-loading window does: whether it went to its end.
bool CaricaFileOrdini(const QString &file);

// Posts the open purchase orders to the articles' ordered quantities, as the suite's order entry
// does when it saves them.
void PostaOrdinatoAcquisti(const QString &conn);

Interruzione EvasioneVenditeInterrotta();
Interruzione EvasionePreventiviInterrotta();
Interruzione EvasioneAcquistiInterrotta();
// The load of `file` stopped at its second order, whose header is in, the first one whole:
// loading the file again after the recovery loads only what is missing.
Interruzione CaricoInterrotto(const QString &file);

// A count of a "SELECT COUNT(*) ..." statement.
long long ContaRighe(const QString &conn, const QString &sql);
