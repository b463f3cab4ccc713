// Program-wide values that start-up sets: the command-line switches, the menu's process id,
// the order-table names, the screen factors, the lower date bound and the lookup options.
// The connection and ini values are in ini_db.h, the company parameters in globals.h.
#pragma once

#include <QString>

#include "programma/globals.h"  // gsParPrg, gdRisVidGenerale, gdRisVidPersBase, gsDataMinima

extern QString gsModoAiuto;      // "p": handed to the lookup library
extern bool gbSuonaMsg;          // sound switch of the message window (always False)
extern QString gsIdMenu;         // switch "M": the menu that started the program
extern QString gsParPrgAgg;      // switch "P" after its first blank: key of the first window
extern QString gsProcCorr;       // the menu's answer to "PrepProcCorr", then to "AddSeg"
extern QString gsRigaComando;    // the program's command line, the switches as written

// Order tables the commitment posting builds its statements from, and the order kind.
extern QString gsTabTes;
extern QString gsTabDett;
extern QString gsTabLiv;
extern QString gsTabDettApp;
extern QString gsTabLivApp;
extern QString gsTipoDoc;
// Points the order tables and the kind at the sales orders ("O", OrdVenTest, OrdVenDett, ...),
// as start-up leaves them.
void ImpostaTabelleOrdiniVendita();

extern bool gbArrUnitIntermedio;

// Screen factor of the message window (-1 no adaptation, -2 from the next level, 0 computed
// from the screen, a positive value is the factor); the others are in globals.h.
extern double gdRisVidMsgCom;
