// The statements with which a fulfilment run selects its orders (or quotes) and their lines,
// marks the lines it takes, and re-reads one line or size level, for any order family. Values
// enter the text only as literals of the utility library; what the two database engines write
// differently goes through DbConn.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

class scDbRs;
struct FamigliaOrdini;

// The selection of a run: its public members, and where the families' statements differ.
struct SelezioneRun {
    const FamigliaOrdini *famiglia = nullptr;
    QString utente;  // the run's user, whose picks are read
    VbDate dataEvasione;
    bool evACorrisp = false;
    QString fattDoc;  // document type of the headers taken
    QString moneta;
    QString cliDa, cliA, articoloDa, articoloA;
    Variant dataConsDa, dataConsA, dataRifDa;
    int32_t numRifDa = 0, numRifA = 0;
    Variant dataDocDa, dataDocA;
    int32_t numDocDa = 0, numDocA = 0;
    QString inDesc;
    QString tipoDocEva;
    int16_t splitPay = 0;
    bool manuale = false;    // hand-picked run
    bool livelli = false;    // size levels in use
    // Family rules: whether a header without Interno counts as not internal; whether the order
    // clause ends with the declaration of intent after the number (else before it).
    bool internoNulloAmmesso = true;
    bool dicIntentiDopoNumero = true;
};

// The range condition of the headers, beginning with " Where".
QString SqlWhereRun(const SelezioneRun &s);
// The headers: picked by the user (pbJoinSel), one by key (piAnno > 0), or the range.
QString SqlSelTestRun(const SelezioneRun &s, bool pbJoinSel, int16_t piAnno, int32_t plNumRif);
// The order clause of the headers, beginning with " Order by".
QString SqlOrderRun(const SelezioneRun &s);
// The order in which a run of the family `f` takes the headers of its selection, appended to
// it: their keys', the same on every engine (unordered, each engine hands the rows back in an
// order of its own). A hand-picked run (pbJoinSel) goes by the keys of the picks, which a pick
// of a header no longer there holds too.
QString SqlOrdineTestRun(const FamigliaOrdini &f, bool pbJoinSel);
// The order of the line select of one header: the lines' display order, lines with none first,
// then their keys' (the picks' in a hand-picked run), levels (`livelli`) in their keys' order
// within their line; the same on every engine.
QString SqlOrdineDettRun(const FamigliaOrdini &f, bool manuale, bool livelli);
// Over the lines of one header (year, number, and its own delivery date, Null when none):
// piSegna 0 the select; 1 and 3 mark the lines "4" and "N"; 2 and 4 mark their size levels.
QString SqlDettRun(const SelezioneRun &s, int16_t piSegna, bool pbRipri, const Variant &pvAnno, const Variant &pvNumRif,
                   const Variant &pvDataConsTes);
// The select of SqlDettRun (piSegna 0, not a recovery) with only the columns the checks of lines
// that cannot be fulfilled read (righe_non_evadibili.h): the line's, its level's and its pick's
// quantities and amounts, and the master's stock flag.
QString SqlDettControlloRun(const SelezioneRun &s, const Variant &pvAnno, const Variant &pvNumRif,
                            const Variant &pvDataConsTes);
// The line, or the size level, current in the recordset psRDet of prs.
QString SqlRilettDettRun(scDbRs &prs, const QString &psRDet, const FamigliaOrdini &f);
QString SqlRilettLivRun(scDbRs &prs, const QString &psRDet, const FamigliaOrdini &f);
// The same rereads opened in the recordset psChiave of prs (ApriRsPar): one text for every line
// and level, the key's values bound, so that the engine prepares and describes it once a run.
// They find the rows the texts above find.
QString ApriRilettDettRun(scDbRs &prs, const QString &psChiave, const QString &psRDet, const FamigliaOrdini &f);
QString ApriRilettLivRun(scDbRs &prs, const QString &psChiave, const QString &psRDet, const FamigliaOrdini &f);
