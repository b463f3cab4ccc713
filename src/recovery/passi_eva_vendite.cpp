// Steps of the recovery windows (group: eva_vendite).
#include "recovery/passi.h"

FunzionePasso PassoEvaVendite(Passo) { return {}; }
