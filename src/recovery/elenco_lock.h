// The lock list of a recovery window, read once when the window opens: every lock of the
// window's kind held by document editing or by a fulfilment run, of any user, once for each of
// its child locks (once, with empty child cells, when it has none), and every lock a run left
// under an order (or quote) whose own lock is gone, listed under that order. Locks whose run is
// still alive are not listed. Also the empty list's cleanup of the user's run leftovers.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/db/dbrs.h"
#include "platform/variant.h"
#include "recovery/famiglie_ripristino.h"

struct LockLetto {
    QString tipo;
    int16_t anno = 0;
    int32_t numReg = 0;
    QString utente, stato, gestione, varie;
    Variant ora;
};

struct RigaElenco {
    int16_t anno = 0;      // the order's (quote's) year and number the row is listed under
    int32_t numero = 0;
    LockLetto lock;        // the listed lock
    bool conFiglio = false;
    LockLetto figlio;      // its child lock (the lock itself for a lock listed on its own)
    bool solitario = false;  // a run's lock whose parent lock is gone
};

// Cells of a list row by column header.
using CelleRiga = QHash<QString, QString>;

// The list's statements: the window's locks of document editing with their child locks, those
// of its fulfilment runs with their child locks, and a run's locks left without their order.
// Each reads the lock as LockGest and its child as LockGestMov.
QStringList SqlElencoLock(const ConfigRipristino &c);
// Opens the list's statements on `rs` under `chiave` (the key used is written back) and reads
// them whole, in the list's order: user (without regard to case), year, number, the lock's own
// rows before those of locks listed on their own, then the child's kind, year and number.
std::vector<RigaElenco> LeggiElencoLock(const ConfigRipristino &c, scDbRs &rs, QString &chiave);
CelleRiga CelleElenco(const ConfigRipristino &c, const RigaElenco &r);

// Whether the user still holds a lock of the window's fulfilment runs (one the list does not
// show: the list is empty when this is asked). Its run may still need the saved parameters
// and journal rows.
bool LockDiRunRimasti(const ConfigRipristino &c, const QString &utente, scDbRs &rs, QString &chiave);
// Whether the user has journal rows (sales and quote windows) or saved run parameters of the
// window's runs.
bool AvanziDiRun(const ConfigRipristino &c, const QString &utente, scDbRs &rs, QString &chiave);
// Deletes the user's journal rows and saved run parameters of the window's runs; rows of other
// users and other programs stay, and so do the user's own while the run that saved them is alive.
// True when they were deleted.
bool SbloccaAppoggioEDocDaElab(const ConfigRipristino &c, const QString &psUtente);
