// The company parameters held by the menu, as the common rules ask for them.
#pragma once

#include <QString>

#include "platform/variant.h"

namespace comune {

// A company parameter such as "Mag.GesTaglie" asked of the menu with an empty default.
Variant leggiParam(const QString &chiave);

// While an instance lives, leggiParam asks the menu for each parameter once and answers it
// again from memory: for a stretch of work that reads the same parameters for every row it
// posts (one order's save), where each question is a call to another process. The stretch sees
// the parameters as they were when it first asked, as if a change made meanwhile had come after
// it. Instances nest; the memory goes with the outermost.
class ParametriFissati {
public:
    ParametriFissati();
    ~ParametriFissati();
    ParametriFissati(const ParametriFissati &) = delete;
    ParametriFissati &operator=(const ParametriFissati &) = delete;
};

}  // namespace comune
