// What the quote-line steps share inside the engine: the values of one call and of one line,
// the transaction of one unit of work and a few readings of the current rows.
#pragma once

#include "fulfilment/frame/colonne_riga.h"
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "commitments/impegni.h"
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
