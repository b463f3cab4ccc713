// The documents a fulfilment run produces: the target table family chosen by the document
// type, the run journal (DocDaElab) that lists them, and their closing at the end of a step:
// totals from the footer engine written into each header, stamp fields of an invoice, the
// document's lock released and its journal row deleted.
//
// A run belongs to its user. A document stays open, with its journal row and lock, when its
// lock belongs to another user, when the order that created it is still interrupted (that
// order's recovery closes it), or when the footer engine fails on it. A document without any
// line is not closed: a header the run created is removed, any other is left as it was, and the
// run's journal row and own lock on it go (doc_senza_righe.h). Only the run's own lock is
// advanced and released: a lock of other work of the user stays as it is.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class AvanzElab;
class scDbRs;
struct FamigliaOrdini;

struct DocumentiRun {
    QString tabTes, tabDett, tabLiv, tabSpese;
    QString tipoLock;  // LockGest.Tipo of the documents: "F" invoices, "D" delivery notes
    bool fatture = false;
};

// Invoices for the type "F" (any case), delivery notes for anything else.
DocumentiRun DocumentiDaTipo(const QString &psTipo);

// The journal rows of the user, the family's runs and the year.
QString SqlGiornaleRun(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnno);

// Whether the user still has interrupted orders of the family: order locks of the
// fulfilment other than the one given (kind, year, number; year 0: none left out).
bool AltriOrdiniInterrotti(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnnoEscluso = 0,
                           int32_t plNumEscluso = 0);

// Whether the user still has stock movements of the family's fulfilment locked (goods receipts
// of purchase runs, counter sales): a hand-picked purchase run locks no order, and its receipt's
// lock is all that says it awaits its recovery.
bool MovimentiInterrotti(const QString &psUtente, const FamigliaOrdini &famiglia);

// What a run says when it refuses to start while the user's interrupted run awaits recovery.
QString MsgElaborazioniInterrotte();

// Whether nothing of the user's runs of the family is left to finish: no order lock of the
// fulfilment and no journal row (of the year; piAnno 0: of any year). Until then the saved
// parameters serve the recovery.
bool RunConclusa(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnno);

// Whether the run must leave the document open, and for whom: another user holds its lock
// (psDetentore names the user), or the order that created it is still interrupted (its lock
// held by the run's user).
enum class DocTrattenuto { No, AltroUtente, OrdineInterrotto };
DocTrattenuto DocumentoTrattenuto(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif,
                                  const QString &psUtenteRun, const FamigliaOrdini &famiglia, QString *psDetentore = nullptr);

// Closes the documents of the journal recordset open under psRsDocDaElab (rows of one year),
// unless pbEsci; closes the journal recordset at the end. Each document closed moves the
// progress on by one; one without any line is let go instead. Documents left open because
// of another user or of a failed footer go to errore; those of orders still interrupted wait
// silently for those orders' recovery.
void ChiudiDocumentiRun(scDbRs &prs, QString &psRsDocDaElab, const bool &pbEsci, AvanzElab &poAvanz,
                        int32_t &plPosAvanz, const DocumentiRun &doc, const QString &psUtenteRun,
                        const FamigliaOrdini &famiglia, const std::function<void(long, const QString &)> &errore);
