// A recovery step puts the engine back where the interrupted run left a quote (the quote
// header, the target document, the run journal, the document's and a counter sale's movement's
// lock rows); every quote starts by taking back its own lock and ends with its charges, its
// state and the release of that lock.
#include "commitments/com_lock.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/stato_ordine.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void scEvaPrev::RileggiDocEOrd(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t piAnnoDoc, int32_t plNumRifDoc,
                               QString &psErrori, const QString &psUtente, int16_t piAnnoRegMov, int32_t plNumRegMov)
{
    psErrori.clear();
    scDbRs &rs = recs();
    msRidPreTes = rs.ApriRs(DbConn, gsNomeConn, msRidPreTes, PrepSqlSelPre(false, piAnnoOrd, plNumRifOrd).text());
    if (rs.RsVuoto(msRidPreTes)) {
        psErrori = QStringLiteral("Manca la testata dell'ordine n.") + QString::number(piAnnoOrd) + QLatin1Char('/') +
                   QString::number(plNumRifOrd);
    } else if (piAnnoDoc > 0) {
        const QString &t = msTabTes;
        msRidDocTes = rs.ApriRs(DbConn, gsNomeConn, msRidDocTes,
                                QStringLiteral("select * from ") + t + QStringLiteral(" Where ") + t +
                                    QStringLiteral(".Anno = ") + UtilLib.SqlVal(piAnnoDoc, 2) + QStringLiteral(" and ") +
                                    t + QStringLiteral(".NumRif = ") + UtilLib.SqlVal(plNumRifDoc, 3));
        if (rs.RsVuoto(msRidDocTes))
            psErrori = QStringLiteral("Manca la testata del documento n.") + QString::number(piAnnoDoc) +
                       QLatin1Char('/') + QString::number(plNumRifDoc);
        QString utente, gestione = FamigliaPrev().gestione, varie;
        bool nuovo = true;
        LockDati(QStringLiteral("2"), msTipoLockDoc, piAnnoDoc, plNumRifDoc, nuovo, false, msLocTesDoc,
                 QStringLiteral("Il doc."), utente, gestione, varie, true);
    }
    // The run's journal, under the one identity its run writes.
    msRidDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRidDocDaElab, SqlGiornaleRun(psUtente, FamigliaPrev(), oiAnno));
    if (obEvACorrisp) {
        QString utente, gestione = QStringLiteral("3"), varie;
        bool nuovo = true;
        LockDati(QStringLiteral("0"), QStringLiteral("M"), piAnnoRegMov, plNumRegMov, nuovo, false, msLocMov,
                 QStringLiteral("Movimenti di magazzino"), utente, gestione, varie, true);
        miAnnoRegMov = piAnnoRegMov;
        mlNumRegMov = plNumRegMov;
    }
}

void scEvaPrev::LeggiValTestOrd(bool &pbEsci)
{
    scDbRs &rs = recs();
    msRagOrd = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.RagOrd")).text();
    if (msRagOrd.isEmpty())
        msRagOrd = QStringLiteral("N");
    msPrevAperto = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.PrevAperto")).text();
    if (msPrevAperto.compare(QLatin1String("S"), Qt::CaseInsensitive) != 0)
        msPrevAperto = QStringLiteral("N");
    const int16_t anno = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();

    QString utente, gestione = FamigliaPrev().gestione, varie;
    bool nuovo = true;
    const int16_t esito = LockDati(QStringLiteral("5"), QStringLiteral("P"), anno, num, nuovo, false, msLocTesPre,
                                   QStringLiteral("Il Doc"), utente, gestione, varie, true);
    mbPreLasciato = mbRipri && esito == EsitoLock::Assente;
    if (esito == EsitoLock::Assente) {
        msLocTesPre.clear();
        return;
    }
    if (esito == EsitoLock::Preso && utente.compare(msUtenteRun, Qt::CaseInsensitive) == 0)
        return;
    AggiungiErrorePre(0, QStringLiteral("Errore nella riapertura del recordset di lock, Doc. n.rif ") +
                             QString::number(num) + QStringLiteral(" anno ") + QString::number(anno) +
                             QStringLiteral(" in uso da ") + utente + QStringLiteral(" : "));
    // Another user's lock is theirs: the quote is left alone, its lock row untouched.
    pbEsci = true;
    if (goRsLock && !msLocTesPre.isEmpty())
        goRsLock->ChiudiRs(msLocTesPre);
    msLocTesPre.clear();
}

bool scEvaPrev::documentoConRighe(int16_t piAnnoPre, int32_t plNumPre)
{
    scDbRs &rs = recs();
    const int32_t numDoc = rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();
    // A document the run joined may hold rows of the quote from an earlier run: the run's lock on
    // it says whether this run writes the quote's. Rows of the quote in a header the run made are
    // all the run's.
    switch (RigheDelRunPerIlPadre(documenti(), oiAnno, numDoc)) {
    case RigheDelRun::Scritte: return true;
    case RigheDelRun::Nessuna: return false;
    case RigheDelRun::Ignote: break;
    }
    return righeDelPreventivoNelDocumento(piAnnoPre, plNumPre);
}

bool scEvaPrev::righeDelPreventivoNelDocumento(int16_t piAnnoPre, int32_t plNumPre)
{
    scDbRs &rs = recs();
    const int32_t numDoc = rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();
    if (DocumentoConRigheDi(msTabDett, oiAnno, numDoc, QStringLiteral("P"), piAnnoPre, plNumPre))
        return true;
    // The reference rows carry no provenance: they are told by their text, which names the
    // quote. The run writes them all at once, so the first one tells.
    const QList<RigaRiferimento> riferimenti = RiferimentiPreventivo();
    if (riferimenti.isEmpty())
        return false;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("Select NumRif from ") + msTabDett +
                                       QStringLiteral(" Where Anno = ? AND NumRif = ? AND TipoRiga = ? AND NotaSopra = ?"),
                                   {UtilLib.SqlPar(oiAnno, 2), UtilLib.SqlPar(numDoc, 3),
                                    UtilLib.SqlPar(QStringLiteral("D"), 8), UtilLib.SqlPar(riferimenti.front().nota, 8)},
                                   TipoRs::SolaLettura);
    const bool scritti = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return scritti;
}

void scEvaPrev::PostEvasioneDett(int16_t piRigheCreate, bool &pbEsci)
{
    msFase = QStringLiteral("Dopo Evasione dettagli");
    scDbRs &rs = recs();
    const int16_t anno = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    // A recovery whose rows were all written before the interruption still owes the quote its
    // charges (carried once) and its state, as the run owed them for the rows it wrote: the
    // document holds lines of the quote, or the reference rows that the run writes with the
    // marks of the lines it takes. Lines closed with nothing to fulfil wrote none.
    const bool righe = piRigheCreate > 0 || (mbRipri && !msRidDocTes.isEmpty() && documentoConRighe(anno, num));
    // A quote its run had let go owes nothing more: carried now, the charges its user picked
    // since would go into a document the run had finished with the quote.
    if (righe && !obEvACorrisp && !msRidDocTes.isEmpty() && !mbPreLasciato) {
        EvadiSpese(pbEsci);
        msFase = QStringLiteral("Dopo Evasione Spese");
    }
    // A stopped quote keeps its state and its lock: the recovery finishes it.
    if (!pbEsci) {
        if (msPrevAperto.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 && (righe || obSoloASaldo)) {
            const QString stato = StatoDaRighe(FamigliaPrev(), anno, num);
            if (!stato.isEmpty()) {
                rs.ModificaRec(msRidPreTes);
                rs.ScriviCampo(msRidPreTes, QStringLiteral("PreVenTest.Stato"), stato);
                rs.AggiornaRec(msRidPreTes);
            }
        }
        // A header the run made for this quote and nothing was written under goes now, while the
        // quote is still held: left for the run's end, a later number (the run's next document,
        // another user's) would pass it, and its removal would leave a gap in the numbering.
        if (!righe && !obEvACorrisp && !msRidDocTes.isEmpty()) {
            const int32_t numDoc = rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();
            // The journal read again without its row: a later quote may take the number again.
            if (PresaSulDocumento(documenti(), oiAnno, numDoc, msUtenteRun, FamigliaPrev()) == PresaDoc::Creata &&
                LasciaDocSenzaRighe(documenti(), oiAnno, numDoc, msUtenteRun, FamigliaPrev()))
                msRidDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRidDocDaElab, SqlGiornaleRun(msUtenteRun, FamigliaPrev(), oiAnno));
        }
        // A lock the release left in place stops the run here: it is not to say it ended.
        if (!msLocTesPre.isEmpty() && SbloccaOrdineRimasto(msLocTesPre, FamigliaPrev(), anno, num, msUtenteRun) &&
            !RilasciaLockRimasto(FamigliaPrev().tipoLock, anno, num, msUtenteRun)) {
            AggiungiErrorePre(0, QStringLiteral("Preventivo n.rif ") + QString::number(num) + QStringLiteral(" anno ") +
                                     QString::number(anno) + QStringLiteral(" non chiuso: lock non rilasciato"));
            pbEsci = true;
        }
    }
    rs.ChiudiRs(msRidDocTes);
    msRidDocTes.clear();
}
