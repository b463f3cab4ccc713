// What the order state after a fulfilment rests on: whether an order of the family still has
// article or valued lines open, and whether any of its lines was fulfilled, in part or whole.
#pragma once

#include "platform/variant.h"

class scDbRs;
struct FamigliaOrdini;

// Whether an article ("A") or valued ("M") line of the order is not fulfilled ("E").
bool OrdineConRigheAperte(scDbRs &prs, const FamigliaOrdini &famiglia, const Variant &pvAnno, const Variant &pvNumRif);
// Whether a line of the order has a fulfilled quantity or is fulfilled in part or whole.
bool OrdineConRigheEvase(scDbRs &prs, const FamigliaOrdini &famiglia, const Variant &pvAnno, const Variant &pvNumRif);
