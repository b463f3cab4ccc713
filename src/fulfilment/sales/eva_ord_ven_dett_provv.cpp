// Placeholder of the line step while it is built elsewhere: no document line is written.
#include "fulfilment/sales/eva_ord_ven.h"

void scEvaOrdVen::EvadoOrdDett(bool &, int16_t &piRigheCreate, bool) { piRigheCreate = 0; }
void scEvaOrdVen::EvadeDettSoloASaldo(bool &) {}
void scEvaOrdVen::EvadeDettCorrisp(bool &, bool) {}
