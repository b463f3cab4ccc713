// Shapes of the random scenarios (scenario_casuale.h): a company that stops managing sizes
// ("Mag.GesTaglie" from "S" to "N") with size-level rows left on its open orders, quotes and
// purchase orders, its articles keeping their size group or losing it, and the user recomputing
// the committed and ordered quantities then, as a company that changes such a setting does. From
// that step on every line counts as a line (the order's posting, the recompute, every run and
// every release) and its size levels count for nothing: the reference follows (TaglieGestite),
// and the user's picks and the run's requests name lines, not sizes. Drawn once a seed, at one
// of its steps, as a dimension of its own ("taglie_spente"), where it leaves every oracle sound:
//  - only while no open order or purchase order of the year before carries size levels (the
//    recompute rebuilds the working year only: such an order's sizes would stay committed on the
//    rows of its own year, which no oracle could tell from a fault);
//  - the size groups are cleared only of articles that no stock movement names yet (the stock
//    progressives of a movement stay as its article was when it was posted).
#pragma once

#include <QSet>
#include <QString>
#include <cstdint>

#include "maintenance/ricalc_ordinato.h"
#include "startup/avanz_elab.h"
#include "support/menu_finto.h"

namespace scenario_casuale {

// The seed's switch: whether it comes, at which of its `passi` steps, and whether the articles
// lose their size groups with it. From a die of its own, so every other draw of the seed stays.
struct SpegnimentoTaglie {
    bool si = false;
    int passo = 0;
    bool senzaGruppi = false;
};
inline SpegnimentoTaglie SpegnimentoACaso(uint32_t seme, int passi)
{
    Dado dd(seme * 2246822519u + 0x74616731u);
    const bool si = dd.su(30);
    const int passo = dd.tra(1, passi);
    const bool senzaGruppi = dd.su(50);
    return {Con(si, "taglie_spente"), passo, senzaGruppi};
}

// A seed starts with sizes managed, as the fixture's company does.
inline void TaglieAccese(MenuFinto &menu)
{
    TaglieGestite() = true;
    menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
}

// Whether the switch can come now (above).
inline bool TaglieSpegnibili(const QString &c)
{
    for (const FamGen *f : {&kOrdini, &kAcquisti})
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 l INNER JOIN %2 d ON d.Anno = l.Anno AND d.NumRif = l.NumRif AND "
                                    "d.RigLiv = l.RigLiv INNER JOIN %3 t ON t.Anno = d.Anno AND t.NumRif = d.NumRif WHERE "
                                    "t.Anno < %4 AND COALESCE(t.Stato, '') <> 'E' AND COALESCE(d.StatoRiga, '') <> 'E'")
                         .arg(QLatin1String(f->liv), QLatin1String(f->dett), QLatin1String(f->tes))
                         .arg(kAnnoLavoro)) > 0)
            return false;
    return true;
}

// The switch as the step's work: the setting, the size groups cleared when drawn, the
// recompute of both sides; what it did, for the step's description.
inline QString SpegniTaglie(const QString &c, MenuFinto &menu, const SpegnimentoTaglie &s, QSet<QString> &raggiunte)
{
    long long aperti = 0;
    for (const FamGen *f : kFamiglie)
        aperti += Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 l INNER JOIN %2 d ON d.Anno = l.Anno AND d.NumRif = l.NumRif "
                                          "AND d.RigLiv = l.RigLiv WHERE COALESCE(d.StatoRiga, '') <> 'E' AND "
                                          "COALESCE(l.StatoRiga, '') <> 'E' AND l.Qta <> l.QtaEvasa")
                                   .arg(QLatin1String(f->liv), QLatin1String(f->dett)));
    TaglieGestite() = false;
    menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("N")));
    if (s.senzaGruppi)
        Esegui(c, QStringLiteral("UPDATE Articoli SET LivGruppo1 = NULL, LivGruppo2 = NULL WHERE LivGruppo1 IS NOT NULL AND "
                                 "NOT EXISTS (SELECT 1 FROM MovMagDett m WHERE m.Articolo = Articoli.Articolo)"));
    for (const bool fornitori : {false, true}) {
        AvanzElab avanz;
        RicalcoloOrdinato(gemelloRicalcolo(fornitori), kAnnoLavoro, QString()).Esegui(avanz);
    }
    if (aperti > 0)
        raggiunte.insert(QStringLiteral("taglie spente con livelli aperti (%1)")
                             .arg(s.senzaGruppi ? QStringLiteral("gruppi tolti") : QStringLiteral("gruppi tenuti")));
    return QStringLiteral("taglie non più gestite%1 (%2 livelli aperti), poi il ricalcolo")
        .arg(s.senzaGruppi ? QStringLiteral(", gruppi di taglie tolti agli articoli") : QString())
        .arg(aperti);
}

}  // namespace scenario_casuale
