// Launching the program as the menu does: its path and command line come from the StatoMenu;
// the program is told which menu name to look for when it is not the default one.
#pragma once

#include <QProcess>
#include <QString>

#include "menuserver/stato_menu.h"

// Starts the program; its output goes to the server's own. Raises 53 when the ini names no
// program, and 75 (path/file access error) when it cannot be started.
QProcess *lanciaProgramma(const StatoMenu &stato, const QString &servizio, QObject *parent);
