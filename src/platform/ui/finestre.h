// The program's collection of loaded windows, in the order they were loaded: the hidden main
// window first, then work windows, message and lookup windows. A window joins when its load
// begins and leaves when it is unloaded; a deleted window leaves by itself.
#pragma once

#include <QList>
#include <QWidget>

namespace Finestre {

void registra(QWidget *finestra);  // a window already in the list keeps its place
void rimuovi(QWidget *finestra);
bool caricata(const QWidget *finestra);
QList<QWidget *> caricate();  // positions from 0, in load order
int conta();

}  // namespace Finestre
