// A query that compares its columns with literals in its WHERE clause ("Anno = 2024 AND NumReg =
// 15"), the program's way of reading a record by its key, as the same text with a "?" for each of
// those literals and the literals' values bound in their place: a record read again by another
// key is then one statement, prepared once, on an engine where a bound value and the literal
// it replaces compare alike.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/db/driver.h"

struct TestoLegato {
    QString testo;
    ParametriSql parametri;  // the query's own "?" values and the literals, in text order
};

// Nothing when the text has no such literal, or is not a query read this way (its own
// parameters numbered or named, a UNION, a text the reading does not follow).
std::optional<TestoLegato> letteraliComeParametri(const QString &sql, const ParametriSql &parametri);

// The same for a statement that writes, the program's way of changing a record by its key
// ("UPDATE T SET Qta = 5 WHERE Anno = 2024 AND NumRif = 7", "DELETE FROM T WHERE ..."): the
// literals its SET clause assigns and those its WHERE clause compares become bound values, so
// that the same change of another record is one statement, prepared once. Nothing for any
// other statement, or a text of more than one statement.
std::optional<TestoLegato> letteraliScritturaComeParametri(const QString &sql, const ParametriSql &parametri);

// The same change for an engine that is passed the literals as they are written: the text with
// "$1", "$2", ... in their places, and the literals' own texts in that order.
struct LetteraliNumerati {
    QString testo;
    QStringList letterali;
};
std::optional<LetteraliNumerati> letteraliScritturaNumerati(const QString &sql);
