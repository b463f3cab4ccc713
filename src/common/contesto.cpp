#include "common/contesto.h"

#include "platform/menu/menu_client.h"

namespace comune {

QString &nomeConn()
{
    static QString nome;
    return nome;
}

Variant leggiParam(const QString &chiave)
{
    return menuClient().LeggiParam(chiave, Variant(QString()));
}

}  // namespace comune
