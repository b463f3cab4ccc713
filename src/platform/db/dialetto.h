// The few pieces of SQL that SQLite and PostgreSQL write differently, for the statements the
// program builds as text. Everything else is written once in SQL both engines run.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/tipi.h"

namespace Dialetto {

// An order clause, " ORDER BY " and the keys, each an expression followed or not by " DESC":
// a key with no value comes first in ascending order and last in descending order, as SQLite
// places it (PostgreSQL places it the other way unless told).
QString ordinaPer(Motore m, const QStringList &chiavi);
// The query limited to its first row.
QString primaRiga(Motore m, const QString &select);
// Texts joined, a Null part reading as empty.
QString concatena(Motore m, const QStringList &parti);
// A pattern with the wildcards * and ? as the program writes them, for Like (% and _).
QString modelloLike(const QString &modello);
// "espressione Like modello", without regard to case on both engines; the pattern is an SQL
// literal made by the program.
QString like(Motore m, const QString &espressione, const QString &modello);
// Length of a text.
QString lunghezza(Motore m, const QString &espressione);
// An UPDATE whose rows are chosen through a join with other tables.
QString aggiornaConJoin(Motore m, const QString &tabella, const QString &assegnazioni, const QString &altreTabelle,
                        const QString &condizione);
// A DELETE whose rows are chosen through a join with other tables.
QString cancellaConJoin(Motore m, const QString &tabella, const QString &altreTabelle, const QString &condizione);
// A date literal ('yyyy-mm-dd', with the time when it has one).
QString data(Motore m, const VbDate &d);
// The statement that, inside a transaction, keeps other connections from writing the table
// until the transaction ends; empty where the transaction's begin already does (SQLite's
// transactions take the database's write lock when they begin).
QString bloccaScritture(Motore m, const QString &tabella);

}  // namespace Dialetto
