#include "startup/avvio_globali.h"

QString gsModoAiuto;
bool gbSuonaMsg = false;
QString gsIdMenu;
QString gsParPrgAgg;
QString gsProcCorr;
QString gsRigaComando;

QString gsTabTes;
QString gsTabDett;
QString gsTabLiv;
QString gsTabDettApp;
QString gsTabLivApp;
QString gsTipoDoc;

bool gbArrUnitIntermedio = false;

double gdRisVidMsgCom = -2;
