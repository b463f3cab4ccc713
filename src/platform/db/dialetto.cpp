#include "platform/db/dialetto.h"

namespace Dialetto {

QString ordinaPer(Motore m, const QStringList &chiavi)
{
    QStringList k;
    for (const QString &c : chiavi) {
        const QString t = c.trimmed();
        if (m != Motore::Postgres)
            k << t;
        else if (t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
            k << t + QLatin1String(" NULLS LAST");
        else
            k << t + QLatin1String(" NULLS FIRST");
    }
    return QLatin1String(" ORDER BY ") + k.join(QLatin1String(", "));
}

QString primaRiga(Motore, const QString &select) { return select.trimmed() + QLatin1String(" LIMIT 1"); }

QString concatena(Motore, const QStringList &parti)
{
    QStringList p;
    for (const QString &x : parti)
        p << QStringLiteral("COALESCE(%1,'')").arg(x);
    return p.isEmpty() ? QStringLiteral("''") : QLatin1Char('(') + p.join(QLatin1String(" || ")) + QLatin1Char(')');
}

QString modelloLike(const QString &modello)
{
    QString r = modello;
    r.replace(QLatin1Char('*'), QLatin1Char('%'));
    r.replace(QLatin1Char('?'), QLatin1Char('_'));
    return r;
}

QString like(Motore m, const QString &espressione, const QString &modello)
{
    // SQLite's LIKE ignores case already; PostgreSQL's does only on citext columns.
    if (m != Motore::Postgres)
        return QStringLiteral("%1 LIKE %2").arg(espressione, modello);
    // PostgreSQL's LIKE reads a backslash as an escape, SQLite's does not: doubled, it is one
    // character of the text there too (a backslash is nothing special inside a literal).
    QString p = modello;
    p.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QStringLiteral("%1 ILIKE %2").arg(espressione, p);
}

QString lunghezza(Motore m, const QString &espressione)
{
    return m == Motore::Postgres ? QStringLiteral("char_length(CAST(%1 AS text))").arg(espressione)
                                 : QStringLiteral("length(%1)").arg(espressione);
}

QString aggiornaConJoin(Motore, const QString &tabella, const QString &assegnazioni, const QString &altreTabelle,
                        const QString &condizione)
{
    return QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %4").arg(tabella, assegnazioni, altreTabelle, condizione);
}

QString cancellaConJoin(Motore m, const QString &tabella, const QString &altreTabelle, const QString &condizione)
{
    if (m == Motore::Postgres)
        return QStringLiteral("DELETE FROM %1 USING %2 WHERE %3").arg(tabella, altreTabelle, condizione);
    return QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 WHERE %3)").arg(tabella, altreTabelle, condizione);
}

QString data(Motore, const VbDate &d) { return QLatin1Char('\'') + d.toIso() + QLatin1Char('\''); }

QString bloccaScritture(Motore m, const QString &tabella)
{
    // SHARE: readers go on, every writer of the table waits; the lock ends with the transaction.
    return m == Motore::Postgres ? QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(tabella) : QString();
}

}  // namespace Dialetto
