// One unit of work of a fulfilment step in one transaction of the company connection: all of
// its writes or none.
#pragma once

#include "platform/errors.h"
#include "startup/transazioni.h"

// Runs the steps of one unit of work in one transaction: all of them or none.
template <class F>
void InTransazione(F &&passi)
{
    IniziaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString());
    try {
        passi();
        ConfermaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString());
    } catch (...) {
        ErroriIgnorati ignora;
        ignora([] { AnnullaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString()); });
        throw;
    }
}
