// PROVISIONAL: program-wide values and services that the start-up and lookup libraries will own
// (the reason of a refused close, the lookup window, the connection splash, the standard error
// box); declared here until they land.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/errors.h"

// Why the last closing pass was refused ("Maschera Modal"); empty when none.
extern QString gsMotivoNoChiusura;
// The lookup library's lookup window (members used by name: HideFrm, ofrmAttiva, ButtonComando).
extern QPointer<QWidget> gfrmAiuto;

namespace GanciAvvio {
// Unloads the connection splash frmConn; unset: nothing to unload.
extern std::function<void()> scaricaFrmConn;
// MsgErrore: the error in the standard message box; unset: the message window with "&Ok".
extern std::function<void(const VbError &)> msgErrore;
}  // namespace GanciAvvio

void ScaricaFrmConn();
void MsgErrore(const VbError &errore);
