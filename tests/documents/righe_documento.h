// Document 2025/7 of the staging tests: its lines and levels before an edit (old) and after it
// (new), as rows to stage and as the rows a table then shows ("RigLiv|Qta", "RigLiv|Livello1|Qta").
#pragma once

#include <QStringList>

#include "platform/db/dbconn.h"

inline const QStringList RigheVecchie{"1|5", "3|3"}, LivelliVecchi{"3|M|2", "3|S|1"};
inline const QStringList RigheNuove{"1|3", "2|2", "3|4"}, LivelliNuovi{"3|M|4"};

// Stages the document's rows into the tables: old lines A 5, T with levels S 1 and M 2; new
// lines A 3, B 2, T with level M 4.
inline void MettiRigheDocumento(const QString &conn, const QString &dett, const QString &liv, bool nuove)
{
    const QString righe = nuove ? QStringLiteral("(2025, 7, 1, 1, 'A', 3), (2025, 7, 2, 2, 'B', 2), (2025, 7, 3, 3, 'T', 4)")
                                : QStringLiteral("(2025, 7, 1, 1, 'A', 5), (2025, 7, 3, 2, 'T', 3)");
    const QString livelli = nuove ? QStringLiteral("(2025, 7, 3, 'M', '~ç~', 4)")
                                  : QStringLiteral("(2025, 7, 3, 'S', '~ç~', 1), (2025, 7, 3, 'M', '~ç~', 2)");
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet, Articolo, Qta) VALUES ").arg(dett) + righe);
    DbConn.EseguiSql(conn,
                     QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2, Qta) VALUES ").arg(liv) + livelli);
}
