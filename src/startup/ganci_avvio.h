// Services that start-up and its shared windows call but that live in libraries built on top of
// this one (screen adaptation and context help of the window framework, the window services).
// The program plugs them in once before start-up (src/app); until then each falls back to a
// plain behaviour, so the shared windows also work in a program part that lacks them.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace GanciAvvio {

// Factor from the screen size (fills the screen width and height in pixels).
extern std::function<double(int &, int &)> calcFattRisVid;
// Screen adaptation of a window at its load (compute-only flag, factor by reference).
extern std::function<double(QWidget *, int, double &)> applicaRisVid;
// Usable screen height in twips.
extern std::function<long()> altezzaUtile;
// Context help: offered every key of the message window; true when the key was handled.
extern std::function<bool(int &keyCode, int shift, QWidget *finestra)> mostraHelp;

double CalcFattRisVid();
double ApplicaRisVid(QWidget *finestra, int soloCalcolo, double &fattore);
long AltezzaUtile();
bool MostraHelp(int &keyCode, int shift, QWidget *finestra);

}  // namespace GanciAvvio
