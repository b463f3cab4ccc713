// Stops of runs moved onto writes that a stop drawn over all of a run's writes meets too seldom
// for the seeds to reach (scenario_casuale.h):
//  - a counter-sale run stopped at the removal of a movement header it made for an order that
//    staged nothing (the delete of the header, the lock's, or their commit): the removal fails,
//    and the order's step must stop with the movement's lock under the order's, for the recovery.
//    Three times in four the write fails rather than the process ending there (`perErrore`): only
//    a failed removal shows whether the run goes on past it;
//  - a quote run stopped a few writes after it released a lock (a quote it finished, or let go,
//    charges carried and state written), before its document is closed: the recovery, after
//    charges picked anew (SpeseRifatte, nine times in ten after such a stop: `lasciato`), those
//    of the quotes the run let go among them, closed ones too, must owe that quote none of them.
//    Three times in four the stop falls on a write that closes a document, when the run closes
//    its documents within ten writes of letting its last quote go;
//  - a hand-picked quote run creating purchase orders stopped at the first line of a purchase
//    order whose header it made before another one's, and then picked anew without the lines of that order's
//    supplier, with no run before the recovery: the resumed creation adds nothing to the order,
//    which goes, and numbers orders of its own for the other supplier's lines; no gap may stay
//    in the year's numbers (scenario_numeri.h). The step's own dice make such a run, creating and
//    stopped, too seldom (a hand-picked quote run that creates purchase orders and is stopped): it
//    is also made, most times, of a hand-picked quote run whose open quotes buy from both
//    suppliers (CreazioneFermataACaso), on the user's pick of every open line, with no other
//    user holding an order, half the time in the mode that buys every line.
// Drawn from dice of their own, seeded by the seed and the step, so that every other draw of the
// seed stays as it was.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "scenario_casuale.h"
#include "scenario_interruzioni.h"
#include "scenario_motori.h"

namespace scenario_casuale {

inline Dado DadoDelloStopMirato(uint32_t seme, int passo)
{
    return Dado(seme * 1597334677u + uint32_t(passo) * 3812015801u + 0x2545f491u);
}

// Whether a quote run of the step, when stopped, has its stop moved by StopMirato (the die's first
// draw): its charges are then picked more sparingly before it (ScegliSpese), so that the quotes it
// lets go keep charges it did not carry, for the picks made anew to take in.
inline bool PreventivoConStopMirato(uint32_t seme, int passo, const FamGen &f, bool interrotta, bool corrisp)
{
    Dado d = DadoDelloStopMirato(seme, passo);
    return Con(d.su(50), "interruzioni_mirate") && &f == &kPreventivi && interrotta && !corrisp;
}

// A hand-picked quote run (not settle-only) made to create purchase orders and be stopped, whatever
// the step drew of either: where it stops (a thousandth of its writes, before StopMirato moves
// it), how the stop goes on (DisegnaInterruzione) and whether it buys every line (mode 1).
struct CreazioneFermata {
    bool si = false;
    int millesimo = 0;
    Interruzione x;
    bool ogniRiga = false;
};
inline CreazioneFermata CreazioneFermataACaso(const QString &c, uint32_t seme, int passo, const FamGen &f, bool manuale,
                                              bool soloASaldo)
{
    Dado d(seme * 2654435761u + uint32_t(passo) * 1013904223u + 0x63726561u);
    CreazioneFermata out;
    const bool si = d.su(75);
    out.millesimo = d.tra(0, 999);
    out.x = DisegnaInterruzione(d, manuale, soloASaldo);
    out.ogniRiga = d.su(50);
    out.si = Con(si, "creazioni_fermate") && &f == &kPreventivi && manuale && !soloASaldo && Dimensione("crea_acquisti") &&
             Dimensione("interruzioni") && Dimensione("interruzioni_mirate");
    // The articles of the open lines of the open quotes, bought from two suppliers.
    if (out.si)
        out.si = Conta(c, QStringLiteral("SELECT COUNT(DISTINCT a.ContoForAb) FROM PreVenDett d INNER JOIN PreVenTest t ON "
                                         "t.Anno = d.Anno AND t.NumRif = d.NumRif INNER JOIN Articoli a ON a.Articolo = "
                                         "d.Articolo WHERE d.TipoRiga = 'A' AND COALESCE(d.StatoRiga, '') <> 'E' AND "
                                         "COALESCE(t.Stato, '') <> 'E'")) > 1;
    return out;
}

// `nomi`: the run's writes on the copy, in order; `guasto`, the stop drawn; answers the stop as
// the caller counts it (`perNome`: among the writes of data and commits only).
// `buco`: set when the stop is the third kind's, whose picks the recovery then makes anew
// (TogliScelteDelFornitoreVuoto); `perErrore`, when the first kind's stop must fail its write
// whatever the step drew; `lasciato`, when the stop is the second kind's.
// `fermata`: the run is a creation made to be stopped (CreazioneFermataACaso), which the third
// kind always takes when it can.
inline int StopMirato(uint32_t seme, int passo, const FamGen &f, bool corrisp, bool creaAcquisti, bool manuale,
                      const QStringList &nomi, bool perNome, int guasto, bool &buco, bool &perErrore, bool &lasciato,
                      QSet<QString> &raggiunte, bool fermata = false)
{
    buco = false;
    perErrore = false;
    lasciato = false;
    Dado d = DadoDelloStopMirato(seme, passo);
    const bool mirato = d.su(50);
    const int quale = d.tra(0, 1 << 20);
    const int scarto = d.tra(0, 3);
    const bool fallisce = d.su(75);
    const bool allaChiusura = d.su(75);
    // The third kind, the rarest, whenever the run is one it can be (three times in four).
    const bool suUnaTestata = &f == &kPreventivi && creaAcquisti && manuale && (quale % 4 != 0 || fermata);
    if (!Con(mirato || suUnaTestata, "interruzioni_mirate") || guasto <= 0)
        return guasto;
    // The anchors: the write the stop is moved to, or from which it is counted on.
    QString ancora, etichetta;
    int da = 0;
    if (corrisp) {
        ancora = QStringLiteral("delete movmagtes");
        etichetta = QStringLiteral("rimozione fallita di un movimento vuoto (%1)").arg(QLatin1String(f.nome));
        da = scarto % 3;  // the header's delete, the lock's, their commit
    } else if (suUnaTestata) {
        // The header, its lock, their commit: the stop at the first line's write.
        ancora = QStringLiteral("insert ordacqtes");
        etichetta = QStringLiteral("creazione interrotta dopo la testata di un ordine fornitore");
        da = 3;
        buco = true;
    } else if (&f == &kPreventivi) {
        ancora = QStringLiteral("delete lockgest");
        etichetta = QStringLiteral("preventivo interrotto dopo aver lasciato un lock");
        da = 1 + scarto;
    } else {
        return guasto;
    }
    const QStringList punti = PuntiDiArresto(nomi, perNome);
    std::vector<int> ancore;
    for (qsizetype i = 0; i < punti.size(); ++i)
        if (punti[i] == ancora)
            ancore.push_back(int(i) + 1);
    // A purchase order the run made before another one: the run buys from more than one supplier,
    // and the resumed creation still has the other's lines to number an order for.
    if (buco && !ancore.empty())
        ancore.pop_back();
    if (ancore.empty()) {
        buco = false;
        return guasto;
    }
    perErrore = corrisp && fallisce;
    lasciato = !corrisp && !buco;
    // Three times in four the quote's stop falls on a write that closes a document, when the run
    // closes its documents soon after letting its last quote go: the recovery then takes up that
    // quote, whose lock is gone, and closes the documents.
    if (lasciato && allaChiusura) {
        // A document's header written after the lock went, with no document begun in between:
        // the run is closing its documents, the quote it let go the last it worked on.
        const auto testata = [&](int k, const char *come) {
            for (const char *t : {"ddttest", "fattest", "ordventest"})
                if (punti[k] == QLatin1String(come) + QLatin1Char(' ') + QLatin1String(t))
                    return true;
            return false;
        };
        std::vector<int> chiusure;
        for (const int a : ancore)
            for (int k = a; k < std::min(a + 10, int(punti.size())); ++k) {
                if (testata(k, "insert"))
                    break;
                if (testata(k, "update")) {
                    chiusure.push_back(k + 1);
                    break;
                }
            }
        if (!chiusure.empty()) {
            raggiunte.insert(QStringLiteral("preventivo interrotto alla chiusura del documento dopo averlo lasciato"));
            return chiusure[size_t(quale) % chiusure.size()];
        }
    }
    raggiunte.insert(etichetta);
    return std::clamp(ancore[size_t(quale) % ancore.size()] + da, 1, int(punti.size()));
}

// Before an automatic counter-sale run that is to be stopped, two times in three, a new order (or
// quote) of the run's family whose only line is a description carrying an article: the run makes
// a movement for it, stages nothing, and removes the movement again, so that the first kind of stop
// has a removal to fall on. Drawn from a die of its own. Answers what it wrote, for the step's
// description.
inline QString OrdineSenzaMerce(const QString &c, uint32_t seme, int passo, const Ditta &ditta, const FamGen &f,
                                bool corrisp, bool interrotta, bool manuale, bool soloASaldo, bool daAperto,
                                QSet<QString> &raggiunte)
{
    Dado d(seme * 2166136261u + uint32_t(passo) * 16777619u + 0x5bd1e995u);
    const bool estratto = d.su(67);
    const int quale = d.tra(0, 1 << 20);
    if (!Con(estratto, "interruzioni_mirate") || !Dimensione("descrizioni") || !corrisp || !interrotta || manuale || soloASaldo || daAperto ||
        &f == &kAcquisti)
        return {};
    std::vector<QString> semplici;
    for (const Articolo &a : ditta.articoli)
        if (!a.taglie)
            semplici.push_back(a.codice);
    if (semplici.empty())
        return {};
    const QString articolo = semplici[size_t(quale) % semplici.size()];
    const int32_t num = UltimoNumero(c, f, kAnnoLavoro) + 1;
    Esegui(c, QStringLiteral("INSERT INTO %1 (Anno, NumRif, DataRif, FattDocumento, Moneta, Cambio, GruppoCli, MastroCli, "
                             "ContoCli, Pagamento, MagazzProv, IvaSosp, Iva, PrezziIvati, ScontoPag, ScoPagSuDett, RagSoc, "
                             "PercRitAcc, Interno, Tipo, RagOrd) VALUES (%2, %3, '2024-05-02', '%4', 'Euro', 1, '01', '01', "
                             "'0001', 'RD', 'M1', 'N', '22', 'N', '0', 'N', 'Rossi', 0, 'N', 'C', 'N')")
                  .arg(QLatin1String(f.tes))
                  .arg(kAnnoLavoro)
                  .arg(num)
                  .arg(QLatin1String(f.fattDoc)));
    Esegui(c, QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Descrizione, Iva, Qta, "
                             "QtaEvasa, ValTotale, ValEuro, ValLire, FatCon) VALUES (%2, %3, 1, 1, 'D', %4, 'Consegna a "
                             "maggio', '22', 2, 0, 0, 0, 0, 1)")
                  .arg(QLatin1String(f.dett))
                  .arg(kAnnoLavoro)
                  .arg(num)
                  .arg(Testo(articolo)));
    if (f.posta)
        Posta(kAnnoLavoro, num, f);
    raggiunte.insert(QStringLiteral("%1 senza merce prima di un run a corrispettivi").arg(QLatin1String(f.nome)));
    return QStringLiteral(", prima un nuovo %1 %2/%3 [D:%4x2]").arg(QLatin1String(f.nome)).arg(kAnnoLavoro).arg(num).arg(articolo);
}

// The stock movements that hold no line. A counter-sale run that made a movement for an order it
// staged nothing of removes it again, and a removal that failed leaves it under the order's lock,
// for the order's recovery to remove: as after the run left alone, none stays once a step and its
// recovery are done.
inline QStringList MovimentiVuoti(const QString &c)
{
    const QStringList vuoti = RigheQuery(c, QStringLiteral("SELECT t.Anno, t.NumReg FROM MovMagTes t WHERE NOT EXISTS (SELECT 1 "
                                                           "FROM MovMagDett d WHERE d.Anno = t.Anno AND d.NumReg = t.NumReg) "
                                                           "ORDER BY t.Anno, t.NumReg"));
    if (vuoti.isEmpty())
        return {};
    return {QStringLiteral("movimenti di magazzino senza righe: ") + vuoti.join(QStringLiteral(", "))};
}

// The picks of `utente` made anew, after the third kind of stop, without the quote lines whose
// article is bought from the supplier of a purchase order the stopped creation left without a
// line. Answers what it did, for the step's description.
inline QString TogliScelteDelFornitoreVuoto(const QString &c, const QString &utente, QSet<QString> &raggiunte)
{
    const QString u = Testo(utente);
    const QString vuoti = QStringLiteral(
        "SELECT 1 FROM PreVenDett d INNER JOIN Articoli a ON a.Articolo = d.Articolo WHERE d.Anno = PreVenEvaDett.Anno "
        "AND d.NumRif = PreVenEvaDett.NumRif AND d.RigLiv = PreVenEvaDett.RigLiv AND EXISTS (SELECT 1 FROM OrdAcqTes o "
        "INNER JOIN LockGest k ON k.Tipo = 'A' AND k.Anno = o.Anno AND k.NumReg = o.NumRif AND k.Utente = %1 WHERE "
        "o.GruppoFor = a.GruppoForAb AND o.MastroFor = a.MastroForAb AND o.ContoFor = a.ContoForAb AND NOT EXISTS "
        "(SELECT 1 FROM OrdAcqDett x WHERE x.Anno = o.Anno AND x.NumRif = o.NumRif))")
                              .arg(u);
    const long long n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenEvaDett WHERE Utente = %1 AND EXISTS (%2)").arg(u, vuoti));
    if (n == 0)
        return {};
    Esegui(c, QStringLiteral("DELETE FROM PreVenEvaDett WHERE Utente = %1 AND EXISTS (%2)").arg(u, vuoti));
    raggiunte.insert(QStringLiteral("ordine fornitore lasciato vuoto dalle scelte rifatte"));
    return QStringLiteral(", senza le %1 scelte del fornitore dell'ordine rimasto vuoto").arg(n);
}

}  // namespace scenario_casuale
