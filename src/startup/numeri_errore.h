// The error number as the program compares and shows it (the utility library's mapping of
// engine codes; our errors already carry the program's numbers).
#pragma once

inline long NumErrore(long numero) { return numero; }
