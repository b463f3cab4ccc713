#include "startup/avvio_globali.h"

QString gsModoAiuto;
bool gbSuonaMsg = false;
QString gsIdMenu;
QString gsParPrg;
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

double gdRisVidGenerale = 0;
double gdRisVidPersBase = 0;
double gdRisVidMsgCom = -2;

QString gsDataMinima = QStringLiteral("01/01/1900");
