// The dispatch of one listed lock as a recovery window runs it, without the window: the list
// row of the order (or quote) `numero`, the first one when it has several.
#pragma once

#include <gtest/gtest.h>

#include "recovery/elenco_lock.h"
#include "recovery/ripristino_lock.h"

inline EsitoElabora ElaboraRigaDi(Famiglia fam, int32_t numero)
{
    const ConfigRipristino &c = configRipristino(fam);
    scDbRs rs;
    QString k;
    for (const RigaElenco &r : LeggiElencoLock(c, rs, k)) {
        if (r.numero != numero)
            continue;
        RipristinoLock lock(fam);
        return lock.Elabora(CelleElenco(c, r));
    }
    ADD_FAILURE() << "order " << numero << " not listed";
    return EsitoElabora::Errore;
}
