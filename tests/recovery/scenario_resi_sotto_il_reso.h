// Return rows saved anew nearer zero than what already came back of them, and left open: a return
// line of -5 with -3 taken back saved as -2 (or -1), a return level of -2 with -1 back saved as
// -0.4, the row still in part ("P") as the order window may leave it. What came back beyond the
// row is the user's save, not goods taken back beyond the order (allowance 3 of scenario_casuale.h:
// `abbassate`), and the row, though its fulfilled quantity passes its quantity, keeps the state
// the save left it until a run passes it by and closes it: `inParte` keeps such rows (by line
// "O|Anno|NumRif|RigLiv" and level "...|Livello1"), whose "P" the state's oracle excuses
// (RigheOltreODiverseDalloStato). Nothing is left of such a row: what came back counts up to its
// quantity, so it commits nothing, the reference counts nothing open of it, and no run takes back
// anything more of it, nor ships anything out of it.
//
// Sales orders and purchase orders (whose saves post commitments), of the working year or of the
// year before, a line without levels or a size level; an open row taken back in part, else, now
// and then, one closed of an open order, opened again. Made by a user between runs: at the start
// of a step of one process that runs another family (a run of the row's own family passes it by at
// once), drawn from a die of its own, seeded by the seed and the step, so that every other draw of
// the seed stays as it was.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>

#include "scenario_casuale.h"
#include "scenario_risalvataggi_evasi.h"

namespace scenario_casuale {

inline Dado DadoResoSottoIlReso(uint32_t seme, int passo)
{
    return Dado(seme * 3266489917u + uint32_t(passo) * 668265263u + 0x72657365u);
}

// The save of one such row, of a family other than the step's run's (`runFam`); "" when it is not
// drawn or no order has one.
inline QString ResoSalvatoSottoIlReso(const QString &c, Dado d, Ditta &ditta, const FamGen &runFam,
                                      QHash<QString, double> &abbassate, const Attraversate &attraversate,
                                      QSet<QString> &inParte)
{
    const bool si = d.su(40), chiusa = d.su(30);
    const int quale = d.tra(0, 9999), quanto = d.tra(0, 9999), parte = d.tra(10, 90);
    if (!Con(si, "resi_sotto_il_reso") || !Dimensione("risalvataggi_evasi"))
        return {};
    // Each candidate: its family's index, the line's key columns, the level ("" none), its
    // quantity, what came back of it and whether it is closed.
    QStringList aperte, chiuse;
    for (const FamGen *f : {&kOrdini, &kAcquisti}) {
        if (f == &runFam || !Generata(*f))
            continue;
        const QString tes = QLatin1String(f->tes), dett = QLatin1String(f->dett), liv = QLatin1String(f->liv);
        // Orders open, not open-ended (their lines keep no count), lines of the order's own (not
        // made from a quote); what came back between the row's quantity and zero, or (closed) any.
        const QString ordine = QStringLiteral("INNER JOIN %1 t ON t.Anno = d.Anno AND t.NumRif = d.NumRif WHERE d.TipoRiga = "
                                              "'A' AND UPPER(COALESCE(t.OrdAperto, 'N')) <> 'S' AND COALESCE(t.Stato, '') <> "
                                              "'E' AND COALESCE(d.TipoProv, '') = '' AND %2.Qta < 0 AND %2.QtaEvasa < 0 AND "
                                              "(%2.QtaEvasa > %2.Qta OR UPPER(COALESCE(%2.StatoRiga, '')) = 'E')")
                                   .arg(tes);
        const QString prefisso = QStringLiteral("%1|").arg(f == &kOrdini ? 0 : 1);
        const QStringList righe =
            RigheQuery(c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, '', d.Qta, d.QtaEvasa, CASE WHEN "
                                         "UPPER(COALESCE(d.StatoRiga, '')) = 'E' THEN 1 ELSE 0 END FROM %1 d ")
                                  .arg(dett) +
                              ordine.arg(QStringLiteral("d")) +
                              QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 l WHERE l.Anno = d.Anno AND l.NumRif = "
                                             "d.NumRif AND l.RigLiv = d.RigLiv) ORDER BY d.Anno, d.NumRif, d.RigLiv")
                                  .arg(liv)) +
            RigheQuery(c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, l.Livello1, l.Qta, l.QtaEvasa, CASE WHEN "
                                         "UPPER(COALESCE(l.StatoRiga, '')) = 'E' THEN 1 ELSE 0 END FROM %1 l INNER JOIN "
                                         "%2 d ON d.Anno = l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv ")
                                  .arg(liv, dett) +
                              ordine.arg(QStringLiteral("l")) + QStringLiteral(" ORDER BY d.Anno, d.NumRif, d.RigLiv, l.Livello1"));
        for (const QString &r : righe) {
            const QStringList x = r.split(QLatin1Char('|'));
            // A row once saved across zero counts what went out by rules of its own: left alone.
            const QString chiave = QLatin1String(f->prov) + QLatin1Char('|') + x.mid(0, 3).join(QLatin1Char('|'));
            if (attraversate.contains(chiave) || attraversate.contains(chiave + QLatin1Char('|') + x[3]))
                continue;
            (x[6] == QLatin1String("1") ? chiuse : aperte) << prefisso + r;
        }
    }
    const QStringList &tra = chiusa && !chiuse.isEmpty() ? chiuse : !aperte.isEmpty() ? aperte : chiuse;
    if (tra.isEmpty())
        return {};
    const QStringList x = tra[quale % tra.size()].split(QLatin1Char('|'));
    const FamGen &f = x[0] == QLatin1String("0") ? kOrdini : kAcquisti;
    const QString anno = x[1], num = x[2], riga = x[3], livello = x[4];
    const auto n = [](const QString &v) { return UtilLib.ValDbl(Variant(v)); };
    const double qta = n(x[5]), evasa = n(x[6]);
    const bool riapre = x[7] == QLatin1String("1");
    // Nearer zero than what came back: a whole number when there is room for one, else a part
    // of it, to the hundredth.
    const double nuova = evasa <= -2 && std::floor(evasa) == evasa
                             ? -(1 + quanto % (int(-evasa) - 1))
                             : std::min(-0.01, std::round(evasa * parte) / 100.0);
    const QString dove = QStringLiteral(" WHERE Anno = %1 AND NumRif = %2 AND RigLiv = %3").arg(anno, num, riga);
    const QString dellaRiga = livello.isEmpty() ? dove : dove + QStringLiteral(" AND Livello1 = %1").arg(Testo(livello));
    const QString tab = QLatin1String(livello.isEmpty() ? f.dett : f.liv);
    const ValoriDellaRiga v = ValoriRiscritti(f, anno, num);
    Posta(int16_t(anno.toInt()), num.toInt(), f, true);
    Esegui(c, QStringLiteral("UPDATE %1 SET Qta = %2, StatoRiga = 'P'").arg(tab, Num(nuova)) + dellaRiga);
    Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(tab, v.valori) + dellaRiga);
    if (std::floor(nuova) != nuova)
        Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(tab, v.euro) + dellaRiga);
    Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(tab, v.lire) + dellaRiga);
    const QString chiave = QLatin1String(f.prov) + QLatin1Char('|') + QStringList{anno, num, riga}.join(QLatin1Char('|'));
    const QString chiaveRiga = livello.isEmpty() ? chiave : chiave + QLatin1Char('|') + livello;
    TieniSeOltre(abbassate, chiaveRiga, nuova, evasa);
    inParte.insert(chiaveRiga);
    if (!livello.isEmpty()) {
        SommaDeiLivelli(c, f, anno, num, riga, true);
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Qta, QtaEvasa FROM %1").arg(QLatin1String(f.dett)) + dove))
            TieniSeOltre(abbassate, chiave, n(r.section(QLatin1Char('|'), 0, 0)), n(r.section(QLatin1Char('|'), 1, 1)));
    }
    Posta(int16_t(anno.toInt()), num.toInt(), f);
    ditta.raggiunte.insert(QStringLiteral("reso salvato sotto il reso e lasciato aperto (%1, %2%3)")
                               .arg(QLatin1String(f.nome), livello.isEmpty() ? QStringLiteral("riga") : QStringLiteral("livello"),
                                    riapre ? QStringLiteral(", riaperto") : QString()));
    if (anno.toInt() < kAnnoLavoro)
        ditta.raggiunte.insert(QStringLiteral("reso dell'anno prima salvato sotto il reso"));
    return QStringLiteral(", prima %1 %2/%3 riga %4%5 da %6 a %7 (resi %8) lasciat%9 in parte")
        .arg(QLatin1String(f.nome), anno, num, riga, livello.isEmpty() ? QString() : QStringLiteral(" taglia ") + livello)
        .arg(qta)
        .arg(nuova)
        .arg(evasa)
        .arg(livello.isEmpty() ? QStringLiteral("a") : QStringLiteral("o"));
}

// Drops what `inParte` holds of the orders there are no longer (`testate`: Testate).
inline void PotaInParte(QSet<QString> &inParte, const QSet<QString> &testate)
{
    for (auto it = inParte.begin(); it != inParte.end();)
        it = testate.contains(it->section(QLatin1Char('|'), 0, 2)) ? std::next(it) : inParte.erase(it);
}

}  // namespace scenario_casuale
