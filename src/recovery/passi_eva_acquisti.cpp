// Steps of the recovery windows (group: eva_acquisti).
#include "recovery/passi.h"

FunzionePasso PassoEvaAcquisti(Passo) { return {}; }
