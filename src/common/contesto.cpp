#include "common/contesto.h"

#include "platform/menu/menu_client.h"

namespace comune {

Variant leggiParam(const QString &chiave)
{
    return menuClient().LeggiParam(chiave, Variant(QString()));
}

}  // namespace comune
