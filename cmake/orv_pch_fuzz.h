// The sanitized fuzz target's precompiled headers: the tests' own, built at its flags.
#pragma once

#include "orv_pch_prove.h"
