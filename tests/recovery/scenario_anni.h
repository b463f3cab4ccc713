// The progressive rows of the years besides the working year (scenario_casuale.h): the recompute
// rebuilds only the working year's, so the check holds the others to the reference itself
// (ProgressiviDiRiferimento of that year: the open rows of the orders of that year or before), and
// the companies it makes hold rows of both years from the start now and then, as a company that
// opened the working year has them, so that an order posted onto the wrong year leaves a row to
// show it (a quote of the year before turned into an order of the working year, above all).
//
// Every committed and ordered figure of every row of those years equals the reference, but for
// what the rules below left on the row, recorded when they applied and held from then on:
//
//  a. A row that is not there holds nothing: the posting of an order carries its figures onto the
//     rows of its year and after that there are, and makes its own year's row only when there is
//     none of that year or after. A row missing before and after a step is not compared.
//  b. A row a step made holds what the step put on it, not what the orders of its year posted
//     before it was there (they went onto a later year's row): it is held to the reference less
//     what the reference gave it before the step.
//  c. Orders deleted open leave their commitments on the rows (the user then recomputes the
//     working year, whose rows alone the recompute rebuilds): on the rows of a step that deleted
//     open orders, those whose reference that deletion changed must stay as they were, and what
//     they then hold beyond the reference is left on them.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "scenario_casuale.h"

namespace scenario_casuale {

// Rows of the year before and of the working year for some of the articles (sizes by level,
// kits and their component too), with nothing on them yet, made before the company's first
// orders are posted. Drawn from a die of its own, seeded by what the company is so far, so that
// every draw of the generator stays as it was.
inline void ProgressiviDegliAnni(const QString &c, Ditta &ditta)
{
    uint32_t seme = 2166136261u;
    for (const QChar ch : ditta.descrizione.join(QLatin1Char('\n')))
        seme = (seme ^ ch.unicode()) * 16777619u;
    Dado dd(seme);
    if (!Con(dd.su(60), "progressivi_anni"))
        return;
    QStringList articoli;
    for (const Articolo &a : ditta.articoli) {
        if (a.taglie)
            for (const char *l : {"41", "42", "43"})
                articoli << a.codice + QLatin1Char('|') + QLatin1String(l);
        else
            articoli << a.codice + QStringLiteral("|~ç~");
    }
    if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM Articoli WHERE Articolo = 'COMP'")) > 0)
        articoli << QStringLiteral("COMP|~ç~");
    bool fatto = false;
    for (const QString &k : articoli) {
        if (!dd.su(70))
            continue;
        const QString art = k.section(QLatin1Char('|'), 0, 0), l1 = k.section(QLatin1Char('|'), 1);
        for (const int16_t anno : {int16_t(kAnnoLavoro - 1), kAnnoLavoro})
            if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM ArticoliProg WHERE Anno = %1 AND Magazzino = 'M1' AND "
                                        "Articolo = %2 AND Livello1 = %3 AND Livello2 = '~ç~'")
                             .arg(anno)
                             .arg(Testo(art), Testo(l1))) == 0)
                Esegui(c, QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                                         "ValImpCli, ValImpCliLire, QtaOrdFor, ValOrdFor, ValOrdForLire) VALUES (%1, 'M1', "
                                         "%2, %3, '~ç~', 0, 0, 0, 0, 0, 0)")
                              .arg(anno)
                              .arg(Testo(art), Testo(l1)));
        fatto = true;
    }
    if (fatto)
        ditta.raggiunte.insert(QStringLiteral("progressivi dell'anno prima"));
}

// The rows of every year but the working year ("Anno|key"), as posted and as the reference has
// them, and what the rules left on each (posted less reference).
struct AltriAnni {
    QHash<QString, Progressivo> postati, riferimento, lasciato;
};

// `evaso`: what the documents hold of each order row (ProgressiviDiRiferimento).
inline AltriAnni FotoAltriAnni(const QString &c, const QHash<QString, double> &evaso)
{
    AltriAnni out;
    QSet<int> anni{kAnnoLavoro - 1};
    for (const QString &a : RigheQuery(c, QStringLiteral("SELECT DISTINCT Anno FROM ArticoliProg WHERE Anno <> %1").arg(kAnnoLavoro)))
        anni.insert(a.toInt());
    for (const int anno : anni) {
        const QString prefisso = QString::number(anno) + QLatin1Char('|');
        const QHash<QString, Progressivo> postati = Progressivi(c, int16_t(anno)),
                                          riferimento = ProgressiviDiRiferimento(c, evaso, int16_t(anno));
        for (auto it = postati.begin(); it != postati.end(); ++it)
            out.postati.insert(prefisso + it.key(), *it);
        for (auto it = riferimento.begin(); it != riferimento.end(); ++it)
            out.riferimento.insert(prefisso + it.key(), *it);
    }
    return out;
}

// The rows of one year of such a photo, keyed as the working year's.
inline QHash<QString, Progressivo> DellAnno(const QHash<QString, Progressivo> &righe, int anno)
{
    QHash<QString, Progressivo> out;
    const QString prefisso = QString::number(anno) + QLatin1Char('|');
    for (auto it = righe.begin(); it != righe.end(); ++it)
        if (it.key().startsWith(prefisso))
            out.insert(it.key().mid(prefisso.size()), *it);
    return out;
}

// `ora` (just taken) against the reference, after `prima` (the step before; none: the company
// as it was made); records in `ora` what the rules leave on its rows. `apertiCancellati`: the step
// deleted open orders.
inline QStringList AltriAnniDiversi(AltriAnni &ora, const AltriAnni &prima, bool apertiCancellati)
{
    QStringList diversi;
    for (const QString &k : ChiaviDi({&prima.postati, &ora.postati, &prima.riferimento, &ora.riferimento})) {
        const bool cera = prima.postati.contains(k), ce = ora.postati.contains(k);
        if (!ce)
            continue;  // a
        const Progressivo rp = prima.riferimento.value(k), r = ora.riferimento.value(k), p = ora.postati.value(k),
                          pp = prima.postati.value(k);
        Progressivo lasciato = prima.lasciato.value(k);
        if (!cera)
            for (int i = 0; i < 6; ++i)
                lasciato.v[i] = -rp.v[i];  // b
        bool cancellato = false;
        for (int i = 0; i < 6; ++i)
            cancellato = cancellato || (apertiCancellati && cera && !StessaCifra(r.v[i], rp.v[i]));
        for (int i = 0; i < 6; ++i) {
            if (cancellato ? StessaCifra(p.v[i], pp.v[i]) : StessaCifra(p.v[i] - r.v[i], lasciato.v[i]))
                continue;
            diversi << (cancellato ? QStringLiteral("%1 %2: da %3 a %4, ordini aperti cancellati")
                                         .arg(k, QLatin1String(kNomiProgressivi[i]))
                                         .arg(pp.v[i], 0, 'f', 4)
                                         .arg(p.v[i], 0, 'f', 4)
                                   : QStringLiteral("%1 %2: %3 invece di %4 (riferimento%5)")
                                         .arg(k, QLatin1String(kNomiProgressivi[i]))
                                         .arg(p.v[i], 0, 'f', 4)
                                         .arg(r.v[i] + lasciato.v[i], 0, 'f', 4)
                                         .arg(StessaCifra(lasciato.v[i], 0) ? QString()
                                                                            : QStringLiteral(" e %1 lasciato").arg(lasciato.v[i], 0, 'f', 4)));
        }
        if (cancellato)
            for (int i = 0; i < 6; ++i)
                lasciato.v[i] = p.v[i] - r.v[i];  // c
        ora.lasciato.insert(k, lasciato);
    }
    diversi.sort();
    return diversi;
}

// Reach: an article line of a quote of the year before turned into a sales order of a later year
// onto an article that holds a row of the quote's year, and such an order delivered.
inline void AnniRaggiunti(const QString &c, QSet<QString> &raggiunte)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM OrdVenDett d INNER JOIN OrdVenTest t ON t.Anno = d.Anno AND "
                                       "t.NumRif = d.NumRif WHERE d.TipoRiga = 'A' AND d.TipoProv = 'P' AND d.AnnoRifProv < d.Anno AND "
                                       "EXISTS (SELECT 1 FROM ArticoliProg p WHERE p.Anno = d.AnnoRifProv AND p.Articolo = "
                                       "d.Articolo AND p.Magazzino = t.MagazzProv)");
    if (Conta(c, sql) > 0)
        raggiunte.insert(QStringLiteral("preventivo dell'anno prima in ordine"));
    if (Conta(c, sql + QStringLiteral(" AND d.QtaEvasa <> 0")) > 0)
        raggiunte.insert(QStringLiteral("ordine da un preventivo dell'anno prima evaso"));
}

}  // namespace scenario_casuale
