#include "platform/ui/schermo.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Schermo {
namespace {
std::function<DatiSchermo()> &sorgente()
{
    static std::function<DatiSchermo()> s;
    return s;
}
}  // namespace

DatiSchermo dati()
{
    if (sorgente())
        return sorgente()();
    DatiSchermo d;
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        d.geometria = s->geometry();
        d.disponibile = s->availableGeometry();
        d.dpi = s->logicalDotsPerInch();
    }
    if (d.dpi <= 0)
        d.dpi = 96.0;
    return d;
}

void impostaSorgente(std::function<DatiSchermo()> s) { sorgente() = std::move(s); }

double twipsPerPixel() { return 1440.0 / dati().dpi; }

int pixel(double twips) { return int(std::lround(twips / twipsPerPixel())); }

QRect rettangolo(int sinistra, int alto, int larghezza, int altezza)
{
    return QRect(pixel(sinistra), pixel(alto), pixel(larghezza), pixel(altezza));
}
int larghezzaPixel() { return dati().geometria.width(); }
int altezzaPixel() { return dati().geometria.height(); }

}  // namespace Schermo
