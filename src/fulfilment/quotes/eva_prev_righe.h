// What the quote-line steps share inside the engine: the values of one call and of one line,
// the transaction of one unit of work and a few readings of the current rows.
#pragma once

#include "fulfilment/frame/colonne_riga.h"
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "commitments/impegni.h"
#include "commitments/ord_eva_ut.h"
#include "fulfilment/frame/in_transazione.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/errors.h"
#include "startup/transazioni.h"

struct scEvaPrev::RigaPre {
    // Values of the call.
    int32_t numDoc = 0;
    QString xmlGen;
    int16_t numDec = 0, numDecGest = 0;
    int32_t rigDet = 0, rigLiv = 0;  // keys of the last row written into the document
    int16_t *righeCreate = nullptr;
    // The recycling-fee links: document RigLiv by quote RigLiv; waiting document lines and the
    // quote lines they wait for (position 0 unused).
    std::vector<int32_t> docPerRiga{0}, attesaDoc{0}, attesaRiga{0};
    // A sales-order document's components causal and warehouse, read once it is first needed.
    std::optional<CausaleDistinta> distintaDoc;

    // Values of the line.
    Currency qtaRiga, qtaDoc, qtaEvasa;
    bool conRigaDoc = false;  // the line gets a document line (or has one, on recovery)
    bool conLivelli = false;
    Variant valEuro, valLire;  // of the document line written

    // The columns read of every line and level of the quote's selection: by their full names,
    // the quote line's, and the user's pick's.
    ColonneRiga colonne;
    ColonneRiga colonneDett{QStringLiteral("PreVenDett.")};
    ColonneRiga colonneScelta{QStringLiteral("PreVenEvaDett.")};
    // The columns of the document line written.
    ColonneRiga colonneDoc;
};

// Texts compared without regard to case.
inline bool Uguale(const Variant &v, const char *testo)
{
    return v.text().compare(QLatin1String(testo), Qt::CaseInsensitive) == 0;
}

// What a run takes of one quote size level, into a document or a counter sale alike.
struct PresaLivelloPre {
    // Closed before this run (picked by hand "a saldo"): an automatic run writes nothing for it
    // and counts nothing of it.
    bool chiuso = false;
    Currency aperta;  // what the level still has open
    // Nothing left (fulfilled to its quantity, or saved again below it): it moves nothing, and
    // its bookkeeping closes it. Never so on an open-ended quote, which keeps its quantities.
    bool senzaResto = false;
    Currency q;  // what goes into the level row written
    Currency f;  // what the quote level counts as fulfilled
};

// The reckoning of one level from its quantity, fulfilled quantity, line state and, in a
// hand-picked run, the user's pick.
inline PresaLivelloPre PresaLivello(const Variant &qta, const Variant &qtaEvasa, const Variant &statoRiga,
                                    const Variant &qtaDaEva, bool manuale, bool aperto)
{
    PresaLivelloPre p;
    p.chiuso = !manuale && Uguale(statoRiga, "E");
    p.aperta = QtaAperta(qta.toCurrency(), qtaEvasa.toCurrency());
    p.senzaResto = !aperto && NullaDaEvadere(qta.toDouble(), qtaEvasa.toDouble());
    p.q = p.senzaResto ? Currency{} : manuale ? qtaDaEva.toCurrency() : p.aperta;
    p.f = manuale && !p.senzaResto ? QtaPresa(qta, Variant(p.aperta), qtaDaEva).toCurrency() : p.q;
    return p;
}
