/*
 * Storage for the start-up globals: the texts start empty, and the order-table names stay so until
 * ImpostaTabelleOrdiniVendita sets them together with the kind.
 */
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

void ImpostaTabelleOrdiniVendita()
{
    gsTipoDoc = QStringLiteral("O");
    gsTabTes = QStringLiteral("OrdVenTest");
    gsTabDett = QStringLiteral("OrdVenDett");
    gsTabLiv = QStringLiteral("OrdVenLiv");
    gsTabDettApp = QStringLiteral("OrdVenDettApp");
    gsTabLivApp = QStringLiteral("OrdVenLivApp");
}

bool gbArrUnitIntermedio = false;

// Until something sets it, -2 leaves the factor to the next level.
double gdRisVidMsgCom = -2;
