// Return lines picked by hand for more than is left of them, and what the orders' lines must hold
// after any step, return lines and size levels too (scenario_casuale.h).
//
// A user may type in a pick farther from zero than what is left of a return line: -5 where -2
// are left to take back, on a line never fulfilled or on one taken back in part (or saved again
// after that: scenario_risalvataggi_evasi.h). The document carries what the user asked (the goods
// come back as they come), while the order line takes what is left and no more: its fulfilled
// quantity reaches its quantity, never beyond (allowance 4 of scenario_casuale.h).
//
// The draws come from a die of their own, seeded by the seed and the step, so that every other
// draw of the seed stays as it was.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenario_casuale.h"

namespace scenario_casuale {

// The die of a step's picks beyond what is left.
inline Dado DadoOltreIlResto(uint32_t seme, int passo)
{
    return Dado(seme * 2246822519u + uint32_t(passo) * 3266489917u + 0x27d4eb2fu);
}

// A pick raised beyond what is left: the row ("O|Anno|NumRif|RigLiv", "...|Livello1" for a size
// level, and then its line), what was left of it and what was asked.
struct SceltaOltre {
    QStringList chiavi;
    double resto = 0, chiesta = 0;
};

// The picks of `utente` of the family's return lines and return size levels with something left
// raised, now and then, one to four pieces beyond it. `richiesta`, read before
// (RichiestaManuale), is set to what each such pick can take: what is left; `oltre` gets each
// raised pick; with `livelli` false, size levels are left as they are. Returns what was raised, for
// the step's description.
inline QString ResiOltreIlResto(const QString &c, Dado d, const QString &utente, const FamGen &f, Richiesta &richiesta,
                                std::vector<SceltaOltre> &oltre, QSet<QString> &raggiunte, bool livelli = true)
{
    const FamigliaOrdini &e = f.eva();
    const QString u = Testo(utente);
    // Year, number, line, levels, what is left, what was fulfilled, the pick and its "a saldo".
    const QString scelte =
        QStringLiteral("SELECT s.Anno, s.NumRif, s.RigLiv, s.Livello1, s.Livello2, %1.Qta - (CASE WHEN (%1.Qta < 0 AND "
                       "%1.QtaEvasa > 0) OR (%1.Qta > 0 AND %1.QtaEvasa < 0) THEN 0 ELSE COALESCE(%1.QtaEvasa, 0) END), "
                       "COALESCE(%1.QtaEvasa, 0), s.QtaDaEva, s.ASaldo FROM %2 s INNER JOIN %3 t ON t.Utente = s.Utente AND "
                       "t.Anno = s.Anno AND t.NumRif = s.NumRif INNER JOIN %4 o ON o.Anno = s.Anno AND o.NumRif = s.NumRif "
                       "INNER JOIN %5 d ON d.Anno = s.Anno AND d.NumRif = s.NumRif AND d.RigLiv = s.RigLiv ")
            .arg(QStringLiteral("%1"), e.tabEvaDett, e.tabEvaTest, QLatin1String(f.tes), QLatin1String(f.dett));
    const QString dove = QStringLiteral("WHERE s.Utente = %1 AND s.Selez = 'S' AND t.Selez = 'S' AND d.TipoRiga = 'A' AND "
                                        "UPPER(COALESCE(o.%2, 'N')) <> 'S' AND COALESCE(o.Stato, '') <> 'E' AND "
                                        "COALESCE(d.StatoRiga, '') <> 'E' AND %3.Qta < 0 AND %3.Qta - "
                                        "(CASE WHEN (%3.Qta < 0 AND %3.QtaEvasa > 0) OR (%3.Qta > 0 AND %3.QtaEvasa < 0) THEN 0 ELSE COALESCE(%3.QtaEvasa, 0) END) < 0")
                                 .arg(u, ColonnaAperto(f));
    QStringList righe = RigheQuery(
        c, scelte.arg(QStringLiteral("d")) + dove.arg(QStringLiteral("d")) +
               QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 l WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND "
                              "l.RigLiv = d.RigLiv)")
                   .arg(QLatin1String(f.liv)));
    if (livelli)
        righe << RigheQuery(c, scelte.arg(QStringLiteral("l")) +
                               QStringLiteral("INNER JOIN %1 l ON l.Anno = s.Anno AND l.NumRif = s.NumRif AND l.RigLiv = "
                                              "s.RigLiv AND l.Livello1 = s.Livello1 AND COALESCE(l.Livello2, '') = "
                                              "COALESCE(s.Livello2, '') ")
                                   .arg(QLatin1String(f.liv)) +
                               dove.arg(QStringLiteral("l")) + QStringLiteral(" AND COALESCE(l.StatoRiga, '') <> 'E'"));
    righe.sort();
    const auto n = [](const QString &v) { return UtilLib.ValDbl(Variant(v)); };
    const auto livello = [](const QString &l) { return l.isEmpty() ? QStringLiteral("''") : Testo(l); };
    QStringList alzate;
    for (const QString &r : righe) {
        const QStringList x = r.split(QLatin1Char('|'));
        const bool alza = d.su(70);
        const int quanto = d.tra(1, 4);
        if (!Con(alza, "resi_oltre_il_resto"))
            continue;
        const double resto = n(x[5]), prima = n(x[7]), chiesta = resto - quanto;
        const bool contata = x[8] == QLatin1String("S") || prima != 0;
        Esegui(c, QStringLiteral("UPDATE %1 SET QtaDaEva = %2 WHERE Utente = %3 AND Anno = %4 AND NumRif = %5 AND RigLiv = "
                                 "%6 AND Livello1 = %7 AND Livello2 = %8")
                      .arg(e.tabEvaDett, Num(chiesta), u, x[0], x[1], x[2], livello(x[3]), livello(x[4])));
        const QString p = QLatin1String(f.prov) + QLatin1Char('|');
        const QString riga = p + x.mid(0, 3).join(QLatin1Char('|'));
        richiesta[p + x.mid(0, 2).join(QLatin1Char('|'))][riga] += resto - (contata ? prima : 0);
        oltre.push_back({x[3] == QStringLiteral("~ç~") ? QStringList{riga} : QStringList{riga + QLatin1Char('|') + x[3], riga},
                         resto, chiesta});
        raggiunte.insert(QStringLiteral("reso scelto oltre il resto (%1)").arg(QLatin1String(f.nome)));
        if (n(x[6]) != 0)
            raggiunte.insert(QStringLiteral("reso evaso in parte scelto oltre il resto"));
        alzate << QStringLiteral("%1/%2/%3%4 %5 oltre il resto di %6")
                      .arg(x[0], x[1], x[2], x[3] == QStringLiteral("~ç~") ? QString() : QStringLiteral(" ") + x[3])
                      .arg(chiesta)
                      .arg(resto);
    }
    return alzate.isEmpty() ? QString() : QStringLiteral(", ") + alzate.join(QStringLiteral(", "));
}

// After the step: each raised pick whose row the documents took whole (`grezzo` before the step,
// `dopo` after it, as Consegnato gives them) holds in them what was asked beyond what was left,
// which is the user's and not the row's: kept in `ereditato`, so it is taken off what the
// documents hold of the row and of its line. A pick given back, or replaced before it was
// fulfilled, left the documents as they were or within the row.
inline void TieniOltreIlResto(QHash<QString, double> &ereditato, const std::vector<SceltaOltre> &oltre,
                              const QHash<QString, double> &grezzo, const QHash<QString, double> &dopo)
{
    for (const SceltaOltre &s : oltre)
        if (StessaCifra(dopo.value(s.chiavi[0]) - grezzo.value(s.chiavi[0]), s.chiesta))
            for (const QString &k : s.chiavi)
                ereditato[k] += s.chiesta - s.resto;
}

// A quantity of an order row reached by what was fulfilled of it, in the direction of its sign.
inline bool QtaRaggiuntaDa(double qta, double evasa)
{
    return qta > 0 ? evasa >= qta - kQuartaCifra : qta < 0 && evasa <= qta + kQuartaCifra;
}

// Every article line and size level of the orders, quotes and purchase orders (open-ended ones
// aside, whose lines keep no count) against its quantity in the direction of its sign: a return
// row never fulfilled below its quantity nor above zero, and no size level's documents beyond
// it (a line's are held by OltreLOrdine); beyond it, by what `abbassate` holds, only a row the
// user lowered below what was fulfilled (allowance 3). And each such row's state as what was
// fulfilled of it says: fulfilled ("E") once it reaches its quantity (a line with levels once
// each of them is; a row saved across zero once what the documents hold less what went out before
// its save does, `attraversate`: scenario_risalvataggi_oltre_zero.h), partly ("P") only when
// something of it was; a row a save left in part below what was fulfilled of it (`inParte`:
// scenario_resi_sotto_il_reso.h) in part or fulfilled.
inline QStringList RigheOltreODiverseDalloStato(const QString &c, const QHash<QString, double> &consegnato,
                                                const QHash<QString, double> &abbassate,
                                                const QHash<QString, QList<double>> &attraversate = {},
                                                const QSet<QString> &inParte = {})
{
    QStringList out;
    const auto n = [](const QString &v) { return UtilLib.ValDbl(Variant(v)); };
    for (const FamGen *f : kFamiglie) {
        const QString aperto = QStringLiteral(" INNER JOIN %1 t ON t.Anno = d.Anno AND t.NumRif = d.NumRif WHERE "
                                              "UPPER(COALESCE(t.%2, 'N')) <> 'S' AND d.TipoRiga = 'A'")
                                   .arg(QLatin1String(f->tes), ColonnaAperto(*f));
        const QString conLivelli = QStringLiteral("EXISTS (SELECT 1 FROM %1 l WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND "
                                                  "l.RigLiv = d.RigLiv)")
                                       .arg(QLatin1String(f->liv));
        // Key columns, Qta, QtaEvasa, the state, whether the row is a line with levels and
        // (lines) whether each of its levels is fulfilled.
        QStringList righe = RigheQuery(
            c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, d.Qta, COALESCE(d.QtaEvasa, 0), UPPER(COALESCE(d.StatoRiga, "
                              "'')), CASE WHEN %2 THEN 'L' ELSE '' END, CASE WHEN NOT EXISTS (SELECT 1 FROM %3 l WHERE "
                              "l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv AND UPPER(COALESCE(l.StatoRiga, "
                              "'')) <> 'E') THEN 'E' ELSE '' END FROM %1 d")
                   .arg(QLatin1String(f->dett), conLivelli, QLatin1String(f->liv)) +
                   aperto);
        const QStringList livelli = RigheQuery(
            c, QStringLiteral("SELECT l.Anno, l.NumRif, l.RigLiv, l.Livello1, l.Qta, COALESCE(l.QtaEvasa, 0), "
                              "UPPER(COALESCE(l.StatoRiga, '')) FROM %1 l INNER JOIN %2 d ON d.Anno = l.Anno AND d.NumRif = "
                              "l.NumRif AND d.RigLiv = l.RigLiv")
                   .arg(QLatin1String(f->liv), QLatin1String(f->dett)) +
                   aperto);
        for (const bool livello : {false, true})
            for (const QString &r : livello ? livelli : righe) {
                const QStringList x = r.split(QLatin1Char('|'));
                const int k = livello ? 4 : 3;
                const QString chiave = QLatin1String(f->prov) + QLatin1Char('|') + x.mid(0, k).join(QLatin1Char('|'));
                const QString cosa = livello ? QStringLiteral("livello") : QStringLiteral("riga");
                const double qta = n(x[k]), evasa = n(x[k + 1]);
                // A row saved across zero: what went out on the other side counts for nothing.
                const double dalLato = attraversate.contains(chiave) ? EvasaDalLato(qta, evasa) : evasa;
                const QString stato = x[k + 2];
                const auto a = abbassate.constFind(chiave);
                const double tetto = a == abbassate.constEnd() ? qta : qta >= 0 ? std::max(qta, *a) : std::min(qta, *a);
                if (qta < 0 && (dalLato < tetto - kQuartaCifra || dalLato > kQuartaCifra))
                    out << QStringLiteral("%1 %2: reso evaso %3 di %4").arg(cosa, chiave).arg(evasa).arg(qta);
                if (livello && consegnato.contains(chiave)) {
                    const double dato = consegnato.value(chiave);
                    if (tetto >= 0 ? dato > tetto + kQuartaCifra : (dato < tetto - kQuartaCifra || dato > kQuartaCifra))
                        out << QStringLiteral("livello %1: consegnati %2 di %3").arg(chiave).arg(dato).arg(qta);
                }
                // Without sizes a line stands for itself, whatever levels it carries.
                const bool conLiv = !livello && x[6] == QLatin1String("L") && TaglieGestite();
                // A row saved across zero has fulfilled what the documents hold less what went out
                // before its save (`consegnato` holds that): once that reaches its quantity it is
                // fulfilled, whatever its own count says.
                const bool raggiunta = conLiv                         ? x[7] == QLatin1String("E")
                                       : attraversate.contains(chiave) ? QtaRaggiuntaDa(qta, consegnato.value(chiave))
                                                                       : QtaRaggiuntaDa(qta, evasa);
                // Without sizes a line stands for a level of it that a save left in part below
                // what came back: that save lowered the line's own quantity with it.
                const bool unSuoLivelloInParte =
                    !livello && !conLiv && x[6] == QLatin1String("L") &&
                    std::any_of(inParte.cbegin(), inParte.cend(),
                                [&](const QString &p) { return p.startsWith(chiave + QLatin1Char('|')); });
                const bool lasciataInParte = (inParte.contains(chiave) || unSuoLivelloInParte) && stato == QLatin1String("P");
                if (raggiunta && stato != QLatin1String("E") && !lasciataInParte)
                    out << QStringLiteral("%1 %2: evasa %3 di %4%5, stato '%6' invece di 'E'")
                               .arg(cosa, chiave)
                               .arg(evasa)
                               .arg(qta)
                               .arg(conLiv ? QStringLiteral(" (ogni livello evaso)") : QString(), stato);
                if (stato == QLatin1String("P") && (std::abs(evasa) < kQuartaCifra || (!conLiv && raggiunta && !lasciataInParte)))
                    out << QStringLiteral("%1 %2: evasa %3 di %4, stato 'P'").arg(cosa, chiave).arg(evasa).arg(qta);
            }
    }
    return out;
}

}  // namespace scenario_casuale
