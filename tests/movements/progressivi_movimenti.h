// The loads of the progressives checked against the stored movements: what ArticoliProg must
// hold after any number of movement saves, by whoever made them.
#pragma once

#include <QMap>
#include <QSet>
#include <QStringList>

#include "platform/utillib.h"
#include "support/interruzioni.h"

// The loads of ArticoliProg recomputed from the stored movement rows, per warehouse of arrival,
// article and levels (a variant article's line counts through its level rows): the keys where
// ArticoliProg holds other quantities or values.
inline QStringList ProgressiviDaRicalcolare(const QString &c)
{
    const auto leggi = [&](const QString &sql) {
        QMap<QString, QString> m;
        for (const QString &r : RigheQuery(c, sql)) {
            const QStringList campi = r.split(QLatin1Char('|'));
            m.insert(campi.mid(0, 4).join(QLatin1Char('|')),
                     QStringLiteral("%1 / %2")
                         .arg(UtilLib.ValDbl(Variant(campi[4])), 0, 'f', 3)
                         .arg(UtilLib.ValDbl(Variant(campi[5])), 0, 'f', 2));
        }
        return m;
    };
    const auto ricalcolo = leggi(QStringLiteral(
        "SELECT Magazzino, Articolo, Livello1, Livello2, SUM(Qta), SUM(Val) FROM (SELECT t.MagazzinoDest AS Magazzino, "
        "d.Articolo AS Articolo, COALESCE(l.Livello1, '~ç~') AS Livello1, COALESCE(l.Livello2, '~ç~') AS Livello2, "
        "COALESCE(l.QtaAggMag, d.QtaAggMag) AS Qta, COALESCE(l.ValEuro, d.ValEuro) AS Val FROM MovMagTes t INNER JOIN "
        "MovMagDett d ON d.Anno = t.Anno AND d.NumReg = t.NumReg LEFT JOIN MovMagLiv l ON l.Anno = d.Anno AND "
        "l.NumReg = d.NumReg AND l.RigLiv = d.RigLiv) r GROUP BY Magazzino, Articolo, Livello1, Livello2"));
    const auto progressivi = leggi(QStringLiteral("SELECT Magazzino, Articolo, Livello1, Livello2, QtaCarico, ValCarico "
                                                  "FROM ArticoliProg WHERE QtaCarico <> 0 OR ValCarico <> 0"));
    QStringList diversi;
    for (const QString &k : QSet<QString>(ricalcolo.keyBegin(), ricalcolo.keyEnd()) | QSet<QString>(progressivi.keyBegin(), progressivi.keyEnd()))
        if (ricalcolo.value(k) != progressivi.value(k))
            diversi << QStringLiteral("ArticoliProg %1: %2 invece di %3").arg(k, progressivi.value(k), ricalcolo.value(k));
    return diversi;
}
