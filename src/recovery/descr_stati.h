// The stage texts of the locks the recovery windows list: each kind of lock has its table from
// stage code (LockGest.Stato) to a short Italian text, and the three windows differ in a few of
// them. Codes compare without regard to case and are not trimmed; a code without a text gives
// an empty text. Display only: no step reads these texts back.
#pragma once

#include <QString>

#include "recovery/famiglie_ripristino.h"

// Fulfilment run locks (the window's run code).
QString DescrStatoEvaVen(Famiglia f, const QString &lsStato);
// Document-editing locks of sales orders and purchase orders (the purchase window has its own
// texts for "0" and "5").
QString DescrStatoOrdVen(Famiglia f, const QString &lsStato);
// Document-editing locks of quotes.
QString DescrStatoPreVen(const QString &lsStato);
// Child sales-order locks of a quote run (and the purchase orders a quote run creates).
QString DescrStatoOrd(const QString &lsStato);
// Child invoice and delivery-note locks.
QString DescrStatoFatt(const QString &lsStato);
QString DescrStatoDdt(const QString &lsStato);
// Stock movement locks.
QString DescrStatoMov(const QString &lsStato);

// The texts a list row shows for its lock: the lock's own stage by the window's rules, and a
// child's stage by the child's kind (empty for a kind the window has no text for).
QString DescrStatoLock(Famiglia f, const QString &tipo, const QString &gestione, const QString &stato);
QString DescrStatoFiglio(Famiglia f, const QString &tipoFiglio, const QString &stato);
// A lock listed on its own because its parent lock is gone: its stage by its own kind.
QString DescrStatoSolitario(Famiglia f, const QString &tipo, const QString &stato);
