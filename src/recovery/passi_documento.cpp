// Steps of the recovery windows (group: documento).
#include "recovery/passi.h"

FunzionePasso PassoDocumento(Famiglia, Passo) { return {}; }
