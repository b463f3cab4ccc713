/*
 * Defines the shared lookup-window pointer, which becomes null when that window is destroyed.
 */
#include "startup/segnaposto_globali.h"

QPointer<QWidget> gfrmAiuto;
