// Where the random scenarios aim their blows (scenario_casuale.h): a run stopped among its last
// writes, where it writes its documents' footers and closes them, and hand picks that name lines
// and size levels with nothing left of them (the user's picks stay after a run, so the same pick
// can meet its line again once it is fulfilled).
//
// Their draws come from a die of their own, seeded by the seed and the step, so that every draw
// the generator made before them stays as it was: a seed keeps its company and its steps, and
// only what these draws add changes.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>

#include "scenario_casuale.h"

namespace scenario_casuale {

// The die of a step's blows.
inline Dado DadoDeiColpi(uint32_t seme, int passo)
{
    return Dado(seme * 2654435761u + uint32_t(passo) * 40503u + 0x5bd1e995u);
}

// The write a run (or a recovery) drawn to be stopped stops at: now and then one of its last
// writes, whatever `guasto` (drawn over all of them) says. A point drawn over a long run's
// writes seldom meets its closing stages, the few writes of its footers, totals and releases.
inline int ScritturaInChiusura(Dado &d, long long scritture, int guasto, QSet<QString> &raggiunte, const char *cosa)
{
    const bool inChiusura = Con(d.su(40), "interruzioni_in_chiusura");
    const int dallaFine = d.tra(0, 24);
    if (!inChiusura || scritture <= 0 || guasto <= 0)
        return guasto;
    raggiunte.insert(QStringLiteral("interruzioni in chiusura (%1)").arg(QLatin1String(cosa)));
    return int(std::max<long long>(1, scritture - dallaFine));
}

// Hand picks of `utente` added, now and then, for lines and size levels of the orders the user
// picked that have a quantity and nothing left of it (fulfilled to it, or saved again below what
// went out): a run must move nothing for them. Added after the run's request is read, so that
// the request holds only what can still be fulfilled. Returns what was added, for the step's
// description.
inline QString ScelteSenzaResto(const QString &c, Dado &d, const QString &utente, const FamGen &f,
                                QSet<QString> &raggiunte)
{
    const bool conSenzaResto = Con(d.su(50), "scelte_senza_resto");
    const Dado figlio = d.figlio();
    if (!conSenzaResto)
        return QString();
    Dado dd = figlio;
    const FamigliaOrdini &e = f.eva();
    const QString u = Testo(utente);
    const QString nulla = QStringLiteral("((%1.Qta > 0 AND COALESCE(%1.QtaEvasa, 0) >= %1.Qta) OR (%1.Qta < 0 AND "
                                         "COALESCE(%1.QtaEvasa, 0) <= %1.Qta))");
    const QString scelto = QStringLiteral(" INNER JOIN %1 t ON t.Utente = %2 AND t.Anno = d.Anno AND t.NumRif = d.NumRif "
                                          "AND t.Selez = 'S'")
                               .arg(e.tabEvaTest, u);
    const QString giaScelto = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 s WHERE s.Utente = %2 AND s.Anno = d.Anno "
                                             "AND s.NumRif = d.NumRif AND s.RigLiv = d.RigLiv AND s.Livello1 = %3 AND "
                                             "s.Livello2 = %4)");
    const QString senzaLivello = Testo(QStringLiteral("~ç~"));
    // Lines without levels, then levels: year, number, line, levels, quantity.
    QStringList righe = RigheQuery(
        c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, %1, %1, d.Qta FROM %2 d") .arg(senzaLivello, QLatin1String(f.dett)) +
               scelto + QStringLiteral(" WHERE d.TipoRiga = 'A' AND ") + nulla.arg(QStringLiteral("d")) +
               // Without sizes a line is picked whatever levels it carries, and no level is.
               (TaglieGestite() ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 l WHERE l.Anno = d.Anno AND l.NumRif = "
                                                 "d.NumRif AND l.RigLiv = d.RigLiv)")
                                      .arg(QLatin1String(f.liv))
                                : QString()) +
               giaScelto.arg(e.tabEvaDett, u, senzaLivello, senzaLivello) +
               QStringLiteral(" ORDER BY d.Anno, d.NumRif, d.RigLiv"));
    if (TaglieGestite())
        righe << RigheQuery(
        c, QStringLiteral("SELECT l.Anno, l.NumRif, l.RigLiv, l.Livello1, l.Livello2, l.Qta FROM %1 l INNER JOIN %2 d ON "
                          "d.Anno = l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv")
                   .arg(QLatin1String(f.liv), QLatin1String(f.dett)) +
               scelto + QStringLiteral(" WHERE d.TipoRiga = 'A' AND ") + nulla.arg(QStringLiteral("l")) +
               QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 s WHERE s.Utente = %2 AND s.Anno = l.Anno AND s.NumRif = "
                              "l.NumRif AND s.RigLiv = l.RigLiv AND s.Livello1 = l.Livello1 AND s.Livello2 = l.Livello2)")
                   .arg(e.tabEvaDett, u) +
               QStringLiteral(" ORDER BY l.Anno, l.NumRif, l.RigLiv, l.Livello1, l.Livello2"));
    // A level as the order holds it: an empty one stays empty (not Null).
    const auto livello = [](const QString &l) { return l.isEmpty() ? QStringLiteral("''") : Testo(l); };
    QStringList aggiunte;
    for (const QString &r : righe) {
        const QStringList c6 = r.split(QLatin1Char('|'));
        // Each one picked now and then, for some of its quantity again (of the line's sign), or
        // for nothing, settled now and then.
        const bool presa = dd.su(60);
        const int quanto = dd.tra(0, 3);
        const bool saldo = dd.su(30);
        if (!presa)
            continue;
        const double qta = UtilLib.ValDbl(Variant(c6[5])) < 0 ? -quanto : quanto;
        Esegui(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                                 "ASaldo) VALUES (%2, %3, %4, %5, %6, %7, 'S', %8, '%9')")
                      .arg(e.tabEvaDett, u, c6[0], c6[1], c6[2], livello(c6[3]), livello(c6[4]), Num(qta),
                           saldo ? QStringLiteral("S") : QStringLiteral("N")));
        aggiunte << QStringLiteral("%1/%2/%3%4 senza resto %5%6")
                        .arg(c6[0], c6[1], c6[2], c6[3] == QStringLiteral("~ç~") ? QString() : QStringLiteral(" ") + c6[3])
                        .arg(qta)
                        .arg(saldo ? QStringLiteral(" a saldo") : QString());
    }
    if (aggiunte.isEmpty())
        return QString();
    raggiunte.insert(QStringLiteral("scelte senza resto (%1)").arg(QLatin1String(f.nome)));
    return QStringLiteral(", ") + aggiunte.join(QStringLiteral(", "));
}

}  // namespace scenario_casuale
