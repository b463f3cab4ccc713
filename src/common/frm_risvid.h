// Screen-resolution adaptation: windows are laid out for an 800 x 600 screen; at load a window
// gets one factor (from the "Risoluzione Video" settings or the screen size), lowered where the
// enlarged window would pass the bottom or right edge of the usable screen, and its size, font
// and controls are scaled by it. Sizes are reckoned in twips (15 to the pixel at 96 dpi); the
// screen and its panels come from Qt's screen and available geometry.
#pragma once

#include <QWidget>

// Factor from the screen size; fills the screen width and height in pixels.
double CalcFattRisVid(int &larghezza, int &altezza);
// The taskbar (the panel that reserves a strip of the screen): true when none reserves space
// (auto-hidden). Edge 0 left, 1 top, 2 right, 3 bottom, -1 unknown; rectangle in pixels.
bool LeggiBarraApp(int &bordo, int &sempreInPrimoPiano, long &alto, long &sinistra, long &destra, long &basso);
// Usable screen height in twips: the screen less a visible taskbar at the bottom.
long AltezzaUtile();
// Chooses, fits and applies the factor (in/out; -2: from the settings). Returns the factor
// applied, or 1 when the window is left as designed.
double ApplicaRisVid(QWidget *finestra, int soloCalcolo, double &fattore);
// Scales the window and its controls by the factor.
void AdattaControlli(QWidget *finestra, double fattore);
// Where a window opens once it has its size: a window placed by its design (moved before its
// load) keeps that place, which the adaptation never changes; any other is centred on the
// usable screen, again at every load.
void PosizionaFinestra(QWidget *finestra);
