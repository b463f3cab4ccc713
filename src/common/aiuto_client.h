// The program's side of the code-lookup library: the lookup window for a code field (ApriAiuto,
// with the user's column list and pass-through setting), the check of a code field that opens
// the lookup by itself when the code does not exist (DecodArtConto, DecodCodice), the reading
// of columns of a coded record (DecodCampi) and the other decodes passed through (DecodVarie).
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include "platform/variant.h"

// Opens the lookup for a code field on a function key F2 to F12 (113 to 123) or a negative
// (program's own) key; any other key does nothing and answers Empty. scelto receives 0 when
// nothing was chosen. colonneAgg come before the user's column list.
Variant ApriAiuto(const QString &id, QWidget *codice, QWidget *descrizione, int keyCode,
                  const Variant &valore = Variant::missing(), int *scelto = nullptr, const QString &colonneAgg = {},
                  const Variant &valore8 = Variant(int16_t(0)), const QString &filtro = {});

// Checks a code field and shows its description; a code that does not exist opens the lookup
// (DecodCodice) unless the field is empty or a no-lookup flag is -1.
Variant DecodArtConto(const QString &id, QWidget *codice, QWidget *descrizione, const Variant &valore = Variant::missing(),
                      int noRicerca = 0, const Variant &valore6 = Variant(int16_t(0)), const QString &testo7 = {},
                      Variant *valore8 = nullptr, const QString &filtro = {}, int noRicerca2 = 0, int cedi = 0);

// The decode with the automatic lookup: the decode result, or False when the lookup opened by
// itself and nothing was chosen. aperto receives -1 when the lookup was opened.
Variant DecodCodice(const QString &id, QWidget *codice, QWidget *descrizione, const Variant &valore, int noRicerca,
                    const Variant &valore6, const QString &testo7, Variant *valore8, const QString &filtro,
                    const QString &colonneAgg, const Variant &valore11, const Variant &filtroRicerca, int keyCode,
                    int ricercaConsentita, const QString &testoDurante, int *aperto, int cediPrima,
                    QObject *nonUsato, int cedi);

// Reads named columns of a coded record: the names in campi become the record's values. 0 read,
// -1 no such record (campi unchanged), 1 read error. For "Articolo" the user's setting
// "Articoli"/"NoDecInattivi" "S" leaves out inactive articles.
Variant DecodCampi(const QString &id, const Variant &codice, QString &descrizione, const Variant &valore, int valore5,
                   int valore6, const QString &testo7, int valore8, QList<Variant> &campi, const QString &filtro = {});
Variant DecodCampi(const QString &id, const Variant &codice, QList<Variant> &campi, const QString &filtro = {});
// One column: its name in, its value out.
Variant DecodCampi(const QString &id, const Variant &codice, Variant &campo, const QString &filtro = {});

// The other decodes of the library, passed through (the exchange rate of a currency on a date).
Variant DecodVarie(const Variant &a, const Variant &b, Variant &c, const Variant &d);

// Forgets the "NoDecInattivi" setting read once (a new run reads it again).
void azzeraDecodCampi();
