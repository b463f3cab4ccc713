// A document header that a fulfilment run created and never wrote a line into: removed whole,
// with what came with its header (its bank-charge and stamp-duty rows, an invoice's e-invoice
// stamp fields, its run journal row, and, when asked, its lock row), so that nothing of a
// document that never was is left.
#pragma once

#include <QString>
#include <cstdint>

struct DocumentiRun;

// Deletes the document (year, number) of `doc`'s tables when it has no line, in one unit with
// its charge rows, its FatTestFe row (invoices) and the journal rows of `psProgramma` naming it.
// With pbConLock the document's lock row (the documents' lock kind) goes in the same unit.
// Answers whether it was deleted; a document with lines is left as it is.
bool CancellaDocSenzaRighe(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psProgramma,
                           bool pbConLock = false);
