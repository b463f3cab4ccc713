// The error list of a fulfilment run: the first 30 errors in full, then one row of 14 dots;
// the counter counts every error. Each engine gives the ending of its entries.
#pragma once

#include <QString>
#include <cstdint>

// Appends "Errore n°" number " : " text " in " step, the ending and a line break.
void AccodaErroreRun(QString &psErrori, int16_t &piNumErrori, long plNumero, const QString &psTesto,
                     const QString &psPasso, const QString &psFinale);
