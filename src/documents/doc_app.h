// Saving a document from its staging tables. While a document is edited or loaded, its lines and
// size-level rows live in staging copies of the real tables (the real name followed by "App",
// the same columns). These routines delete a document's rows, copy them from staging into the
// real tables, and carry out the whole save with the lock stages that let an interrupted save be
// finished later: "I" (old rows' commitments being taken out), "B" (old rows being deleted) and
// "8" (staged rows being moved in). The table family is the one the order-table globals name.
#pragma once

#include <QString>
#include <cstdint>

// Deletes the document's rows from the levels table, then from the lines table. With pbVerifica
// both names must end in "app" (any case): otherwise "Nome File non valido" is shown and nothing
// is deleted. A database error reaches the caller.
void CancRigheAppDoc(int16_t piAnno, int32_t plNumRif, const QString &psTabDett, const QString &psTabLiv,
                     bool pbVerifica);

// Replaces the document's rows of psTab with those of psTabApp: 0 done (also when the staging table
// has no rows for it, which leaves psTab alone), 1 failed. The replacement is one unit: a failed
// copy is reported to the user and leaves psTab as it was. pbChiaveNumRif False selects the rows
// by NumReg (movement tables) instead of NumRif. pbTogliSeErrore is accepted as callers pass it:
// a failed copy never leaves rows behind either way.
int16_t CopiaDaAppDoc(int16_t piAnno, int32_t plNumRif, const QString &psTabApp, const QString &psTab,
                      bool pbTogliSeErrore = true, bool pbChiaveNumRif = true);

// The whole save of one document of the family named by the order-table globals, with its lock
// row held open in goRsLock under psRecLock: with pbDisaggTesta the lock goes to "I" and the real
// rows' commitments are taken out and the rows deleted (levels, then lines); otherwise, with
// pbEsistente, the lock goes to "B" and the real rows are deleted. Then the lock goes to "8" and
// the staged rows come in: moved with their commitments posted (pbAggImpegni), or copied, the
// staged rows staying (the advance to "8" and the copy of both tables as one unit). True when the save went through; False after any failure, which the
// routines it calls have already shown, with the lock at the stage reached. The lock is never
// released here and the header is never written. plErrore, when given, gets the number of the
// database error that stopped the save (0 for a failure that had none), so that a caller that
// runs the save inside a transaction of its own can tell a row conflict, worth the whole save
// again, from a failure that would only repeat.
bool AggiornaDocDaApp(int16_t piAnno, int32_t plNumRif, bool pbDisaggTesta, bool pbEsistente, QString &psRecLock,
                      bool pbAggImpegni, long *plErrore = nullptr);

// Ends a plain-copy save that went through (the staged rows copied and left in place): the
// document's staged rows and its lock row (psTipoLock, piAnno, plNumRif, held under psRecLock) go in
// one transaction. A lock that stays at "8" then always has every staged row beside it, and the
// copy can be run again whole; deleted one after the other, a stop between them would leave the
// lock with the staged levels gone, and the copy run again would take the document's levels
// with them. An error rolls both back and reaches the caller.
void ChiudiCopiaDaAppDoc(int16_t piAnno, int32_t plNumRif, QString &psRecLock, const QString &psTipoLock);

// Whether a plain copy of the document's staged rows has been made: a staged line or level has
// its twin (the same key) in the real table. A move with the commitments never leaves one, since
// each staged row goes in the transaction that writes its real row; a plain copy leaves them all.
bool CopiaDaAppDocFatta(int16_t piAnno, int32_t plNumRif);

// The save by plain copy, whole, as the recovery completes it: with pbEsistente the lock goes to
// "B" and the real rows are deleted; then the lock goes to "8" and both tables are copied, as
// one unit; then the staged rows are dropped and the lock released, as one unit
// (ChiudiCopiaDaAppDoc). Run again after a stop anywhere, it replaces what it had written: the
// real rows of the document are those of the staging tables once, with nothing posted. False
// when the save failed (already shown; the lock at the stage reached); an error of the closing
// reaches the caller.
bool SalvaCopiaDaAppDoc(int16_t piAnno, int32_t plNumRif, bool pbEsistente, QString &psRecLock, const QString &psTipoLock);

// Takes the document's rows out of the family's real and staging tables, the real ones with their
// commitments taken off row by row: the real levels (also those that a save from staging had
// moved ahead of their lines, which are still staged), then the real lines, then the staged
// rows. What a save from staging left, at whatever point it stopped, goes whole. An error
// stops it and reaches the caller; what was done stays done, and a second call goes on.
void TogliRigheDocConImpegni(int16_t piAnno, int32_t plNumRif);

// What the recovery of an interrupted save did.
enum class EsitoRipresaDoc {
    Fatto,          // finished, or its staged rows thrown away; the lock released
    NessunLock,     // no lock for the document: nothing to recover
    NonRiuscito,    // the save or the release failed (the user has been told); the lock stays
    FaseEstranea,   // a stage this recovery does not handle; nothing changed
};

// The recovery of a save from staging that posts commitments (undo first, existing rows,
// commitments posted: the way the order load saves its orders), for the document of the family
// the order-table globals name whose lock row is (psTipoLock, piAnno, plNumRif). By the stage the
// lock shows: "I" (old rows being taken out) the whole save again; "8" (staged rows being moved
// in) the staged rows still there moved in with their commitments; "0" (the save never began)
// the staged rows thrown away, the real rows as they were. Then the lock is released. Asks
// nothing: the recovery windows ask before calling it.
EsitoRipresaDoc RiprSalvaDocDaApp(const QString &psTipoLock, int16_t piAnno, int32_t plNumRif);
