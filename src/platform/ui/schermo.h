// The screen as the window framework measures it: the primary screen's size and the part of it
// left free by panels (a taskbar), in pixels, and its resolution; and, on a desk of several
// screens, the one a window opens on. Window sizes are reckoned in
// twips, 1440 to the inch: at 96 dots per inch a pixel is 15 twips. Tests replace the source
// to try other screens.
#pragma once

#include <optional>

#include <QMargins>
#include <QRect>
#include <functional>

class QWidget;

struct DatiSchermo {
    QRect geometria;    // the whole screen, pixels
    QRect disponibile;  // the screen less the panels docked on its edges, pixels
    double dpi = 96.0;  // logical dots per inch
};

namespace Schermo {

DatiSchermo dati();
// Replaces the source of the screen data (an empty function puts back the primary screen's).
void impostaSorgente(std::function<DatiSchermo()> sorgente);
// The screen a window opens on, on a desk of several screens: its parent's when it has one in
// sight (a dialog opens over the window it belongs to), else the one its place lies on (the
// centre of its outer rectangle), else the nearest. The primary screen's data are dati()'s.
// Without a window: the primary screen's.
DatiSchermo datiDi(const QWidget *finestra);

// Moves a window so that its outer rectangle (frame included) lies in the middle of the whole
// screen that `sopra`, the window it opens over, is on (datiDi; the primary one without it).
void centraSulloSchermoDi(QWidget *finestra, const QWidget *sopra);

double twipsPerPixel();  // 1440 / dpi
// A design measure in twips as the nearest whole number of pixels, and a design rectangle so.
int pixel(double twips);
QRect rettangolo(int sinistra, int alto, int larghezza, int altezza);
int larghezzaPixel();
int altezzaPixel();

// The frame the window system puts round a top-level window, on each side. A window not yet
// shown has none yet (it comes as the window is mapped): it is taken to be as wide as the frame
// of a window already in sight. So is a window the window manager has taken its frame from as
// it hid it, whose outer rectangle the toolkit may then report as a single pixel.
QMargins cornice(const QWidget *finestra);
// The frame between a window's inner rectangle and its outer one; none (std::nullopt) when the
// outer one does not hold the inner one, which no frame does.
std::optional<QMargins> corniceTra(const QRect &interno, const QRect &esterno);
// Where a window whose outer rectangle (frame included) is `esterno` goes to lie inside `area`:
// moved as little as it takes, never resized. One larger than the area keeps its top left
// corner on the area's, so its title and first fields stay in sight.
QRect dentro(const QRect &esterno, const QRect &area);
// Every window the program shows from now on opens inside the usable part (less its panels) of
// the screen it opens on (datiDi): a window placed over another, or at a design place, that
// would run past an edge is moved back onto that screen as it shows. Installed once on the
// application, which must exist.
void tieniFinestreDentro();

}  // namespace Schermo
