// Placeholder of the counter-sale line step while it is built elsewhere: nothing is moved.
#include "fulfilment/sales/eva_ord_ven.h"

void scEvaOrdVen::EvadeDettCorrisp(bool &, bool) {}
