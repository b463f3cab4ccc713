// The program's collection of loaded windows, in the order they were loaded: the hidden main
// window first, then work windows, message and lookup windows. A window joins when its load
// begins and leaves when it is unloaded; a deleted window leaves by itself.
#pragma once

#include <QList>
#include <QWidget>

class QDialog;

namespace Finestre {

void registra(QWidget *finestra);  // a window already in the list keeps its place
void rimuovi(QWidget *finestra);
bool caricata(const QWidget *finestra);
QList<QWidget *> caricate();  // positions from 0, in load order
int conta();

// Shows `dialogo` modally (a message, a question, a lookup) and answers its result. When it
// closes, the window it opened over is active again, with the focus on the control that had
// it: a desktop without a window manager gives the activation back to no window, and the keys
// would then reach none. The window it opens over is the active one; or, while the activation
// that an earlier modal window gave back is still on its way (a second message right after the
// first), the window that one gave it back to; else its parent's window in sight.
int eseguiModale(QDialog &dialogo);

}  // namespace Finestre
