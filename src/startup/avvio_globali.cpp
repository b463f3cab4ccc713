#include "startup/avvio_globali.h"

// gsParPrg, gdRisVidGenerale, gdRisVidPersBase and gsDataMinima are defined by the window
// framework (common/frm_provvisorio.cpp), which reads them.

QString gsModoAiuto;
bool gbSuonaMsg = false;
QString gsIdMenu;
QString gsParPrgAgg;
QString gsProcCorr;
QString gsFileHelpPrg;

QString gsTabTes;
QString gsTabDett;
QString gsTabLiv;
QString gsTabDettApp;
QString gsTabLivApp;
QString gsTipoDoc;

bool gbArrUnitIntermedio = false;

double gdRisVidMsgCom = -2;
