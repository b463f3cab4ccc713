// Recompute of the order progressives of ArticoliProg from the open order rows: the quantity and
// values committed to customers (sales orders) or ordered from suppliers (purchase orders),
// from the working year on, for one warehouse or for all.
//
// The run is one unit: the zeroing, the detail rows, the size-level rows and the write-back of
// the totals commit together or not at all, so a run that fails leaves the progressives as they
// were. Each open row's figures are worked out as the commitment posting does (open quantity,
// values prorated and net of VAT, the years it counts for) and added up per progressive row;
// the totals then reach ArticoliProg with a few set-based statements, whatever the number of
// rows. A sales-order row that explodes a bill of materials goes through the commitment
// posting itself, which also posts its components. A row locked or changed by another user
// (3260, 3197) restarts the unit: nine times at once, then the user is asked.
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

#include "platform/variant.h"

class AvanzElab;
class scDbRs;

// What differs between the customer and the supplier recompute.
struct GemelloRicalcolo {
    bool fornitori = false;
    QString testata, dettaglio, livelli;       // order tables read
    QString campoMagazzino;                     // header column of the warehouse
    QString colQta, colValLire, colVal;         // ArticoliProg columns rebuilt
    QString testoFase;                          // "Aggiornamento Impegni in corso: "
};
const GemelloRicalcolo &gemelloRicalcolo(bool fornitori);

// "Update ArticoliProg Set ... = 0 ... Where Anno >= <year>" and, with a warehouse, " And
// Magazzino = <literal>". A warehouse that is empty or only blanks means every warehouse.
QString SqlAzzeraOrdinato(const GemelloRicalcolo &g, int16_t annoCorr, const QString &magazzino);
// The open rows of a phase ("D" detail rows, anything else size-level rows): rows of orders whose
// header is not fulfilled, whose line is not fulfilled, with what the posting reads of them;
// a condition, when given, is added to the filter.
QString SqlRigheAperte(const GemelloRicalcolo &g, const QString &detLiv, const QString &magazzino,
                       const QString &condizione = QString());
// The totals per progressive row of the open rows whose figures are their own quantity (times
// the factor) and values: neither partly fulfilled, nor priced with VAT, nor exploding a bill of
// materials (with distinte, when bills of materials are in use). Columns AnnoProg, InPoi,
// Magazzino, Articolo, Livello1, Livello2; QtaRiga and FatConRiga, the quantity and factor
// above 0 (else Null) that the group's rows added up share, which the caller turns into stock
// units for each of the Sommate rows; ValLire, ValEuro, their values added up; Righe counts the
// rows of a group and DaCalcolare those of them left to be worked out one by one. Without sizes
// in the company (`taglie` off) every line counts as a line and no level row counts.
QString SqlTotaliInsieme(const GemelloRicalcolo &g, const QString &detLiv, const QString &magazzino, int16_t annoCorr,
                         bool distinte, bool taglie = true);
class RicalcoloOrdinato {
public:
    RicalcoloOrdinato(const GemelloRicalcolo &g, int16_t annoCorr, const QString &magazzino);
    ~RicalcoloOrdinato();

    // Runs the whole unit with its retries; progress on the controller. 0 when done, otherwise
    // the number of the error that stopped it (already shown to the user); the progressives
    // then hold what they held before.
    long Esegui(AvanzElab &avanz);

private:
    struct Totale {
        QString magazzino, articolo, livello1, livello2;  // spelling of the first row seen
        int16_t annoNum = 0;
        bool inPoi = false;  // every year from annoNum on, not annoNum alone
        Currency qta, valLire, valEuro;
    };

    void unita(AvanzElab &avanz);
    void fase(const QString &detLiv, AvanzElab &avanz);
    // The phase's text, with the line of the attempt under way when the unit is being retried.
    QString testoMostrato() const;
    // The messages of the open rows past the quantities and amounts the program keeps exactly.
    QStringList righeOltreMisura() const;
    void aggiungiRiga(scDbRs &rs, const QString &chiave, bool dettaglio);
    void aggiungiTotale(int16_t anno, bool inPoi, const QString &magazzino, const QString &articolo, const QString &l1,
                        const QString &l2, Currency qta, Currency lire, Currency euro);
    void postaConDistinta(scDbRs &rs, const QString &chiave, const QString &detLiv);
    void scriviTotali();

    const GemelloRicalcolo &m_g;
    int16_t m_annoCorr;
    QString m_magazzino;  // trimmed; empty: every warehouse
    bool m_gesTaglie = false;
    bool m_distinte = false;
    QHash<QString, Totale> m_totali;
    // The text of the phase running (the zeroing counts as the detail phase, the write-back of
    // the totals as the level phase) and, once the unit is retried, the attempt's line.
    QString m_testoFase;
    QString m_rigaTentativo;
};
