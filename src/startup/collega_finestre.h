// What the window framework reads of the program through its hooks: the ini reader, the
// personal settings and the messages to the menu.
#pragma once

#include <QString>

#include "platform/variant.h"

void CollegaFrameworkFinestre();
// LeggiPersonal with a default, as the framework calls it.
Variant LeggiPersonalPerFinestre(const QString &sezione, const QString &chiave, const Variant &predefinito);
