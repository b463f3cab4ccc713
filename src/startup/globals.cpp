#include "startup/globals.h"

// The description, the colours, the window state, the keypad, lookup and closing flags are
// defined once by the window framework (common/frm_provvisorio.cpp), which this library builds
// on; the rest are defined here.

VbDate gtDataMenu;
int16_t giNumDecQta = 0;
QString gsMonetaDitta;
QString gsCodLira;
QString gsCodEuro;
QString gsOperCambio;
QString gsCambioLiraEuro;
int16_t giNumDecLire = 0;
int16_t giNumDecGestLire = 0;
int16_t giNumDecEuro = 0;
int16_t giNumDecGestEuro = 0;
int16_t giNumDecQtaArr = 0;
QString gsArrotIvaEuro;
QString gsFormatoData;
QString gsNomeDb;

QString gsMotivoNoChiusura;
QString gsLanciaKeyPrim;
QString gsLanciaKeySec;

void AzzeraGlobaliAvvio()
{
    gtDataMenu = VbDate();
    gsDescAzie.clear();
    giNumDecQta = 0;
    gsMonetaDitta.clear();
    gsCodLira.clear();
    gsCodEuro.clear();
    gsOperCambio.clear();
    gsCambioLiraEuro.clear();
    giNumDecLire = giNumDecGestLire = giNumDecEuro = giNumDecGestEuro = 0;
    giNumDecQtaArr = 0;
    glColErrore = glColNormale = glColBackGotFocus = glColBackLostFocus = glColBackForm = 0;
    gsStatoFinestra.clear();
    gsArrotIvaEuro.clear();
    gsTastierinoVirgola.clear();
    gsDecodHelpAbil.clear();
    gbDecodHelpPersKey = false;
    gsFormatoData.clear();
    gsNomeDb.clear();
    gbInChiusura = false;
    gsMotivoNoChiusura.clear();
    gsLanciaKeyPrim.clear();
    gsLanciaKeySec.clear();
}
