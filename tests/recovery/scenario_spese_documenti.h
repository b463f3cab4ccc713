// The charges of the orders that go into one document. A run carries the charges of each order it
// writes lines of into the order's document: those the run's user picked (a hand-picked run of
// sales orders, every quote run), or all of the order's (an automatic run of sales orders, which
// picks them itself). Each charge by its code's TipoEvasione: 1 once per document (the first
// order's kept), 2 as a row of its own, 3 once with the amounts of later ones added to it, any
// other code not at all; a quote's charges going into a delivery note or a sales order each as a
// row of its own, whatever its code. A pick is carried once: a run taken up again after a crash,
// or started again on the same picks, does not carry it a second time.
//
// The generator's side: the user's pick of charges before a hand-picked run of sales orders and
// before every quote run, from a die of its own. The oracle's: each document the step wrote lines
// into holds the charge rows it held before plus what the rule makes of the charges of the orders
// it got lines of, in the order their lines came.
//
// Allowance (the only one): a step whose runs were not all of one user and one way of picking
// (two processes at once, another user's run, or one of the other way, before a recovery) leaves
// no trace of which run made which document; its documents' charges are not held to the rule.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

#include "scenario_casuale.h"

namespace scenario_casuale {

// The die of a step's pick of charges.
inline Dado DadoDelleSpese(uint32_t seme, int passo)
{
    return Dado(seme * 2654435761u + uint32_t(passo) * 2246822519u + 0x5bd1e995u);
}

inline QString TabEvaSpese(const FamGen &f)
{
    return &f == &kPreventivi ? QStringLiteral("PreVenEvaSpese") : QStringLiteral("OrdVenEvaSpese");
}
inline QString TabSpeseOrdine(const FamGen &f)
{
    return &f == &kPreventivi ? QStringLiteral("PreVenSpese") : QStringLiteral("OrdVenSpese");
}

// An order or quote whose header has every field a run compares before it writes another order
// into the same document (shipping address, bank, carrier, terms, agents, tender codes), the same
// for all such: a run writes the orders of one customer alike into one document when they ask to
// be grouped, as such an order does (some of them may then be left without value:
// scenario_raggruppamento_vuoti.h). One draw, always made. True when the order was so made.
inline bool UnibileAdAltri(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, bool scrivi,
                           const std::function<void(const QString &)> &raggiunta)
{
    const bool unibile = d.su(75);
    if (!Con(unibile, "documenti_di_piu_ordini") || &f == &kAcquisti || !scrivi)
        return false;
    Esegui(c, QStringLiteral("UPDATE %1 SET RagOrd = 'S', IndirizzoSped = 'Via Roma 1', Banca = 'B1', Vettore = 'V1', Resa = 'R1', "
                             "Agente1 = 'A1', Agente2 = 'A2', CIG = 'G1', CUP = 'U1' WHERE Anno = %2 AND NumRif = %3")
                  .arg(QLatin1String(f.tes))
                  .arg(anno)
                  .arg(num));
    raggiunta(QStringLiteral("ordine unibile ad altri"));
    return true;
}

// What the step started from: the charge rows of every document ("DdtSpese|Anno|NumRif"), its lines
// made from orders ("DdtDett|Anno|NumRif|RigLiv"), the picks not yet carried ("utente|O|Anno|NumRif"
// to the order's charge rows) and the runs the step made (user, and whether the run carries every
// charge of its orders).
struct FotoSpese {
    QHash<QString, QStringList> righe;
    QSet<QString> righeDoc;
    QHash<QString, QSet<int>> scelte;
    std::vector<std::pair<QString, bool>> run;
    // Orders whose charges were picked anew before a recovery that takes them up: the rows owed,
    // in the order they are carried (scenario_spese_tipi.h).
    QHash<QString, std::vector<int>> rifatte;
    // When the picks were made anew: the documents' lines then, and the new picks, which the runs
    // after them carry for the orders they write lines of (scenario_spese_tipi.h).
    bool scelteRifatte = false;
    QSet<QString> righeDocAlleNuoveScelte;
    QHash<QString, QSet<int>> nuoveScelte;
};

// The documents' tables of lines and charges: delivery notes, invoices, sales orders made from quotes.
struct TabSpeseDoc {
    const char *dett, *spese, *prov;
};
inline constexpr TabSpeseDoc kSpeseDoc[] = {
    {"DdtDett", "DdtSpese", "('O', 'P')"}, {"FatDett", "FatSpese", "('O', 'P')"}, {"OrdVenDett", "OrdVenSpese", "('P')"}};

// A charge row as the rule sees it: code, VAT, percentage, amount (to the fourth decimal). Rows of
// bank charges and of stamp duty, which follow the document's payment, are not the orders'.
inline QString RigaSpesa(const QStringList &x, int da)
{
    const auto n = [&](int i) { return QString::number(UtilLib.ValDbl(Variant(x.value(i))), 'f', 4); };
    return QStringList{x.value(da).trimmed(), x.value(da + 1).trimmed(), n(da + 2), n(da + 3)}.join(QLatin1Char('|'));
}
inline QString NonDegliOrdini()
{
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Spese m WHERE m.Spesa = s.Spesa AND COALESCE(m.TipoAddebito, "
                          "'') IN ('R', 'T'))");
}

// The picks of charges not yet carried, of every user.
inline QHash<QString, QSet<int>> SpeseScelte(const QString &c)
{
    QHash<QString, QSet<int>> out;
    for (const FamGen *f : {&kOrdini, &kPreventivi})
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Utente, Anno, NumRif, Riga FROM %1 WHERE Selez = 'S' "
                                                             "AND COALESCE(FlagStato, '') <> '0'")
                                                  .arg(TabEvaSpese(*f)))) {
            const QStringList x = r.split(QLatin1Char('|'));
            out[QStringList{x[0], QLatin1String(f->prov), x[1], x[2]}.join(QLatin1Char('|'))].insert(x[3].toInt());
        }
    return out;
}

// The documents' lines made from orders ("DdtDett|Anno|NumRif|RigLiv").
inline QSet<QString> RigheDocDaOrdini(const QString &c)
{
    QSet<QString> righe;
    for (const TabSpeseDoc &t : kSpeseDoc)
        for (const QString &r :
             RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, RigLiv FROM %1 WHERE TipoProv IN %2").arg(QLatin1String(t.dett), QLatin1String(t.prov))))
            righe.insert(QLatin1String(t.dett) + QLatin1Char('|') + r);
    return righe;
}

inline FotoSpese FotografaSpese(const QString &c)
{
    FotoSpese foto;
    for (const TabSpeseDoc &t : kSpeseDoc)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT s.Anno, s.NumRif, s.Spesa, s.Iva, s.Percentuale, "
                                                             "s.Importo FROM %1 s WHERE 1 = 1")
                                                      .arg(QLatin1String(t.spese)) +
                                                  NonDegliOrdini())) {
            const QStringList x = r.split(QLatin1Char('|'));
            foto.righe[QStringList{QLatin1String(t.spese), x[0], x[1]}.join(QLatin1Char('|'))] << RigaSpesa(x, 2);
        }
    foto.righeDoc = RigheDocDaOrdini(c);
    foto.scelte = SpeseScelte(c);
    return foto;
}

// A run of the step: by `utente`, carrying every charge of its orders (an automatic run of sales
// orders) or the user's picks. Purchase runs carry no charges.
inline void RegistraRunSpese(FotoSpese &foto, const QString &utente, const FamGen &f, bool manuale)
{
    if (&f != &kAcquisti)
        foto.run.emplace_back(utente, &f == &kOrdini && !manuale);
}

// The charge rows of the family's open orders ("Anno|NumRif|Riga"), in order.
inline QStringList SpeseDegliAperti(const QString &c, const FamGen &f)
{
    return RigheQuery(c, QStringLiteral("SELECT s.Anno, s.NumRif, s.Riga FROM %1 s INNER JOIN %2 t ON t.Anno = s.Anno AND "
                                        "t.NumRif = s.NumRif WHERE t.Stato IS NULL OR t.Stato <> 'E' ORDER BY s.Anno, "
                                        "s.NumRif, s.Riga")
                             .arg(TabSpeseOrdine(f), QLatin1String(f.tes)));
}

// The user's pick of the charges of the family's open orders, made anew before a hand-picked run
// of sales orders or any quote run (an automatic run of sales orders picks its own): of each charge
// row, picked three times in four, left out or not picked otherwise. The picks of the charges
// replace the user's earlier ones, carried or not. `scelte`: of a hundred, how many are picked
// (fewer before a quote run whose stop is moved after it lets a quote go: scenario_stop_mirati.h).
inline QString ScegliSpese(const QString &c, Dado d, const QString &utente, const FamGen &f, bool manuale,
                           FotoSpese &foto, QSet<QString> &raggiunte, int scelte = 75)
{
    if (&f == &kAcquisti || (&f == &kOrdini && !manuale))
        return {};
    const QStringList righe = SpeseDegliAperti(c, f);
    std::vector<int> quali;
    for (qsizetype i = 0; i < righe.size(); ++i)
        quali.push_back(d.tra(1, 100));
    if (!Dimensione("spese_scelte") || righe.isEmpty())
        return {};
    const QString tab = TabEvaSpese(f), u = Testo(utente);
    Esegui(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2").arg(tab, u));
    QStringList fuori;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QStringList x = righe[i].split(QLatin1Char('|'));
        if (quali[size_t(i)] <= 90)
            Esegui(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, Riga, Selez) VALUES (%2, %3, %4, %5, '%6')")
                          .arg(tab, u, x[0], x[1], x[2], quali[size_t(i)] <= scelte ? QStringLiteral("S") : QStringLiteral("N")));
        if (quali[size_t(i)] > scelte)
            fuori << x.join(QLatin1Char('/'));
    }
    foto.scelte = SpeseScelte(c);
    raggiunte.insert(QStringLiteral("spese scelte (%1)").arg(QLatin1String(f.nome)));
    return fuori.isEmpty() ? QStringLiteral(", spese scelte tutte")
                           : QStringLiteral(", spese non scelte %1").arg(fuori.join(QStringLiteral(" ")));
}

// Each document the step wrote lines of orders into against the rule (above) applied to the rows it
// held before; `raggiunte` gets the shapes met.
inline QStringList SpeseFuoriRegola(const QString &c, const FotoSpese &prima, QSet<QString> &raggiunte)
{
    QSet<QString> utenti, modi;
    for (const auto &[u, tutte] : prima.run) {
        utenti.insert(u);
        modi.insert(tutte ? QStringLiteral("tutte") : QStringLiteral("scelte"));
    }
    // The charges of every order and quote ("O|Anno|NumRif"), in row order: row, then as RigaSpesa.
    QHash<QString, std::vector<std::pair<int, QString>>> dellOrdine;
    for (const FamGen *f : {&kOrdini, &kPreventivi})
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, Riga, Spesa, Iva, Percentuale, Importo "
                                                             "FROM %1 ORDER BY Anno, NumRif, Riga")
                                                  .arg(TabSpeseOrdine(*f)))) {
            const QStringList x = r.split(QLatin1Char('|'));
            dellOrdine[QStringList{QLatin1String(f->prov), x[0], x[1]}.join(QLatin1Char('|'))].emplace_back(x[2].toInt(),
                                                                                                        RigaSpesa(x, 3));
        }
    QHash<QString, int> tipoEvasione;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Spesa, COALESCE(TipoEvasione, 0) FROM Spese"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        tipoEvasione[x[0].trimmed()] = x[1].toInt();
    }
    // The lines the step wrote, by document: each order's first line there, and whether all the
    // lines are descriptions.
    struct Doc {
        QString tabSpese;
        std::vector<std::pair<int, QString>> ordini;  // first line, order
        bool soloDescrizioni = true;
        // Orders whose lines here came before, and after, the picks made anew (all before when
        // none were made).
        QSet<QString> primaDelleNuove, dopoLeNuove;
    };
    QHash<QString, Doc> documenti;
    // The first document of the step each order went into ("DdtSpese|Anno|NumRif"): of all its
    // lines, of those before the picks made anew, of those after.
    QHash<QString, QString> primo, primoPrima, primoDopo;
    const auto numero = [](const QString &doc) { return doc.section(QLatin1Char('|'), 1).split(QLatin1Char('|')); };
    for (const TabSpeseDoc &t : kSpeseDoc)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, RigLiv, TipoProv, AnnoRifProv, NumRifProv, "
                                                             "TipoRiga FROM %1 WHERE TipoProv IN %2 ORDER BY Anno, NumRif, RigLiv")
                                                  .arg(QLatin1String(t.dett), QLatin1String(t.prov)))) {
            const QStringList x = r.split(QLatin1Char('|'));
            if (prima.righeDoc.contains(QLatin1String(t.dett) + QLatin1Char('|') + x.mid(0, 3).join(QLatin1Char('|'))))
                continue;
            const QString doc = QStringList{QLatin1String(t.spese), x[0], x[1]}.join(QLatin1Char('|'));
            const QString ordine = QStringList{x[3].trimmed(), x[4], x[5]}.join(QLatin1Char('|'));
            Doc &d = documenti[doc];
            d.tabSpese = QLatin1String(t.spese);
            d.soloDescrizioni = d.soloDescrizioni && x[6].trimmed() != QLatin1String("A");
            if (std::none_of(d.ordini.begin(), d.ordini.end(), [&](const auto &o) { return o.second == ordine; }))
                d.ordini.emplace_back(x[2].toInt(), ordine);
            const bool dopo = prima.scelteRifatte && !prima.righeDocAlleNuoveScelte.contains(
                                                         QLatin1String(t.dett) + QLatin1Char('|') + x.mid(0, 3).join(QLatin1Char('|')));
            (dopo ? d.dopoLeNuove : d.primaDelleNuove).insert(ordine);
            for (QHash<QString, QString> *primi : {&primo, dopo ? &primoDopo : &primoPrima}) {
                const QString p = primi->value(ordine);
                const QStringList a = numero(doc), b = numero(p);
                if (p.isEmpty() || a[0].toInt() < b[0].toInt() || (a[0] == b[0] && a[1].toInt() < b[1].toInt()))
                    (*primi)[ordine] = doc;
            }
        }
    if (documenti.isEmpty())
        return {};
    if (utenti.size() != 1 || modi.size() != 1)
        return {};
    const QString utente = *utenti.begin();
    const bool tutte = modi.contains(QStringLiteral("tutte"));
    QStringList out;
    for (auto it = documenti.begin(); it != documenti.end(); ++it) {
        Doc &d = *it;
        std::sort(d.ordini.begin(), d.ordini.end());
        const QStringList avute = prima.righe.value(it.key());
        std::vector<QString> righe(avute.begin(), avute.end());
        // Of each code, how many orders carried it here; whether one was by percentage.
        QHash<QString, int> ordiniDelCodice;
        bool percentuale = false;
        int ordiniConSpese = 0;
        for (const auto &[rigLiv, ordine] : d.ordini) {
            const bool preventivo = ordine.startsWith(QLatin1Char('P'));
            // A quote's charges go by their code's kind into an invoice alone.
            const bool perTipo = !preventivo || d.tabSpese == QLatin1String("FatSpese");
            // The charges owed here, in the order they are carried: every one (an automatic run of
            // sales orders); in the first document the order went into, what the recovery that took
            // it up owed it; otherwise the picks, in the first document the order's lines went into
            // before the picks made anew, and the new picks in the first one after them (a run that
            // reached the order after them, with no recovery to take it up).
            const QString chiave = utente + QLatin1Char('|') + ordine;
            const auto rifatte = prima.rifatte.constFind(chiave);
            std::vector<std::pair<int, QString>> dovute;
            const auto dalleScelte = [&](const QSet<int> &righe) {
                for (const auto &r : dellOrdine.value(ordine))
                    if (tutte || righe.contains(r.first))
                        dovute.push_back(r);
            };
            if (tutte) {
                dalleScelte({});
            } else if (rifatte != prima.rifatte.cend()) {
                if (primo.value(ordine) == it.key())
                    for (const int riga : *rifatte)
                        for (const auto &r : dellOrdine.value(ordine))
                            if (r.first == riga)
                                dovute.push_back(r);
            } else {
                if (d.primaDelleNuove.contains(ordine) && primoPrima.value(ordine) == it.key())
                    dalleScelte(prima.scelte.value(chiave));
                if (d.dopoLeNuove.contains(ordine) && primoDopo.value(ordine) == it.key()) {
                    dalleScelte(prima.nuoveScelte.value(chiave));
                    raggiunte.insert(QStringLiteral("spese scelte di nuovo portate da un run prima del recupero"));
                }
            }
            QSet<QString> portati;
            for (const auto &[riga, spesa] : dovute) {
                const QString codice = spesa.section(QLatin1Char('|'), 0, 0);
                const int tipo = perTipo ? tipoEvasione.value(codice) : 2;
                const auto stessa = std::find_if(righe.begin(), righe.end(), [&](const QString &r) {
                    return r.section(QLatin1Char('|'), 0, 0) == codice;
                });
                if (tipo == 2 || ((tipo == 1 || tipo == 3) && stessa == righe.end())) {
                    righe.push_back(spesa);
                } else if (tipo == 3) {
                    QStringList s = stessa->split(QLatin1Char('|'));
                    s[3] = QString::number(s[3].toDouble() + spesa.section(QLatin1Char('|'), 3, 3).toDouble(), 'f', 4);
                    *stessa = s.join(QLatin1Char('|'));
                }
                if (const int delCodice = tipoEvasione.value(codice); delCodice < 1 || delCodice > 3)
                    raggiunte.insert(perTipo ? QStringLiteral("spesa fuori dei tre tipi lasciata fuori")
                                             : QStringLiteral("spesa fuori dei tre tipi portata da un preventivo"));
                if (tipo >= 1 && tipo <= 3) {
                    portati.insert(codice);
                    percentuale = percentuale || spesa.section(QLatin1Char('|'), 2, 2).toDouble() != 0;
                }
            }
            for (const QString &codice : portati)
                if (++ordiniDelCodice[codice] == 2)
                    raggiunte.insert(QStringLiteral("stessa spesa da più ordini in un documento"));
            ordiniConSpese += portati.isEmpty() ? 0 : 1;
        }
        if (d.ordini.size() >= 2)
            raggiunte.insert(QStringLiteral("documento di più ordini"));
        if (ordiniConSpese >= 2)
            raggiunte.insert(QStringLiteral("documento di più ordini con spese"));
        if (ordiniConSpese >= 2 && percentuale)
            raggiunte.insert(QStringLiteral("spesa a percentuale in un documento di più ordini"));
        if (ordiniConSpese >= 1 && d.soloDescrizioni)
            raggiunte.insert(QStringLiteral("documento di sole descrizioni con spese"));
        QStringList ora;
        const QStringList n = numero(it.key());
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT s.Spesa, s.Iva, s.Percentuale, s.Importo FROM %1 s WHERE "
                                                             "s.Anno = %2 AND s.NumRif = %3")
                                                      .arg(d.tabSpese, n[0], n[1]) +
                                                  NonDegliOrdini()))
            ora << RigaSpesa(r.split(QLatin1Char('|')), 0);
        QStringList attese(righe.begin(), righe.end());
        ora.sort();
        attese.sort();
        if (ora != attese) {
            QStringList ordini;
            for (const auto &o : d.ordini)
                ordini << o.second;
            out << QStringLiteral("spese di %1 (righe di %2%3): %4 invece di %5")
                       .arg(it.key(), ordini.join(QStringLiteral(", ")),
                            tutte ? QStringLiteral(", tutte le spese") : QStringLiteral(", spese scelte da ") + utente,
                            ora.join(QStringLiteral("; ")), attese.join(QStringLiteral("; ")));
        }
    }
    return out;
}

}  // namespace scenario_casuale
