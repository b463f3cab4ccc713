#include "common/contesto.h"

namespace comune {

ParametriComuni &parametriComuni()
{
    static ParametriComuni p;
    return p;
}

Variant leggiParam(const QString &chiave)
{
    const auto &f = parametriComuni().leggiParam;
    return f ? f(chiave) : Variant(QString());
}

}  // namespace comune
