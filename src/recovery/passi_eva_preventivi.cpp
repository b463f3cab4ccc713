// Steps of the recovery windows (group: eva_preventivi).
#include "recovery/passi.h"

FunzionePasso PassoEvaPreventivi(Passo) { return {}; }
