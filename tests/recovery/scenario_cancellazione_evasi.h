// Deletions by ranges of the random scenarios (scenario_casuale.h) held to what they take: a
// deletion of every order of a range takes each order of the family whose year and number are in
// it, with its lines, size levels and charges; one of only the fulfilled orders ("solo evasi")
// takes those whose header is fulfilled ("E") and leaves every other order of the range, partly
// fulfilled ("P") or open, with all its rows as they were. Orders outside the range are left as
// they were either way.
//
// A range drawn at random meets a partly fulfilled order seldom, so now and then a deletion of
// only the fulfilled orders is widened to take one in (of another family when the one drawn has
// none): drawn from a die of its own, seeded by the seed and the step, so that every other draw of
// the seed stays as it was.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "scenario_casuale.h"
#include "scenario_risalvataggi_evasi.h"
#include "scenario_spese_documenti.h"

namespace scenario_casuale {

// The die of a step's deletion range widened.
inline Dado DadoDellaCancellazione(uint32_t seme, int passo)
{
    return Dado(seme * 374761393u + uint32_t(passo) * 2654435761u + 0x61c88647u);
}

// Now and then, a deletion of only the fulfilled orders widened (`da`, `a`) to take in a partly
// fulfilled order of 2023-2024: of the family `f` drawn for it when it has one, else of another
// family generated that has one, which the deletion then takes (`f` set to it). Answers what it
// did, for the step's description.
inline QString RangeConUnEvasoInParte(const QString &c, Dado d, const FamGen *&f, bool soloEvasi, int &da, int &a,
                                      QSet<QString> &raggiunte)
{
    const bool allarga = d.su(60);
    const int quale = d.tra(0, 9999);
    if (!soloEvasi || !Con(allarga, "cancellazione_evasi_in_parte"))
        return {};
    std::vector<const FamGen *> famiglie{f};
    for (const FamGen *altra : kFamiglie)
        if (altra != f && Generata(*altra))
            famiglie.push_back(altra);
    for (const FamGen *g : famiglie) {
        const QStringList numeri = RigheQuery(c, QStringLiteral("SELECT NumRif FROM %1 WHERE Anno IN (%2, %3) AND "
                                                                "UPPER(COALESCE(Stato, '')) = 'P' ORDER BY Anno, NumRif")
                                                     .arg(QLatin1String(g->tes))
                                                     .arg(kAnnoLavoro - 1)
                                                     .arg(kAnnoLavoro));
        if (numeri.isEmpty())
            continue;
        const int n = numeri[quale % numeri.size()].toInt();
        QString cosa;
        if (g != f) {
            cosa = QStringLiteral(", invece su %1").arg(QLatin1String(g->nome));
            f = g;
        }
        da = std::min(da, n);
        a = std::max(a, n);
        raggiunte.insert(QStringLiteral("cancellazione solo evasi su un evaso in parte"));
        return cosa + QStringLiteral(", col n.rif %1 evaso in parte").arg(n);
    }
    return {};
}

// Every row of the family's orders of 2023-2024, by order ("Anno|NumRif"), with the header's
// state first.
struct OrdiniDellaFamiglia {
    QHash<QString, QString> stato;
    QHash<QString, QStringList> righe;
};
inline OrdiniDellaFamiglia FotoOrdiniDellaFamiglia(const QString &c, const FamGen &f)
{
    OrdiniDellaFamiglia out;
    const QString anni = QStringLiteral(" WHERE Anno IN (%1, %2)").arg(kAnnoLavoro - 1).arg(kAnnoLavoro);
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, UPPER(COALESCE(Stato, '')) FROM %1").arg(QLatin1String(f.tes)) + anni)) {
        const QStringList x = r.split(QLatin1Char('|'));
        out.stato.insert(x[0] + QLatin1Char('|') + x[1], x[2]);
    }
    QStringList tabelle{QLatin1String(f.tes), QLatin1String(f.dett), QLatin1String(f.liv)};
    if (&f != &kAcquisti)
        tabelle << TabSpeseOrdine(f);
    for (const QString &t : tabelle)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT * FROM %1").arg(t) + anni)) {
            const QStringList x = r.split(QLatin1Char('|'));
            out.righe[x.value(0) + QLatin1Char('|') + x.value(1)] << t + QStringLiteral(": ") + r;
        }
    for (auto it = out.righe.begin(); it != out.righe.end(); ++it)
        it->sort();
    return out;
}

// What a deletion of the family's orders numbered `da` to `a` of 2023-2024 (only the fulfilled
// ones when `soloEvasi`) took and left, against the family's orders before it (`prima`).
inline QStringList CancellazioneFuoriRegola(const QString &c, const FamGen &f, const OrdiniDellaFamiglia &prima, int da,
                                            int a, bool soloEvasi)
{
    const OrdiniDellaFamiglia dopo = FotoOrdiniDellaFamiglia(c, f);
    QStringList out;
    QSet<QString> ordini(prima.righe.keyBegin(), prima.righe.keyEnd());
    ordini.unite(QSet<QString>(dopo.righe.keyBegin(), dopo.righe.keyEnd()));
    for (const QString &o : ordini) {
        const int num = o.section(QLatin1Char('|'), 1, 1).toInt();
        const bool nelRange = num >= da && num <= a;
        const bool via = nelRange && (!soloEvasi || prima.stato.value(o) == QLatin1String("E"));
        if (via && dopo.righe.contains(o))
            out << QStringLiteral("%1 %2 non cancellato (stato '%3'): %4")
                       .arg(QLatin1String(f.nome), o, prima.stato.value(o), dopo.righe.value(o).join(QStringLiteral("; ")));
        else if (!via && dopo.righe.value(o) != prima.righe.value(o))
            out << QStringLiteral("%1 %2 (stato '%3') %4: %5")
                       .arg(QLatin1String(f.nome), o, prima.stato.value(o),
                            dopo.righe.contains(o) ? QStringLiteral("cambiato dalla cancellazione")
                                                   : QStringLiteral("cancellato fuori della regola"),
                            RigheDiverse(dopo.righe.value(o), prima.righe.value(o)).join(QStringLiteral("; ")));
    }
    out.sort();
    return out;
}

}  // namespace scenario_casuale
