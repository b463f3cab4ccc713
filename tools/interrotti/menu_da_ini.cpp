/*
 * Looks a parameter up in m_stato; a missing key gives predefinito.
 */
#include "menu_da_ini.h"

Variant MenuDaIni::LeggiParam(const QString &chiave, const Variant &predefinito)
{
    const std::optional<QString> v = m_stato.parametro(chiave);
    return v ? Variant(*v) : predefinito;
}
