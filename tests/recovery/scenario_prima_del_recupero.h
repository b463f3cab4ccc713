// The runs a user starts between a stopped run and its recovery (scenario_casuale.h,
// scenario_interruzioni.h), held to what such a run may do:
//  - a run met before a recovery is either refused, with the message that sends its user to the
//    recovery ("Risultano delle elaborazioni interrotte"), or goes ahead whole, to its end ("Elaborazione
//    terminata") or to finding nothing to do, or gives up at an order another user holds, naming
//    the holder; a run that stops at its set-up, shows something else and writes nothing, passes
//    none of these;
//  - now and then, while the stopped run's user still has its work to recover, that user starts
//    a run of the family whose documents are of another year, the year before or after the
//    working one: the saved parameters and the journal it would replace are the interrupted run's
//    whatever the year, so it is refused with that message and writes nothing.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "scenario_casuale.h"

namespace scenario_casuale {

// A run of another year before the recovery: drawn from dice of its own (the seed's other draws
// stay as they were), with the year of its documents.
struct RunAltroAnno {
    bool si = false;
    int16_t anno = kAnnoLavoro;
};

inline RunAltroAnno RunAltroAnnoACaso(uint32_t semeInterruzione)
{
    Dado d(semeInterruzione ^ 0x2f6b1d37u);
    RunAltroAnno r;
    r.si = Con(d.su(40), "run_altro_anno_prima_del_recupero");
    r.anno = d.su(50) ? int16_t(kAnnoLavoro - 1) : int16_t(kAnnoLavoro + 1);
    return r;
}

// Whether `utente` has work of the family's runs left to recover, as the recovery window lists
// it: locks its runs hold, or its run journal.
inline bool LavoroDaRecuperare(const QString &c, const QString &utente, const FamGen &fam)
{
    const FamigliaOrdini &f = fam.eva();
    if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Utente = %1 AND Gestione = %2")
                     .arg(Testo(utente), Testo(f.gestione))) > 0)
        return true;
    return !f.programmaGiornale.isEmpty() &&
           Conta(c, QStringLiteral("SELECT COUNT(*) FROM DocDaElab WHERE Utente = %1 AND Programma = %2")
                        .arg(Testo(utente), Testo(f.programmaGiornale))) > 0;
}

inline bool HaMostrato(const QStringList &testi, const QString &frammento)
{
    for (const QString &t : testi)
        if (t.contains(frammento))
            return true;
    return false;
}

// Whether a text names a record in use by a user: " in uso da " and a name.
inline bool InUsoDaQualcuno(const QStringList &testi)
{
    static const QRegularExpression inUso(QStringLiteral(" in uso da \\S"));
    for (const QString &t : testi)
        if (inUso.match(t).hasMatch())
            return true;
    return false;
}

// A run met before a recovery, by what it showed (`testi`): refused with the message of the
// interrupted work, or gone ahead whole; or given up at an order another user holds (the
// stopped run's own locks among them), which it names with its holder. Answers what broke.
inline QStringList RunPrimaDelRecuperoNonIntero(const QStringList &testi, const FamGen &fam)
{
    if (HaMostrato(testi, MsgElaborazioniInterrotte()) || HaMostrato(testi, QStringLiteral("Elaborazione terminata")) ||
        HaMostrato(testi, QStringLiteral("nell'intervallo")) || InUsoDaQualcuno(testi))
        return {};
    return {QStringLiteral("il run di %1 prima del recupero non è né rifiutato per le elaborazioni interrotte né "
                           "intero: %2")
                .arg(QLatin1String(fam.nome), testi.join(QStringLiteral(" | ")).left(600))};
}

// The run of another year of a user with work to recover: refused with the message, nothing of
// the company changed (`prima`, `dopo`: every table before and after it).
inline QStringList RunAltroAnnoNonRifiutato(const QStringList &testi, const QStringList &prima, const QStringList &dopo,
                                            const FamGen &fam, int16_t anno)
{
    QStringList rotti;
    if (!HaMostrato(testi, MsgElaborazioniInterrotte()))
        rotti << QStringLiteral("il run di %1 dell'anno %2 prima del recupero non è rifiutato per le elaborazioni "
                                "interrotte: %3")
                     .arg(QLatin1String(fam.nome))
                     .arg(anno)
                     .arg(testi.join(QStringLiteral(" | ")).left(600));
    if (const QStringList diverse = RigheDiverse(dopo, prima); !diverse.isEmpty())
        rotti << QStringLiteral("il run di %1 dell'anno %2 prima del recupero scrive: %3")
                     .arg(QLatin1String(fam.nome))
                     .arg(anno)
                     .arg(diverse.mid(0, 12).join(QStringLiteral("; ")));
    return rotti;
}

}  // namespace scenario_casuale
