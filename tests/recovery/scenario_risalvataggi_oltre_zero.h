// Orders saved anew across zero after part of a line or level went out (or came back): a size of
// 2 with 1 delivered saved as a return of -1, a line of 0.3 with 0.15 delivered saved as -0.28, a
// return of -3 with -1 back saved as a sale of 2. What went out on the other side of zero counts
// for nothing: the whole new quantity is open, committed and fulfilled once, as the recompute
// counts it. The row is in part ("P"), something of it having gone out: an open line (or level)
// is taken, else a closed one of an open order, opened again; now and then, as drawn, any line,
// a closed one staying closed. Such a save takes the place of the draw's lowering or removal of a
// line, and is followed now and then, in its step, by an automatic run of its family.
//
// Drawn by the save of an order fulfilled in part (scenario_risalvataggi_evasi.h) from a die of its
// own, seeded by that save's four draws (the run after it from one of the step's), so that every
// other draw of the seed stays as it was; with the dimension left out the draws are made and
// discarded.
//
// What the documents hold of such a row is no longer what it counts as fulfilled: once a run moves
// it, the row starts its new side afresh from 0, leaving out what went out before the save.
// `Attraversate` keeps, by line ("O|Anno|NumRif|RigLiv") and level ("...|Livello1"), what the row
// had fulfilled (on the other side) at each such save, in order; the oracles of what the documents
// hold take it off what they count (OltreLOrdine, the levels' deliveries), and the row's own
// fulfilled quantity may be what the documents hold less what it had at its saves up to any of
// them, the last ones not yet moved by a run (EvasoDiversoDaiDocumenti).
#pragma once

#include "scenario_casuale.h"

namespace scenario_casuale {

using Attraversate = QHash<QString, QList<double>>;

// How the save moves its row, drawn from a die of its own.
struct OltreZero {
    bool si = false;      // across zero
    bool chiusa = false;  // a line closed (or any line of the order) rather than one still open
    double quantita = 0;  // the new quantity's size (of the other sign from the row's)
};
inline OltreZero OltreZeroACaso(int quale, int come, int quanto, int taglia)
{
    Dado dz(uint32_t(quale) * 2654435761u ^ uint32_t(come) * 40503u ^ uint32_t(quanto) * 16777619u ^
            uint32_t(taglia) * 97u ^ 0x7a65726fu);
    const bool si = Con(dz.su(60), "risalvataggi_oltre_zero");
    const bool chiusa = dz.su(25), decimali = dz.su(30);
    const int intera = dz.tra(1, 3), centesimi = dz.tra(1, 99);
    return {si, chiusa, decimali ? centesimi / 100.0 : double(intera)};
}

// What the documents hold, less what each row saved across zero had fulfilled at those saves.
inline QHash<QString, double> ConsegnatoDalLato(QHash<QString, double> consegnato, const Attraversate &attraversate)
{
    for (auto it = attraversate.begin(); it != attraversate.end(); ++it) {
        double tolto = 0;
        for (const double v : *it)
            tolto += v;
        consegnato[it.key()] -= tolto;
    }
    return consegnato;
}

// The family of the row a save took across zero (what `dopo` holds more than `prima`), or none.
inline const FamGen *FamigliaAttraversata(const Attraversate &prima, const Attraversate &dopo)
{
    for (auto it = dopo.begin(); it != dopo.end(); ++it)
        if (it->size() > prima.value(it.key()).size())
            for (const FamGen *f : kFamiglie)
                if (it.key().startsWith(QLatin1String(f->prov) + QLatin1Char('|')))
                    return f;
    return nullptr;
}

// Whether a save across zero is followed, in its step, by an automatic run of its family (into
// delivery notes, or goods receipts), so that what the save left is fulfilled while it is still
// open: drawn from a die of the step's own.
inline bool RunDopoOltreZero(uint32_t seme, int passo)
{
    Dado d(seme * 2246822519u + uint32_t(passo) * 3266489917u + 0x6f7a7a65u);
    return Con(d.su(85), "risalvataggi_oltre_zero");
}

// Drops what `attraversate` holds of the orders there are no longer (`testate`: Testate).
inline void PotaAttraversate(Attraversate &attraversate, const QSet<QString> &testate)
{
    for (auto it = attraversate.begin(); it != attraversate.end();) {
        const QString ordine = it.key().section(QLatin1Char('|'), 0, 2);
        it = testate.contains(ordine) ? std::next(it) : attraversate.erase(it);
    }
}

}  // namespace scenario_casuale
