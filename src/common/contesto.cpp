/*
 * Answers parameter questions straight from the menu, or, while a nesting count is above zero,
 * through a process-wide hash filled at first request and emptied when the count returns to zero.
 */
#include "common/contesto.h"

#include <QHash>

#include "platform/menu/menu_client.h"

namespace comune {

namespace {
int livelloFissati = 0;

QHash<QString, Variant> &fissati()
{
    static QHash<QString, Variant> h;
    return h;
}
}  // namespace

Variant leggiParam(const QString &chiave)
{
    if (livelloFissati == 0)
        return menuClient().LeggiParam(chiave, Variant(QString()));
    QHash<QString, Variant> &h = fissati();
    const auto it = h.constFind(chiave);
    if (it != h.cend())
        return it.value();
    Variant v = menuClient().LeggiParam(chiave, Variant(QString()));
    // An empty answer is kept like any other.
    h.insert(chiave, v);
    return v;
}

ParametriFissati::ParametriFissati() { ++livelloFissati; }

ParametriFissati::~ParametriFissati()
{
    if (--livelloFissati == 0)
        fissati().clear();
}

}  // namespace comune
