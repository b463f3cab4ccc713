// Orders of the year after the working year (scenario_casuale.h): a company whose working year is
// still 2024 already holds now and then orders of 2025, of every family, beside the working
// year's, as a back office has them at the end of a year. The posting of an order of 2025 carries
// it onto the rows of 2025 (and of any later year), which the orders of 2024 and before never
// reach; so the rows of 2025 hold the open rows of the orders of 2025 alone, and every run,
// closing, save or recovery of an order of the working year must leave them so, as the runs of
// the orders of 2025 must leave the working year's. The rows of 2025 are held to the recompute,
// which rebuilds them with the working year's (ProgressiviDiversiDalRicalcolo), and to that year's
// reference (ProgressiviDiRiferimento: the orders after the working year up to it).
#pragma once

#include "scenario_casuale.h"

namespace scenario_casuale {

inline constexpr int16_t kAnnoDopo = kAnnoLavoro + 1;

// One or two orders of the year after for each family, for some of the companies, made after the
// working year's and posted as their families post. Drawn from a die of their own, seeded by what
// the company is so far, so that every draw of the generator stays as it was.
inline void OrdiniDellAnnoDopo(const QString &c, Ditta &ditta)
{
    uint32_t seme = 2166136261u;
    for (const QChar ch : QStringLiteral("anno dopo\n") + ditta.descrizione.join(QLatin1Char('\n')))
        seme = (seme ^ ch.unicode()) * 16777619u;
    Dado dd(seme);
    if (!Con(dd.su(60), "anno_dopo"))
        return;
    for (const FamGen *f : kFamiglie) {
        // A family left out: its orders drawn, not written.
        const bool scrivi = !((f == &kPreventivi && !Dimensione("preventivi")) || (f == &kAcquisti && !Dimensione("acquisti")));
        const int ordini = dd.tra(1, 2);
        for (int i = 0; i < ordini; ++i) {
            Dado dOrdine = dd.figlio();
            const QString ordine = NuovoOrdine(c, dOrdine, ditta, kAnnoDopo, *f, scrivi);
            if (scrivi)
                ditta.descrizione << ordine;
        }
    }
}

}  // namespace scenario_casuale
