// A hand-picked run started again right after it ended (scenario_casuale.h): the user picks
// afresh everything still open, and the window keeps the old picks of what the run delivered in
// full (a pick stays after its run). A line the run fulfilled in part of its size levels then
// holds, side by side, a level with nothing left, picked for what it was, and open levels picked
// for what is left of them: the run must deliver the open ones and nothing of the others. A
// level delivered twice shows as an order line or level marked fulfilled short of what its
// documents hold, and as an order got more than it was asked for.
//
// Its draws come from a die of its own, seeded by the seed and the step, so that every other
// draw of the seed stays as it was.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "scenario_casuale.h"
#include "support/scelta_aperti.h"

namespace scenario_casuale {

// Whether the step's hand-picked run is started again once it ended: drawn on every step, and
// only where the run can be (`puo`: picked by hand, neither stopped at a write nor settle-only,
// nor started from an open-ended order, with no other user holding orders).
inline bool RilancioEstratto(uint32_t seme, int passo, bool puo)
{
    Dado d(seme * 2246822519u + uint32_t(passo) * 3266489917u + 0x27d4eb2fu);
    return Con(d.su(50), "scelte_rilanciate") && puo;
}

// The first run's pick shaped so that it leaves lines fulfilled in part of their size levels:
// of each line of the orders `utente` picked with two open levels or more, the first taken out of
// the pick and the last picked for what is left of it. Answers what changed, for the step's
// description.
inline QString LivelliInParte(const QString &c, const QString &utente, const FamGen &f)
{
    if (!TaglieGestite())
        return {};  // a company without sizes picks lines
    const FamigliaOrdini &e = f.eva();
    const QString u = Testo(utente);
    const QString aperta = QStringLiteral("(%1.StatoRiga IS NULL OR %1.StatoRiga <> 'E')");
    const QString nulla = QStringLiteral("((%1.Qta > 0 AND COALESCE(%1.QtaEvasa, 0) >= %1.Qta) OR (%1.Qta < 0 AND "
                                         "COALESCE(%1.QtaEvasa, 0) <= %1.Qta))");
    const QStringList livelli = RigheQuery(
        c, QStringLiteral("SELECT l.Anno, l.NumRif, l.RigLiv, l.Livello1, l.Livello2, l.Qta - "
                          "(CASE WHEN (l.Qta < 0 AND l.QtaEvasa > 0) OR (l.Qta > 0 AND l.QtaEvasa < 0) THEN 0 ELSE COALESCE(l.QtaEvasa, 0) END) FROM "
                          "%1 l INNER JOIN %2 d ON d.Anno = l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv INNER "
                          "JOIN %3 t ON t.Utente = %4 AND t.Anno = l.Anno AND t.NumRif = l.NumRif AND t.Selez = 'S' WHERE "
                          "d.TipoRiga = 'A' AND %5 AND %6 AND l.Qta <> 0 AND NOT %7 ORDER BY l.Anno, l.NumRif, l.RigLiv, "
                          "l.Livello1, l.Livello2")
               .arg(QLatin1String(f.liv), QLatin1String(f.dett), e.tabEvaTest, u, aperta.arg(QStringLiteral("d")),
                    aperta.arg(QStringLiteral("l")), nulla.arg(QStringLiteral("l"))));
    // The open levels of each line, in order.
    QHash<QString, QList<QStringList>> perRiga;
    QStringList righe;
    for (const QString &r : livelli) {
        const QStringList x = r.split(QLatin1Char('|'));
        const QString riga = x.mid(0, 3).join(QLatin1Char('/'));
        if (!perRiga.contains(riga))
            righe << riga;
        perRiga[riga] << x;
    }
    const auto livello = [](const QString &l) { return l.isEmpty() ? QStringLiteral("''") : Testo(l); };
    const auto togli = [&](const QStringList &x) {
        Esegui(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2 AND Anno = %3 AND NumRif = %4 AND RigLiv = %5 AND "
                                 "Livello1 = %6 AND Livello2 = %7")
                      .arg(e.tabEvaDett, u, x[0], x[1], x[2], livello(x[3]), livello(x[4])));
    };
    QStringList cambi;
    for (const QString &riga : righe) {
        const QList<QStringList> &l = perRiga[riga];
        if (l.size() < 2)
            continue;
        togli(l.first());
        togli(l.last());
        Esegui(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                                 "ASaldo) VALUES (%2, %3, %4, %5, %6, %7, 'S', %8, 'N')")
                      .arg(e.tabEvaDett, u, l.last()[0], l.last()[1], l.last()[2], livello(l.last()[3]),
                           livello(l.last()[4]), Num(UtilLib.ValDbl(Variant(l.last()[5])))));
        cambi << QStringLiteral("%1 %2 tolta, %3 tutta").arg(riga, l.first()[3], l.last()[3]);
    }
    return cambi.isEmpty() ? QString() : QStringLiteral(", in parte: ") + cambi.join(QStringLiteral(", "));
}

// The picks of `utente` made anew for the run started again: every open order and line of the
// family picked for what is left (ScegliAperti), and back beside them the user's old picks of
// lines and levels with nothing left, of the orders picked again. `richiesta` gets what the run
// is asked for, read before the old picks come back, so that it holds only what can still be
// fulfilled. Answers what was kept, for the step's description; `raggiunte` gets the shape that
// puts a level with nothing left beside an open one of the same line.
inline QString ScelteRilanciate(const QString &c, const QString &utente, const FamGen &f, Richiesta &richiesta,
                                QSet<QString> &raggiunte)
{
    const FamigliaOrdini &e = f.eva();
    const QString u = Testo(utente);
    const QString nulla = QStringLiteral("((%1.Qta > 0 AND COALESCE(%1.QtaEvasa, 0) >= %1.Qta) OR (%1.Qta < 0 AND "
                                         "COALESCE(%1.QtaEvasa, 0) <= %1.Qta))");
    const QString senzaLivello = Testo(QStringLiteral("~ç~"));
    // The old picks of lines without levels, then of levels, with nothing left.
    QStringList tenute = RigheQuery(
        c, QStringLiteral("SELECT s.Anno, s.NumRif, s.RigLiv, s.Livello1, s.Livello2, s.QtaDaEva, s.ASaldo FROM %1 s "
                          "INNER JOIN %2 d ON d.Anno = s.Anno AND d.NumRif = s.NumRif AND d.RigLiv = s.RigLiv WHERE "
                          "s.Utente = %3 AND s.Livello1 = %4 AND d.TipoRiga = 'A' AND %5 ORDER BY s.Anno, s.NumRif, "
                          "s.RigLiv")
               .arg(e.tabEvaDett, QLatin1String(f.dett), u, senzaLivello, nulla.arg(QStringLiteral("d"))));
    if (TaglieGestite())
        tenute << RigheQuery(
        c, QStringLiteral("SELECT s.Anno, s.NumRif, s.RigLiv, s.Livello1, s.Livello2, s.QtaDaEva, s.ASaldo FROM %1 s "
                          "INNER JOIN %2 l ON l.Anno = s.Anno AND l.NumRif = s.NumRif AND l.RigLiv = s.RigLiv AND "
                          "l.Livello1 = s.Livello1 AND l.Livello2 = s.Livello2 WHERE s.Utente = %3 AND %4 ORDER BY "
                          "s.Anno, s.NumRif, s.RigLiv, s.Livello1, s.Livello2")
                  .arg(e.tabEvaDett, QLatin1String(f.liv), u, nulla.arg(QStringLiteral("l"))));
    ScegliAperti(c, utente, e, TaglieGestite());
    richiesta = RichiestaManuale(c, utente, f);
    // A level as the order holds it: an empty one stays empty (not Null).
    const auto livello = [](const QString &l) { return l.isEmpty() ? QStringLiteral("''") : Testo(l); };
    QStringList tenuteDette;
    for (const QString &r : tenute) {
        const QStringList x = r.split(QLatin1Char('|'));
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Utente = %2 AND Anno = %3 AND NumRif = %4")
                         .arg(e.tabEvaTest, u, x[0], x[1])) == 0)
            continue;
        Esegui(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                                 "ASaldo) VALUES (%2, %3, %4, %5, %6, %7, 'S', %8, %9)")
                      .arg(e.tabEvaDett, u, x[0], x[1], x[2], livello(x[3]), livello(x[4]), Num(UtilLib.ValDbl(Variant(x[5]))),
                           x[6].isEmpty() ? QStringLiteral("NULL") : Testo(x[6])));
        tenuteDette << QStringLiteral("%1/%2/%3%4 %5").arg(x[0], x[1], x[2], x[3] == QStringLiteral("~ç~") ? QString() : QStringLiteral(" ") + x[3], x[5]);
    }
    raggiunte.insert(QStringLiteral("run rilanciato (%1)").arg(QLatin1String(f.nome)));
    // A level with nothing left picked beside an open one of its line that the run takes.
    if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 s INNER JOIN %2 l ON l.Anno = s.Anno AND l.NumRif = s.NumRif AND "
                                "l.RigLiv = s.RigLiv AND l.Livello1 = s.Livello1 AND l.Livello2 = s.Livello2 WHERE s.Utente "
                                "= %3 AND %4 AND EXISTS (SELECT 1 FROM %1 o INNER JOIN %2 m ON m.Anno = o.Anno AND "
                                "m.NumRif = o.NumRif AND m.RigLiv = o.RigLiv AND m.Livello1 = o.Livello1 AND m.Livello2 = "
                                "o.Livello2 WHERE o.Utente = s.Utente AND o.Anno = s.Anno AND o.NumRif = s.NumRif AND "
                                "o.RigLiv = s.RigLiv AND o.QtaDaEva <> 0 AND NOT %5)")
                     .arg(e.tabEvaDett, QLatin1String(f.liv), u, nulla.arg(QStringLiteral("l")), nulla.arg(QStringLiteral("m")))) > 0)
        raggiunte.insert(QStringLiteral("livello evaso ripreso accanto a uno aperto (%1)").arg(QLatin1String(f.nome)));
    return QStringLiteral(", poi di nuovo su tutto l'aperto%1")
        .arg(tenuteDette.isEmpty() ? QString() : QStringLiteral(" tenute ") + tenuteDette.join(QStringLiteral(", ")));
}

}  // namespace scenario_casuale
