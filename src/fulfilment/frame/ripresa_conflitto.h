// A row another user changed (3197) or held (3260) under the work of one order of a run: the
// server's serialization failures and deadlocks arrive under these numbers too. The order's
// work is taken up again from a fresh read, as the recovery takes up an interrupted order, a
// few times at once before it is left to the recovery.
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

struct DocumentiRun;
struct FamigliaOrdini;

// Whether the error (its number as the utility library maps it) is such a conflict.
bool ErroreDiConflitto(long plNumero);

// How one try at taking up an order ended.
enum class EsitoRipresa {
    Fatta,      // the order's work is finished
    Fallita,    // it stopped on something else: the order is left to the recovery
    Conflitto,  // another conflict: tried again from a fresh read
};

// Runs `tentativo` until it ends other than on a conflict, ten tries at most; an error it
// raises counts as a conflict when ErroreDiConflitto says so, else as a failure. What a try
// left open in a transaction is rolled back after it. True when a try finished the order.
bool RiprendiDopoConflitto(const std::function<EsitoRipresa()> &tentativo);

// Runs `passo`, a step that can be done again whole from a fresh read (the closing of a run's
// documents from its journal), again while such a conflict stops it, ten tries at most, with
// what it left open in a transaction rolled back and `rileggi` run before each new try. Any
// other error, or the tenth conflict, reaches the caller.
void RipetiSuConflitto(const std::function<void()> &passo, const std::function<void()> &rileggi);

// A lock of the user (kind, year, number) that its release left in place (SbloccaDati tells no
// failure), released again by its key. True when it is gone; a row another user changed or held
// raises that error again, for the work to be taken up; any other failure answers false.
bool RilasciaLockRimasto(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const QString &psUtente);

// The entries of another engine's error list (psAltri, as AccodaErroreRun wrote them) added to
// the run's own list: the first 30 in full, then one row of dots; the counter counts them all.
void AccodaErroriDi(QString &psErrori, int16_t &piNumErrori, const QString &psAltri);

// The run's lock on the document an order of the family wrote into (the child of the order's
// lock of kind psTipoDoc, of the user psUtente) at one of the stages pStati: its year, number
// and stage; number 0 when there is none.
struct LockDocRipresa {
    int16_t anno = 0;
    int32_t numero = 0;
    QString stato;
};
LockDocRipresa LockDocDellOrdine(const QString &psTipoDoc, const FamigliaOrdini &famiglia, int16_t piAnno,
                                 int32_t plNumRif, const QString &psUtente, const QStringList &pStati);

// One order's work of a run, `lavoro` (it sets pbEsci when it stops, and answers whether such a
// conflict stopped it), taken up again by `riprendi` (true when it finished the order) when a
// conflict stopped it. Taken up, what the stopped work listed in psErrori / piNumErrori goes and
// pbEsci is cleared. Not taken up, what it listed stays; `lascia` ends the order's work when
// nothing of it was committed (LasciaOrdineNonScritto, the order listed): pbEsci is cleared and
// the run goes on; else `interrotto` lists the order (MsgInterrottoDaAltroUtente) and the run
// stops for the recovery.
void EvadiRiprendendo(QString &psErrori, int16_t &piNumErrori, bool &pbEsci, const std::function<bool()> &lavoro,
                      const std::function<bool()> &riprendi, const std::function<bool()> &lascia,
                      const std::function<void()> &interrotto);

// The end of one order's work of a run that such conflicts kept stopping, when nothing of it was
// committed: the order's lock of the user (kind famiglia.tipoLock) still at its first stage
// psStadio, no lock of the user under it but a document's at "0" (of kind doc->tipoLock: its
// header holds its keys only, nothing of the order), no line of the order marked as taken ("4",
// "B", "D"). Then those documents are let go as a take-up lets them go (LasciaDocSenzaRighe, else
// only the run's lock on it), and in one transaction `scarta` settles what the run leaves of the
// order (drops what it saved for the order alone; after a settle-only closing, whose lines close
// whole each on its own, writes the header's state as they give it) and the order's lock goes:
// the order is as before the run, or as the closing of some of its lines alone leaves it, and
// nothing of it is left for a recovery. True when it was so ended; false leaves it as it is for
// the recovery. Locks of other users are never touched.
bool LasciaOrdineNonScritto(const FamigliaOrdini &famiglia, const QString &psStadio, int16_t piAnno, int32_t plNumRif,
                            const QString &psUtente, const DocumentiRun *doc, const std::function<void()> &scarta);

// The error that names an order whose work such a conflict stopped and that was not taken up
// again: psOrdine is the family's caption with the order's number and year.
QString MsgInterrottoDaAltroUtente(const QString &psOrdine);

// The other users a run's lock pass found holding its orders: for each order, the last one the
// run was told it is "in uso da" and waited for. A conflict tells no user; that one is the only
// other user the run knows to have held the order while it waited.
class AltriDetentori {
public:
    void azzera() { mDetentori.clear(); }
    // The order (year, number) found held by psUtente, unless that is the run's own user
    // (psUtenteRun) or unknown (empty: the lock was taken by someone at the same moment).
    void annota(int16_t piAnno, int32_t plNumRif, const QString &psUtente, const QString &psUtenteRun);
    // The user annotated for the order; empty when none.
    QString di(int16_t piAnno, int32_t plNumRif) const { return mDetentori.value({piAnno, plNumRif}); }

private:
    QMap<std::pair<int16_t, int32_t>, QString> mDetentori;
};

// The error that names an order whose work such conflicts kept stopping and that the run let go,
// nothing of it written; with the other user who held the order (psDetentore) when one is known.
QString MsgNonEvasoDaAltroUtente(const QString &psOrdine, const QString &psDetentore = {});

// What a settle-only closing changes of an order's lines: each line's state with its levels'
// states, by the line's key, the line's number (RigDet) first. Read before the closing's first
// try and again when the order is let go, the two tell the lines the run closed (RigheCambiate).
QMap<int32_t, QString> StatiChiusuraRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
// The numbers (RigDet) of the lines whose states differ between the two readings, in order.
QStringList RigheCambiate(const QMap<int32_t, QString> &prima, const QMap<int32_t, QString> &ora);
// The error that names an order whose settle-only closing such conflicts kept stopping and that
// the run let go: the lines it closed (psRighe), so that no order whose lines were closed is said
// not fulfilled; with none, MsgNonEvasoDaAltroUtente.
QString MsgLasciatoDaAltroUtente(const QString &psOrdine, const QStringList &psRighe, const QString &psDetentore = {});
// The same for the order (piAnno, plNumRif) of the family just let go: with pbSoloASaldo, the
// lines the run's closing committed (`chiuseDalRun`, by RigLiv) whose states differ from `prima`
// (StatiChiusuraRighe before the closing) are named: not a line another user changed or added
// meanwhile, nor one found closed already; a failed reading names none.
QString MsgLasciatoDaAltroUtente(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif, bool pbSoloASaldo,
                                 const QMap<int32_t, QString> &prima, const QSet<int32_t> &chiuseDalRun,
                                 const QString &psOrdine, const QString &psDetentore);
