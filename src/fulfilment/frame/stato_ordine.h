// What the order state after a fulfilment rests on: whether an order of the family still has
// article or valued lines open.
#pragma once

#include "platform/variant.h"

class scDbRs;
struct FamigliaOrdini;

// Whether an article ("A") or valued ("M") line of the order is not fulfilled ("E").
bool OrdineConRigheAperte(scDbRs &prs, const FamigliaOrdini &famiglia, const Variant &pvAnno, const Variant &pvNumRif);
