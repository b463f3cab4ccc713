// Currencies of the random scenarios beyond the Euro, CHF and USD of the masters: an empty or Null
// currency, a code missing from the currency table, CHF or USD at the order's rate 0, and two
// currencies without decimals (JPY, whose rate a run is given; HUF, at the order's rate). A run
// must refuse an order it cannot rate before writing anything of it, naming the order and its
// currency, and go on with the others; an order it can rate is fulfilled whole at one rate.
//
// Part of the generator (scenario_casuale.h includes it after its dice and masters' helpers).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>

namespace scenario_casuale {

// The currencies without decimals: JPY takes its rate from the run, HUF from the order.
inline void AnagraficheValute(const QString &c)
{
    if (!Dimensione("valute_senza_decimali"))
        return;
    for (const char *sql : {
             "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore) VALUES ('JPY', 0, 0, '/')",
             "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Cee, Operatore) VALUES ('HUF', 0, 0, 'S', '/')",
         })
        Esegui(c, QLatin1String(sql));
}

// The rate a run is given for JPY: a hundred times the USD one (none when USD has none).
inline double CambioRunYen(double cambioUsd) { return cambioUsd > 0 ? std::round(cambioUsd * 100) : 0; }

// An order's currency as the generator writes it: its code as an SQL literal (NULL for none) and
// as the run's error names it, its rate and the decimals of its amounts.
struct ValutaOrdine {
    QString sql, nome;
    double cambio = 1;
    int decimali = 2;
};

// The currency of a new order: `moneta`/`cambio` as drawn before, now and then replaced by one a
// run may not be able to rate or one without decimals. Three draws, always made.
inline ValutaOrdine ValutaDellOrdine(Dado &d, const QString &moneta, double cambio,
                                     const std::function<void(const QString &)> &raggiunta)
{
    const bool insolita = d.su(25);
    const int quale = d.tra(1, 7);
    const bool cambioZero = d.su(50);
    ValutaOrdine v{Testo(moneta), moneta, cambio, 2};
    if (!Con(insolita, "valute_insolite") || (quale >= 6 && !Dimensione("valute_senza_decimali")))
        return v;
    const double cambioOrdine = cambioZero ? 0 : cambio > 1 ? cambio : 1.3;
    switch (quale) {
        case 1:
            v = {QStringLiteral("''"), QString(), cambioOrdine, 2};
            raggiunta(QStringLiteral("moneta vuota"));
            break;
        case 2:
            v = {QStringLiteral("NULL"), QString(), cambioOrdine, 2};
            raggiunta(QStringLiteral("moneta Null"));
            break;
        case 3:
            v = {QStringLiteral("'XXX'"), QStringLiteral("XXX"), cambioOrdine, 2};
            raggiunta(QStringLiteral("moneta fuori tabella"));
            break;
        case 4:
        case 5:
            // At the order's rate 0: CHF, rated by the order, cannot be; USD takes the run's.
            v = {Testo(quale == 4 ? QStringLiteral("CHF") : QStringLiteral("USD")),
                 quale == 4 ? QStringLiteral("CHF") : QStringLiteral("USD"), 0, 2};
            raggiunta(v.nome + QStringLiteral(" al cambio 0"));
            break;
        case 6:
            v = {QStringLiteral("'JPY'"), QStringLiteral("JPY"), cambioZero ? 0 : std::round(cambio * 100), 0};
            raggiunta(QStringLiteral("moneta senza decimali al cambio del run"));
            break;
        default:
            v = {QStringLiteral("'HUF'"), QStringLiteral("HUF"), cambioZero ? 0 : std::round(cambio * 300), 0};
            raggiunta(QStringLiteral("moneta senza decimali al cambio dell'ordine"));
            break;
    }
    return v;
}

// The orders of `f` ("O|Anno|NumRif") a run of `data` given `cambioUsd` for USD (none: 0) cannot
// rate, with the currency its error names: one rated by the order (a row of the currency table
// marked "S") holding rate 0, and any other but the Euro (an empty, Null or unknown code too) whose
// rate the run was not given. An automatic run takes the orders dated up to its own date only.
inline QHash<QString, QString> OrdiniSenzaCambio(const QString &c, const FamGen &f, double cambioUsd, bool automatica,
                                                 const VbDate &data)
{
    QHash<QString, QString> out;
    for (const QString &r :
         RigheQuery(c, QStringLiteral("SELECT t.Anno, t.NumRif, COALESCE(t.Moneta, ''), COALESCE(t.Cambio, 0), "
                                      "COALESCE(m.Cee, '') FROM %1 t LEFT JOIN Monete m ON m.Moneta = "
                                      "t.Moneta WHERE %2")
                           .arg(QLatin1String(f.tes),
                                automatica ? QStringLiteral("t.DataRif <= ") + UtilLib.SqlVal(Variant(data), 7)
                                           : QStringLiteral("1 = 1")))) {
        const QStringList x = r.split(QLatin1Char('|'));
        const QString moneta = x[2].trimmed();
        const bool zero = std::abs(UtilLib.ValDbl(Variant(x[3]))) < 1e-9;
        bool senza = false;
        if (testoUguale(moneta, QStringLiteral("Euro")))
            senza = false;
        else if (testoUguale(x[4].trimmed(), QStringLiteral("S")))
            senza = zero;
        else if (testoUguale(moneta, QStringLiteral("USD")))
            senza = cambioUsd <= 0;
        else if (testoUguale(moneta, QStringLiteral("JPY")))
            senza = CambioRunYen(cambioUsd) <= 0;
        else
            senza = true;
        if (senza)
            out.insert(QLatin1String(f.prov) + QLatin1Char('|') + x[0] + QLatin1Char('|') + x[1], x[2]);
    }
    return out;
}

// A run that cannot rate an order refuses it whole, before anything of it is written, and says
// so: "n.rif N anno A: cambio mancante per la moneta "M"" (the currency as the header holds it).
// Each order it was asked for and cannot rate got nothing and, unless the run was stopped before
// it, was named so; no order it can rate was refused for its rate; and no run was refused for
// work left interrupted (every step's run that stopped was recovered before the next).
inline QStringList RifiutatiSenzaCambio(const QHash<QString, QHash<QString, double>> &richiesta,
                                        const QHash<QString, QString> &senzaCambio, const QHash<QString, double> &prima,
                                        const QHash<QString, double> &dopo, const QStringList &messaggi, bool manuale,
                                        bool fermata)
{
    const QString tutti = messaggi.join(QLatin1Char('\n'));
    // Stopped before it came to the order: at a write, or by another user's order in use.
    const bool ferma = fermata || tutti.contains(QStringLiteral(" in uso da "));
    QStringList out;
    // A run stopped says so itself, and leaves its work to the recovery: only a run that was not
    // stopped may not meet that message.
    if (!ferma && tutti.contains(QStringLiteral("Risultano delle elaborazioni interrotte")))
        out << QStringLiteral("run rifiutata per elaborazioni interrotte rimaste");
    for (auto o = richiesta.begin(); o != richiesta.end(); ++o) {
        const QStringList k = o.key().split(QLatin1Char('|'));
        const QString testo = QStringLiteral("n.rif %1 anno %2: cambio mancante per la moneta \"%3\"")
                                  .arg(k.value(2), k.value(1), senzaCambio.value(o.key()));
        if (!senzaCambio.contains(o.key())) {
            if (tutti.contains(QStringLiteral("n.rif %1 anno %2: cambio mancante").arg(k.value(2), k.value(1))))
                out << QStringLiteral("ordine %1 rifiutato per il cambio, che il run ha").arg(o.key());
            continue;
        }
        bool chiesto = manuale, dato = false;
        for (auto r = o->begin(); r != o->end(); ++r) {
            chiesto = chiesto || !StessaCifra(*r, 0);
            dato = dato || !StessaCifra(dopo.value(r.key()) - prima.value(r.key()), 0);
        }
        if (dato)
            out << QStringLiteral("ordine %1 senza cambio evaso").arg(o.key());
        else if (chiesto && !ferma && !tutti.contains(testo, Qt::CaseInsensitive))
            out << QStringLiteral("ordine %1 senza cambio restituito senza il messaggio '%2'").arg(o.key(), testo);
    }
    return out;
}

}  // namespace scenario_casuale
