// The counter-sale line step of sales orders is not built yet: a run that asks for it stops the
// order before any line is taken, with an entry in the run's error list, so that nothing is
// reported fulfilled that was not.
#include "fulfilment/sales/eva_ord_ven.h"

void scEvaOrdVen::EvadeDettCorrisp(bool &pbEsci, bool)
{
    AggiungiErroreOrd(0, QStringLiteral("Evasione a corrispettivo degli ordini non disponibile"));
    pbEsci = true;
}
