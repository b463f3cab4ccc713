// The automatic charge rows of a document and the e-invoice stamp fields of an invoice.
// AggSpeseBanc / AggSpeseBolli bring the document's bank-charge row (charge kind "R") or
// stamp-duty row (kind "T") from an old state of the document (sign of its document type,
// customer account, payment terms, currency) to a new one: the row is edited, replaced, deleted,
// added or left alone. Their errors go back to the caller and are never shown. AggBolloFe
// writes whether an invoice bears stamp duty, and for how much, on its FatTestFe row.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

// Accounts are group, ledger and account of two characters each, written together or joined
// with "-". The two optional flags ("S": the account pays the charge) count only when both are
// given; otherwise the accounts' own PianoConti flags are read. The result is the error number,
// 0 when done, the same as plErrNum; psErrTesto gets its description. A replacement (old row
// out, new row in) is one unit: when the new row cannot be written the old one stays.
long AggSpeseBanc(const QString &psTabSpese, int16_t piAnno, int32_t plNumRif, const QString &psSegnoVecchio,
                  const QString &psSegnoNuovo, const QString &psContoVecchio, const QString &psContoNuovo,
                  const QString &psPagamVecchio, const QString &psPagamNuovo, const QString &psMonetaVecchia,
                  const QString &psMonetaNuova, const QString &psIva, long &plErrNum, QString &psErrTesto,
                  const Variant &pvSoggVecchio = Variant::missing(), const Variant &pvSoggNuovo = Variant::missing());
long AggSpeseBolli(const QString &psTabSpese, int16_t piAnno, int32_t plNumRif, const QString &psSegnoVecchio,
                   const QString &psSegnoNuovo, const QString &psContoVecchio, const QString &psContoNuovo,
                   const QString &psPagamVecchio, const QString &psPagamNuovo, const QString &psMonetaVecchia,
                   const QString &psMonetaNuova, const QString &psIva, long &plErrNum, QString &psErrTesto,
                   const Variant &pvSoggVecchio = Variant::missing(), const Variant &pvSoggNuovo = Variant::missing());

// Adds the invoice's FatTestFe row when it has none and writes FENumeroBollo ("SI" or empty) and
// FEImportoBollo (the absolute amount, or Null): the invoice bears stamp duty when psBollo is "S"
// (any case) and the amount is not 0 at 8 decimals. An error is shown in the error window and its
// number returned (0 when the row was written), with its description in psErrTesto when given.
long AggBolloFe(int16_t piAnno, int32_t plNumRif, const QString &psBollo, double pdImportoBollo,
                QString *psErrTesto = nullptr);
