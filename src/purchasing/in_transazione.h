// One transaction around a step of the fulfilment: the fulfilment engines' shared helper.
#pragma once

#include "fulfilment/frame/in_transazione.h"
