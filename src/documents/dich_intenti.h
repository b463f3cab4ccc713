// The declaration-of-intent text of an invoice: the citation of the customer's declarations of
// intent (PdcDicIntenti rows, through a template with placeholders and conditional sections),
// or, for accounts without such rows, of the older declaration fields of PianoConti. "NO" when
// the customer has no declaration to cite; an empty text after an error (shown to the user).
#pragma once

#include <QString>

#include "platform/variant.h"

// psDicIntenti: the account's PianoConti.DicIntenti; enclosed in "§" it is the template, enclosed
// in "£" it replaces the template's "£" section. psChiave: the personal setting under "Fatture"
// that holds the template, psTestoDefault the template when that is empty. pvCodice: the
// declaration to cite; 0 or empty cites every active declaration of the account.
QString TestoDichIntenti(const QString &psGruppo, const QString &psMastro, const QString &psConto,
                         const QString &psDicIntenti, const QString &psChiave, const QString &psTestoDefault,
                         const Variant &pvCodice);

// Every section "§name§" … "§/name§" of the text: kept without its markers, or removed with its
// content.
QString TogliSezione(const QString &psTesto, const QString &psSezione, bool pbTieni);
