// The company parameters held by the menu, as the common rules ask for them.
#pragma once

#include <QString>

#include "platform/variant.h"

namespace comune {

// A company parameter such as "Mag.GesTaglie" asked of the menu with an empty default.
Variant leggiParam(const QString &chiave);

}  // namespace comune
