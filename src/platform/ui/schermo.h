// The screen as the window framework measures it: the primary screen's size and the part of it
// left free by panels (a taskbar), in pixels, and its resolution. Window sizes are reckoned in
// twips, 1440 to the inch: at 96 dots per inch a pixel is 15 twips. Tests replace the source
// to try other screens.
#pragma once

#include <QRect>
#include <functional>

struct DatiSchermo {
    QRect geometria;    // the whole screen, pixels
    QRect disponibile;  // the screen less the panels docked on its edges, pixels
    double dpi = 96.0;  // logical dots per inch
};

namespace Schermo {

DatiSchermo dati();
// Replaces the source of the screen data (an empty function puts back the primary screen's).
void impostaSorgente(std::function<DatiSchermo()> sorgente);

double twipsPerPixel();  // 1440 / dpi
// A design measure in twips as the nearest whole number of pixels, and a design rectangle so.
int pixel(double twips);
QRect rettangolo(int sinistra, int alto, int larghezza, int altezza);
int larghezzaPixel();
int altezzaPixel();

}  // namespace Schermo
