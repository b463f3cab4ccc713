/*
 * Passes a call on to the plugged-in function when one is set; otherwise it answers with a neutral
 * value: factor 1.0, key not handled, or a height worked out from the screen.
 */
#include "startup/ganci_avvio.h"

#include "platform/ui/schermo.h"

namespace GanciAvvio {

std::function<double(int &, int &)> calcFattRisVid;
std::function<double(QWidget *, int, double &)> applicaRisVid;
std::function<long()> altezzaUtile;
std::function<bool(int &, int, QWidget *)> mostraHelp;

double CalcFattRisVid()
{
    int l = 0, a = 0;
    return calcFattRisVid ? calcFattRisVid(l, a) : 1.0;
}

double ApplicaRisVid(QWidget *finestra, int soloCalcolo, double &fattore)
{
    return applicaRisVid ? applicaRisVid(finestra, soloCalcolo, fattore) : 1.0;
}

long AltezzaUtile()
{
    if (altezzaUtile)
        return altezzaUtile();
    const DatiSchermo d = Schermo::dati();
    // bottom() is the last row inside the area, hence + 1.
    return long((d.disponibile.bottom() + 1 - d.geometria.top()) * Schermo::twipsPerPixel());
}

bool MostraHelp(int &keyCode, int shift, QWidget *finestra)
{
    return mostraHelp ? mostraHelp(keyCode, shift, finestra) : false;
}

}  // namespace GanciAvvio
