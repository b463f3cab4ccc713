/*
 * Holds the storage of the program-wide values and a function that assigns the start values again.
 * The values are plain shared variables with no locking, written by LeggiParAzie and other
 * start-up code and read elsewhere.
 */
#include "programma/globals.h"

QString gsNomeConn;
// The QPointer does not own the window and turns null when it is destroyed, so test it before each
// use.
QPointer<QWidget> gfrmAiuto;

VbDate gtDataMenu;
QString gsDescAzie;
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
int32_t glColErrore = 0;
int32_t glColNormale = 0;
int32_t glColBackGotFocus = 0;
int32_t glColBackLostFocus = 0;
int32_t glColBackForm = 0;
QString gsStatoFinestra;
QString gsArrotIvaEuro;
QString gsTastierinoVirgola;
QString gsDecodHelpAbil;
bool gbDecodHelpPersKey = false;
QString gsFormatoData;
QString gsNomeDb;

QString gsParPrg;
QString gsDataMinima = QStringLiteral("01/01/1900");
double gdRisVidGenerale = 0;
double gdRisVidPersBase = 0;
QString gsFileHelp;

bool gbInChiusura = false;
QString gsMotivoNoChiusura;
QString gsLanciaKeyPrim;
QString gsLanciaKeySec;

// The start values are written twice, in the definitions above and here. A change to one of them
// has to be made in both places.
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
    gsParPrg.clear();
    // Reset to its literal and not cleared, because its start value is a date text.
    gsDataMinima = QStringLiteral("01/01/1900");
    gdRisVidGenerale = 0;
    gdRisVidPersBase = 0;
    gsFileHelp.clear();
    gbInChiusura = false;
    gsMotivoNoChiusura.clear();
    gsLanciaKeyPrim.clear();
    gsLanciaKeySec.clear();
}
