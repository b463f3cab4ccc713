// The error list of a fulfilment run: the first 30 errors in full, then one row of 14 dots;
// the counter counts every error. Each engine gives the ending of its entries.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class VbError;

// Appends "Errore n°" number " : " text " in " step, the ending and a line break.
void AccodaErroreRun(QString &psErrori, int16_t &piNumErrori, long plNumero, const QString &psTesto,
                     const QString &psPasso, const QString &psFinale);

// Shows the run's error list (`mostra`) when the run stops on an error. The wait for the disk
// that comes before any message may fail there (the connection lost meanwhile): that failure is
// then one more error of the run, added with `aggiungi`, and the list is shown with it; nothing
// of it leaves the run.
void MostraErroriRun(const std::function<void()> &mostra, const std::function<void(const VbError &)> &aggiungi);
