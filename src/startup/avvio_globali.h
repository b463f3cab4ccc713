// Program-wide values that start-up sets: the command-line switches, the menu's process id,
// the order-table names, the screen factors, the lower date bound and the lookup options.
// The connection and ini values are in ini_db.h.
#pragma once

#include <QString>

extern QString gsModoAiuto;      // "p": handed to the lookup library
extern bool gbSuonaMsg;          // sound switch of the message window (always False)
extern QString gsIdMenu;         // switch "M": the menu that started the program
extern QString gsParPrg;         // switch "P" before its first blank: prefix of screen keys
extern QString gsParPrgAgg;      // switch "P" after its first blank: key of the first window
extern QString gsProcCorr;       // the menu's answer to "PrepProcCorr", then to "AddSeg"
extern QString gsFileHelpPrg;    // the launch data's "H" switch: the program's help file

// Order tables the commitment posting builds its statements from, and the order kind.
extern QString gsTabTes;
extern QString gsTabDett;
extern QString gsTabLiv;
extern QString gsTabDettApp;
extern QString gsTabLivApp;
extern QString gsTipoDoc;

extern bool gbArrUnitIntermedio;

// Screen factors: -1 no adaptation, -2 take it from the next level, 0 compute it from the
// screen, a positive value is the factor.
extern double gdRisVidGenerale;
extern double gdRisVidPersBase;
extern double gdRisVidMsgCom;

extern QString gsDataMinima;     // lower bound of date fields, "dd/mm/yyyy"
