// The purchase orders a quote run's purchase creation made or added lines to, held after the
// step that did it (scenario_casuale.h, scenario_acquisti.h):
//  - each such order's totals are its own arithmetic, as a delivery note's are (its lines, its
//    charges, its VAT keys, at its currency's decimals; a purchase order bears no stamp duty);
//  - in a need mode (every mode but "every line") each line and size level the creation wrote
//    orders something: a row is bought because stock lacks, so it is bought for more than 0;
//  - a creation mode other than the three named (any value but 1 and 2 buys what the
//    availability leaves below zero) writes what mode 3 writes: the run in mode 3 on a copy of
//    the company, before it, leaves the same tables (scenari_casuali_test.cpp).
// Their ordered quantities are held by the two references of every step (the recompute and
// ProgressiviDiRiferimento), which read every open purchase-order row.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "scenario_casuale.h"

namespace scenario_casuale {

// The lines a purchase creation wrote ("Anno|NumRif|RigLiv"): the purchase-order lines whose
// origin is a quote.
inline QSet<QString> RigheDaPreventivi(const QString &c)
{
    QSet<QString> out;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, RigLiv FROM OrdAcqDett WHERE TipoProv = 'P'")))
        out.insert(r);
    return out;
}

// What of the purchase orders the step's creation made or added to breaks the rules above;
// `prima`, the lines a creation had written before the step; `modo`, the step's creation mode.
inline QStringList AcquistiCreatiFuoriRegola(const QString &c, const QSet<QString> &prima, int modo)
{
    QSet<QString> ordini, nuove;
    for (const QString &r : RigheDaPreventivi(c))
        if (!prima.contains(r)) {
            nuove.insert(r);
            ordini.insert(r.section(QLatin1Char('|'), 0, 1));
        }
    if (ordini.isEmpty())
        return {};
    QStringList quali;
    for (const QString &o : ordini)
        quali << QStringLiteral("(t.Anno = %1 AND t.NumRif = %2)").arg(o.section(QLatin1Char('|'), 0, 0), o.section(QLatin1Char('|'), 1, 1));
    quali.sort();
    QStringList out = DocumentiFuoriConto(c, {QStringLiteral("OrdAcqTes"), QStringLiteral("OrdAcqDett"),
                                              // its charge rows carry no way of passing to documents
                                              QStringLiteral("(SELECT Anno, NumRif, Iva, Importo, Percentuale, Spesa, '' AS "
                                                             "TipoAddebito, ImportoMax, ImportoMin FROM OrdAcqSpese)"),
                                              QStringLiteral("For"), QString(), quali.join(QStringLiteral(" OR "))});
    if (modo == 1)
        return out;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, COALESCE(l.Livello1, ''), "
                                                         "COALESCE(l.Qta, d.Qta) FROM OrdAcqDett d LEFT JOIN OrdAcqLiv l ON "
                                                         "l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv "
                                                         "WHERE d.TipoProv = 'P' AND NOT COALESCE(l.Qta, d.Qta) > 0"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        if (nuove.contains(QStringList(x.mid(0, 3)).join(QLatin1Char('|'))))
            out << QStringLiteral("ordine fornitore %1/%2 riga %3%4 creato in modo %5 per %6: non ordina nulla")
                       .arg(x[0], x[1], x[2], x[3].isEmpty() ? QString() : QStringLiteral(" taglia ") + x[3])
                       .arg(modo)
                       .arg(x[4]);
    }
    return out;
}

}  // namespace scenario_casuale
