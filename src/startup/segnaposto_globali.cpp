#include "startup/segnaposto_globali.h"

QString gsMotivoNoChiusura;
QPointer<QWidget> gfrmAiuto;
