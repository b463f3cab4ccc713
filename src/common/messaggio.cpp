/*
 * Passes a message request to the handler held in a function-local static, or answers 0 while none
 * is set.
 */
#include "common/messaggio.h"

namespace comune {

namespace {
MostraMessaggioFn &porta()
{
    static MostraMessaggioFn fn;
    return fn;
}
}  // namespace

void impostaMostraMessaggio(MostraMessaggioFn fn)
{
    porta() = std::move(fn);
}

int mostraMessaggio(const RichiestaMessaggio &richiesta)
{
    const auto &fn = porta();
    return fn ? fn(richiesta) : 0;
}

}  // namespace comune
