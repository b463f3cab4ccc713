// The registration numbers of the orders and documents the steps make (scenario_casuale.h): each
// year's numbers of each kind follow one another. A header takes its number when it is made,
// the year's highest plus one; a header that in the end gets no line goes as one that never was,
// and a number stays a gap only when another header of the same kind and year was numbered
// meanwhile by someone else. A step of one process leaves no new gap: every number from the
// highest before the step to the highest after it is there (a removal goes before the next
// number is taken, which then takes the same number again). Held on every step but those where
// someone else numbers meanwhile: two users' runs at once, and a run between a crash and its
// recovery; a deletion by ranges takes numbers below the highest, which are not held.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "scenario_casuale.h"

namespace scenario_casuale {

// The numbers there are, by "table|year".
using NumeriDocumenti = QHash<QString, QSet<int>>;

inline NumeriDocumenti FotoNumeri(const QString &c)
{
    static const char *const tabelle[][2] = {{"OrdVenTest", "NumRif"}, {"PreVenTest", "NumRif"}, {"OrdAcqTes", "NumRif"},
                                             {"DdtTest", "NumRif"},    {"FatTest", "NumRif"},    {"MovMagTes", "NumReg"}};
    NumeriDocumenti out;
    for (const auto &t : tabelle)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, %2 FROM %1").arg(QLatin1String(t[0]), QLatin1String(t[1])))) {
            const QStringList x = r.split(QLatin1Char('|'));
            out[QLatin1String(t[0]) + QLatin1Char('|') + x.value(0)].insert(x.value(1).toInt());
        }
    return out;
}

// Each number missing after the step (`dopo`) between the highest before it (`prima`) and the
// highest after it.
inline QStringList NumeriSaltati(const NumeriDocumenti &prima, const NumeriDocumenti &dopo)
{
    QStringList out;
    for (auto it = dopo.begin(); it != dopo.end(); ++it) {
        const QSet<int> vecchi = prima.value(it.key());
        const int daPrima = vecchi.isEmpty() ? 0 : *std::max_element(vecchi.begin(), vecchi.end());
        const int ora = it->isEmpty() ? 0 : *std::max_element(it->begin(), it->end());
        QStringList saltati;
        for (int n = daPrima + 1; n < ora; ++n)
            if (!it->contains(n))
                saltati << QString::number(n);
        if (!saltati.isEmpty())
            out << QStringLiteral("%1: numeri saltati %2 (prima fino a %3, ora fino a %4)")
                       .arg(it.key(), saltati.join(QStringLiteral(", ")))
                       .arg(daPrima)
                       .arg(ora);
    }
    out.sort();
    return out;
}

}  // namespace scenario_casuale
