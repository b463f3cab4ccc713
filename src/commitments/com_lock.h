// Record locks: a lock is a LockGest row, taken by inserting it (the table's unique key refuses a
// second taker), advanced by rewriting its stage and released by deleting it. While an operation
// runs, its lock row stays open in the program-wide recordset manager goRsLock under a key the
// operation keeps. Also the next free registration number of a document or movement table.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/db/dbrs.h"
#include "startup/errore_corrente.h"

class CommitSenzaAttesa;
class MarcaEsecuzione;

// The recordset manager that holds the open lock rows for the life of the program; created by
// the first lock call (CreaRsLock), released by the close.
extern std::unique_ptr<scDbRs> goRsLock;
scDbRs &CreaRsLock();

namespace EsitoLock {
constexpr int16_t Preso = 0;        // taken, advanced, or (testing) the row exists
constexpr int16_t InUso = 1;        // held by another user, or by the same user elsewhere
constexpr int16_t Duplicato = 2;    // the insert was refused as a duplicate: taken at the same moment
constexpr int16_t Errore = 3;
constexpr int16_t Assente = 4;      // testing: no such lock
}  // namespace EsitoLock

// Takes (pbNuovo True), tests (pbSoloTest True; pbNuovo is then set True) or advances (pbNuovo
// False: rewrites Stato of the row open under psRecLock) a lock. psRecLock is the key of the lock's
// recordset in goRsLock: empty asks for a new one, and the key used is written back. When the row
// exists, psUtente, psGestione, psVarie and psStatoLetto receive its values. A new row takes
// psGestione and the parent's kind, year and number; its Varie is empty, or the liveness mark of
// the run taking it when one is given (psMarcaEsecuzione, see VitaLockDati). A lock the same
// user already holds counts as held (piAccettaPropri is accepted as callers pass it).
int16_t LockDati(const QString &psStato, const QString &psTipo, int16_t piAnno, int32_t plNumReg, bool &pbNuovo,
                 bool pbMessaggi, QString &psRecLock, const QString &psDescr, QString &psUtente,
                 QString &psGestione, QString &psVarie, bool pbSoloTest = false,
                 const QString &psPadreTipo = {}, int16_t piPadreAnno = 0, int32_t plPadreNumReg = 0,
                 int16_t piAccettaPropri = 0, QString *psStatoLetto = nullptr,
                 const QString &psMarcaEsecuzione = {});

// A take refused as a duplicate (EsitoLock::Duplicato) whose row, read again, is nobody's: the
// insert failed for a cause of its own (a write that failed), and no user holds the record. The
// caller names no holder: it tries again at once, up to TentativiLockSenzaDetentore times in
// all, then tells the lock's error (UltimoErroreLock) as it tells any other failure.
bool LockFallitoSenzaDetentore(int16_t esito, const QString &psUtente);
inline constexpr int TentativiLockSenzaDetentore = 10;

// The error behind LockDati's last answer EsitoLock::Errore (or Duplicato): its number as raised
// and its description; none (number 0, no text) when the last call met no error. A caller's own
// error entry tells with it a database fault from a lock held by another user.
ErroreCorrente UltimoErroreLock();

// A run that takes locks over many calls (a fulfilment run) holds one of these while it lasts:
// every lock LockDati takes meanwhile carries the run's liveness mark (unless the caller gives a
// mark of its own), so that no recovery takes the locks of a run still under way for ones left
// behind. The mark dies with the object, or with the process however it ends.
//
// While it lives, the connection's commits do not wait for the disk: a run commits each of its
// units whole, and a run or recovery stopped anywhere is finished by the recovery, so a crash of
// the machine can lose only the last units committed, as if the run had stopped there. What
// they committed is on disk before the user is told anything (the message seam waits for it)
// and when the object ends, before its mark goes: a wait that fails then is told to the user
// with its cause (see Termina).
class MarcaLockRun {
public:
    // Takes the mark on the connection (raises the database error when it cannot). A recovery
    // (pbRecupero) also claims with it the locks left behind that it works on (RivendicaLock):
    // to it, and only while it lasts, those locks are its own work, not another run's.
    explicit MarcaLockRun(const QString &psNomeConn, bool pbRecupero = false);
    ~MarcaLockRun();
    MarcaLockRun(const MarcaLockRun &) = delete;
    MarcaLockRun &operator=(const MarcaLockRun &) = delete;

    // The mark's text, as the run's locks carry it.
    const QString &testo() const;

    // The run's commits wait for the disk again, once everything it committed is on it; the
    // mark still holds. A wait that fails raises its error (the work may not last), for the
    // caller to report as its own failure. Without it, the end of the object waits and shows
    // such an error itself.
    void Termina();

private:
    std::unique_ptr<MarcaEsecuzione> m_marca;
    QString m_precedente;
    bool m_recupero = false;
    QString m_recuperoPrecedente;
    std::unique_ptr<CommitSenzaAttesa> m_senzaAttesa;  // ends first, while the mark still holds
};

// The Varie of a lock that keeps a text of its own (a movement lock names its parent
// "year-number"), taken now: the text, with the liveness mark of the run under way after it when
// a run marks its locks (see TestoConMarca), so that such a lock is told alive like the others.
QString VarieConMarca(const QString &psTesto);

// Whether a lock's Varie carries the mark of the recovery under way in this program (a
// MarcaLockRun of a recovery, held now): a lock it claimed, never another's work in progress to it.
bool MarcaDelRecuperoInCorso(const QString &psVarie);

// Whether a lock's Varie carries the mark of the run under way in this program (a MarcaLockRun
// held now): a lock this very run took, never one of other work of the same user, nor one an
// earlier run of the user left behind.
bool MarcaDelRunInCorso(const QString &psVarie);

// Takes over a lock left behind for the recovery under way, which must hold its MarcaLockRun: its Varie
// becomes the lock's own text with the run's mark after it, only if it still reads psVarieLetta
// (compare-and-set in one statement: of two runs claiming the lock they both read, one wins).
// True when this run won; false when the row is gone or was rewritten meanwhile.
bool RivendicaLock(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const QString &psVarieLetta);

// Gives back a lock that RivendicaLock took over for the recovery under way, whose work on it
// was refused: its Varie becomes again exactly what was read before the claim (pvVarieLetta, Null
// included), only while it still carries the claim (a lock rewritten since is left alone).
void RestituisciLock(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const Variant &pvVarieLetta);

// Releases the lock whose row is current under the key (deletes the row); with pbChiudi also
// closes the recordset and empties the key. Never fails.
void SbloccaDati(QString &psRecLock, bool pbChiudi = false);

// Releases the lock as SbloccaDati does, then deletes its row by its key (kind, year, number),
// raising the error when that fails: an operation whose lock row stayed behind would look
// interrupted to every user, so it must not count as finished. Also for a lock no recordset
// holds (psRecLock empty: one left by a run that ended without releasing it).
void SbloccaDatiCerto(QString &psRecLock, const QString &psTipo, int16_t piAnno, int32_t plNumReg);

// Whether the run that holds a lock is alive, told by the liveness mark the run wrote in the
// row's Varie (LockDati's psMarcaEsecuzione): Viva, Finita (the run is gone: the lock was left
// behind; also a lock the recovery under way in this program claimed, see RivendicaLock),
// Ignota (the row carries no mark: taken by a program that does not mark its runs, so it may
// be a live one's), Assente (no such lock). psUtente, when given, receives the row's user.
enum class VitaLock { Viva, Finita, Ignota, Assente };
VitaLock VitaLockDati(const QString &psTipo, int16_t piAnno, int32_t plNumReg, QString *psUtente = nullptr);

// Whether LockGest holds any lock of the kind, of the year when piAnno > 0.
bool EsisteLockTipo(int16_t piAnno, const QString &psTipo);

// The next number of the column psCampo of psTabella in the year: the highest plus 1, or 1.
// Not reserved: two callers may get the same number and must handle the duplicate on insert.
int32_t ProssimoNumReg(int16_t piAnno, const QString &psTabella, const QString &psCampo, bool pbContinua = false);

// The utility that releases a lock of the management code, as the lock message names it.
QString UtilityGestione(const QString &psGestione);
