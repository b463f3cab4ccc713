// Stops of runs moved onto writes that a stop drawn over all of a run's writes meets too seldom
// for the seeds to reach (scenario_casuale.h):
//  - a counter-sale run stopped at the removal of a movement header it made for an order that
//    staged nothing (the delete of the header, the lock's, or their commit): the removal fails,
//    and the order's step must stop with the movement's lock under the order's, for the recovery;
//  - a quote run stopped a few writes after it released a lock (a quote it finished, or let go,
//    charges carried and state written), before its document is closed: the recovery, after
//    charges picked anew now and then (SpeseRifatte), must owe that quote none of them;
//  - a hand-picked quote run creating purchase orders stopped at the first line of a purchase
//    order whose header it made before another one's, and then picked anew without the lines of that order's
//    supplier, with no run before the recovery: the resumed creation adds nothing to the order,
//    which goes, and numbers orders of its own for the other supplier's lines; no gap may stay
//    in the year's numbers (scenario_numeri.h). The step's own dice make such a run, creating and
//    stopped, too seldom (a hand-picked quote run that creates purchase orders and is stopped): it
//    is also made, most times, of a hand-picked quote run whose open quotes buy from both
//    suppliers (CreazioneFermataACaso), on the user's pick of every open line, with no other
//    user holding an order, half the time in the mode that buys every line.
// Drawn from dice of their own, seeded by the seed and the step, so that every other draw of the
// seed stays as it was.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "scenario_casuale.h"
#include "scenario_interruzioni.h"
#include "scenario_motori.h"

namespace scenario_casuale {

// A hand-picked quote run (not settle-only) made to create purchase orders and be stopped, whatever
// the step drew of either: where it stops (a thousandth of its writes, before StopMirato moves
// it), how the stop goes on (DisegnaInterruzione) and whether it buys every line (mode 1).
struct CreazioneFermata {
    bool si = false;
    int millesimo = 0;
    Interruzione x;
    bool ogniRiga = false;
};
inline CreazioneFermata CreazioneFermataACaso(const QString &c, uint32_t seme, int passo, const FamGen &f, bool manuale,
                                              bool soloASaldo)
{
    Dado d(seme * 2654435761u + uint32_t(passo) * 1013904223u + 0x63726561u);
    CreazioneFermata out;
    const bool si = d.su(75);
    out.millesimo = d.tra(0, 999);
    out.x = DisegnaInterruzione(d, manuale, soloASaldo);
    out.ogniRiga = d.su(50);
    out.si = Con(si, "creazioni_fermate") && &f == &kPreventivi && manuale && !soloASaldo && Dimensione("crea_acquisti") &&
             Dimensione("interruzioni") && Dimensione("interruzioni_mirate");
    // The articles of the open lines of the open quotes, bought from two suppliers.
    if (out.si)
        out.si = Conta(c, QStringLiteral("SELECT COUNT(DISTINCT a.ContoForAb) FROM PreVenDett d INNER JOIN PreVenTest t ON "
                                         "t.Anno = d.Anno AND t.NumRif = d.NumRif INNER JOIN Articoli a ON a.Articolo = "
                                         "d.Articolo WHERE d.TipoRiga = 'A' AND COALESCE(d.StatoRiga, '') <> 'E' AND "
                                         "COALESCE(t.Stato, '') <> 'E'")) > 1;
    return out;
}

// `nomi`: the run's writes on the copy, in order; `guasto`, the stop drawn; answers the stop as
// the caller counts it (`perNome`: among the writes of data and commits only).
// `buco`: set when the stop is the third kind's, whose picks the recovery then makes anew
// (TogliScelteDelFornitoreVuoto).
// `fermata`: the run is a creation made to be stopped (CreazioneFermataACaso), which the third
// kind always takes when it can.
inline int StopMirato(uint32_t seme, int passo, const FamGen &f, bool corrisp, bool creaAcquisti, bool manuale,
                      const QStringList &nomi, bool perNome, int guasto, bool &buco, QSet<QString> &raggiunte,
                      bool fermata = false)
{
    buco = false;
    Dado d(seme * 1597334677u + uint32_t(passo) * 3812015801u + 0x2545f491u);
    const bool mirato = d.su(50);
    const int quale = d.tra(0, 1 << 20);
    const int scarto = d.tra(0, 3);
    // The third kind, the rarest, whenever the run is one it can be (three times in four).
    const bool suUnaTestata = &f == &kPreventivi && creaAcquisti && manuale && (quale % 4 != 0 || fermata);
    if (!Con(mirato || suUnaTestata, "interruzioni_mirate") || guasto <= 0)
        return guasto;
    // The anchors: the write the stop is moved to, or from which it is counted on.
    QString ancora, etichetta;
    int da = 0;
    if (corrisp) {
        ancora = QStringLiteral("delete movmagtes");
        etichetta = QStringLiteral("rimozione fallita di un movimento vuoto (%1)").arg(QLatin1String(f.nome));
        da = scarto % 3;  // the header's delete, the lock's, their commit
    } else if (suUnaTestata) {
        // The header, its lock, their commit: the stop at the first line's write.
        ancora = QStringLiteral("insert ordacqtes");
        etichetta = QStringLiteral("creazione interrotta dopo la testata di un ordine fornitore");
        da = 3;
        buco = true;
    } else if (&f == &kPreventivi) {
        ancora = QStringLiteral("delete lockgest");
        etichetta = QStringLiteral("preventivo interrotto dopo aver lasciato un lock");
        da = 1 + scarto;
    } else {
        return guasto;
    }
    const QStringList punti = PuntiDiArresto(nomi, perNome);
    std::vector<int> ancore;
    for (qsizetype i = 0; i < punti.size(); ++i)
        if (punti[i] == ancora)
            ancore.push_back(int(i) + 1);
    // A purchase order the run made before another one: the run buys from more than one supplier,
    // and the resumed creation still has the other's lines to number an order for.
    if (buco && !ancore.empty())
        ancore.pop_back();
    if (ancore.empty()) {
        buco = false;
        return guasto;
    }
    raggiunte.insert(etichetta);
    return std::clamp(ancore[size_t(quale) % ancore.size()] + da, 1, int(punti.size()));
}

// The picks of `utente` made anew, after the third kind of stop, without the quote lines whose
// article is bought from the supplier of a purchase order the stopped creation left without a
// line. Answers what it did, for the step's description.
inline QString TogliScelteDelFornitoreVuoto(const QString &c, const QString &utente, QSet<QString> &raggiunte)
{
    const QString u = Testo(utente);
    const QString vuoti = QStringLiteral(
        "SELECT 1 FROM PreVenDett d INNER JOIN Articoli a ON a.Articolo = d.Articolo WHERE d.Anno = PreVenEvaDett.Anno "
        "AND d.NumRif = PreVenEvaDett.NumRif AND d.RigLiv = PreVenEvaDett.RigLiv AND EXISTS (SELECT 1 FROM OrdAcqTes o "
        "INNER JOIN LockGest k ON k.Tipo = 'A' AND k.Anno = o.Anno AND k.NumReg = o.NumRif AND k.Utente = %1 WHERE "
        "o.GruppoFor = a.GruppoForAb AND o.MastroFor = a.MastroForAb AND o.ContoFor = a.ContoForAb AND NOT EXISTS "
        "(SELECT 1 FROM OrdAcqDett x WHERE x.Anno = o.Anno AND x.NumRif = o.NumRif))")
                              .arg(u);
    const long long n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenEvaDett WHERE Utente = %1 AND EXISTS (%2)").arg(u, vuoti));
    if (n == 0)
        return {};
    Esegui(c, QStringLiteral("DELETE FROM PreVenEvaDett WHERE Utente = %1 AND EXISTS (%2)").arg(u, vuoti));
    raggiunte.insert(QStringLiteral("ordine fornitore lasciato vuoto dalle scelte rifatte"));
    return QStringLiteral(", senza le %1 scelte del fornitore dell'ordine rimasto vuoto").arg(n);
}

}  // namespace scenario_casuale
