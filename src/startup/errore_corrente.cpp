/*
 * Rethrows the exception in flight to sort it by type.
 */
#include "startup/errore_corrente.h"

#include <exception>

ErroreCorrente ErroreCorrente::leggi()
{
    std::exception_ptr p = std::current_exception();
    // Rethrowing a null pointer is undefined, so the no-error case leaves here.
    if (!p)
        return {};
    try {
        std::rethrow_exception(p);
    } catch (const VbError &e) {
        return da(e);
    } catch (const std::exception &e) {
        return {440, QString::fromUtf8(e.what()), {}};
    } catch (...) {
        return {440, QStringLiteral("Errore sconosciuto"), {}};
    }
}
