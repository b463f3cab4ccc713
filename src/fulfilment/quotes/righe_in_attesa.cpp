// The quote-line steps (document lines, settle-only closing, counter sale) as they stand until
// they are built: each stops the quote with an entry in the run's error list, so a run writes
// no document without its lines.
#include "fulfilment/quotes/eva_prev.h"

namespace {

void nonDisponibile(scEvaPrev &e, bool &pbEsci, const char *passo)
{
    e.AggiungiErrorePre(0, QLatin1String(passo) + QStringLiteral(" non disponibile"));
    pbEsci = true;
}

}  // namespace

void scEvaPrev::EvadoPreDett(bool &pbEsci, int16_t &piRigheCreate, bool)
{
    piRigheCreate = 0;
    nonDisponibile(*this, pbEsci, "Evasione righe preventivo");
}

void scEvaPrev::EvadeDettSoloASaldo(bool &pbEsci) { nonDisponibile(*this, pbEsci, "Chiusura a saldo righe preventivo"); }

void scEvaPrev::EvadeDettCorrisp(bool &pbEsci, bool) { nonDisponibile(*this, pbEsci, "Evasione a corrispettivo"); }
