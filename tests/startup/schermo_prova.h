// A fixed screen for the window tests: 1024 x 768 pixels at 96 dpi (15 twips to the pixel),
// with a 40-pixel panel at the bottom.
#pragma once

#include "platform/ui/schermo.h"

struct SchermoProva {
    SchermoProva(int larghezza = 1024, int altezza = 768, int pannello = 40)
    {
        Schermo::impostaSorgente([=] {
            DatiSchermo d;
            d.geometria = QRect(0, 0, larghezza, altezza);
            d.disponibile = QRect(0, 0, larghezza, altezza - pannello);
            d.dpi = 96;
            return d;
        });
    }
    ~SchermoProva() { Schermo::impostaSorgente({}); }
};
