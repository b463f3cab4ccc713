// After an order's lines: its charges into the document and its state; at the end of a run or
// step: the run's documents closed, its recordsets closed, its saved parameters deleted once
// nothing of the run is left interrupted, and its error list shown.
#include "commitments/com_lock.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "fulfilment/frame/spese_run.h"
#include "fulfilment/frame/stato_ordine.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "platform/utillib.h"
#include "programma/globals.h"

bool scEvaOrdVen::documentoConRigheDellOrdine()
{
    scDbRs &rs = recs();
    const int32_t numDoc = rs.LeggiCampo(msRDocTes, QStringLiteral("NumRif")).toLong();
    // A document the run joined may hold rows of the order from an earlier run: the run's lock on
    // it says whether this run writes the order's. Rows of the order in a header the run made
    // are all the run's.
    switch (RigheDelRunPerIlPadre(documenti(), oiAnno, numDoc)) {
    case RigheDelRun::Scritte: return true;
    case RigheDelRun::Nessuna: return false;
    case RigheDelRun::Ignote: break;
    }
    return DocumentoConRigheDi(msTabDett, oiAnno, numDoc, QStringLiteral("O"),
                               rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger(),
                               rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong());
}

QString scEvaOrdVen::statoOrdine()
{
    return StatoDaRighe(FamigliaOrdVen(), recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger(),
                        recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong());
}

void scEvaOrdVen::PostEvasioneDett(int16_t piRigheCreate, bool &pbEsci)
{
    msFase = QStringLiteral("Dopo Evasione dettagli");
    // A recovery whose rows were all written before the interruption still owes the order its
    // charges (carried once) and its state, as the run owed them for the rows it wrote: the
    // document holds rows of the order. Lines closed with nothing to deliver wrote none.
    const bool righe = piRigheCreate > 0 || (mbRipri && !msRDocTes.isEmpty() && documentoConRigheDellOrdine());
    if (righe && !obEvACorrisp && !msRDocTes.isEmpty()) {
        EvadiSpese(pbEsci);
        msFase = QStringLiteral("Dopo Evasione Spese");
    }
    if (!pbEsci) {
        if (msOrdAperto == QLatin1String("N") && (righe || obSoloASaldo)) {
            const QString stato = statoOrdine();
            if (!stato.isEmpty())
                ScriviStatoOrdine(recs(), msROrdTes, FamigliaOrdVen(), stato);
        }
        // A header the run made for this order and nothing was written under goes now, while the
        // order is still held: left for the run's end, a later number (the run's next document,
        // another user's) would pass it, and its removal would leave a gap in the numbering.
        if (!righe && !obEvACorrisp && !msRDocTes.isEmpty()) {
            const int32_t numDoc = recs().LeggiCampo(msRDocTes, QStringLiteral("NumRif")).toLong();
            // The journal read again without its row: a later order may take the number again.
            if (PresaSulDocumento(documenti(), oiAnno, numDoc, msUtenteRun, FamigliaOrdVen()) == PresaDoc::Creata &&
                LasciaDocSenzaRighe(documenti(), oiAnno, numDoc, msUtenteRun, FamigliaOrdVen()))
                msRDocDaElab =
                    recs().ApriRs(DbConn, gsNomeConn, msRDocDaElab, SqlGiornaleRun(msUtenteRun, FamigliaOrdVen(), oiAnno));
        }
        if (!msLocOrd.isEmpty()) {
            // A lock the release left in place stops the run here: it is not to say it ended.
            const int16_t anno = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
            const int32_t num = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
            if (SbloccaOrdineRimasto(msLocOrd, FamigliaOrdVen(), anno, num, msUtenteRun) &&
                !RilasciaLockRimasto(FamigliaOrdVen().tipoLock, anno, num, msUtenteRun)) {
                AggiungiErroreOrd(0, QStringLiteral("Ordine n.rif ") + QString::number(num) + QStringLiteral(" anno ") +
                                         QString::number(anno) + QStringLiteral(" non chiuso: lock non rilasciato"));
                pbEsci = true;
            }
        }
    }
    recs().ChiudiRs(msRDocTes);
    msRDocTes.clear();
}

void scEvaOrdVen::FineEvasione(bool &pbEsci)
{
    scDbRs &rs = recs();
    if (!pbEsci) {
        const auto conta = [&](const QString &k) { return k.isEmpty() || !rs.Aperto(k) ? 0 : rs.ContaRec(k); };
        mgInElabEva.ImpostaMax(2 * conta(msROrdTes) + conta(msRDocDaElab), 0);
        mgInElabEva.Avanza(mlPosAvanz, QStringLiteral("Chiusura fatture o bolle"), true);
        if (!obSoloASaldo && !obEvACorrisp && !msRDocDaElab.isEmpty() && rs.Aperto(msRDocDaElab))
            chiudiDocumentiRiprovando(pbEsci);
    }
    rs.ChiudiRs(msROrdTes);
    msROrdTes.clear();
    rs.ChiudiRs(msRDocDaElab);
    msRDocDaElab.clear();
    // The parameters serve every order of the run still interrupted, and every document of
    // the run still open.
    if (!pbEsci && RunConclusa(msUtenteRun, FamigliaOrdVen(), oiAnno))
        CancellaAppoggioTemp(msUtenteRun, FamigliaOrdVen().idProgramma);
    mgInElabEva.Termina(true);
    Puntatore::imposta(Puntatore::Predefinito);
    if (miNumErrori >= 1)
        msgCom(msErrori, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false,
               600, Variant::missing(), 1, Variant::missing(), false);
}

void scEvaOrdVen::chiudiDocumentiRiprovando(bool &pbEsci)
{
    // Each document's closing is done again whole from its journal row, which goes last: the
    // documents the journal still lists are closed again from a fresh read of it.
    RipetiSuConflitto([&] { ChiudiDocumenti(msRDocDaElab, pbEsci, mgInElabEva); },
                      [&] {
                          msRDocDaElab = recs().ApriRs(DbConn, gsNomeConn, msRDocDaElab,
                                                       SqlGiornaleRun(msUtenteRun, FamigliaOrdVen(), oiAnno));
                      });
}

void scEvaOrdVen::EvadiSpese(bool &pbEsci)
{
    scDbRs &rs = recs();
    SpeseDaEvadere s;
    s.utente = msUtenteRun;
    s.annoOrd = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
    s.numOrd = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
    s.tabDocSpese = msTabSpese;
    s.annoDoc = oiAnno;
    msFase = QStringLiteral("Evasione spese");
    s.numDoc = rs.LeggiCampo(msRDocTes, QStringLiteral("NumRif")).toLong();
    EvadiSpeseRun(rs, FamigliaOrdVen(), s, pbEsci, msFase);
}

void scEvaOrdVen::CercaUltRigaSpese(int32_t &plUltRiga, int32_t plNumRif)
{
    plUltRiga = CercaUltRigaSpeseRun(recs(), msTabSpese, oiAnno, plNumRif, msFase);
}

void scEvaOrdVen::ChiudiDocumenti(QString &psRsDocDaElab, bool &pbEsci, AvanzElab &poAvanz)
{
    msFase = QStringLiteral("Chiusura delle fatture/bolle");
    ChiudiDocumentiRun(recs(), psRsDocDaElab, pbEsci, poAvanz, mlPosAvanz, documenti(), msUtenteRun, FamigliaOrdVen(),
                       [this](long n, const QString &t) { AggiungiErroreOrd(n, t); });
}
