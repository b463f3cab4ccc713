// Test helper: the number of the VbError a call raises, 0 when it raises none.
#pragma once

#include "platform/errors.h"

template <class F>
long numeroErrore(F &&f)
{
    try {
        f();
    } catch (const VbError &e) {
        return e.numero();
    }
    return 0;
}
