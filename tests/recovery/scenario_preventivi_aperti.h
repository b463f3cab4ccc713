// Open-ended quotes turned into sales orders. An open-ended quote stays on offer: each quote run
// into sales orders makes a new order of what it holds, and that order is an order like any
// other, committing its lines and size levels as it is made and taking off what it committed as
// it is delivered. A fault there is seen by the oracles of every step (the progressives against
// the recompute and against the reference, which counts the new order's open rows like any
// other's; the new order held unchanged but for what fulfilling it writes), but only where the
// generator makes the shape: an open-ended quote, of the working year or of the year before,
// with article lines and size levels, taken by a quote run into sales orders, automatic or by
// hand, and the order it made delivered by a later sales run.
//
// So quotes are open-ended more often than orders (kPercentoPreventiviAperti), and a quote run
// of a company that holds an open-ended quote with an article line open goes into sales orders
// more often than its own draw says (VersoOrdiniDaPreventivoAperto). What a seed made so is
// printed among what it reached (RaggiuntiPreventiviAperti).
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>

namespace scenario_casuale {

// How often a quote is open-ended (a sales or purchase order: 15 in 100).
inline constexpr int kPercentoPreventiviAperti = 35;

// The draws of the shape, from a die of its own for each step of the seed, so that they leave
// the step's other draws as they were.
inline Dado DadoPreventiviAperti(uint32_t seme, int passo)
{
    return Dado(seme * 2246822519u + uint32_t(passo) * 3266489917u + 0x27d4eb2fu);
}

// The target of a quote run (`tipo`, 5 into sales orders): 4 times in 10, when an open-ended
// quote has an article line on offer, into sales orders whatever was drawn.
inline int VersoOrdiniDaPreventivoAperto(const QString &c, uint32_t seme, int passo, const FamGen &f, int tipo)
{
    Dado d = DadoPreventiviAperti(seme, passo);
    const bool estratto = d.su(40);
    if (&f != &kPreventivi || tipo == 5 || !Con(estratto, "preventivi_aperti_in_ordini"))
        return tipo;
    const long long aperti = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett d INNER JOIN PreVenTest t ON t.Anno = "
                                                     "d.Anno AND t.NumRif = d.NumRif WHERE UPPER(COALESCE(t.PrevAperto, 'N')) "
                                                     "= 'S' AND d.TipoRiga = 'A' AND COALESCE(d.StatoRiga, '') <> 'E'"));
    return aperti > 0 ? 5 : tipo;
}

// What the seed reached of the shape, after each step (`consegnato`, what the documents hold of
// each order line: Consegnato): a sales order line made from an open-ended quote, from one of
// the year before, with size levels, and such a line delivered.
inline void RaggiuntiPreventiviAperti(const QString &c, const QHash<QString, double> &consegnato, QSet<QString> &raggiunte)
{
    for (const QString &r : RigheQuery(
             c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, p.Anno, (SELECT COUNT(*) FROM OrdVenLiv l WHERE l.Anno = "
                               "d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv) FROM OrdVenDett d INNER JOIN "
                               "PreVenTest p ON p.Anno = d.AnnoRifProv AND p.NumRif = d.NumRifProv WHERE d.TipoProv = 'P' "
                               "AND d.TipoRiga = 'A' AND UPPER(COALESCE(p.PrevAperto, 'N')) = 'S'"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        raggiunte.insert(QStringLiteral("ordine da un preventivo aperto"));
        if (x[3].toInt() < kAnnoLavoro)
            raggiunte.insert(QStringLiteral("ordine da un preventivo aperto dell'anno prima"));
        if (x[4].toInt() > 0)
            raggiunte.insert(QStringLiteral("ordine da un preventivo aperto a taglie"));
        if (!StessaCifra(consegnato.value(QStringLiteral("O|") + x.mid(0, 3).join(QLatin1Char('|'))), 0))
            raggiunte.insert(QStringLiteral("consegna di un ordine da un preventivo aperto"));
    }
}

}  // namespace scenario_casuale
