// The display order of a document's staged lines made dense before the document is saved from
// its staging tables: when the highest `RigDet` differs from the number of staged lines, the
// lines are numbered 1, 2, 3 ... in their present order. Each window reads its own staging
// line table; the staged levels and every other column stay as they are.
#pragma once

#include <cstdint>

#include "recovery/famiglie_ripristino.h"

void VerifRenum(Famiglia f, int16_t piAnno, int32_t plNumReg);
