// Small readers shared by the posting routines: a field of the header's causal or of the row
// as text, number or date, and the edit of the movement row through its recordset.
#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "platform/variant.h"

namespace mov {

inline QString testo(scDbRs &rs, const QString &chiave, const QString &campo)
{
    return rs.LeggiCampo(chiave, campo).text();
}
inline bool uguale(const QString &a, const char *b) { return testoUguale(a, QString::fromLatin1(b)); }
// A number as stored: a Null raises (94), as the posting expects of columns that always hold one.
inline double numero(scDbRs &rs, const QString &chiave, const QString &campo)
{
    return rs.LeggiCampoNull(chiave, campo).toDouble();
}
// A number where an empty value counts as 0.
inline double numeroOZero(scDbRs &rs, const QString &chiave, const QString &campo)
{
    return UtilLib.ValDbl(rs.LeggiCampo(chiave, campo));
}
inline double arrot(double v, int decimali) { return UtilLib.Arrotonda(Variant(v), QStringLiteral("A"), 1, -decimali); }

// Rewrites columns of the current row of a recordset and saves it.
void scriviRiga(scDbRs &rs, const QString &chiave, std::initializer_list<std::pair<QString, Variant>> campi);

}  // namespace mov
