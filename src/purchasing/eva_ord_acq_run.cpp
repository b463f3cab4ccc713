// The full run over a selection of purchase orders: the causal check, the selection, the lock
// of each header (range selection), then each order fulfilled in turn; the break fields of an
// order header. A run that stops in the lock pass releases exactly the locks it took itself.
#include "commitments/com_lock.h"
#include "common/aiuto_client.h"
#include "fulfilment/frame/avvio_run.h"
#include "fulfilment/frame/cambio_mancante.h"
#include "fulfilment/frame/conto_mancante.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/errori_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/frame/stato_ordine.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"
#include "startup/transazioni.h"
#include "fulfilment/frame/ripresa_conflitto.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void messaggio(const QString &testo, const Variant &dimFont = Variant::missing())
{
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           dimFont, 1, Variant::missing(), false);
}

// The supplier's document number goes into a whole-number column of the goods-receipt header:
// a text that is not a whole number in its range would be stored as 0.
bool numeroDocumentoValido(const QString &numero)
{
    const QString n = numero.trimmed();
    if (n.isEmpty())
        return true;
    for (const QChar c : n)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    n.toInt(&ok);
    return ok;
}

}  // namespace

void scEvaOrdAcq::LanciaEvasioneAcqVen()
{
    msFase = QStringLiteral("Evasione Acquisti");
    scDbRs &rs = recs();
    // A lost connection or a failed wait for the disk, from here on: the run never says it ended.
    const unsigned long long incerti = UtilLibrary::LavoriIncerti();
    const auto pulizia = [&] {
        ErroriIgnorati err;
        Puntatore::imposta(Puntatore::Predefinito);
        err([&] { mgInElab.Termina(true); });
        if (!msRsTes.isEmpty())
            err([&] { rs.ChiudiRs(msRsTes); });
        msRsTes.clear();
    };
    // The run's locks carry its liveness until it ends: another user's recovery window opened
    // meanwhile neither lists them nor takes them over.
    std::unique_ptr<MarcaLockRun> marca;
    try {
        // Parameters no order or receipt can have, and codes that do not exist, refuse the run
        // before anything of it is written: a receipt could not be posted without them.
        if (const QString rifiuto = ControllaRun(controlloRun()); !rifiuto.isEmpty()) {
            messaggio(rifiuto);
            return;
        }
        if (!numeroDocumentoValido(osDocEvaNum)) {
            obErrore = true;
            messaggio(QStringLiteral("Numero del documento del fornitore non valido: ") + osDocEvaNum +
                      QStringLiteral(" (solo cifre, fino a 2147483647; la serie va nel prefisso)"));
            return;
        }
        // Work of the user that awaits its recovery comes first: an order the user's run left
        // locked (whatever it had written of it, and whichever orders this run is asked for) or a
        // goods receipt left without its order's lock. The saved parameters are what that
        // recovery reloads: nothing of them may be replaced, nor dropped at this run's end, and
        // a run that could not save its own would receive nothing. It is refused, and says so.
        if (RunInterrotta(menuClient().Utente())) {
            obErrore = true;
            AggiungiErroreAcq(0, MsgElaborazioniInterrotte());
            messaggio(MsgElaborazioniInterrotte());
            return;
        }
        // The mark comes before the saved parameters, which carry it too. A run refused because
        // the user's interrupted orders keep their saved parameters writes nothing; one refused
        // while saving them (a row another user changed or held) drops what it saved.
        marca = std::make_unique<MarcaLockRun>(gsNomeConn);
        if (!LeggiComuniOK(false)) {
            // It has said why; nothing was received, and the run says it failed.
            obErrore = true;
            AggiungiErroreAcq(0, QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni"));
            ScartaParametriRun(msUtenteRun, FamigliaOrdAcq(), oiAnno);
            return;
        }
        // The causal of the document type (none when the type is not read: the field keeps its
        // name otherwise).
        Variant causale(QStringLiteral("MagCausale"));
        const long tipoLetto = DecodCampi(QStringLiteral("FattDocumento"), Variant(osFattDocAcq), causale).toLong();
        const QString codCausale = tipoLetto == -1 || tipoLetto == 1 ? QString() : causale.text();
        msCarScarCau.clear();
        if (!codCausale.isEmpty()) {
            Variant carScar(QStringLiteral("CarScar"));
            const long letto = DecodCampi(QStringLiteral("MagCausale"), Variant(codCausale), carScar).toLong();
            if (letto == -1 || letto == 1) {
                messaggio(letto == -1 ? QStringLiteral("causale di magazzino ") + codCausale + QStringLiteral(" non trovata")
                                      : QStringLiteral("Errore nella lettura della causale di magazzino ") + codCausale);
                ScartaParametriRun(msUtenteRun, FamigliaOrdAcq(), oiAnno);
                pulizia();
                return;
            }
            msCarScarCau = carScar.text();
        }

        msFase = QStringLiteral("Evasione Acquisti: Selezione Acquisti");
        // The orders in their numbers' order, so that the receipts the run makes, and which of
        // them is the last, do not depend on the engine.
        const QString selezione =
            PrepSqlSelAcq(obEvasManule, 0, 0).text() + SqlOrdineTestRun(FamigliaOrdAcq(), obEvasManule);
        msRsTes = rs.ApriRs(DbConn, gsNomeConn, msRsTes, selezione);
        if (rs.RsVuoto(msRsTes)) {
            messaggio(QStringLiteral("Non ci sono Acquisti nell'intervallo"));
            ScartaParametriRun(msUtenteRun, FamigliaOrdAcq(), oiAnno);
            pulizia();
            return;
        }
        const long n = rs.ContaRec(msRsTes);
        mgInElab.ImpostaMax(n * 2 + 1);
        rs.PrimoRec(msRsTes);
        mlPosAvanz = 1;
        msFase = QStringLiteral("Evasione Acquisti: Lock testate Acquisti");
        mgInElab.ImpostaTesto(QStringLiteral("Lock testate Acquisti"));
        mgInElab.Avanza(mlPosAvanz);

        QString lockRun;
        QList<QPair<int16_t, int32_t>> presi;
        bool esci = !bloccaTestate(lockRun, presi);
        bool fermataSuUnOrdine = false;
        if (esci) {
            sbloccaTestate(lockRun, presi);
            esci = false;
        } else {
            mgInElab.ImpostaTesto(QStringLiteral("Elaborazione Acquisti"));
            RileggiTestateRun(rs, msRsTes, selezione, FamigliaOrdAcq(), msUtenteRun);
            for (; !rs.FineRs(msRsTes) && !esci; rs.ProssimoRec(msRsTes)) {
                mgInElab.Avanza(++mlPosAvanz);
                EvadiAcquisto(esci);
            }
            fermataSuUnOrdine = esci;
        }
        FineEvasione(esci);
        // A run stopped on an order has left work for the recovery: its error list, just shown,
        // says so, and it never says it ended.
        if (fermataSuUnOrdine)
            messaggio(MsgElaborazioniInterrotte());
        else if (UtilLibrary::LavoriIncerti() == incerti)
            messaggio(QStringLiteral("Elaborazione terminata"), Variant(int16_t(24)));
    } catch (const VbError &e) {
        obErrore = true;
        AggiungiErroreAcq(e.numero(), e.descrizione());
        MostraErroriRun([this] { messaggio(msErrori); },
                        [this](const VbError &w) { AggiungiErroreAcq(w.numero(), w.descrizione()); });
    }
    pulizia();
}

bool scEvaOrdAcq::bloccaTestate(QString &psLockRun, QList<QPair<int16_t, int32_t>> &presi)
{
    scDbRs &rs = recs();
    mAltriDetentori.azzera();
    for (; !rs.FineRs(msRsTes); rs.ProssimoRec(msRsTes)) {
        mgInElab.Avanza(++mlPosAvanz);
        const int16_t anno = tes(QStringLiteral("OrdAcqTes.Anno")).toInteger();
        const int32_t num = tes(QStringLiteral("OrdAcqTes.NumRif")).toLong();
        bool ferma = false;
        int conflitti = 0;
        // Hand-picked runs lock their orders too: another user's run on the same order is asked
        // about and waited for, instead of both receiving it at once.
        for (;;) {
            QString utente, gestione = QStringLiteral("6"), varie;
            bool nuovo = true;
            long numErr = 0;
            QString descErr;
            int16_t esito = EsitoLock::Errore;
            try {
                esito = LockDati(QStringLiteral("0"), QStringLiteral("A"), anno, num, nuovo, false, psLockRun,
                                 QStringLiteral("Il Acq"), utente, gestione, varie);
            } catch (const VbError &e) {
                numErr = e.numero();
                descErr = e.descrizione();
            }
            if (esito == EsitoLock::Preso) {
                presi.append({anno, num});
                break;
            }
            // Nobody holds the order: the lock's write failed, and is tried again at once as a
            // conflict is; when it keeps failing, the error says what failed.
            const bool senzaChi = LockFallitoSenzaDetentore(esito, utente);
            if ((esito == EsitoLock::InUso || esito == EsitoLock::Duplicato) && !senzaChi) {
                mAltriDetentori.annota(anno, num, utente, msUtenteRun);
                const int r = msgCom(QStringLiteral("Acquisti n.rif ") + QString::number(num) +
                                         QStringLiteral(" anno ") + QString::number(anno) +
                                         QStringLiteral(" in uso da ") + utente,
                                     QStringLiteral("Riprova"), QStringLiteral("Esci"), Variant::missing(),
                                     Variant::missing(), 80,
                                     false, 600, Variant::missing(), 1, Variant::missing(), false);
                if (r == 2) {
                    ferma = true;
                    break;
                }
                continue;
            }
            // The lock row met a row another user changed or held (the server's serialization
            // failures too): nothing was taken, and it is asked for again.
            if (numErr == 0) {
                numErr = UltimoErroreLock().numero;
                descErr = UltimoErroreLock().descrizione;
            }
            const long numero = UtilLib.NumErrore(numErr);
            if ((senzaChi || numero == ErrNum::RowChanged || numero == ErrNum::RowLocked) && ++conflitti < 10)
                continue;
            obErrore = true;
            AggiungiErroreAcq(UtilLib.NumErrore(numErr),
                              QStringLiteral("Acquisti n.rif ") + QString::number(num) + QStringLiteral(" anno ") +
                                  QString::number(anno) +
                                  QStringLiteral(" errore nel loccaggio della testata acquisto: ") + descErr);
            ferma = true;
            break;
        }
        // The lock is the row: its recordset is let go of at once.
        if (goRsLock && !psLockRun.isEmpty())
            goRsLock->ChiudiRs(psLockRun);
        psLockRun.clear();
        // The state as it is now that the order is held: the selection was read before another
        // user's run, which this one may have waited for, fulfilled it.
        if (!ferma && uguali(StatoTestataAttuale(FamigliaOrdAcq(), anno, num), QStringLiteral("E"))) {
            messaggio(QStringLiteral("Acq n.rif ") + QString::number(num) + QStringLiteral(" anno ") +
                      QString::number(anno) + QStringLiteral(" Già evaso. "));
            // A range's selection takes no fulfilled order: read again once the run holds the
            // others, it leaves this one out and gives its lock back, and the run goes on with
            // the rest, as it would have after the other user's. The user's picks still name it.
            if (obEvasManule)
                ferma = true;
        }
        if (ferma)
            return false;
    }
    return true;
}

void scEvaOrdAcq::sbloccaTestate(QString &psLockRun, const QList<QPair<int16_t, int32_t>> &presi)
{
    msFase = QStringLiteral("Evasione Acquisti: Sblocco testate Acquisti dopo un errore in Lock");
    // Only the locks this run took: the lock of an order found already fulfilled was taken by
    // this run as well.
    for (const auto &[anno, num] : presi) {
        QString utente, gestione, varie;
        bool nuovo = true;
        const int16_t esito = LockDati(QStringLiteral("0"), QStringLiteral("A"), anno, num, nuovo, false, psLockRun,
                                       QStringLiteral("Il Acq"), utente, gestione, varie, true);
        if (esito == EsitoLock::Assente) {
        } else if (esito != EsitoLock::Preso || !uguali(utente, msUtenteRun)) {
            obErrore = true;
            AggiungiErroreAcq(0, QStringLiteral("Errore nella riapertura del recordset di lock, Acquisto n.rif ") +
                                     QString::number(num) + QStringLiteral(" anno ") + QString::number(anno) +
                                     QStringLiteral(" in uso da ") + utente + QStringLiteral(" : "));
        } else {
            SbloccaDati(psLockRun, true);
        }
        if (goRsLock && !psLockRun.isEmpty())
            goRsLock->ChiudiRs(psLockRun);
        psLockRun.clear();
    }
}

void scEvaOrdAcq::EvadiAcquisto(bool &pbEsci)
{
    mbRigheSegnate = false;
    mbLasciato = false;
    mStatiRighePrima.clear();
    mRigheChiuseDalRun.clear();
    try {
        // What a closing let go after some of its lines has done is told by its lines.
        if (obSoloASaldo)
            mStatiRighePrima = StatiChiusuraRighe(FamigliaOrdAcq(), tes(QStringLiteral("OrdAcqTes.Anno")).toInteger(),
                                                  tes(QStringLiteral("OrdAcqTes.NumRif")).toLong());
        LeggiValTestOrd(pbEsci);
        // An order another user holds is not worked on.
        if (pbEsci)
            return;
        // Nor one whose supplier is not in the chart of accounts, or whose currency takes its rate
        // from the run and was given none: listed, its lock given back, nothing of it written.
        const bool senzaConto = RifiutaSenzaConto();
        if (RifiutaSenzaCambio() || senzaConto) {
            if (mbLockTes)
                SbloccaDatiCerto(msLockTes, QStringLiteral("A"), tes(QStringLiteral("OrdAcqTes.Anno")).toInteger(),
                                 tes(QStringLiteral("OrdAcqTes.NumRif")).toLong());
            mbLockTes = false;
            if (goRsLock && !msLockTes.isEmpty())
                goRsLock->ChiudiRs(msLockTes);
            msLockTes.clear();
            return;
        }
        if (!obSoloASaldo)
            EvadiAcqTesMov(pbEsci);
        if (pbEsci || mbLasciato)
            return;
        int16_t righe = 0;
        if (obSoloASaldo)
            EvadeDettSoloASaldo(pbEsci);
        else
            EvadoAcqDett(pbEsci, righe, false);
        if (!pbEsci)
            PostEvasioneDett(righe, pbEsci);
    } catch (const VbError &e) {
        // A row another user changed (or held) under the order's work: what was written of the
        // order is what an interrupted run leaves, and it is taken up again at once from a fresh
        // read, as the recovery would, before the run goes on.
        const long numero = UtilLib.NumErrore(e.numero());
        const bool conflitto = numero == ErrNum::RowChanged || numero == ErrNum::RowLocked;
        const bool tenuto = mbLockTes;
        if (conflitto && riprendiOrdine())
            return;
        obErrore = true;
        AggiungiErroreAcq(e.numero(), e.descrizione());
        // Not taken up, and nothing of the order committed: it is let go, listed, and the run goes
        // on with the rest, leaving nothing for a recovery.
        if (conflitto && tenuto && lasciaOrdine())
            return;
        pbEsci = true;
    }
}

bool scEvaOrdAcq::lasciaOrdine()
{
    const int16_t anno = tes(QStringLiteral("OrdAcqTes.Anno")).toInteger();
    const int32_t num = tes(QStringLiteral("OrdAcqTes.NumRif")).toLong();
    // A closing without goods closes each line whole on its own, its ordered remainder released
    // with it: the lines it closed stay closed, the rest untouched, and the header takes the
    // state they give it, as the closing of those lines alone leaves it.
    if (!LasciaOrdineNonScritto(FamigliaOrdAcq(), QStringLiteral("0"), anno, num, msUtenteRun, nullptr, [&] {
            if (obSoloASaldo && msOrdAperto == QLatin1String("N"))
                StatoTestataDaRighe(FamigliaOrdAcq(), anno, num);
        }))
        return false;
    // The order's lock went with it: the run holds nothing of it any more.
    if (goRsLock)
        for (QString *k : {&msLockMov, &msLockTes})
            if (!k->isEmpty())
                ErroriIgnorati()([&] { goRsLock->ChiudiRs(*k); });
    msLockMov.clear();
    msLockTes.clear();
    mbLockMov = mbLockTes = false;
    mbLasciato = true;
    // The lines the closing closed before it was let go are named: the order is not "non evaso".
    AggiungiErroreAcq(0, MsgLasciatoDaAltroUtente(FamigliaOrdAcq(), anno, num, obSoloASaldo, mStatiRighePrima, mRigheChiuseDalRun,
                                                  QStringLiteral("Acquisti n.rif ") + QString::number(num) +
                                                      QStringLiteral(" anno ") + QString::number(anno),
                                                  mAltriDetentori.di(anno, num)));
    return true;
}

bool scEvaOrdAcq::riprendiOrdine()
{
    // Only an order this run holds: its lock is what the work left of it hangs on. A settle-only
    // closing is taken up too: each line is closed with its levels and their releases in one
    // step, and a row found closed releases nothing again.
    if (!mbLockTes)
        return false;
    ErroriIgnorati err;
    while (LivelloTrans() > 0)
        err([] { AnnullaTrans(); });
    scDbRs &rs = recs();
    for (QString *k : {&msRsDett, &msRsDettAgg, &msRsLivAgg, &msRsMovDettApp, &msRsMovLivApp, &msRsMovTes}) {
        if (!k->isEmpty())
            err([&] { rs.ChiudiRs(*k); });
        k->clear();
    }
    if (goRsLock)
        for (QString *k : {&msLockMov, &msLockTes})
            if (!k->isEmpty())
                err([&] { goRsLock->ChiudiRs(*k); });
    msLockMov.clear();
    msLockTes.clear();
    mbLockMov = mbLockTes = false;
    const int16_t anno = tes(QStringLiteral("OrdAcqTes.Anno")).toInteger();
    const int32_t num = tes(QStringLiteral("OrdAcqTes.NumRif")).toLong();
    return RiprendiDopoConflitto([&] {
        scEvaOrdAcq e;
        e.mbRipresaInterna = true;
        struct Fine {
            scEvaOrdAcq &e;
            QSet<int32_t> &righeChiuse;
            ~Fine()
            {
                // The lines the try's closing committed are this run's.
                righeChiuse.unite(e.mRigheChiuseDalRun);
                ErroriIgnorati()([this] { e.mgInElab.Termina(true); });
            }
        } fine{e, mRigheChiuseDalRun};
        if (!e.LeggiComuniOK(true, Variant(msUtenteRun)))
            return EsitoRipresa::Fallita;
        e.msCarScarCau = msCarScarCau;
        QString errori;
        e.RileggiDocEOrd(anno, num, 0, 0, errori, msUtenteRun, miAnnoMov, mlNumRegMov);
        bool esci = !errori.isEmpty();
        if (!esci)
            e.LeggiValTestOrd(esci);
        int16_t righe = 0;
        if (!esci) {
            if (obSoloASaldo)
                e.EvadeDettSoloASaldo(esci);
            else
                // Lines the stopped work had not yet marked are taken as a run takes them.
                e.EvadoAcqDett(esci, righe, mbRigheSegnate);
            e.PostEvasioneDett(righe, esci);
        }
        if (esci || e.mbLockTes || e.mbLockMov)
            return EsitoRipresa::Fallita;
        // What the order's work lists (a line refused) is the run's.
        if (e.miNumErrori > 0) {
            obErrore = true;
            AccodaErroriDi(msErrori, miNumErrori, e.msErrori);
        }
        return EsitoRipresa::Fatta;
    });
}

bool scEvaOrdAcq::RifiutaSenzaConto()
{
    const QString errore = ErroreContoMancante(recs(), msRsTes, FamigliaOrdAcq(), QStringLiteral("For"),
                                               QStringLiteral("Acquisti"), QStringLiteral("fornitore"),
                                               QStringLiteral("ordine non evaso"));
    if (errore.isEmpty())
        return false;
    obErrore = true;
    AggiungiErroreAcq(0, errore);
    return true;
}

bool scEvaOrdAcq::RifiutaSenzaCambio()
{
    if (obSoloASaldo)
        return false;
    const QString errore = ErroreCambioMancante(recs(), msRsTes, FamigliaOrdAcq(), ogCambi, QStringLiteral("Acquisti"),
                                                QStringLiteral("ordine non evaso"));
    if (errore.isEmpty())
        return false;
    obErrore = true;
    AggiungiErroreAcq(0, errore);
    return true;
}

void scEvaOrdAcq::CampiRotLeggi(scDbRs &pgRecs, const QString &psRid)
{
    const auto campo = [&](const char *c) { return pgRecs.LeggiCampo(psRid, QLatin1String(c)).text(); };
    mrCampiRotNew.gruppoFor = campo("OrdAcqTes.GruppoFor");
    mrCampiRotNew.mastroFor = campo("OrdAcqTes.MastroFor");
    mrCampiRotNew.contoFor = campo("OrdAcqTes.ContoFor");
    mrCampiRotNew.magazzDest = campo("OrdAcqTes.MagazzDest");
    mrCampiRotNew.moneta = campo("OrdAcqTes.Moneta");
}

void scEvaOrdAcq::CampiRotNew2Old() { mrCampiRotOld = mrCampiRotNew; }

Variant scEvaOrdAcq::CampiRotDiversi()
{
    const CampiRot &a = mrCampiRotOld, &b = mrCampiRotNew;
    return Variant(!uguali(a.gruppoFor, b.gruppoFor) || !uguali(a.mastroFor, b.mastroFor) ||
                   !uguali(a.contoFor, b.contoFor) || !uguali(a.magazzDest, b.magazzDest) ||
                   !uguali(a.moneta, b.moneta));
}
