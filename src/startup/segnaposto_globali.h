// PROVISIONAL: program-wide values and services that start-up will own (the lookup window it
// takes from the lookup library, the connection splash, the standard error box); declared here
// until they land.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/errors.h"

// The lookup library's lookup window.
extern QPointer<QWidget> gfrmAiuto;

namespace GanciAvvio {
// Unloads the connection splash frmConn; unset: nothing to unload.
extern std::function<void()> scaricaFrmConn;
// MsgErrore: the error in the standard message box; unset: the message window with "&Ok".
extern std::function<void(const VbError &)> msgErrore;
}  // namespace GanciAvvio

void ScaricaFrmConn();
void MsgErrore(const VbError &errore);
