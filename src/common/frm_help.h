// Context help of the windows: F1 shows the topic of the focused control (or of the nearest
// container, or of the window, that has one), Ctrl+F1 the contents and Alt+F1 the index of the
// program's help file. A control's topic is its "HelpContextID" property (below 1: none).
#pragma once

#include <QString>
#include <QWidget>

// The program's help file, from the "H" switch of the launch data (set at start-up).
// Handles F1 (key code 112): true when the key was handled, and the key code is then 0.
bool MostraHelp(int &keyCode, int shift, QWidget *finestra);
// The help file to use, or empty when there is no usable one.
QString FileHelp();
// The context id for the window's focused control.
long ContextIdAttivo(QWidget *finestra);
// The first context id among the control's containers, or 0.
long CercaContextId(QWidget *controllo);

void HelpSommario(QWidget *finestra, const QString &file);
void HelpIndice(QWidget *finestra, const QString &file);
void HelpContesto(QWidget *finestra, const QString &file, long contextId);

// Context id of a window or control (its "HelpContextID" property, 0 when not set).
long helpContextId(const QWidget *w);
void impostaHelpContextId(QWidget *w, long id);
