// Article variants and their data: the level condition of the article tables (no level is
// stored as "~ç~"), the stock sums of an article's progressives, the validity chain of an
// article's prices in a price list, and the warning about a promotional price.
#pragma once

#include <QString>

#include "platform/db/driver.h"
#include "platform/variant.h"

class scDbRs;

// The stored form of one level of an article table (progressives, costs, price lists, supplier
// data): the level as read, leading blanks kept; "~ç~" when it is empty or blanks only.
QString LivelloMemorizzato(const QString &psLivello);

// The levels a row of an article table is stored and looked up under, each level on its own:
// its stored form when the company manages levels (`pbGesTaglie`), the level was given (not
// missing nor Null), `pbNoLivelli` is off and the article has that many levels or `pbForza` is
// on; otherwise "~ç~". Every reader and writer of those tables goes through here, so that a row
// written is found again.
struct CoppiaLivelli {
    QString livello1;
    QString livello2;
};
CoppiaLivelli LivelliArticolo(bool pbGesTaglie, int piNumLivelli, const Variant &pvLivello1,
                              const Variant &pvLivello2, bool pbNoLivelli, bool pbForza);
// The same, the company's setting "Mag.GesTaglie" read.
CoppiaLivelli LivelliArticolo(int piNumLivelli, const Variant &pvLivello1, const Variant &pvLivello2,
                              bool pbNoLivelli = false, bool pbForza = false);

// " And Livello1 = <literal> And Livello2 = <literal>" (LivelliArticolo). A level's own value is used only when
// the company manages levels ("Mag.GesTaglie" "S"), the value was given, `pbNoLivelli` is off
// and the article has that many levels or `pbForza` is on; otherwise "~ç~".
QString PrepSqlLivelli(int piNumLivelli, const Variant &pvLivello1 = Variant::missing(),
                       const Variant &pvLivello2 = Variant::missing(), bool pbNoLivelli = false,
                       bool pbForza = false);

// The same condition with a "?" for each level, whose values are added to `parametri`.
QString PrepSqlLivelliPar(ParametriSql &parametri, int piNumLivelli, const Variant &pvLivello1 = Variant::missing(),
                          const Variant &pvLivello2 = Variant::missing(), bool pbNoLivelli = false,
                          bool pbForza = false);

// The level of a price-list row: leading blanks removed (also from the caller's text), "~ç~"
// when nothing is left. Only the price-list validity chain and the repricing of a price-list row
// from a cost trim; every other lookup and row takes the level as read (LivelloMemorizzato).
QString ValLivello(QString &psLivello);
inline QString DividiChiave(QString &psLivello)
{
    return ValLivello(psLivello);
}

// Sums of an article's progressives for a year: stock on hand (`pvGiacenza`: initial + loaded
// - unloaded) and available (`pvDisponibile`: on hand + ordered - committed), both rounded to
// the quantity decimals, and the ordered quantity. A missing or empty warehouse sums every
// warehouse, a Null level every value of that level; no progressive row gives 0. The result
// is the available quantity for kind "D" (the default when `pvDisponibile` is asked for),
// the stock on hand otherwise.
Variant LeggiProgArt(const QString &psArticolo, int16_t piAnno, const Variant &pvMagazzino,
                     const Variant &pvLivello1, const Variant &pvLivello2, Variant *pvDisponibile,
                     Variant *pvGiacenza, Variant *pvOrdinato, const Variant &pvTipo = Variant::missing());

// After a price valid from `psDataInizio` ("dd/mm/yyyy") was written: the row of that date ends
// the day before the next row starts (31/12/9999 when it is the last) and the row before it ends
// the day before that date. A single row ends on 31/12/9999. The two saves stand or fall together.
void AggDataFineListino(const QString &psArticolo, const QString &psLivello1, const QString &psLivello2,
                        const QString &psListino, const QString &psDataInizio);

// Shows the promotional-price warning when the current row of `psChiave` has `MessProm` "S".
void MsgPromo(scDbRs &poRs, const QString &psChiave);
// "Articolo con prezzo in promozione: " and the description, with the single button "&Ok".
void MostraPromo(const QString &psDescrizione);
