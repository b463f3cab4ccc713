// The currencies of the test company: a Euro company, the Lira as "L." with the fixed rate
// "1936,27" applied with "/".
#pragma once

#include "programma/globals.h"

inline void ImpostaValuteProva()
{
    gsMonetaDitta = QStringLiteral("Euro");
    gsCodLira = QStringLiteral("L.");
    gsCodEuro = QStringLiteral("Euro");
    gsOperCambio = QStringLiteral("/");
    gsCambioLiraEuro = QStringLiteral("1936,27");
}
