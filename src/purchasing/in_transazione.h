// One transaction around a step of the fulfilment: committed when the step ends, rolled back
// when it raises, the error then let go to the caller.
#pragma once

#include "platform/errors.h"
#include "startup/transazioni.h"

template <class F>
void InTransazione(F &&passo)
{
    IniziaTrans();
    try {
        passo();
        ConfermaTrans();
    } catch (...) {
        ErroriIgnorati err;
        err([] { AnnullaTrans(); });
        throw;
    }
}
