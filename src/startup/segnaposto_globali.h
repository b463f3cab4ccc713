// PROVISIONAL: the lookup window that start-up takes from the lookup library (AiutoLib.FrmAiuto);
// declared here until start-up sets it.
#pragma once

#include <QPointer>
#include <QWidget>

extern QPointer<QWidget> gfrmAiuto;
