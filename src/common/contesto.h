// What the common rules read of the program's state: the company's currency settings and
// decimals loaded at start-up, the user's VAT rounding setting, the company connection and the
// company parameters held by the menu. Start-up fills it once; tests set what a case needs.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/variant.h"

namespace comune {

struct ParametriComuni {
    QString gsMonetaDitta = QStringLiteral("Euro");
    QString gsCodLira = QStringLiteral("L.");
    QString gsCodEuro = QStringLiteral("Euro");
    QString gsOperCambio = QStringLiteral("/");
    QString gsCambioLiraEuro = QStringLiteral("1936,27");
    int16_t giNumDecLire = 0;
    int16_t giNumDecEuro = 2;
    int16_t giNumDecQtaArr = 0;
    QString gsArrotIvaEuro = QStringLiteral("A");
    QString gsNomeConn;
    // The menu's company parameter under a key such as "Mag.GesTaglie", empty when not set.
    std::function<Variant(const QString &)> leggiParam;
};

ParametriComuni &parametriComuni();

// A company parameter asked of the menu with an empty default.
Variant leggiParam(const QString &chiave);

}  // namespace comune
