// The run-time error being handled, read the way the error displays read it: inside a catch
// block it is the exception in flight (a VbError keeps its number, description and source; any
// other exception counts as error 440 with its text); outside one there is none (number 0).
#pragma once

#include <QString>

#include "platform/errors.h"

struct ErroreCorrente {
    long numero = 0;
    QString descrizione;
    QString origine;

    static ErroreCorrente leggi();
    static ErroreCorrente da(const VbError &e) { return {e.numero(), e.descrizione(), e.origine()}; }
};
