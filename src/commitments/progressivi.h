// The committed and ordered columns of an article's progressive rows (ArticoliProg) and the one
// way both postings change them: the row is edited, its value read and written back within the
// edit, and the save fails with 3197 when another user changed the row since it was read, so
// that two users posting the same article never lose each other's quantities (the caller's
// retry runs the row again).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/variant.h"

class scDbRs;

struct ColonneProgressivo {
    QString qta, valLire, valEuro;
    static ColonneProgressivo clienti();    // QtaImpCli, ValImpCliLire, ValImpCli
    static ColonneProgressivo fornitori();  // QtaOrdFor, ValOrdForLire, ValOrdFor
};

// Starts a new progressive row under the key with its key columns (year, warehouse, article and
// the two levels); the caller writes the rest and saves it.
void NuovoProgressivo(scDbRs &rs, const QString &chiave, const Variant &anno, const Variant &magazzino,
                      const Variant &articolo, const Variant &livello1, const Variant &livello2);

// Adds the three amounts to the current row under the key and saves it.
void AggiungiAlProgressivo(scDbRs &rs, const QString &chiave, const ColonneProgressivo &col, Currency qta,
                           Currency valLire, Currency valEuro);

// Adds the three amounts to the progressive rows of the article, warehouse and levels from year
// `anno` on (the years below), in one statement whose new values the engine computes from the
// row as it is at the write, so that two users posting the same article never lose each other's
// quantities. Amounts are summed as Currency (4 decimals), values always with their quantity,
// whatever the quantity comes to: the rows hold the sum of the open rows, as the recompute adds
// them up. The years are those the order posting moves for a line of year `anno`: for a line of
// the working year `annoCorr` or before, `anno` to the working year only (the order posting never
// carries such a line into a later year, whose rows hold the later orders alone); for a line of a
// later year, `anno` and every year after it. With `crea`, when no row of those years exists at
// all, the row of `anno` is created with the amounts. False when no row of those years was
// there, nor created.
bool PostaSuiProgressivi(int16_t anno, const QString &magazzino, const QString &articolo, const QString &livello1,
                         const QString &livello2, const ColonneProgressivo &col, Currency qta, Currency valLire,
                         Currency valEuro, bool togli, bool crea, int16_t annoCorr);

// Adds the three amounts (taking off with negative ones) to every progressive row of the
// article, warehouse and levels of the years from `da` to `a` (0: every later year) as they
// are, in one statement whose new values the engine computes from the row as it is at the
// write, so that two users posting the same article never lose each other's quantities. Then
// each year of `crea` (0: none) whose row is not there gets one, its key written as given and
// its columns the amounts. Amounts are summed as Currency (4 decimals).
void SommaAiProgressivi(int16_t da, int16_t a, const Variant &magazzino, const Variant &articolo,
                        const Variant &livello1, const Variant &livello2, const ColonneProgressivo &col, Currency qta,
                        Currency valLire, Currency valEuro, std::initializer_list<int16_t> crea);

// Tests: called once between the reading of a progressive row in the edit and its save.
void impostaPrimaDiSalvareProgressivo(std::function<void()> aggancio);
