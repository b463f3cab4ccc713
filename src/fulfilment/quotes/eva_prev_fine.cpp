// After a quote's lines: its charges into the document; at the end of a run or step: the run's
// documents closed, its recordsets closed, its saved parameters deleted once nothing of the
// run is left interrupted, and its error list shown.
#include "commitments/com_lock.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "fulfilment/frame/spese_run.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "programma/globals.h"

void scEvaPrev::FineEvasione(bool &pbEsci)
{
    scDbRs &rs = recs();
    // The document's lock row is the closing's to advance and release.
    if (goRsLock && !msLocTesDoc.isEmpty())
        goRsLock->ChiudiRs(msLocTesDoc);
    msLocTesDoc.clear();
    if (!pbEsci) {
        const auto conta = [&](const QString &k) { return k.isEmpty() || !rs.Aperto(k) ? 0 : rs.ContaRec(k); };
        mgAvanz.ImpostaMax(2 * conta(msRidPreTes) + conta(msRidDocDaElab), 0);
        mgAvanz.Avanza(mlPosAvanz, QStringLiteral("Chiusura fatture o bolle"), true);
        if (!obSoloASaldo && !obEvACorrisp && !msRidDocDaElab.isEmpty() && rs.Aperto(msRidDocDaElab))
            // Each document's closing is done again whole from its journal row, which goes last:
            // the documents the journal still lists are closed again from a fresh read of it.
            RipetiSuConflitto([&] { ChiudiDocumenti(msRidDocDaElab, pbEsci, mgAvanz); },
                              [&] {
                                  msRidDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRidDocDaElab,
                                                             SqlGiornaleRun(msUtenteRun, FamigliaPrev(), oiAnno));
                              });
    }
    rs.ChiudiRs(msRidPreTes);
    msRidPreTes.clear();
    rs.ChiudiRs(msRidDocDaElab);
    msRidDocDaElab.clear();
    // The parameters serve every quote of the run still interrupted, and every document of the
    // run still open.
    if (!pbEsci && RunConclusa(msUtenteRun, FamigliaPrev(), oiAnno))
        CancellaAppoggioTemp(msUtenteRun, FamigliaPrev().idProgramma);
    mgAvanz.Termina(true);
    Puntatore::imposta(Puntatore::Predefinito);
    if (oiNumErrori >= 1)
        msgCom(osErrori, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false,
               600, Variant::missing(), 1, Variant::missing(), false);
}

void scEvaPrev::EvadiSpese(bool &pbEsci)
{
    scDbRs &rs = recs();
    SpeseDaEvadere s;
    s.utente = msUtenteRun;
    s.annoOrd = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    s.numOrd = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    s.tabDocSpese = msTabSpese;
    s.annoDoc = oiAnno;
    // An invoice takes each charge by its code's kind; other documents take every charge.
    s.perTipoEvasione = osDocEvaTipo.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
    msFase = QStringLiteral("Evasione spese");
    s.numDoc = rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();
    EvadiSpeseRun(rs, FamigliaPrev(), s, pbEsci, msFase);
}

void scEvaPrev::CercaUltRigaSpese(int32_t &plUltRiga, int32_t plNumRifDoc)
{
    plUltRiga = CercaUltRigaSpeseRun(recs(), msTabSpese, oiAnno, plNumRifDoc, msFase);
}

void scEvaPrev::ChiudiDocumenti(QString &psRidDocDaElab, bool &pbEsci, AvanzElab &poAvanz)
{
    msFase = QStringLiteral("Chiusura delle fatture/bolle");
    ChiudiDocumentiRun(recs(), psRidDocDaElab, pbEsci, poAvanz, mlPosAvanz, documenti(), msUtenteRun, FamigliaPrev(),
                       [this](long n, const QString &t) { AggiungiErrorePre(n, t); });
}
