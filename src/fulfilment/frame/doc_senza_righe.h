// A run's hold on a document of its journal, and what becomes of a document that got no line.
//
// A run locks every document it writes into, one it creates as one it joins (an open document of
// the same customer and terms). The lock of a header the run creates says so in its Varie (the
// text kVarieDocCreato, before the run's liveness mark), so that the run's closing, and a
// recovery of the run, tell a document the run made from one that was there before it.
//
// A document that holds no line at the end is dealt with by that alone: a header the run
// created goes whole, as a document that never was; any other header stays exactly as it was,
// and only the run's own journal row and lock on it go, so that the user is never blocked by it.
// Nothing of other work is touched: a lock of another program or user, staged lines.
#pragma once

#include <QString>
#include <cstdint>

struct DocumentiRun;
struct FamigliaOrdini;

// The own text of the Varie of the lock of a header the run created.
extern const QString kVarieDocCreato;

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

// The end of the document (year, number) of `doc` in the run's journal when it holds no line: a
// header the run created, with no line staged for it either, goes with its charge rows, its
// FatTestFe row (invoices), the user's journal rows of the family naming it and the run's lock;
// any other document is left as it is, and only those journal rows and the run's own lock go.
// One unit. Answers whether the document held no line (and so was dealt with); a document with
// lines is left for its closing.
bool LasciaDocSenzaRighe(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                         const FamigliaOrdini &famiglia);
