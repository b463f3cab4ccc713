// Saving a stock movement from its staging tables: the header with its number and lock, the
// posting of the staged rows one transaction per row, the serials and lots, the unit unload
// values of variant articles, and the undo of a stored movement's postings.
//
// A save can be run again after an interruption: a row is either posted and moved into the
// real tables in one transaction, or still staged and not posted; a run posts what is staged
// and keeps what an earlier run already moved. The movement lock carries the stage reached.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/db/dbrs.h"
#include "platform/variant.h"
#include "startup/avanz_elab.h"

// The progress controller of stock movement posting, created on first use.
AvanzElab &goInElabMov();

// Creates the header of a new movement in the fiscal year of the registration date, under the
// next free number, and takes its lock (kind "M", stage "0") as a child of the parent document.
// Header and lock are written in one transaction: both or neither. False, with the reason
// shown, when the date lies outside the years the company works in or the lock cannot be taken
// (nothing is then left of the movement, and `chiaveLock` is emptied); an error that stops the
// header reaches the caller, with nothing written either.
bool CreaTestMovMag(const QString &gestione, int16_t annoPadre, const VbDate &dataReg, int32_t numPadre, scDbRs &rs,
                    int32_t &numReg, int16_t &anno, QString &utenteLock, QString &chiaveTes, const QString &causale,
                    const QString &magProv, const QString &magDest, const QString &gruppo, const QString &mastro,
                    const QString &conto, const QString &listino, const QString &moneta, const QString &tipoPadre,
                    const QString &fattDocumento, double cambio, const QString &preDoc, int32_t numDoc,
                    QString &chiaveLock, const Variant &dataDoc, const QString &numDocTesto = {},
                    const QString &speseTesto = {});

// Saves the movement from staging under its lock (held under `chiaveLock`). True when every
// staged row was posted and moved, the serials and lots copied and the unload values set;
// false leaves the lock at the stage reached and the unfinished rows in staging, for a
// later run to finish. A new movement (lock handed at "3") keeps the rows already in its real
// tables: they are those an interrupted run of this save posted. An existing movement
// (`esistente`) ends with exactly its staged rows: at stage "2" its old rows' postings are
// taken back and its old rows, serials and lots deleted, then at "3" the staged rows posted.
// Its lock is handed at any stage but "3", which tells a run again after an interruption
// that the old rows are already out. Either save can be run again with the same arguments.
bool AggiornaMovimento(int16_t anno, int32_t numReg, bool avanzamento, bool esistente, QString &chiaveLock,
                       bool saltaPulizia);

// Copies the movement's rows of a staging table into its real table, replacing the real ones,
// all or nothing. True when done (or nothing was staged).
bool CopiaDaApp(int16_t anno, int32_t numReg, const QString &tabApp, const QString &tabella);
// Deletes the movement's rows from each staging table, in order.
void CancRigheApp(int16_t anno, int32_t numReg, const QStringList &tabelle);

// Posts the staged rows of one kind ("D" detail, any other text levels) and moves them into
// the real tables. 0 when every row was done; otherwise the number of the error that stopped
// the pass (the row that failed and the rows after it stay in staging, not posted).
Variant AggMovimentoDaApp(int16_t anno, int32_t numReg, scDbRs &rs, const QString &tipo, const Variant &avanzamento,
                          QString &chiaveTes);
// Sum of the quantities (basis "Q") or values ("V") of the movement's detail rows of the table
// MovMagDett followed by the suffix; the Integer 0 for any other basis.
Variant TotMovimento(const QString &base, int16_t anno, int32_t numReg, const QString &suffisso);

// Takes back the postings of the movement's stored rows of one kind and deletes them, one
// transaction per row. 0 when every row was undone; otherwise the number of rows that could not
// be undone (they stay, posted), or NonDisaggiornabile when the header or the rows could not be
// read (nothing was undone, or what is left could not be counted).
constexpr int NonDisaggiornabile = -1;
int DisaggiornaMovimento(int16_t anno, int32_t numReg, scDbRs &rs, QString &chiaveRighe, const QString &tipo,
                         bool avanzamento, QString &chiaveTes, bool cancella = true, const QString &stato = QStringLiteral("2"),
                         int modoErrore = 0);

// Sets the unit unload values of the detail rows of variant articles from their level rows.
void AggValScarico(AvanzElab &avanz, int16_t anno, int32_t numReg);

// A quantity as the stock posting takes it: rounded to the company's quantity decimals
// ("Mag.NumDecQta") when a row's stock quantity is loaded or unloaded.
double QtaComeMagazzino(double qta);
