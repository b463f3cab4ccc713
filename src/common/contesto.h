// What the common rules read of the program besides the start-up globals (startup/globals.h):
// the name of the company connection and the company parameters held by the menu.
#pragma once

#include <QString>

#include "platform/variant.h"

namespace comune {

// Name of the company database's connection, set when start-up opens it.
QString &nomeConn();

// A company parameter such as "Mag.GesTaglie" asked of the menu with an empty default.
Variant leggiParam(const QString &chiave);

}  // namespace comune
