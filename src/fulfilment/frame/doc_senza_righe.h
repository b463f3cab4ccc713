// A run's hold on a document of its journal, and what becomes of a document that got no line
// from the run.
//
// A run locks every document it writes into, one it creates as one it joins (an open document of
// the same customer and terms). The lock of a header the run creates says so in its Varie (the
// text kVarieDocCreato, before the run's liveness mark), so that the run's closing, and a
// recovery of the run, tell a document the run made from one that was there before it. The lock
// of a document the run joins says, in the same place, whether the run writes rows into it and
// whether the order (or quote) the lock belongs to does (kVarieDocScritto, kVarieDocGiaScritto,
// kVarieDocIntatto): rows of that order found in it may be an earlier run's.
//
// A document that holds no line of the run at the end is dealt with by that alone: a header the
// run created goes whole, as a document that never was; any other header stays exactly as it
// was, totals included, and only the run's own journal row and lock on it go, so that the user is
// never blocked by it. Nothing of other work is touched: a lock of another program or user,
// staged lines.
#pragma once

#include <QString>
#include <cstdint>

struct DocumentiRun;
struct FamigliaOrdini;

// The own text of the Varie of the lock of a header the run created.
extern const QString kVarieDocCreato;
// The own texts of the Varie of the run's lock on a document it joined, written when the lock
// passes to the order joining it: the order writes rows into it ("S"); it writes none, an
// earlier order of the run did ("P"); the run writes none into it ("V").
extern const QString kVarieDocScritto;
extern const QString kVarieDocGiaScritto;
extern const QString kVarieDocIntatto;

// Whose a document's lock is, for a run of the family and user.
enum class PresaDoc {
    Nessuna,      // no lock row
    AltroUtente,  // another user's
    AltroLavoro,  // the run's user's, held by other work (another program's lock)
    Unita,        // the run's own, on a document that was there before the run
    Creata,       // the run's own, on a header the run created
};

// The hold a lock row tells (its user, program and Varie) to a run of the user and family.
PresaDoc PresaDaLock(const QString &psUtente, const QString &psGestione, const QString &psVarie,
                     const QString &psUtenteRun, const FamigliaOrdini &famiglia);
// The hold on the document (year, number) of `doc`, read from its lock row.
PresaDoc PresaSulDocumento(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                           const FamigliaOrdini &famiglia);
// Whether the hold is the run's own lock.
inline bool PresaDelRun(PresaDoc p) { return p == PresaDoc::Unita || p == PresaDoc::Creata; }

// Marks the lock row open under psChiaveLock in goRsLock (the run has just taken it on a header
// it created) as the lock of a header the run created.
void SegnaDocumentoCreato(const QString &psChiaveLock);

// Marks the run's lock open under psChiaveLock in goRsLock, on a document it joined, for the order
// (or quote) joining it now: whether that order writes rows into it (pbScrive), and whether the
// lock belongs to that order (pbDelOrdine; otherwise to another order of the run still under
// way, whose part the mark keeps). A header the run created keeps its own mark.
void SegnaDocumentoUnito(const QString &psChiaveLock, bool pbScrive, bool pbDelOrdine = true);

// What the run's lock on the document (year, number) of `doc` says of the rows the run writes
// into it for the order the lock belongs to: some, none, or nothing known (a header the run
// created, whose rows of the order are all the run's; a lock that does not say).
enum class RigheDelRun { Ignote, Scritte, Nessuna };
RigheDelRun RigheDelRunPerIlPadre(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif);

// The end of the document (year, number) of `doc` in the run's journal when it holds no line of
// the run (no line at all, or the run's lock on it says the run wrote none): a header the run
// created, with no line staged for it either, goes with its charge rows, its FatTestFe row
// (invoices), the user's journal rows of the family naming it and the run's lock; any other
// document is left as it is, and only those journal rows and the run's own lock go. One unit.
// Answers whether the document held no line of the run (and so was dealt with); a document with
// lines of the run is left for its closing.
bool LasciaDocSenzaRighe(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                         const FamigliaOrdini &famiglia);
