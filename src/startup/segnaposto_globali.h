// PROVISIONAL: program-wide values of the close and of the lookup window that the start-up and
// lookup libraries will own; declared here until they land.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Why the last closing pass was refused ("Maschera Modal"); empty when none.
extern QString gsMotivoNoChiusura;
// The lookup library's lookup window (members used by name: HideFrm, ofrmAttiva, ButtonComando).
extern QPointer<QWidget> gfrmAiuto;
