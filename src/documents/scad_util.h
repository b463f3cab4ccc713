// The payment schedule: the due dates and amounts of a document's instalments from its payment
// terms (Pagamenti) and the customer's excluded months (PianoConti), with on request a charge
// per instalment (the stamp of a bill) that is a percentage of the instalment, rounded and
// clamped. Nothing is written and nothing is shown: results and errors go back through the
// arguments. One call at a time (the error list is module state, reset by every call).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/variant.h"

// Charge modes of CalcScadenze.
namespace ModoSpeseScad {
constexpr int16_t Nessuna = 0;   // no charges
constexpr int16_t Calcolate = 1; // worked out here into pvSpeseScad and added to each instalment
constexpr int16_t Date = 2;      // given by the caller in pvSpeseScad: taken off the amount, then added back
}  // namespace ModoSpeseScad

// Arrays are indexed 0..N, instalment i being element i; element 0 stays zero. An output that
// an outcome does not write keeps the caller's value (see the notes at each outcome in the
// source). A `Periodicita` other than M, G, T or A is reported as an error of the call.
void CalcScadenze(const VbDate &ptDataDoc, double pdImporto, double pdIva, const QString &psPagamento,
                  const QString &psGruppo, const QString &psMastro, const QString &psConto, int16_t piNumDec,
                  std::vector<VbDate> &ptScad, std::vector<double> &pdRate, int16_t &piNumScad,
                  int16_t &piNumErr, QString &psErrori, int16_t piModo, Currency puPerc,
                  std::vector<double> &pvSpeseScad, Currency puArrot, const QString &psArrot, double pdMin,
                  double pdMax, VbDate &ptDecorrenza);

// The module's error list: one entry per error up to 30, then 14 dots at the 31st; the count
// goes on counting. CalcScadenze resets it at its start.
void AccodaErrScad(long plNumErr, const QString &psTesto);
int16_t NumErroriScad();
const QString &ErroriScad();

// The charge clamped: raised to the minimum, else lowered to the maximum, each bound only when
// above 0; compared at 8 decimals.
double LimitaImporto(double pdMin, double pdMax, double pdImporto);
