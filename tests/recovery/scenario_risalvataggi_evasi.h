// Orders saved anew after part of them was fulfilled, as the order window saves them: the
// order's commitments taken off, its lines changed, its commitments posted again. One of three
// changes to a line the documents already took from (return lines too):
//  - its quantity lowered, to what was delivered, below it or still above it (a return line of
//    -5 with -2 taken back saved as -3, -2 or -1); with size levels, one level so lowered;
//  - the line removed;
//  - a size level added to a line of the order, the order still open (a size it had not): the
//    line is open again.
// A line or level keeps what was fulfilled of it; its state is that of a fulfilment: fulfilled
// ("E") once what was delivered reaches its quantity, partly ("P") while it does not, and closed
// ("E") if it was. A line with levels is fulfilled when each of its levels is.
//
// A line lowered below what was delivered holds more than it now asks: that is the user's save,
// not a delivery beyond the order. `abbassate` keeps, by line ("O|Anno|NumRif|RigLiv") and level
// ("...|Livello1"), what was delivered when it was lowered so; the oracle of nothing delivered
// beyond the order allows that much, and no more, on those rows alone.
#pragma once

#include "scenario_casuale.h"
#include "scenario_risalvataggi_oltre_zero.h"

namespace scenario_casuale {

// Whether the orders of the family are generated (quotes and purchase orders may be left out).
inline bool Generata(const FamGen &f)
{
    return !(&f == &kPreventivi && !Dimensione("preventivi")) && !(&f == &kAcquisti && !Dimensione("acquisti"));
}

// A row's values at its unit price for its quantity, in the order's currency and in Euro at the
// order's rate, as the order entry writes them (an order without a rate holds its value as it
// is: a conversion at rate 0 leaves it): the SET parts of an update of a line or level of order
// `anno`/`num` of `f`, to be run one after the other. `euro`: for a quantity with decimals, whose
// value has more decimals than the currency's, the Euro value of the row's value as it was
// rounded (after `valori`, before `lire`).
struct ValoriDellaRiga {
    QString valori, lire, euro;
};
inline ValoriDellaRiga ValoriRiscritti(const FamGen &f, const QString &anno, const QString &num)
{
    const QString tes = QLatin1String(f.tes);
    return {QStringLiteral("ValTotale = ROUND(CAST(ValUnitario * Qta AS NUMERIC), 2), ValEuro = "
                           "ROUND(CAST(ValUnitario * Qta / COALESCE(NULLIF((SELECT t.Cambio FROM %1 t "
                           "WHERE t.Anno = %2 AND t.NumRif = %3), 0), 1) AS NUMERIC), 2)")
                .arg(tes, anno, num),
            QStringLiteral("ValLire = ROUND(CAST(ValEuro * 1936.27 AS NUMERIC), 0)"),
            QStringLiteral("ValEuro = ROUND(CAST(ValTotale / COALESCE(NULLIF((SELECT t.Cambio FROM %1 t "
                           "WHERE t.Anno = %2 AND t.NumRif = %3), 0), 1) AS NUMERIC), 2)")
                .arg(tes, anno, num)};
}

// A line with levels of an order of `f` made the sum of its levels, fulfilled when each of them
// is; in part while one is not and something of it was fulfilled, and so too when it was closed
// and `riaperta` (a level of it added, or saved open again).
inline void SommaDeiLivelli(const QString &c, const FamGen &f, const QString &anno, const QString &num, const QString &riga,
                            bool riaperta)
{
    const QString dett = QLatin1String(f.dett), liv = QLatin1String(f.liv);
    const QString dove = QStringLiteral(" WHERE Anno = %1 AND NumRif = %2 AND RigLiv = %3").arg(anno, num, riga);
    const QString somma = QStringLiteral("(SELECT SUM(l.%1) FROM %2 l WHERE l.Anno = %3 AND l.NumRif = %4 AND l.RigLiv = %5)");
    QStringList campi;
    for (const char *campo : {"Qta", "ValTotale", "ValEuro", "ValLire"}) {
        const QString nome = QLatin1String(campo);
        campi << nome + QStringLiteral(" = ") + somma.arg(nome, liv, anno, num, riga);
    }
    Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(dett, campi.join(QStringLiteral(", "))) + dove);
    Esegui(c, QStringLiteral("UPDATE %1 SET StatoRiga = CASE WHEN UPPER(COALESCE(StatoRiga, '')) = 'E' AND %6 THEN 'E' "
                             "WHEN EXISTS (SELECT 1 FROM %2 l WHERE l.Anno = %3 AND l.NumRif = %4 AND l.RigLiv = %5 "
                             "AND COALESCE(l.StatoRiga, '') <> 'E') THEN CASE WHEN QtaEvasa <> 0 "
                             "THEN 'P' END ELSE 'E' END")
                  .arg(dett, liv, anno, num, riga, riaperta ? QStringLiteral("1 = 0") : QStringLiteral("1 = 1")) +
                  dove);
}

// A row (`chiave`) whose fulfilled quantity `evasa` is now beyond its quantity `qta`, on its side
// of zero, kept in `abbassate`.
inline void TieniSeOltre(QHash<QString, double> &abbassate, const QString &chiave, double qta, double evasa)
{
    if (std::abs(evasa) > std::abs(qta))
        abbassate[chiave] = evasa;
}

// Drops what `abbassate` holds of the orders there are no longer (`testate`: Testate).
inline void PotaAbbassate(QHash<QString, double> &abbassate, const QSet<QString> &testate)
{
    for (auto it = abbassate.begin(); it != abbassate.end();) {
        const QString ordine = it.key().section(QLatin1Char('|'), 0, 2);
        it = testate.contains(ordine) ? std::next(it) : abbassate.erase(it);
    }
}

// The save of one line of an order of `f` the documents took from, by the draws made for it;
// "" when the family has no such order.
inline QString RisalvaEvasoDi(const QString &c, Ditta &ditta, const FamGen &f, QHash<QString, double> &abbassate,
                              Attraversate &attraversate, const OltreZero &oltreZero, int quale, int come, int quanto,
                              int taglia)
{
    const QString tes = QLatin1String(f.tes), dett = QLatin1String(f.dett), liv = QLatin1String(f.liv);
    const QString aperto = &f == &kPreventivi ? QStringLiteral("PrevAperto") : QStringLiteral("OrdAperto");
    // The lines of the order's own (not those made from a quote, which keep the quote's
    // quantity) of orders the documents took from, but open-ended ones: whether the line is
    // closed (it or its order "E"), what was delivered of it, how many size levels it has.
    QStringList evase, aperte, aTaglie, riapribili;
    for (const QString &r : RigheQuery(
             c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, d.Qta, d.QtaEvasa, UPPER(COALESCE(d.StatoRiga, '')) || "
                               "UPPER(COALESCE(t.Stato, '')), UPPER(COALESCE(t.Stato, '')), (SELECT COUNT(*) FROM %4 l WHERE "
                               "l.Anno = d.Anno AND "
                               "l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv) FROM %1 d INNER JOIN %2 t ON t.Anno = d.Anno "
                               "AND t.NumRif = d.NumRif WHERE d.TipoRiga = 'A' AND UPPER(COALESCE(t.%3, 'N')) <> 'S' AND "
                               "COALESCE(d.TipoProv, '') = '' AND EXISTS (SELECT 1 FROM %1 x WHERE x.Anno = d.Anno AND "
                               "x.NumRif = d.NumRif AND x.QtaEvasa <> 0) ORDER BY d.Anno, d.NumRif, d.RigLiv")
                    .arg(dett, tes, aperto, liv))) {
        const QStringList y = r.split(QLatin1Char('|'));
        const bool chiusa = y[5].contains(QLatin1Char('E'));
        if (UtilLib.ValDbl(Variant(y[4])) != 0) {
            evase << r;
            if (!chiusa)
                aperte << r;
            if (y[6] != QLatin1String("E"))
                riapribili << r;
        }
        if (y[6] != QLatin1String("E") && y[7].toInt() > 0 && y[7].toInt() < 3)
            aTaglie << r;
    }
    // A size added to a line of an order still open (the line open again with it); a line
    // lowered, still open or either; a line removed.
    // A save across zero (which takes the place of a line's removal too) takes an open line, or
    // else a closed one of an open order, which it opens again; when drawn to, any line, which
    // it leaves as it was, closed or open.
    const bool oltreAperta = oltreZero.si && !oltreZero.chiusa && come <= 80;
    const QStringList &scelte = come > 80 && !aTaglie.isEmpty()                   ? aTaglie
                                : (come <= 40 || oltreAperta) && !aperte.isEmpty() ? aperte
                                : oltreAperta && !riapribili.isEmpty()            ? riapribili
                                                                                  : evase;
    if (scelte.isEmpty())
        return {};
    const QStringList x = scelte[quale % scelte.size()].split(QLatin1Char('|'));
    const int16_t anno = int16_t(x[0].toInt());
    const int32_t num = x[1].toInt();
    const QString dove = QStringLiteral(" WHERE Anno = %1 AND NumRif = %2 AND RigLiv = %3").arg(x[0], x[1], x[2]);
    const QString chiave = QLatin1String(f.prov) + QLatin1Char('|') + x.mid(0, 3).join(QLatin1Char('|'));
    // The levels of the line: Livello1, Qta, QtaEvasa, whether it is closed.
    const QStringList livelli =
        RigheQuery(c, QStringLiteral("SELECT Livello1, Qta, QtaEvasa, CASE WHEN UPPER(COALESCE(StatoRiga, '')) = 'E' THEN 1 "
                                     "ELSE 0 END FROM %1")
                              .arg(liv) +
                          dove + QStringLiteral(" ORDER BY Livello1"));
    const auto n = [](const QString &v) { return UtilLib.ValDbl(Variant(v)); };
    const ValoriDellaRiga v = ValoriRiscritti(f, x[0], x[1]);
    const QString &valori = v.valori, &lire = v.lire, &euro = v.euro;
    // The state of a row by what was delivered of it; a row closed stays closed.
    QString stato = QStringLiteral("StatoRiga = CASE WHEN ABS(QtaEvasa) >= ABS(Qta) OR UPPER(COALESCE(StatoRiga, '')) "
                                         "= 'E' THEN 'E' WHEN QtaEvasa <> 0 THEN 'P' ELSE StatoRiga END");
    const bool chiusa = x[5].contains(QLatin1Char('E'));
    const bool aggiunta = come > 80 && &scelte == &aTaglie;
    QString cosa;
    bool attraversata = false;  // the save took the line or a level across zero
    if (f.posta)
        Posta(anno, num, f, true);
    bool riapre = false;  // a save across zero opening its row again
    if (come <= 55 || (come > 80 && !aggiunta) || (oltreZero.si && come <= 80)) {
        // Lowered: a line without levels, or one of its levels (one fulfilled in part, when there
        // is one), to somewhere from nothing (one, for a return line) up to below its quantity.
        QString livello;
        double qta = n(x[3]), evasa = n(x[4]);
        if (!livelli.isEmpty()) {
            QStringList presi, presiAperti;
            for (const QString &l : livelli)
                if (n(l.section(QLatin1Char('|'), 2, 2)) != 0) {
                    presi << l;
                    if (l.section(QLatin1Char('|'), 3, 3) == QLatin1String("0"))
                        presiAperti << l;
                }
            const QStringList &tra = oltreAperta && !presiAperti.isEmpty() ? presiAperti : presi.isEmpty() ? livelli : presi;
            const QStringList scelta = tra[taglia % tra.size()].split(QLatin1Char('|'));
            livello = scelta[0];
            qta = n(scelta[1]);
            evasa = n(scelta[2]);
        }
        const double segno = qta < 0 ? -1 : 1;
        const int massimo = int(std::abs(qta)) - 1, minimo = segno < 0 ? 1 : 0;
        // Now and then across zero from what went out of it (scenario_risalvataggi_oltre_zero.h),
        // when that is on its side.
        const bool attraversa = oltreZero.si && evasa * qta > 0;
        if (!attraversa && massimo < minimo) {
            if (f.posta)
                Posta(anno, num, f);
            return QStringLiteral("%1 %2/%3 salvato di nuovo senza cambi").arg(QLatin1String(f.nome), x[0], x[1]);
        }
        const double nuova = attraversa ? (evasa > 0 ? -1 : 1) * oltreZero.quantita
                                        : segno * (minimo + quanto % (massimo - minimo + 1));
        attraversata = attraversa;
        if (attraversa) {
            // Across zero: what went out counts for nothing, so the row is neither fulfilled by it
            // nor beyond itself: in part (opened again, when drawn so), or closed if it was.
            riapre = oltreAperta && x[6] != QLatin1String("E");
            stato = riapre ? QStringLiteral("StatoRiga = 'P'")
                           : QStringLiteral("StatoRiga = CASE WHEN UPPER(COALESCE(StatoRiga, '')) = 'E' THEN 'E' ELSE 'P' END");
            attraversate[livello.isEmpty() ? chiave : chiave + QLatin1Char('|') + livello] << evasa;
            ditta.raggiunte.insert(QStringLiteral("%1 salvat%2 oltre lo zero dopo un'evasione in parte (%3, %4)")
                                       .arg(livello.isEmpty() ? QStringLiteral("riga") : QStringLiteral("livello"),
                                            livello.isEmpty() ? QStringLiteral("a") : QStringLiteral("o"),
                                            QLatin1String(f.nome),
                                            !riapre && chiusa ? QStringLiteral("chiusa")
                                            : nuova < 0       ? QStringLiteral("in reso")
                                                              : QStringLiteral("in vendita")));
        }
        if (livello.isEmpty()) {
            Esegui(c, QStringLiteral("UPDATE %1 SET Qta = %2").arg(dett, Num(nuova)) + dove);
        } else {
            Esegui(c, QStringLiteral("UPDATE %1 SET Qta = %2").arg(liv, Num(nuova)) + dove +
                          QStringLiteral(" AND Livello1 = %1").arg(Testo(livello)));
            Esegui(c, QStringLiteral("UPDATE %1 SET %2, %3").arg(liv, valori, stato) + dove +
                          QStringLiteral(" AND Livello1 = %1").arg(Testo(livello)));
            if (attraversa)
                Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(liv, euro) + dove +
                              QStringLiteral(" AND Livello1 = %1").arg(Testo(livello)));
            Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(liv, lire) + dove +
                          QStringLiteral(" AND Livello1 = %1").arg(Testo(livello)));
            if (!attraversa && std::abs(evasa) > std::abs(nuova))
                abbassate[chiave + QLatin1Char('|') + livello] = evasa;
        }
        cosa = QStringLiteral("riga %1%2 da %3 a %4 (evasi %5)")
                   .arg(x[2], livello.isEmpty() ? QString() : QStringLiteral(" taglia ") + livello)
                   .arg(qta)
                   .arg(nuova)
                   .arg(evasa);
        ditta.raggiunte.insert(segno < 0 ? QStringLiteral("reso evaso in parte salvato di nuovo")
                               : chiusa ? QStringLiteral("riga evasa abbassata")
                               : std::abs(nuova) <= std::abs(evasa)
                                   ? QStringLiteral("riga abbassata a quanto evaso o sotto")
                                   : QStringLiteral("riga evasa in parte abbassata"));
    } else if (come <= 80) {
        Esegui(c, QStringLiteral("DELETE FROM %1").arg(liv) + dove);
        Esegui(c, QStringLiteral("DELETE FROM %1").arg(dett) + dove);
        cosa = QStringLiteral("riga %1 tolta (evasi %2 di %3)").arg(x[2], x[4], x[3]);
        ditta.raggiunte.insert(QStringLiteral("riga di un ordine evaso in parte tolta"));
    } else {
        // A size the line has not, as the line's sign, at its unit price.
        static const char *const taglie[] = {"41", "42", "43"};
        QStringList libere;
        for (const char *t : taglie) {
            bool presa = false;
            for (const QString &l : livelli)
                presa = presa || l.section(QLatin1Char('|'), 0, 0) == QLatin1String(t);
            if (!presa)
                libere << QLatin1String(t);
        }
        if (libere.isEmpty()) {
            if (f.posta)
                Posta(anno, num, f);
            return QStringLiteral("%1 %2/%3 salvato di nuovo senza cambi").arg(QLatin1String(f.nome), x[0], x[1]);
        }
        const QString nuova = libere[taglia % libere.size()];
        const double qta = (n(x[3]) < 0 ? -1 : 1) * (1 + quanto % 6);
        Esegui(c, QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, QtaEvasa, "
                                 "ValUnitario) SELECT Anno, NumRif, RigLiv, %2, '', UM, FatCon, %3, 0, ValUnitario FROM %4")
                      .arg(liv, Testo(nuova), Num(qta), dett) +
                      dove);
        const QString livello = dove + QStringLiteral(" AND Livello1 = %1").arg(Testo(nuova));
        Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(liv, valori) + livello);
        Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(liv, lire) + livello);
        cosa = QStringLiteral("riga %1 con la taglia %2 x%3 in più").arg(x[2], nuova).arg(qta);
        ditta.raggiunte.insert(QStringLiteral("taglia aggiunta a un ordine evaso in parte"));
    }
    if (!livelli.isEmpty() && Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(dett) + dove) > 0) {
        SommaDeiLivelli(c, f, x[0], x[1], x[2], aggiunta || riapre);
    } else if (livelli.isEmpty()) {
        Esegui(c, QStringLiteral("UPDATE %1 SET %2, %3").arg(dett, valori, stato) + dove);
        if (attraversata)
            Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(dett, euro) + dove);
        Esegui(c, QStringLiteral("UPDATE %1 SET %2").arg(dett, lire) + dove);
    }
    // What the line (with levels or not) holds beyond its quantity now; a line with levels that
    // one of them took across zero from what went out of it, as that level.
    const auto opposti = [](double q, double e) { return (q < 0 && e > 0) || (q > 0 && e < 0); };
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Qta, QtaEvasa FROM %1").arg(dett) + dove)) {
        const double q = n(r.section(QLatin1Char('|'), 0, 0)), e = n(r.section(QLatin1Char('|'), 1, 1));
        if (opposti(q, e)) {
            if (!livelli.isEmpty() && !opposti(n(x[3]), n(x[4])))
                attraversate[chiave] << e;
        } else {
            TieniSeOltre(abbassate, chiave, q, e);
        }
    }
    if (f.posta)
        Posta(anno, num, f);
    return QStringLiteral("%1 %2/%3 evaso in parte salvato di nuovo, %4").arg(QLatin1String(f.nome), x[0], x[1], cosa);
}

// The save of one order line already fulfilled in part: of an order of `f`, or, when `f` has
// none, of another family generated. The draws are made first and always the same four,
// whatever the company holds, so that a step left out (`scrivi` false) leaves every other draw of
// the seed as it was. Answers the step's description.
inline QString RisalvaEvaso(const QString &c, Dado &d, Ditta &ditta, const FamGen &f, QHash<QString, double> &abbassate,
                            Attraversate &attraversate, bool scrivi)
{
    const int quale = d.tra(0, 9999), come = d.tra(1, 100), quanto = d.tra(0, 9999), taglia = d.tra(0, 9999);
    const OltreZero oltreZero = OltreZeroACaso(quale, come, quanto, taglia);
    if (!scrivi)
        return QStringLiteral("nessun risalvataggio di un %1 evaso in parte").arg(QLatin1String(f.nome));
    std::vector<const FamGen *> famiglie{&f};
    for (const FamGen *altra : kFamiglie)
        if (altra != &f && Generata(*altra))
            famiglie.push_back(altra);
    for (const FamGen *g : famiglie)
        if (const QString fatto = RisalvaEvasoDi(c, ditta, *g, abbassate, attraversate, oltreZero, quale, come, quanto, taglia);
            !fatto.isEmpty())
            return fatto;
    return QStringLiteral("nessun ordine evaso in parte da salvare di nuovo");
}

}  // namespace scenario_casuale
