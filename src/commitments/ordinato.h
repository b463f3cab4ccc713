// Posting of one order row to the committed-to-customers or ordered-from-suppliers progressives
// of its article (ArticoliProg), with the components of a bill of materials. The order family
// in use and its kind are the order-table globals (gsTabTes ..., gsTipoDoc: "A" posts the
// supplier columns, anything else the customer columns). Nothing here traps an error: a
// failure, the components' included, reaches the caller, which runs the row in a transaction
// of its own and rolls it back.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

class scDbRs;

// Posts ("A") or takes off ("D") the row current under psRsRighe of the order whose header is
// current under psRsTes: its residual quantity and its values net of VAT, to the header's
// warehouse, from the year piAnnoDa (negative: the order's year). psTipoRiga "D" detail row,
// "L" level row. pbTabReali False reads an added row from the staging tables.
void AggRigaOrdinato(const QString &psModo, bool pbTabReali, scDbRs &poRs, const QString &psRsTes,
                     const QString &psRsRighe, const QString &psTipoRiga, const QString &psCauDiBa,
                     const QString &psMagComp, int16_t piAnnoDa);

// Adds (or with "D" subtracts) a quantity and two values to the progressive rows of the article,
// warehouse and levels over the order's range of years; when adding, creates the rows of the
// current year and of the order's year that are missing.
void AggProgrOrdinato(const QString &psArticolo, const QString &psMagazzino, const QString &psModo, scDbRs &poRs,
                      const QString &psRsTes, const QString &psTipoRiga, Currency pcQta, Currency pcValLire,
                      Currency pcValEuro, const QString &psLivello1, const QString &psLivello2, int16_t piAnnoDa);

// Posts the final components of the article's bill of materials for pcQta of the parent. A bill
// that contains itself, directly or through other articles, raises an error naming the article.
void EsplodiDistBase(const QString &psArticolo, const QString &psMagazzino, const QString &psModo, scDbRs &poRs,
                     const QString &psRsTes, const QString &psTipoRiga, Currency pcQta, int16_t piAnnoDa);
