// The whole run: set-up, selection of the quotes, the check for an interrupted run of the
// user, the locks of the quotes, then each quote (header, lines, charges, state) and the end.
// A run refuses to start while the user has an interrupted quote run, before it touches that
// run's saved parameters; it locks its quotes in every kind of run, and on a stop gives back
// only the locks it took itself.
#include "commitments/com_lock.h"
#include "fulfilment/frame/avvio_run.h"
#include "fulfilment/frame/cambio_mancante.h"
#include "fulfilment/frame/conto_mancante.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/righe_non_evadibili.h"
#include "fulfilment/frame/righe_non_piu_scelte.h"
#include "fulfilment/frame/stato_ordine.h"
#include "fulfilment/quotes/eva_prev.h"
#include "purchasing/crea_acq_preventivo.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "fulfilment/frame/errori_run.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/transazioni.h"

void scEvaPrev::LanciaEvasionePrev()
{
    msFase = QStringLiteral("Evasione Preventivi");
    osErrori.clear();
    oiNumErrori = 0;
    bool avviato = false;
    bool pbEsci = false;
    scDbRs &rs = recs();
    // A lost connection or a failed wait for the disk, from here on: the run never says it ended.
    const unsigned long long incerti = UtilLibrary::LavoriIncerti();
    // The run's locks carry its liveness until it ends (its quotes', its documents', the
    // purchase orders it creates): another user's recovery window opened meanwhile neither
    // lists them nor takes them over, not even a document lock left without its quote's lock
    // once that quote is done.
    std::unique_ptr<MarcaLockRun> marca;
    try {
        const QString utente = menuClient().Utente();
        QString motivo;
        // Parameters no quote or document can have, and codes that do not exist, refuse the run
        // before anything of it is written.
        if (const QString rifiuto = ControllaRun(controlloRun()); !rifiuto.isEmpty()) {
            msgCom(rifiuto, QStringLiteral("&Ok"));
        } else if (!RunConclusa(utente, FamigliaPrev(), 0)) {
            // The parameters of an interrupted run are what its recovery reads: refuse first.
            // Nothing done, and the run says so in its error count too.
            AggiungiErrorePre(0, MsgElaborazioniInterrotte());
            msgCom(MsgElaborazioniInterrotte(), QStringLiteral("&Ok"));
        } else if (obEvACorrisp && CorrispSenzaCausale(motivo)) {
            // A counter sale cannot go on without its causal: its movement would take none and
            // could never be posted. Refused before anything of it is written, its reason
            // counted as the run's error.
            AggiungiErrorePre(0, motivo);
            msgCom(motivo, QStringLiteral("&Ok"));
        } else {
            marca = std::make_unique<MarcaLockRun>(gsNomeConn);
            CancellaAppoggioTemp(utente, FamigliaPrev().idProgramma);
            avviato = LeggiComuniOK(false);
            if (!avviato) {
                // Refused by its set-up (it has said why) before any quote was selected: the
                // entry says why too. Without a reason of the set-up, its parameters could not
                // be saved.
                AggiungiErrorePre(0, !msRifiutoAvvio.isEmpty()
                                         ? msRifiutoAvvio
                                         : QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni"));
                ScartaParametriRun(utente, FamigliaPrev(), oiAnno);
            } else {
                // The counter-sale settings are loaded again (checked before the run began).
                if (obEvACorrisp)
                    LetCtrFatDocOrdErr(motivo);
                Puntatore::imposta(Puntatore::Clessidra);
                msFase = QStringLiteral("Evasione Preventivi: Selezione Preventivi");
                // The quotes in their numbers' order, so that the documents the run makes do
                // not depend on the engine.
                const QString selezione =
                    PrepSqlSelPre(obEvasManule, 0, 0).text() + SqlOrdineTestRun(FamigliaPrev(), obEvasManule);
                msRidPreTes = rs.ApriRs(DbConn, gsNomeConn, msRidPreTes, selezione);
                if (rs.RsVuoto(msRidPreTes)) {
                    msgCom(QStringLiteral("Non ci sono Preventivi vendita nell'intervallo"), QStringLiteral("&Ok"));
                    ScartaParametriRun(utente, FamigliaPrev(), oiAnno);
                } else {
                    mgAvanz.ImpostaMax(3 * rs.ContaRec(msRidPreTes) + 1, 0);
                    rs.PrimoRec(msRidPreTes);
                    mlPosAvanz = 1;
                    msFase = QStringLiteral("Evasione Preventivi: Controllo elaborazioni in corso");
                    msRidDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRidDocDaElab,
                                               SqlGiornaleRun(msUtenteRun, FamigliaPrev(), oiAnno));
                    if (!rs.RsVuoto(msRidDocDaElab)) {
                        msgCom(MsgElaborazioniInterrotte(), QStringLiteral("&Ok"));
                    } else {
                        // Stopped while taking the locks, the run made nothing.
                        const bool fermatoAlLock = !BloccaPreventivi(pbEsci);
                        if (!pbEsci) {
                            mgAvanz.ImpostaTesto(QStringLiteral("Elaborazione Preventivi"));
                            RileggiTestateRun(rs, msRidPreTes, selezione, FamigliaPrev(), utente);
                            mbEsciAlDocumento = false;
                            int32_t fermata = 0;
                            while (!rs.FineRs(msRidPreTes) && !pbEsci) {
                                ++mlPosAvanz;
                                mgAvanz.Avanza(mlPosAvanz, Variant::missing(), true);
                                fermata = rs.PosizioneRec(msRidPreTes);
                                EvadiPreventivo(pbEsci);
                                rs.ProssimoRec(msRidPreTes);
                            }
                            // "Esci" at a document another user holds comes before the quote at
                            // hand wrote anything: that quote and the ones after it were never
                            // begun. They are let go and the run ends as after its last quote,
                            // its documents closed, leaving its user nothing to recover.
                            if (pbEsci && mbEsciAlDocumento && !mbRipri) {
                                if (!msLocTesPre.isEmpty() && goRsLock)
                                    goRsLock->ChiudiRs(msLocTesPre);
                                msLocTesPre.clear();
                                LasciaTestateNonIniziate(rs, msRidPreTes, fermata, FamigliaPrev(), utente,
                                                         QStringLiteral("5"));
                                pbEsci = false;
                            }
                        }
                        FineEvasione(pbEsci);
                        // Stopped while taking its locks, the run made nothing; once it has
                        // given back every lock it took, its saved parameters would only look
                        // like an interrupted run's. A lock it could not give back is left for
                        // the recovery, which reads them.
                        if (fermatoAlLock)
                            ScartaParametriRun(utente, FamigliaPrev(), 0);
                        if (!pbEsci && UtilLibrary::LavoriIncerti() == incerti)
                            msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok"), Variant::missing(),
                                   Variant::missing(), Variant::missing(), 80, false, 600, Variant(24), 1);
                    }
                }
            }
        }
    } catch (const VbError &e) {
        AggiungiErrorePre(e.numero(), e.descrizione());
        MostraErroriRun([this] { msgCom(osErrori, QStringLiteral("&Ok")); },
                        [this](const VbError &w) { AggiungiErrorePre(w.numero(), w.descrizione()); });
    }
    ErroriIgnorati ignora;
    ignora([] { Puntatore::imposta(Puntatore::Predefinito); });
    if (avviato)
        ignora([this] { mgAvanz.Termina(true); });
    ignora([&] { rs.ChiudiRs(msRidPreTes); });
    ignora([&] { rs.ChiudiRs(msRidDocDaElab); });
    msRidPreTes.clear();
    msRidDocDaElab.clear();
    mgRecs.reset();
}

bool scEvaPrev::RifiutaSenzaConto()
{
    const QString errore = ErroreContoMancante(recs(), msRidPreTes, FamigliaPrev(), QStringLiteral("Cli"),
                                               QStringLiteral("Preventivo"), QStringLiteral("cliente"),
                                               QStringLiteral("preventivo non evaso"));
    if (errore.isEmpty())
        return false;
    AggiungiErrorePre(0, errore);
    return true;
}

bool scEvaPrev::RifiutaSenzaCambio()
{
    if (obSoloASaldo)
        return false;
    const QString errore = ErroreCambioMancante(recs(), msRidPreTes, FamigliaPrev(), ogCambi,
                                                QStringLiteral("Preventivo"), QStringLiteral("preventivo non evaso"));
    if (errore.isEmpty())
        return false;
    AggiungiErrorePre(0, errore);
    return true;
}

bool scEvaPrev::BloccaPreventivi(bool &pbEsci)
{
    scDbRs &rs = recs();
    msFase = QStringLiteral("Evasione Preventivi: Lock testate Preventivi");
    mgAvanz.ImpostaTesto(QStringLiteral("Lock testate Preventivi"));
    mgAvanz.Avanza(mlPosAvanz, Variant::missing(), true);
    mPresiDalRun.clear();
    mAltriDetentori.azzera();
    while (!rs.FineRs(msRidPreTes) && !pbEsci) {
        ++mlPosAvanz;
        mgAvanz.Avanza(mlPosAvanz, Variant::missing(), true);
        const int16_t anno = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
        const int32_t num = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
        const QString rif = QString::number(num) + QStringLiteral(" anno ") + QString::number(anno);
        // Hand-picked runs lock their quotes too: the documents they make are children of
        // these locks, which is how the recovery finds them.
        int senzaDetentore = 0;
        for (;;) {
            QString chiave, utente, gestione = FamigliaPrev().gestione, varie;
            bool nuovo = true;
            const int16_t esito = LockDati(QStringLiteral("5"), QStringLiteral("P"), anno, num, nuovo, false, chiave,
                                           QStringLiteral("Il Preventivo "), utente, gestione, varie, false);
            if (goRsLock && !chiave.isEmpty())
                goRsLock->ChiudiRs(chiave);
            if (esito == EsitoLock::Preso) {
                mPresiDalRun.append({anno, num});
                break;
            }
            // Nobody holds the quote: the lock's write failed, and is tried again at once; when
            // it keeps failing, the error says what failed.
            const bool senzaChi = LockFallitoSenzaDetentore(esito, utente);
            if (senzaChi && ++senzaDetentore < TentativiLockSenzaDetentore)
                continue;
            if ((esito == EsitoLock::InUso || esito == EsitoLock::Duplicato) && !senzaChi) {
                mAltriDetentori.annota(anno, num, utente, msUtenteRun);
                if (msgCom(QStringLiteral("Preventivi n.rif ") + rif + QStringLiteral(" in uso da ") + utente,
                           QStringLiteral("Riprova"), QStringLiteral("Esci")) == 2) {
                    pbEsci = true;
                    break;
                }
                continue;
            }
            if (esito == EsitoLock::Errore || senzaChi) {
                const ErroreCorrente err = UltimoErroreLock();
                AggiungiErrorePre(senzaChi ? UtilLib.NumErrore(err.numero) : 0,
                                  QStringLiteral("Preventivi n.rif ") + rif +
                                      QStringLiteral(" errore nel loccaggio della testata fattura: ") +
                                      (senzaChi ? err.descrizione : QString()));
                pbEsci = true;
                break;
            }
        }
        // The state as it is now that the quote is held: the selection was read before another
        // user's run, which this one may have waited for, fulfilled it.
        if (!pbEsci && StatoTestataAttuale(FamigliaPrev(), anno, num).compare(QLatin1String("E"), Qt::CaseInsensitive) == 0) {
            msgCom(QStringLiteral("Prev. n.rif ") + rif + QStringLiteral(" Già evaso. "), QStringLiteral("&Ok"));
            // A range's selection takes no fulfilled quote: read again once the run holds the
            // others, it leaves this one out and gives its lock back, and the run goes on with
            // the rest, as it would have after the other user's. The user's picks still name it.
            if (obEvasManule)
                pbEsci = true;
        }
        if (pbEsci) {
            SbloccaPresiDalRun();
            return false;
        }
        rs.ProssimoRec(msRidPreTes);
    }
    return true;
}

void scEvaPrev::SbloccaPresiDalRun()
{
    msFase = QStringLiteral("Evasione Preventivi: Sblocco testate Preventivi dopo un errore in Lock");
    for (const auto &[anno, num] : std::as_const(mPresiDalRun)) {
        QString chiave, utente, gestione = FamigliaPrev().gestione, varie;
        bool nuovo = true;
        const int16_t esito = LockDati(QStringLiteral("5"), QStringLiteral("P"), anno, num, nuovo, false, chiave,
                                       QStringLiteral("Il Preventivo "), utente, gestione, varie, true);
        if (esito == EsitoLock::Assente)
            continue;
        if (esito == EsitoLock::Preso && utente.compare(msUtenteRun, Qt::CaseInsensitive) == 0) {
            SbloccaDati(chiave, true);
            continue;
        }
        AggiungiErrorePre(0, QStringLiteral("Errore nella riapertura del recordset di lock, Prev. n.rif ") +
                                 QString::number(num) + QStringLiteral(" anno ") + QString::number(anno) +
                                 QStringLiteral(" in uso da ") + utente + QStringLiteral(" : "));
        if (goRsLock && !chiave.isEmpty())
            goRsLock->ChiudiRs(chiave);
    }
    mPresiDalRun.clear();
}

namespace {

// The quote on which the header selection `psRs` stands, as the run's messages name it.
QString preventivoInTesto(scDbRs &rs, const QString &psRs)
{
    return QStringLiteral("Preventivi n.rif ") + rs.LeggiCampo(psRs, QStringLiteral("PreVenTest.NumRif")).text() +
           QStringLiteral(" anno ") + rs.LeggiCampo(psRs, QStringLiteral("PreVenTest.Anno")).text();
}

}  // namespace

void scEvaPrev::EvadiPreventivo(bool &pbEsci)
{
    // What a closing let go after some of its lines has done is told by the quote's lines.
    mStatiRighePrima.clear();
    mRigheChiuseDalRun.clear();
    if (obSoloASaldo)
        mStatiRighePrima =
            StatiChiusuraRighe(FamigliaPrev(), recs().LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger(),
                               recs().LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong());
    EvadiRiprendendo(
        osErrori, oiNumErrori, pbEsci,
        [&] {
            mbConflitto = false;
            mbMovCorrispFatto = false;
            evadiPreventivo(pbEsci);
            return mbConflitto;
        },
        [&] { return riprendiPreventivo(); },
        [&] { return lasciaPreventivo(); },
        [&] {
            // The stop names the quote, not only the row: the recovery takes it up.
            AggiungiErrorePre(0, MsgInterrottoDaAltroUtente(preventivoInTesto(recs(), msRidPreTes)));
        });
}

bool scEvaPrev::lasciaPreventivo()
{
    scDbRs &rs = recs();
    const int16_t anno = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    // A counter sale whose movement one of the tries made has written the quote's lines with it:
    // an open movement leaves its lock under the quote's, which LasciaOrdineNonScritto finds, but
    // one posted (or removed empty) leaves nothing else to tell it.
    if (obEvACorrisp && mbMovCorrispFatto)
        return false;
    // Lines marked to be bought, or a purchase order still locked under the quote: the creation
    // began (in a counter sale no document's stage says so). Lines it bought are marked as taken.
    if (oiCreAcq != 0 && !obSoloASaldo) {
        bool iniziata = true;
        ErroriIgnorati ignora;
        ignora([&] { iniziata = CreazioneAcquistiInCorso(anno, num); });
        if (iniziata)
            return false;
    }
    const DocumentiRun doc = documenti();
    // A settle-only closing closes each line whole on its own: the lines it closed stay closed,
    // the rest untouched, and the header takes the state they give it, as the closing of those
    // lines alone leaves it.
    const bool aperto = msPrevAperto.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    if (!LasciaOrdineNonScritto(FamigliaPrev(), QStringLiteral("5"), anno, num, msUtenteRun, &doc, [&] {
            if (obSoloASaldo && !aperto)
                StatoTestataDaRighe(FamigliaPrev(), anno, num);
        }))
        return false;
    // The lines the closing closed before it was let go are named: the quote is not "non evaso".
    AggiungiErrorePre(0, MsgLasciatoDaAltroUtente(FamigliaPrev(), anno, num, obSoloASaldo, mStatiRighePrima, mRigheChiuseDalRun,
                                                  preventivoInTesto(rs, msRidPreTes), mAltriDetentori.di(anno, num)));
    return true;
}

bool scEvaPrev::riprendiPreventivo()
{
    scDbRs &rs = recs();
    const int16_t anno = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    ErroriIgnorati ignora;
    while (LivelloTrans() > 0)
        ignora([] { AnnullaTrans(); });
    for (QString *k : {&msRidPreDett, &msRidDocDett, &msRidDocLiv, &msRidPreDettRil, &msRidPreLivRil, &msRidDocTes,
                       &msRPreDetCorr, &msRPreDetCorrAgg, &msRPreLivAgg, &msRPreDetAperti, &msMovDettApp, &msMovLivApp,
                       &msRLivAperti, &msRUltRig, &msRPreDetSaldo, &msRPreLivSaldo, &msRPreDetSaldoAgg, &msMovTes}) {
        if (!k->isEmpty())
            ignora([&] { rs.ChiudiRs(*k); });
        k->clear();
    }
    if (goRsLock)
        for (QString *k : {&msLocTesPre, &msLocTesDoc, &msLocMov})
            if (!k->isEmpty())
                ignora([&] { goRsLock->ChiudiRs(*k); });
    msLocTesPre.clear();
    msLocTesDoc.clear();
    msLocMov.clear();
    const bool ripreso = RiprendiDopoConflitto([&] { return riprendiPreventivoTentativo(anno, num); });
    // The journal as the quote's work left it: the run closes at its end the documents it lists,
    // and a later quote joining one of them finds its row.
    msRidDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRidDocDaElab, SqlGiornaleRun(msUtenteRun, FamigliaPrev(), oiAnno));
    return ripreso;
}

EsitoRipresa scEvaPrev::riprendiPreventivoTentativo(int16_t piAnno, int32_t plNumRif)
{
    scEvaPrev e;
    struct Fine {
        scEvaPrev &e;
        bool &movCorrispFatto;
        QSet<int32_t> &righeChiuse;
        ~Fine()
        {
            // The lines the try's closing committed are this run's.
            righeChiuse.unite(e.mRigheChiuseDalRun);
            // A try that made the counter sale's movement tells the next one where the sale
            // stands, as the run's own work does.
            movCorrispFatto = movCorrispFatto || e.mbMovCorrispFatto;
            ErroriIgnorati ignora;
            ignora([this] { e.mgAvanz.Termina(true); });
            if (goRsLock)
                for (QString *k : {&e.msLocTesPre, &e.msLocTesDoc, &e.msLocMov})
                    if (!k->isEmpty())
                        ignora([&] { goRsLock->ChiudiRs(*k); });
        }
    } fine{e, mbMovCorrispFatto, mRigheChiuseDalRun};
    if (!e.LeggiComuniOK(true, Variant(msUtenteRun)))
        return EsitoRipresa::Fallita;
    // A counter sale is taken up as the recovery takes it up once its work began: its movement's
    // lock names the quote, or lines were taken before the movement was made, or the movement
    // was made and its lock is gone (the sale ended: only the quote's closing is left).
    // Otherwise the quote's work starts again as the run's did.
    // A counter sale buys for the quote's lines before it sells them: a creation still under way
    // (lines marked to be bought, a purchase order still locked under the quote) is carried on
    // first, then the lines are sold even if the work had not taken them yet. Lines already
    // bought are marked as taken, so without that test they would be sold alone, and the lines
    // still to buy or the order left locked would be forgotten.
    int16_t annoMov = 0;
    int32_t numMov = 0;
    bool corrisp = false;
    bool acquisti = false;
    if (obEvACorrisp) {
        QString detentore;
        MovimentoInterrotto(FamigliaPrev(), piAnno, Variant(plNumRif), annoMov, numMov, detentore);
        acquisti = oiCreAcq != 0 && CreazioneAcquistiInCorso(piAnno, plNumRif);
        corrisp = acquisti || numMov > 0 || mbMovCorrispFatto || e.righeMarcate(piAnno, plNumRif);
    }
    // The document the quote's work made or joined. A header still at "0" holds its keys only
    // (nothing of the quote was written into one it joined): one the run made goes with its lock,
    // one it joined is left as it was and only the run's lock on it goes, and the quote's work
    // starts again as the run's did. One at "1" or later is complete and is carried on; at "N"
    // the quote's purchase orders were being created, or its lines written after them.
    LockDocRipresa doc = LockDocDellOrdine(e.msTipoLockDoc, FamigliaPrev(), piAnno, plNumRif, msUtenteRun,
                                           {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                            QStringLiteral("N")});
    if (doc.numero > 0 && doc.stato == QLatin1String("0")) {
        if (!LasciaDocSenzaRighe(e.documenti(), doc.anno, doc.numero, msUtenteRun, FamigliaPrev()) &&
            !RilasciaLockRimasto(e.msTipoLockDoc, doc.anno, doc.numero, msUtenteRun))
            return EsitoRipresa::Fallita;
        doc = LockDocRipresa();
    }
    QString errori;
    e.RileggiDocEOrd(piAnno, plNumRif, doc.anno, doc.numero, errori, msUtenteRun, annoMov, numMov);
    if (!errori.isEmpty())
        return EsitoRipresa::Fallita;
    // A movement's header needs the counter-sale causal and customer account the run read before
    // its first quote; the steps that would make or finish a header without the causal refuse.
    if (obEvACorrisp) {
        QString motivo;
        e.LetCtrFatDocOrdErr(motivo);
    }
    bool esci = false;
    int16_t righe = 0;
    if (obSoloASaldo) {
        // The closing writes the lines' states as they stand: done again, it changes nothing.
        e.LeggiValTestOrd(esci);
        if (!esci)
            e.EvadeDettSoloASaldo(esci);
        if (!esci)
            e.PostEvasioneDett(0, esci);
    } else if (corrisp) {
        // The purchase orders still under way, then the movement finished and posted, or made for
        // the lines taken, then the quote's closing.
        e.LeggiValTestOrd(esci);
        if (!esci && acquisti)
            e.RiprendiAcquistiECorrisp(esci);
        else if (!esci)
            e.RiprendiEvasioneCorrisp(esci);
        if (!esci)
            e.PostEvasioneDett(0, esci);
    } else if (doc.numero > 0) {
        // The header is there: the purchase orders and the lines the work left (taken afresh when
        // it never took them), then the quote's charges and state.
        e.LeggiValTestOrd(esci);
        if (!esci && doc.stato == QLatin1String("N")) {
            // The lines were marked to be bought with the stage: taken up as the recovery takes
            // them up.
            e.RiprendiAcquistiERighe(esci, righe);
        } else if (!esci) {
            const bool prese = e.righePrese(piAnno, plNumRif);
            // A complete header whose lines were never taken: they were not marked to be bought
            // either, and the purchase orders come first, as in the run.
            if (!prese && doc.stato == QLatin1String("1"))
                e.CreaAcq(esci, false);
            if (!esci)
                e.EvadoPreDett(esci, righe, prese);
        }
        if (!esci)
            e.PostEvasioneDett(righe, esci);
    } else {
        // Nothing of the quote's document was kept: its work starts again as the run's did.
        e.evadiPreventivo(esci);
    }
    if (esci)
        return e.mbConflitto ? EsitoRipresa::Conflitto : EsitoRipresa::Fallita;
    // What the quote's work lists (a line refused) is the run's.
    AccodaErroriDi(osErrori, oiNumErrori, e.osErrori);
    return EsitoRipresa::Fatta;
}

void scEvaPrev::RiprendiAcquistiERighe(bool &pbEsci, int16_t &piRigheCreate)
{
    scDbRs &rs = recs();
    const int16_t anno = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    // The creation is carried on as where it stopped: a line bought is not bought again, a
    // purchase order left locked is closed and filled further.
    if (CreazioneAcquistiInCorso(anno, num))
        CreaAcq(pbEsci, true);
    if (pbEsci)
        return;
    // Bought lines are marked as taken, so only rows of the quote in the document say that the
    // line step had begun; one not begun writes the quote's reference rows before its lines.
    const bool iniziata = righeDelPreventivoNelDocumento(anno, num);
    EvadoPreDett(pbEsci, piRigheCreate, iniziata, !iniziata);
}

void scEvaPrev::RiprendiAcquistiECorrisp(bool &pbEsci)
{
    // A line bought is not bought again, a purchase order left locked is closed and filled
    // further; once the purchase orders are done, the lines are sold even if the sale had not
    // taken them.
    CreaAcq(pbEsci, true);
    if (!pbEsci)
        RiprendiEvasioneCorrisp(pbEsci, oiCreAcq != 0);
}

bool scEvaPrev::righePrese(int16_t piAnnoPre, int32_t plNumPre)
{
    // The marks of the lines and the reference rows are committed together, and a line done goes
    // back to "0" with its document row: lines still marked, or rows of the quote in the
    // document, say the step took the lines.
    return righeMarcate(piAnnoPre, plNumPre) || righeDelPreventivoNelDocumento(piAnnoPre, plNumPre);
}

bool scEvaPrev::righeMarcate(int16_t piAnnoPre, int32_t plNumPre)
{
    scDbRs &rs = recs();
    bool prese = false;
    for (const QString &tab : {FamigliaPrev().tabDett, FamigliaPrev().tabLiv}) {
        const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("SELECT NumRif FROM ") + tab +
                                           QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND FlagStato IN (?, ?, ?)"),
                                       {UtilLib.SqlPar(piAnnoPre, 2), UtilLib.SqlPar(plNumPre, 3),
                                        UtilLib.SqlPar(QStringLiteral("4"), 8), UtilLib.SqlPar(QStringLiteral("B"), 8),
                                        UtilLib.SqlPar(QStringLiteral("D"), 8)},
                                       TipoRs::SolaLettura);
        prese = prese || !rs.RsVuoto(k);
        rs.ChiudiRs(k);
    }
    return prese;
}

void scEvaPrev::evadiPreventivo(bool &pbEsci)
{
    int16_t righe = 0;
    try {
        LeggiValTestOrd(pbEsci);
        if (pbEsci)
            return;
        // A quote whose customer's account is not in the chart of accounts, or with a selected
        // line past the quantities and amounts the program keeps exactly, is not fulfilled: it is
        // listed among the run's errors and let go before anything of it is written.
        const bool senzaConto = RifiutaSenzaConto();
        // Nor is one in a currency whose rate the run was to be given and was not: its document or
        // movement would carry rate 0, and none of its lines could be converted.
        const bool senzaCambio = RifiutaSenzaCambio();
        const QStringList oltre = ErroriRigheNonEvadibili(PrepSqlDettControllo(), FamigliaPrev(),
                                                          QStringLiteral("Preventivo"),
                                                          QStringLiteral("preventivo non evaso"), false);
        if (senzaConto || senzaCambio || !oltre.isEmpty()) {
            for (const QString &e : oltre)
                AggiungiErrorePre(0, e);
            if (!msLocTesPre.isEmpty())
                SbloccaDati(msLocTesPre, true);
            return;
        }
        if (!obSoloASaldo && !obEvACorrisp) {
            EvadiPreTesDoc(pbEsci);
            if (pbEsci)
                return;
        }
        if (obSoloASaldo) {
            EvadeDettSoloASaldo(pbEsci);
        } else {
            CreaAcq(pbEsci, false);
            if (pbEsci)
                return;
            if (obEvACorrisp) {
                EvadeDettCorrisp(pbEsci, false);
            } else {
                EvadoPreDett(pbEsci, righe, false);
                if (pbEsci)
                    return;
            }
        }
        PostEvasioneDett(righe, pbEsci);
        if (!obSoloASaldo && goRsLock && !msLocTesDoc.isEmpty()) {
            goRsLock->ChiudiRs(msLocTesDoc);
            msLocTesDoc.clear();
        }
    } catch (const VbError &e) {
        AggiungiErrorePre(e.numero(), e.descrizione());
        pbEsci = true;
    }
}

void scEvaPrev::CreaAcq(bool &pbEsci, bool pbRipri)
{
    if (oiCreAcq == 0)
        return;
    scDbRs &rs = recs();
    CreaAcqPreventivo p;
    p.oiCreAcq = oiCreAcq;
    p.obEvasManule = obEvasManule;
    p.obSuDispon = obSuDispon;
    p.annoPrev = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    p.numRifPrev = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    p.utenteRun = UtenteRun();
    p.locTesDoc = &msLocTesDoc;
    p.sqlSegnaDett = PrepSqlDett(3, false).text();
    p.conflitto = &mbConflitto;
    if (msGesTaglie == QLatin1String("S"))
        p.sqlSegnaLiv = PrepSqlDett(4, false).text();
    // What a hand-picked run buys is noted with its saved rows: the user may pick anew before a
    // recovery, which then takes back what was bought for a line no longer picked.
    if (obEvasManule)
        p.appoggio = FamigliaPrev().idProgramma;
    // A hand-picked run's recovery buys only what the user's picks still name: a line marked to
    // be bought that is no longer picked goes back free, with its levels, instead of being bought
    // for nothing (a line without levels) or staying marked for good (one with levels, which the
    // creation never reads again).
    if (pbRipri && obEvasManule && !msLocTesPre.isEmpty())
        mRigheNonComprate = LiberaRigheNonPiuScelte(FamigliaPrev(), UtenteRun(), p.annoPrev, p.numRifPrev, QString(),
                                                    QStringLiteral("N"));
    CreaAcqDaPreventivo(p, pbEsci, pbRipri, msFase, oiNumErrori, osErrori);
}
