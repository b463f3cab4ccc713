// Cascading discounts: a discount written as text ("10+5-2", each term applied to what the
// previous ones left, a "-" term being a surcharge) and its single equivalent percentage.
#pragma once

#include <QString>

// True when the text is a valid discount: digits, "+", "-", blanks and the decimal comma only,
// and never two signs in a row once blanks are removed. An empty text is valid.
bool VerificaSconto(const QString &psSconto);

// The percentage equivalent to `pdSconto` followed by the terms of `psSconto`, rounded to
// `piNumDec` decimals (-999: not rounded). An empty text gives `pdSconto` unrounded; an invalid
// text, or one that cannot be worked, sets *pbErrore and gives `pdSconto`.
double CalcSconto(const QString &psSconto, bool *pbErrore = nullptr, double pdSconto = 0.0,
                  int piNumDec = 6);
