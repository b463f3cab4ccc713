// Charges the three ways of carrying leave out, and charges picked anew while a run is
// interrupted (scenario_spese_documenti.h holds the rule and its oracle).
//
// Codes outside the three kinds: a charge whose code's TipoEvasione is 0, 4, -1 or Null, or whose
// code has no row in the charge master at all, is carried by none of the three ways: a run of
// sales orders and a quote run into an invoice leave it out; a quote run into a delivery note or
// a sales order carries every picked charge as a row of its own, whatever its code.
//
// Picks made anew: between a crash of a run that carries picked charges and its recovery, the
// user picks the charges of the family's open orders again (other ones, the same, or none). The
// recovery takes up the order it stopped in with the picks it finds: the charges the run had
// carried into the document before the crash stay there once, and the ones picked now and not yet
// carried follow them, each by its code's kind. A charge carried twice, or a picked one not
// carried, breaks the rule.
//
// The draws come from dice of their own, so that every other draw of the seed stays as it was.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "scenario_casuale.h"
#include "scenario_motori.h"
#include "scenario_spese_documenti.h"

namespace scenario_casuale {

// The codes outside the three kinds: by TipoEvasione 0, 4, -1 and Null, and one the charge master
// does not hold.
inline constexpr const char *kSpeseFuoriTipo[] = {"ZER", "QUA", "NEG", "NUL", "SCO"};

inline void AnagraficheSpeseFuoriTipo(const QString &c)
{
    if (!Dimensione("spese") || !Dimensione("spese_fuori_tipo"))
        return;
    for (const char *sql : {
             "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Iva, Gruppo, Mastro, Conto, RifStampa, "
             "SoggScontoPagam, TipoEvasione) VALUES ('ZER', 'Spese varie', 'F', '22', '04', '02', '0005', 'ZER', 'N', 0)",
             "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Iva, Gruppo, Mastro, Conto, RifStampa, "
             "SoggScontoPagam, TipoEvasione) VALUES ('QUA', 'Spese di quarto tipo', 'F', '22', '04', '02', '0005', "
             "'QUA', 'N', 4)",
             "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Iva, Gruppo, Mastro, Conto, RifStampa, "
             "SoggScontoPagam, TipoEvasione) VALUES ('NEG', 'Spese negative', 'F', '22', '04', '02', '0005', 'NEG', "
             "'N', -1)",
             "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Iva, Gruppo, Mastro, Conto, RifStampa, "
             "SoggScontoPagam, TipoEvasione) VALUES ('NUL', 'Spese senza tipo', 'F', '22', '04', '02', '0005', 'NUL', "
             "'N', NULL)",
         })
        Esegui(c, QLatin1String(sql));
}

// Of each charge row of a new order, about one in three given a code outside the three kinds.
// The die is seeded by the order and its charges, drawn from the order's own; two draws per
// charge, always made.
inline QString SpeseFuoriTipo(const QString &c, const FamGen &f, int16_t anno, int32_t num, const SpeseOrdine &s,
                              bool scrivi, const std::function<void(const QString &)> &raggiunta)
{
    uint32_t seme = uint32_t(anno) * 2654435761u + uint32_t(num) * 40503u + (&f == &kPreventivi ? 0x9e3779b9u : 0u);
    for (const auto &[spesa, importo] : s.spese) {
        seme = seme * 1000003u + uint32_t(std::lround(importo * 100));
        for (const QChar ch : spesa)
            seme = seme * 31u + ch.unicode();
    }
    Dado d(seme);
    QStringList cambi;
    int riga = 0;
    for (qsizetype i = 0; i < qsizetype(s.spese.size()); ++i) {
        ++riga;
        const bool fuori = d.su(35);
        const char *codice = kSpeseFuoriTipo[d.tra(0, 4)];
        if (!Con(fuori, "spese_fuori_tipo") || !scrivi)
            continue;
        Esegui(c, QStringLiteral("UPDATE %1 SET Spesa = '%2' WHERE Anno = %3 AND NumRif = %4 AND Riga = %5")
                      .arg(TabSpeseOrdine(f), QLatin1String(codice))
                      .arg(anno)
                      .arg(num)
                      .arg(riga));
        cambi << QStringLiteral("%1 %2").arg(riga).arg(QLatin1String(codice));
        raggiunta(QStringLiteral("spesa di un codice fuori dei tre tipi"));
    }
    return cambi.isEmpty() ? QString() : QStringLiteral("spese fuori tipo ") + cambi.join(QStringLiteral(", "));
}

// The charge picks of `utente` made anew before the recovery of a run that carried picked charges
// (a hand-picked run of sales orders, any quote run), drawn on every recovery. What the run had
// carried before the crash is read first (the picks it marked carried, of the run's own picks);
// each order the run still holds (its lock left behind) is then owed, in this order, those, then
// the charges picked now and not yet carried. Answers what was picked, for the step's description.
// `lasciato`: the run was stopped a few writes after it let a quote go (scenario_stop_mirati.h);
// then the charges are picked anew nine times in ten, and the charges of the quotes the run let
// go in the step (whose lines it wrote and whose lock is gone), closed ones too, four in five
// among them: the recovery owes those quotes none of them. These draws come from a die of their
// own.
inline QString SpeseRifatte(const QString &c, uint32_t semeScelte, const QString &utente, const FamGen &f,
                            FotoSpese &foto, QSet<QString> &raggiunte, bool lasciato = false)
{
    Dado d(semeScelte * 2246822519u + 0x3c6ef372u);
    const bool estratte = d.su(45);
    Dado scelta = d.figlio();
    Dado dopoIlLasciato(semeScelte * 2654435761u + 0x7f4a7c15u);
    const bool rifatteDopoIlLasciato = lasciato && dopoIlLasciato.su(90);
    if (!Con(estratte || rifatteDopoIlLasciato, "spese_rifatte") || !Dimensione("spese_scelte") || &f == &kAcquisti ||
        foto.run.empty() || foto.run.back().second)
        return {};
    const QString tab = TabEvaSpese(f), u = Testo(utente);
    const FamigliaOrdini &e = f.eva();
    // The rows the run carried before the crash, by order.
    QHash<QString, QSet<int>> portate;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, Riga FROM %1 WHERE Utente = %2 AND Selez = "
                                                         "'S' AND FlagStato = '0'")
                                              .arg(tab, u))) {
        const QStringList x = r.split(QLatin1Char('|'));
        const QString ordine = QStringList{utente, QLatin1String(f.prov), x[0], x[1]}.join(QLatin1Char('|'));
        if (foto.scelte.value(ordine).contains(x[2].toInt()))
            portate[ordine].insert(x[2].toInt());
    }
    // The orders the run still holds.
    QSet<QString> tenuti;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumReg FROM LockGest WHERE Tipo = %1 AND Gestione = "
                                                         "%2 AND Utente = %3")
                                              .arg(Testo(e.tipoLock), Testo(e.gestione), u)))
        tenuti.insert(utente + QLatin1Char('|') + QLatin1String(f.prov) + QLatin1Char('|') + r);
    QStringList righe = SpeseDegliAperti(c, f);
    std::vector<int> quali;
    for (qsizetype i = 0; i < righe.size(); ++i)
        quali.push_back(scelta.tra(1, 100));
    if (rifatteDopoIlLasciato) {
        // The quotes whose lines the step wrote into a document and whose lock is gone.
        QSet<QString> lasciati;
        for (const TabSpeseDoc &t : kSpeseDoc)
            for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, RigLiv, AnnoRifProv, NumRifProv FROM %1 "
                                                                 "WHERE TipoProv = '%2'")
                                                      .arg(QLatin1String(t.dett), QLatin1String(f.prov)))) {
                const QStringList x = r.split(QLatin1Char('|'));
                const QString ordine = QStringList{utente, QLatin1String(f.prov), x[3], x[4]}.join(QLatin1Char('|'));
                if (!foto.righeDoc.contains(QLatin1String(t.dett) + QLatin1Char('|') + x.mid(0, 3).join(QLatin1Char('|'))) &&
                    !tenuti.contains(ordine))
                    lasciati.insert(x[3] + QLatin1Char('|') + x[4]);
            }
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, Riga FROM %1 ORDER BY Anno, NumRif, Riga")
                                                  .arg(TabSpeseOrdine(f)))) {
            if (!lasciati.contains(r.section(QLatin1Char('|'), 0, 1)))
                continue;
            raggiunte.insert(QStringLiteral("spese scelte di nuovo di un preventivo lasciato prima del recupero"));
            if (righe.contains(r))
                continue;
            righe << r;
            quali.push_back(dopoIlLasciato.su(80) ? 1 : 100);
        }
    }
    Esegui(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2").arg(tab, u));
    QHash<QString, std::vector<int>> nuove;
    QStringList dette;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QStringList x = righe[i].split(QLatin1Char('|'));
        const int q = quali[size_t(i)];
        if (q <= 85)
            Esegui(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, Riga, Selez) VALUES (%2, %3, %4, %5, '%6')")
                          .arg(tab, u, x[0], x[1], x[2], q <= 60 ? QStringLiteral("S") : QStringLiteral("N")));
        if (q <= 60) {
            nuove[QStringList{utente, QLatin1String(f.prov), x[0], x[1]}.join(QLatin1Char('|'))].push_back(x[2].toInt());
            dette << x.join(QLatin1Char('/'));
        }
    }
    for (const QString &ordine : tenuti) {
        std::vector<int> sequenza;
        QList<int> prima(portate.value(ordine).begin(), portate.value(ordine).end());
        std::sort(prima.begin(), prima.end());
        for (int r : prima)
            sequenza.push_back(r);
        for (int r : nuove.value(ordine))
            if (!portate.value(ordine).contains(r))
                sequenza.push_back(r);
        foto.rifatte[ordine] = sequenza;
        if (!portate.value(ordine).isEmpty())
            raggiunte.insert(QStringLiteral("spese scelte di nuovo dopo che il run ne aveva portate (%1)").arg(QLatin1String(f.nome)));
        for (int r : nuove.value(ordine))
            if (portate.value(ordine).contains(r))
                raggiunte.insert(QStringLiteral("spesa già portata scelta di nuovo prima del recupero (%1)").arg(QLatin1String(f.nome)));
    }
    // A run the same user starts before the recovery (allowed when the stop left nothing to take
    // up) carries the new picks.
    foto.scelteRifatte = true;
    foto.righeDocAlleNuoveScelte = RigheDocDaOrdini(c);
    for (auto it = nuove.cbegin(); it != nuove.cend(); ++it)
        foto.nuoveScelte[it.key()] = QSet<int>(it.value().begin(), it.value().end());
    raggiunte.insert(QStringLiteral("spese scelte di nuovo prima del recupero (%1)").arg(QLatin1String(f.nome)));
    return QStringLiteral(", spese scelte di nuovo [%1]").arg(dette.isEmpty() ? QStringLiteral("nessuna") : dette.join(QLatin1Char(' ')));
}

// Now and then the stop of a run that carries picked charges moved to a write among or just after
// those that carry one (anchored on the write that marks a pick carried), so that the recovery
// meets an order whose charges were carried in part, or all but the order not yet closed. `nomi`:
// the run's writes on the copy, in order; answers the stop as the caller counts it (`perNome`:
// among the writes of data and commits only).
inline int StopSulleSpese(uint32_t seme, int passo, const FamGen &f, bool spesePrese, const QStringList &nomi,
                          bool perNome, int guasto, QSet<QString> &raggiunte)
{
    Dado d(seme * 3266489917u + uint32_t(passo) * 668265263u + 0x165667b1u);
    const bool mirato = d.su(40);
    const int quale = d.tra(0, 1 << 20);
    const int scarto = d.tra(-1, 8);
    if (!Con(mirato, "interruzioni_sulle_spese") || &f == &kAcquisti || !spesePrese || guasto <= 0)
        return guasto;
    const QString segno = QStringLiteral("update ") + TabEvaSpese(f).toLower();
    const QStringList punti = PuntiDiArresto(nomi, perNome);
    std::vector<int> ancore;
    for (qsizetype i = 0; i < punti.size(); ++i)
        if (punti[i] == segno)
            ancore.push_back(int(i) + 1);
    if (ancore.empty())
        return guasto;
    raggiunte.insert(QStringLiteral("interruzione sulle spese (%1)").arg(QLatin1String(f.nome)));
    return std::clamp(ancore[size_t(quale) % ancore.size()] + scarto, 1, int(punti.size()));
}

}  // namespace scenario_casuale
