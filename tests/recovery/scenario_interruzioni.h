// Interruptions of every kind in the random scenarios (scenario_casuale.h): a run stopped at a
// write drawn over all its writes either by the write failing or by its process ending there (a
// crash: no rollback, nothing after it); before the recovery, the user's picks of a hand-picked
// run picked anew, and a run of the same family by the same user or by the other one; the
// recovery itself stopped once in the same two ways and then run again whole, which must leave
// every table as the recovery run whole from the same point does.
#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/db/connessione.h"
#include "scenario_casuale.h"
#include "support/interruzioni.h"

namespace scenario_casuale {

// What the dice say of a run drawn to be stopped at a write.
struct Interruzione {
    bool uscita = false;              // its process ends at the write (else the write fails)
    bool recuperoInterrotto = false;  // the recovery stopped once too, then run again whole
    int millesimoRecupero = 0;        // where, as a thousandth of the recovery's writes
    bool recuperoUscita = false;      // the recovery's process ends there (else the write fails)
    bool scelteCambiate = false;      // a hand-picked run's user picks anew before recovering
    uint32_t semeScelte = 0;          // the dice of the new picks
    bool runTra = false;              // a run of the family between the crash and the recovery
    bool runTraAltroUtente = false;   // by the other user (else by the same)
    bool runTraManuale = false;       // on that user's picks
    uint32_t semeRunTra = 0;          // the dice of its picks
};

// Every draw made whatever is generated, so that leaving a dimension out leaves the rest of the
// seed as it was; the picks drawn later from dice of their own for the same reason. A settle-only
// run is neither picked anew nor followed by another run (its oracle is that each line it was
// asked for is closed, which a second run or new picks would blur).
inline Interruzione DisegnaInterruzione(Dado &d, bool manuale, bool soloASaldo)
{
    Interruzione x;
    x.uscita = Con(d.su(40), "uscite");
    const bool recupero = d.su(25);
    x.millesimoRecupero = d.tra(0, 999);
    x.recuperoUscita = d.su(50);
    x.recuperoInterrotto = Con(recupero, "recuperi_interrotti");
    x.scelteCambiate = Con(d.su(35), "scelte_cambiate") && manuale && !soloASaldo;
    x.semeScelte = uint32_t(d.tra(0, 1 << 30));
    const bool tra = d.su(30);
    x.runTraAltroUtente = Con(d.su(50), "due_utenti");
    x.runTraManuale = d.su(50);
    x.semeRunTra = uint32_t(d.tra(0, 1 << 30));
    x.runTra = Con(tra, "run_tra_crash_e_recupero") && !soloASaldo;
    return x;
}

// Runs `esegui` in a process of its own ended at its `n`-th write (InUnFiglioFinoAllaScrittura):
// true when it ended at that write, false when it ended on its own before reaching it; throws
// when it ended any other way.
inline bool FinitoInUnFiglio(const std::function<QString()> &apri, int n, const std::function<void()> &esegui)
{
    const int stato = InUnFiglioFinoAllaScrittura(apri, n, esegui);
    if (stato < 0)
        throw std::runtime_error(
            QStringLiteral("il processo fermato alla scrittura %1 è terminato in modo inatteso").arg(n).toStdString());
    return stato == StatoUscitaGuasto;
}

// The done-or-given-back oracle when more than one request met the same orders: the run stopped
// and recovered, the new picks of its user, the run between the crash and the recovery. Each
// order got, on every line alike, what some of the requests asked of it added up (none of them
// included), or, with `perRiga` (the picks replaced: the lines the stopped run wrote got the old
// pick, the rest the new one or nothing, each told), each line so on its own.
inline QStringList NeFattoNeRestituitoTra(const std::vector<const Richiesta *> &richieste,
                                          const QHash<QString, double> &prima, const QHash<QString, double> &dopo,
                                          bool perRiga)
{
    QHash<QString, QSet<QString>> ordini;
    for (const Richiesta *r : richieste)
        for (auto o = r->begin(); o != r->end(); ++o)
            for (auto l = o->begin(); l != o->end(); ++l)
                ordini[o.key()].insert(l.key());
    const size_t combinazioni = size_t(1) << richieste.size();
    const auto atteso = [&](const QString &ordine, const QString &riga, size_t insieme) {
        double a = 0;
        for (size_t i = 0; i < richieste.size(); ++i)
            if (insieme & (size_t(1) << i))
                a += richieste[i]->value(ordine).value(riga);
        return a;
    };
    QStringList out;
    for (auto o = ordini.begin(); o != ordini.end(); ++o) {
        QStringList righe;
        for (const QString &r : *o)
            righe << QStringLiteral("%1: %2").arg(r).arg(dopo.value(r) - prima.value(r));
        bool regge = true;
        if (perRiga) {
            for (const QString &r : *o) {
                bool una = false;
                for (size_t s = 0; s < combinazioni && !una; ++s)
                    una = StessaCifra(dopo.value(r) - prima.value(r), atteso(o.key(), r, s));
                regge = regge && una;
            }
        } else {
            regge = false;
            for (size_t s = 0; s < combinazioni && !regge; ++s) {
                bool tutte = true;
                for (const QString &r : *o)
                    tutte = tutte && StessaCifra(dopo.value(r) - prima.value(r), atteso(o.key(), r, s));
                regge = tutte;
            }
        }
        if (!regge) {
            righe.sort();
            out << QStringLiteral("ordine %1 evaso per nessuna delle richieste: %2")
                       .arg(o.key(), righe.join(QStringLiteral(", ")));
        }
    }
    out.sort();
    return out;
}

}  // namespace scenario_casuale
