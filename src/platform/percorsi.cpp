/*
 * Rewrites Windows paths by splitting off the share or drive prefix, choosing a base directory for
 * it and joining the rest with slashes.
 */
#include "platform/percorsi.h"

#include <QDir>

namespace {
QString radice(const char *variabile, const QString &predefinita)
{
    const QString v = qEnvironmentVariable(variabile);
    return v.isEmpty() ? predefinita : v;
}

bool haUnita(const QString &p)
{
    return p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter() && p.at(0).unicode() < 128;
}
}  // namespace

QString PercorsoLocale(const QString &percorso)
{
    // Tested first, because a connect text may itself hold backslashes that must survive.
    if (percorso.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive))
        return percorso;
    const bool unc = percorso.startsWith(QLatin1String("\\\\"));
    const bool unita = haUnita(percorso);
    if (!unc && !unita && !percorso.contains(QLatin1Char('\\')))
        return percorso;

    QString resto;
    QString base;
    if (unc) {
        base = radice("ORVANO_UNC", QStringLiteral("/mnt"));
        resto = percorso.mid(2);
    } else if (unita) {
        const QString lettera = percorso.left(1).toUpper();
        base = radice(qPrintable(QStringLiteral("ORVANO_UNITA_") + lettera), QStringLiteral("/"));
        // With ORVANO_UNITA_C set to /srv, "c:\dati\a.ini" becomes "/srv//dati/a.ini", and
        // cleanPath removes the doubled slash.
        resto = percorso.mid(2);
    } else {
        resto = percorso;
    }
    resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only a path without share or drive has no base; joining it would turn the relative "a\b"
    // into "/a/b".
    if (base.isEmpty())
        return QDir::cleanPath(resto);
    return QDir::cleanPath(base + QLatin1Char('/') + resto);
}
