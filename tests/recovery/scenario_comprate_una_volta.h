// A quote line bought once. A quote run's purchase creation buys for the lines it is about to
// fulfil, in the same run: a purchase line made from a quote line in a step (its run, its
// recovery, the runs between them) stands for what that step fulfilled of the line. A step that
// leaves a new purchase line from a quote line it fulfilled nothing of (its quantity and state as
// before the step) bought it for nothing, and the run that fulfils it later buys it again: as
// when a stopped hand-picked run bought a line, the user picked anew without it before the
// recovery, and the recovery gave the line back and kept what was bought for it.
// That shape is also made: half the times a quote run stopped is recovered after the user picked
// anew, the new picks leave out the lines the run bought and had not written yet
// (TogliScelteDelleRigheComprate), so that the recovery gives them back.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "scenario_casuale.h"

namespace scenario_casuale {

// Each quote line ("Anno|NumRif|RigLiv") with what it has been fulfilled of: its quantity and
// state, and those of its size levels. Article lines only: a description line that carries an
// article is bought whenever it is picked and is never fulfilled of anything. Open-ended quotes
// stay on offer as they are, whatever is fulfilled of them: their lines are left out.
inline QHash<QString, QString> EvasoDeiPreventivi(const QString &c)
{
    QHash<QString, QString> out;
    for (const QString &r : RigheQuery(
             c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, COALESCE(d.QtaEvasa, 0), COALESCE(d.StatoRiga, ''), "
                               "(SELECT COALESCE(SUM(l.QtaEvasa), 0) FROM PreVenLiv l WHERE l.Anno = d.Anno AND l.NumRif = "
                               "d.NumRif AND l.RigLiv = d.RigLiv) FROM PreVenDett d INNER JOIN PreVenTest t ON t.Anno = d.Anno AND "
                               "t.NumRif = d.NumRif WHERE COALESCE(t.PrevAperto, '') <> 'S' AND d.TipoRiga = 'A'"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        out.insert(QStringList(x.mid(0, 3)).join(QLatin1Char('|')), QStringList(x.mid(3)).join(QLatin1Char('|')));
    }
    return out;
}

// The purchase lines made in the step (not among `prima`, the purchase lines from quotes before
// it) from a quote line the step fulfilled nothing of (`evasoPrima`, EvasoDeiPreventivi before it).
inline QStringList ComprateSenzaEvaso(const QString &c, const QSet<QString> &prima,
                                      const QHash<QString, QString> &evasoPrima)
{
    QStringList out;
    const QHash<QString, QString> evaso = EvasoDeiPreventivi(c);
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, RigLiv, AnnoRifProv, NumRifProv, RigaRifProv "
                                                         "FROM OrdAcqDett WHERE TipoProv = 'P' ORDER BY Anno, NumRif, RigLiv"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        if (prima.contains(QStringList(x.mid(0, 3)).join(QLatin1Char('|'))))
            continue;
        const QString riga = QStringList(x.mid(3, 3)).join(QLatin1Char('|'));
        if (!evaso.contains(riga) || !evasoPrima.contains(riga) || evaso.value(riga) != evasoPrima.value(riga))
            continue;
        out << QStringLiteral("ordine fornitore %1/%2 riga %3 comprato per la riga %4 del preventivo %5/%6, che il passo non "
                              "ha evaso: chi la evaderà la comprerà di nuovo")
                   .arg(x[0], x[1], x[2], x[5], x[3], x[4]);
    }
    return out;
}

// After the picks of `utente` were made anew before the recovery of a quote run stopped with its
// purchase creation done in part or whole: half the times (a die of its own, seeded by the picks'
// seed), the picks of the quote lines the run still holds unwritten ("4") and bought for (a
// purchase line made from them) are taken away. Answers what it did, for the step's description.
inline QString TogliScelteDelleRigheComprate(const QString &c, uint32_t semeScelte, const QString &utente,
                                             QSet<QString> &raggiunte)
{
    Dado d(semeScelte * 2654435761u + 0x68e31da4u);
    if (!Con(d.su(50), "comprate_una_volta"))
        return {};
    const QString comprate = QStringLiteral(
        "SELECT 1 FROM PreVenDett d WHERE d.Anno = PreVenEvaDett.Anno AND d.NumRif = PreVenEvaDett.NumRif AND d.RigLiv = "
        "PreVenEvaDett.RigLiv AND d.FlagStato = '4' AND EXISTS (SELECT 1 FROM OrdAcqDett o WHERE o.TipoProv = 'P' AND "
        "o.AnnoRifProv = d.Anno AND o.NumRifProv = d.NumRif AND o.RigaRifProv = d.RigLiv)");
    const QString u = Testo(utente);
    const long long n =
        Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenEvaDett WHERE Utente = %1 AND EXISTS (%2)").arg(u, comprate));
    if (n == 0)
        return {};
    Esegui(c, QStringLiteral("DELETE FROM PreVenEvaDett WHERE Utente = %1 AND EXISTS (%2)").arg(u, comprate));
    raggiunte.insert(QStringLiteral("righe comprate tolte dalle scelte rifatte"));
    return QStringLiteral(", senza le %1 scelte delle righe comprate e non ancora evase").arg(n);
}

}  // namespace scenario_casuale
