// The state an order (or quote) takes once a run has fulfilled lines of it: "E" when none of
// its article or valued lines is open, "P" when some are open and some were fulfilled, none
// when nothing was fulfilled.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

class scDbRs;
struct FamigliaOrdini;

// Whether the document (its lines table `psTabDettDoc`, year, number) holds rows written for
// the order of provenance kind `psTipoProv` ("O" a sales order, "P" a quote), year and number.
bool DocumentoConRigheDi(const QString &psTabDettDoc, int16_t piAnnoDoc, int32_t plNumDoc, const QString &psTipoProv,
                         int16_t piAnnoOrd, int32_t plNumOrd);
// Whether the order has lines fulfilled, in part or whole.
bool OrdineConRigheEvase(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
// Whether an article ("A") or valued ("M") line of the order is not fulfilled ("E").
bool OrdineConRigheAperte(scDbRs &prs, const FamigliaOrdini &famiglia, const Variant &pvAnno, const Variant &pvNumRif);
// "E", "P" or empty, as above.
QString StatoDaRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
// The header's state as stored now, not as a selection read before the run locked the order
// saw it: another user's run may have fulfilled the order while this one waited for its lock.
// Empty when the header is gone.
QString StatoTestataAttuale(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
