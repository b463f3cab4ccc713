// The start of a fulfilment run, as the sales, quote and purchase engines share it: the check of
// the run's parameters before anything is written, and the clean-up of a run that ends before
// it made anything.
//
// The check refuses values no order or document can have (a document year outside the years of
// a date, a run date that is no date or lies beyond the fiscal years the program can place it
// in, a negative number bound) and codes that do not exist (document types, stock causals,
// currency, the one customer or supplier a run is limited to), each with a message naming the
// value. Every meaning the parameters have is kept: an empty code or a number bound of 0 means
// "no bound", and a range of accounts may run between codes that are not accounts.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

struct FamigliaOrdini;

struct ControlloRun {
    int16_t anno = 0;              // year of the documents the run produces
    VbDate dataEvasione;           // date of the run's documents and bound of the orders' dates
    int32_t numRifDa = 0, numRifA = 0, numDocDa = 0, numDocA = 0;
    QString tipoDocOrdini;         // document type of the orders taken; empty: any
    QString tipoDocEva;            // document type to produce; empty: none given
    QString tipiEvaAmmessi;        // the kinds (FattDocumenti.Tipo) it may have; empty: any
    QString tipoEvaErrato;         // refusal of a document type to produce of another kind
    QString causaleCarico;         // the stock causal the run is given; empty: none
    bool causaleRichiesta = false; // the run cannot go on without it
    QString moneta;                // currency of the orders taken; empty: any
    QString contoDa, contoA;       // range of customer or supplier accounts
    QString soggettoConto;         // "cliente" or "fornitore"
    Variant dataDocumento;         // date of a document given to the run; empty: none
};

// What every run gives under the same names: the year and date of its documents, its ranges of
// numbers and accounts, its currency; `soggetto` names the accounts' kind in a refusal.
template <class Run>
ControlloRun ControlloComune(const Run &r, const QString &tipoDocOrdini, const QString &soggetto)
{
    ControlloRun c;
    c.anno = r.oiAnno;
    c.dataEvasione = r.otDataEvasione;
    c.numRifDa = r.olNumRifDa;
    c.numRifA = r.olNumRifA;
    c.numDocDa = r.olNumDocDa;
    c.numDocA = r.olNumDocA;
    c.tipoDocOrdini = tipoDocOrdini;
    c.moneta = r.osMoneta;
    c.contoDa = r.osCliDa;
    c.contoA = r.osCliA;
    c.soggettoConto = soggetto;
    return c;
}

// Empty when the run may start; otherwise the refusal to show. It only reads.
QString ControllaRun(const ControlloRun &c);

// A run that ends before it made anything (refused by its set-up, nothing selected, stopped while
// taking its locks) drops the parameters it saved for a recovery: left, they would only look like
// an interrupted run's. While a run of the user is still to finish (an order of the family still
// locked, or journal rows of the year), they stay for its recovery.
void ScartaParametriRun(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnno);
