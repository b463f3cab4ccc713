// The full run of the sales fulfilment: options, a check for the user's interrupted runs before
// anything of theirs is touched, saved parameters, order selection, the lock pass over every
// selected order (released again when the pass stops), each order in turn, and the end that
// closes the documents and shows the error list.
#include "commitments/com_lock.h"
#include "fulfilment/frame/avvio_run.h"
#include "fulfilment/frame/cambio_mancante.h"
#include "fulfilment/frame/errori_run.h"
#include "fulfilment/frame/conto_mancante.h"
#include "fulfilment/frame/corrispettivo.h"
#include "fulfilment/frame/righe_non_evadibili.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "fulfilment/frame/stato_ordine.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/avvio_globali.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString personale(const char *sezione, const char *chiave, const QString &predefinito = {})
{
    return LeggiPersonal(QLatin1String(sezione), QLatin1String(chiave), Variant(predefinito)).text();
}

QString ordineInTesto(int32_t num, int16_t anno)
{
    return QStringLiteral("Ordini vendita n.rif ") + QString::number(num) + QStringLiteral(" anno ") +
           QString::number(anno);
}

// The stage of the user's lock of an order ("" when there is none).
QString stadioLockDi(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const QString &psUtente)
{
    scDbRs l;
    const QString k = l.ApriRsPar(DbConn, gsNomeConn, QString(),
                                  QStringLiteral("SELECT Stato FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ? "
                                                 "AND Utente = ?"),
                                  {UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3),
                                   UtilLib.SqlPar(psUtente, 8)},
                                  TipoRs::SolaLettura);
    const QString stadio = l.RsVuoto(k) ? QString() : l.LeggiCampo(k, QStringLiteral("Stato")).text();
    l.ChiudiRs(k);
    return stadio;
}

}  // namespace

void scEvaOrdVen::LanciaEvasioneOrdVen(bool pbDaOrdAperto)
{
    msFase = QStringLiteral("Evasione Ordini vendita");
    msDicIntentiVerif = personale("EvasioneOrd", "DicIntentiVerif", QStringLiteral("V"));
    // The line step reads its settings with the common values; a run whose descriptive rows
    // are set up wrong does not start.
    const QString rigDescr = personale("Ordini", "RigDescrEva");
    QStringList parti;
    if (!rigDescr.isEmpty() && UtilLib.DividiTesto(rigDescr, QStringLiteral(";"), parti) < 3) {
        msgCom(QStringLiteral("Errore nei parametri di personalizzazione Ordini,RigDescrEva: pochi parametri"),
               QStringLiteral("&Ok"));
        return;
    }
    mbDaOrdAperto = pbDaOrdAperto;
    // Parameters no order or document can have, and codes that do not exist, refuse the run
    // before anything of it is written.
    if (const QString rifiuto = ControllaRun(controlloRun()); !rifiuto.isEmpty()) {
        msgCom(rifiuto, QStringLiteral("&Ok"));
        return;
    }

    bool esci = false;
    bool avanzamento = false;
    scDbRs &rs = recs();
    // A lost connection or a failed wait for the disk, from here on: the run never says it ended.
    const unsigned long long incerti = UtilLibrary::LavoriIncerti();
    // The run's locks carry its liveness until it ends: another user's recovery window opened
    // meanwhile neither lists them nor takes them over.
    std::unique_ptr<MarcaLockRun> marca;
    try {
        // Interrupted runs of the user come first: their saved parameters are what their
        // recovery reloads, so nothing of theirs may be replaced before the run is refused. Of
        // whatever year: a run of another year's documents saves its parameters under the same
        // user and program, and would drop those of the run whose documents are still open.
        msFase = QStringLiteral("Evasione Ord: Controllo elaborazioni in corso");
        const QString utente = menuClient().Utente();
        msRDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRDocDaElab, SqlGiornaleRun(utente, FamigliaOrdVen(), oiAnno));
        if (!rs.RsVuoto(msRDocDaElab) || !RunConclusa(utente, FamigliaOrdVen(), 0)) {
            // Refused: nothing done, and the run says so in its error count too.
            AggiungiErroreOrd(0, MsgElaborazioniInterrotte());
            msgCom(MsgElaborazioniInterrotte(), QStringLiteral("&Ok"));
        } else {
            marca = std::make_unique<MarcaLockRun>(gsNomeConn);
            CancellaAppoggioTemp(utente, FamigliaOrdVen().idProgramma);
            if (!LeggiComuniOK(false)) {
                // Refused by its set-up (it has said why) before any order was selected: the
                // entry says why too. Without a reason of the set-up, its parameters could not
                // be saved.
                AggiungiErroreOrd(0, !msRifiutoAvvio.isEmpty()
                                         ? msRifiutoAvvio
                                         : QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni"));
                ScartaParametriRun(utente, FamigliaOrdVen(), oiAnno);
            } else {
                avanzamento = true;
                QString errore;
                // A counter sale cannot go on without its causal and its customer.
                if (LetCtrFatDocOrdErr(errore) && obEvACorrisp) {
                    msgCom(errore, QStringLiteral("&Ok"));
                    ScartaParametriRun(utente, FamigliaOrdVen(), oiAnno);
                } else {
                    msFase = QStringLiteral("Evasione Ordini vendita: Selezione Ordini vendita");
                    // The orders in their numbers' order, so that the documents the run makes do
                    // not depend on the engine.
                    const QString selezione =
                        PrepSqlSelOrd(obEvasManule, 0, 0).text() + SqlOrdineTestRun(FamigliaOrdVen(), obEvasManule);
                    msROrdTes = rs.ApriRs(DbConn, gsNomeConn, msROrdTes, selezione);
                    if (rs.RsVuoto(msROrdTes)) {
                        msgCom(QStringLiteral("Non ci sono Ordini vendita nell'intervallo"), QStringLiteral("&Ok"));
                        ScartaParametriRun(utente, FamigliaOrdVen(), oiAnno);
                    } else {
                        mgInElabEva.ImpostaMax(3 * rs.ContaRec(msROrdTes) + 1, 0);
                        rs.PrimoRec(msROrdTes);
                        mlPosAvanz = 1;
                        LockOrdini(esci);
                        // Stopped while taking the locks (an order in use that the user did not
                        // wait for, or one found fulfilled): nothing of the run exists.
                        const bool fermatoAlLock = esci;
                        mgInElabEva.Avanza(mlPosAvanz, QStringLiteral("Elaborazione Ordini"), true);
                        if (!esci)
                            RileggiTestateRun(rs, msROrdTes, selezione, FamigliaOrdVen(), utente);
                        mbEsciAlDocumento = false;
                        int32_t fermata = 0;
                        while (!esci && !rs.FineRs(msROrdTes)) {
                            mgInElabEva.Avanza(++mlPosAvanz, Variant::missing(), true);
                            fermata = rs.PosizioneRec(msROrdTes);
                            EvadiOrdine(esci);
                            rs.ProssimoRec(msROrdTes);
                        }
                        // "Esci" at a document another user holds comes before the order at hand
                        // wrote anything: that order and the ones after it were never begun. They
                        // are let go and the run ends as after its last order, its documents
                        // closed, leaving its user nothing to recover.
                        if (esci && mbEsciAlDocumento && !mbRipri) {
                            if (!msLocOrd.isEmpty() && goRsLock)
                                goRsLock->ChiudiRs(msLocOrd);
                            msLocOrd.clear();
                            LasciaTestateNonIniziate(rs, msROrdTes, fermata, FamigliaOrdVen(), utente, QStringLiteral("0"));
                            esci = false;
                        }
                        FineEvasione(esci);
                        if (fermatoAlLock)
                            ScartaParametriRun(utente, FamigliaOrdVen(), oiAnno);
                        // A run stopped once it held its orders (an error, or "Esci" at a
                        // document in use) leaves the orders and documents it was at for the
                        // recovery: it does not say it ended.
                        if ((!esci || fermatoAlLock) && UtilLibrary::LavoriIncerti() == incerti)
                            msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok"), Variant::missing(),
                                   Variant::missing(), Variant::missing(), 80, gbSuonaMsg, 600, Variant(int16_t(24)));
                    }
                }
            }
        }
    } catch (const VbError &e) {
        AggiungiErroreOrd(e.numero(), e.descrizione());
        MostraErroriRun([this] { msgCom(msErrori, QStringLiteral("&Ok")); },
                        [this](const VbError &w) { AggiungiErroreOrd(w.numero(), w.descrizione()); });
    }

    ErroriIgnorati ignora;
    Puntatore::imposta(Puntatore::Predefinito);
    if (avanzamento)
        ignora([&] { mgInElabEva.Termina(true); });
    ignora([&] { rs.ChiudiRs(msROrdTes); });
    msROrdTes.clear();
    ignora([&] { rs.ChiudiRs(msRDocDaElab); });
    msRDocDaElab.clear();
    mgRecs.reset();
}

void scEvaOrdVen::LockOrdini(bool &pbEsci)
{
    scDbRs &rs = recs();
    msFase = QStringLiteral("Evasione Ordini vendita: Lock testate Ordini vendita");
    mgInElabEva.Avanza(mlPosAvanz, QStringLiteral("Lock testate Ordini vendita"), true);
    QString chiave;
    bool presoFermata = false;
    mAltriDetentori.azzera();
    while (!rs.FineRs(msROrdTes)) {
        mgInElabEva.Avanza(++mlPosAvanz, Variant::missing(), true);
        const int16_t anno = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
        const int32_t num = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
        // Manual runs lock their orders too: the documents and movements of an order hang on its
        // lock, and the recovery lists them under it.
        presoFermata = false;
        int senzaDetentore = 0;
        while (!pbEsci) {
            QString utente, gestione = FamigliaOrdVen().gestione, varie;
            bool nuovo = true;
            const int16_t esito = LockDati(QStringLiteral("0"), FamigliaOrdVen().tipoLock, anno, num, nuovo, false,
                                           chiave, QStringLiteral("Il Ord"), utente, gestione, varie);
            if (esito == EsitoLock::Preso) {
                presoFermata = true;
                break;
            }
            // Nobody holds the order: the lock's write failed, and is tried again at once.
            const bool senzaChi = LockFallitoSenzaDetentore(esito, utente);
            if (senzaChi && ++senzaDetentore < TentativiLockSenzaDetentore)
                continue;
            if ((esito == EsitoLock::InUso || esito == EsitoLock::Duplicato) && !senzaChi) {
                mAltriDetentori.annota(anno, num, utente, msUtenteRun);
                if (msgCom(ordineInTesto(num, anno) + QStringLiteral(" in uso da ") + utente, QStringLiteral("Riprova"),
                           Variant(QStringLiteral("Esci"))) != 1)
                    pbEsci = true;
            } else {
                const ErroreCorrente err = UltimoErroreLock();
                AggiungiErroreOrd(UtilLib.NumErrore(err.numero),
                                  ordineInTesto(num, anno) + QStringLiteral(" errore nel loccaggio della testata fattura: ") +
                                      err.descrizione);
                pbEsci = true;
            }
        }
        if (goRsLock && !chiave.isEmpty())
            goRsLock->ChiudiRs(chiave);
        chiave.clear();
        // The state as it is now that the order is held: the selection was read before another
        // user's run, which this one may have waited for, fulfilled it.
        if (!pbEsci && uguali(StatoTestataAttuale(FamigliaOrdVen(), anno, num), QStringLiteral("E"))) {
            msgCom(QStringLiteral("Ord n.rif ") + QString::number(num) + QStringLiteral(" anno ") +
                       QString::number(anno) + QStringLiteral(" Già evaso. "),
                   QStringLiteral("&Ok"));
            // A range's selection takes no fulfilled order: read again once the run holds the
            // others, it leaves this one out and gives its lock back, and the run goes on with
            // the rest, as it would have after the other user's. The user's picks still name it.
            if (obEvasManule)
                pbEsci = true;
        }
        if (pbEsci) {
            SbloccaOrdini(rs.PosizioneRec(msROrdTes), presoFermata);
            return;
        }
        rs.ProssimoRec(msROrdTes);
    }
}

void scEvaOrdVen::SbloccaOrdini(int32_t plFermata, bool pbPresoFermata)
{
    scDbRs &rs = recs();
    msFase = QStringLiteral("Evasione Ordini vendita: Sblocco testate Ordini vendita dopo un errore in Lock");
    const QString utenteRun = menuClient().Utente();
    rs.PrimoRec(msROrdTes);
    // The orders before the stop, and the one at the stop when this run locked it (an order
    // found already fulfilled): the run leaves no lock of its own behind.
    while (!rs.FineRs(msROrdTes)) {
        const int32_t pos = rs.PosizioneRec(msROrdTes);
        if (pos > plFermata || (pos == plFermata && !pbPresoFermata))
            break;
        const int16_t anno = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
        const int32_t num = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
        QString chiave, utente, gestione = FamigliaOrdVen().gestione, varie;
        bool nuovo = true;
        const int16_t esito = LockDati(QStringLiteral("0"), FamigliaOrdVen().tipoLock, anno, num, nuovo, false, chiave,
                                       QStringLiteral("Il Ord"), utente, gestione, varie, true);
        if (esito == EsitoLock::Preso && uguali(utente, utenteRun)) {
            SbloccaDati(chiave, true);
        } else if (esito != EsitoLock::Assente) {
            // A failed test tells its cause; another user's lock has none (number 0, no text).
            const ErroreCorrente err = UltimoErroreLock();
            AggiungiErroreOrd(UtilLib.NumErrore(err.numero),
                              QStringLiteral("Errore nella riapertura del recordset di lock, Ordine n.rif ") +
                                  QString::number(num) + QStringLiteral(" anno ") + QString::number(anno) +
                                  QStringLiteral(" in uso da ") + utente + QStringLiteral(" : ") + err.descrizione);
        }
        if (goRsLock && !chiave.isEmpty())
            goRsLock->ChiudiRs(chiave);
        if (pos == plFermata)
            break;
        rs.ProssimoRec(msROrdTes);
    }
}

void scEvaOrdVen::EvadiOrdine(bool &pbEsci)
{
    // What a closing let go after its commit has done is told by the order's lines.
    mStatiRighePrima.clear();
    mRigheChiuseDalRun.clear();
    if (obSoloASaldo)
        mStatiRighePrima =
            StatiChiusuraRighe(FamigliaOrdVen(), recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger(),
                               recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong());
    EvadiRiprendendo(
        msErrori, miNumErrori, pbEsci,
        [&] {
            mbConflitto = false;
            evadiOrdine(pbEsci);
            return mbConflitto;
        },
        [&] { return riprendiOrdine(); },
        [&] { return lasciaOrdine(); },
        [&] {
            // The stop names the order, not only the row: the recovery takes it up.
            const int16_t anno = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
            const int32_t num = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
            AggiungiErroreOrd(0, MsgInterrottoDaAltroUtente(ordineInTesto(num, anno)));
        });
}

bool scEvaOrdVen::lasciaOrdine()
{
    const int16_t anno = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
    const int32_t num = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
    const DocumentiRun doc = documenti();
    // A settle-only closing takes the order's lock to "5" before its one transaction and to "6"
    // with its commit: at "5" nothing of the closing is committed, at "6" all of it is, and only
    // the header's state is owed, written here as the closing's end writes it.
    QString stadio = QStringLiteral("0");
    if (obSoloASaldo) {
        stadio = stadioLockDi(FamigliaOrdVen().tipoLock, anno, num, msUtenteRun);
        if (stadio != QLatin1String("0") && stadio != QLatin1String("5") && stadio != QLatin1String("6"))
            return false;
    }
    // The selection of the order's charges an automatic run refreshed for it is the run's alone;
    // a hand run's is the user's picks, kept for the user's next run.
    const bool lasciato = LasciaOrdineNonScritto(FamigliaOrdVen(), stadio, anno, num, msUtenteRun, &doc, [&] {
        if (!obEvasManule)
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM OrdVenEvaSpese WHERE Utente = ? AND Anno = ? AND NumRif = ?"),
                                {UtilLib.SqlPar(msUtenteRun, 8), UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3)});
        if (obSoloASaldo && msOrdAperto == QLatin1String("N"))
            StatoTestataDaRighe(FamigliaOrdVen(), anno, num);
    });
    if (!lasciato)
        return false;
    // A closing let go at "6" has closed the lines: they are named, the order is not "non evaso".
    AggiungiErroreOrd(0, MsgLasciatoDaAltroUtente(FamigliaOrdVen(), anno, num, obSoloASaldo, mStatiRighePrima, mRigheChiuseDalRun,
                                                  ordineInTesto(num, anno), mAltriDetentori.di(anno, num)));
    return true;
}

bool scEvaOrdVen::riprendiOrdine()
{
    scDbRs &rs = recs();
    const int16_t anno = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
    ErroriIgnorati ignora;
    while (LivelloTrans() > 0)
        ignora([] { AnnullaTrans(); });
    for (QString *k : {&msROrdDett, &msRDocDett, &msRDocLiv, &msROrdDettRil, &msROrdLivRil, &msRDocTes, &msRSaldoDett,
                       &msRSaldoLivRil, &msRSaldoDettRil, &msROrdDetAperti, &msROrdLivAperti, &msRUltRigDet,
                       &msRMovTes}) {
        if (!k->isEmpty())
            ignora([&] { rs.ChiudiRs(*k); });
        k->clear();
    }
    if (goRsLock)
        for (QString *k : {&msLocOrd, &msLocMov})
            if (!k->isEmpty())
                ignora([&] { goRsLock->ChiudiRs(*k); });
    msLocOrd.clear();
    msLocMov.clear();
    const bool ripreso = RiprendiDopoConflitto([&] { return riprendiOrdineTentativo(anno, num); });
    // The journal as the order's work left it: the run closes at its end the documents it lists,
    // and a later order joining one of them finds its row.
    msRDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRDocDaElab, SqlGiornaleRun(msUtenteRun, FamigliaOrdVen(), oiAnno));
    return ripreso;
}

EsitoRipresa scEvaOrdVen::riprendiOrdineTentativo(int16_t piAnno, int32_t plNumRif)
{
    scEvaOrdVen e;
    struct Fine {
        scEvaOrdVen &e;
        QSet<int32_t> &righeChiuse;
        ~Fine()
        {
            // The lines the try's closing committed are this run's.
            righeChiuse.unite(e.mRigheChiuseDalRun);
            ErroriIgnorati ignora;
            ignora([this] { e.mgInElabEva.Termina(true); });
            if (goRsLock)
                for (QString *k : {&e.msLocOrd, &e.msLocMov})
                    if (!k->isEmpty())
                        ignora([&] { goRsLock->ChiudiRs(*k); });
        }
    } fine{e, mRigheChiuseDalRun};
    if (!e.LeggiComuniOK(true, Variant(msUtenteRun)))
        return EsitoRipresa::Fallita;
    e.msDicIntentiVerif = msDicIntentiVerif;
    bool esci = false;
    if (obEvACorrisp) {
        // The counter sale's movement, when its header was made: its lock names the order. With
        // none, and the order's lines not yet taken, the order's work starts again as the run's
        // did, below.
        int16_t annoMov = 0;
        int32_t numMov = 0;
        QString detentore;
        MovimentoInterrotto(FamigliaOrdVen(), piAnno, Variant(plNumRif), annoMov, numMov, detentore);
        if (numMov > 0 || stadioLockDi(FamigliaOrdVen().tipoLock, piAnno, plNumRif, msUtenteRun) != QLatin1String("0")) {
            QString errori;
            e.riprendiCorrisp(piAnno, plNumRif, annoMov, numMov, errori, esci);
            if (!errori.isEmpty())
                return EsitoRipresa::Fallita;
            return riprendiOrdineFine(e, esci);
        }
    }
    // The document the order's work made or joined, when its header was complete: its lock, a
    // child of the order's at stage "1", says so.
    int16_t annoDoc = 0;
    int32_t numDoc = 0;
    {
        scDbRs l;
        const QString k = l.ApriRsPar(
            DbConn, gsNomeConn, QString(),
            QStringLiteral("SELECT Anno, NumReg FROM LockGest WHERE Tipo = ? AND PadreTipo = ? AND PadreAnno = ? AND "
                           "PadreNumReg = ? AND Utente = ? AND Stato IN ('1', '2')"),
            {UtilLib.SqlPar(msTipoLock, 8), UtilLib.SqlPar(FamigliaOrdVen().tipoLock, 8), UtilLib.SqlPar(piAnno, 2),
             UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(msUtenteRun, 8)},
            TipoRs::SolaLettura);
        if (!l.RsVuoto(k)) {
            annoDoc = l.LeggiCampo(k, QStringLiteral("Anno")).toInteger();
            numDoc = l.LeggiCampo(k, QStringLiteral("NumReg")).toLong();
        }
        l.ChiudiRs(k);
    }
    QString errori;
    e.RileggiDocEOrd(piAnno, plNumRif, annoDoc, numDoc, errori, msUtenteRun);
    if (!errori.isEmpty())
        return EsitoRipresa::Fallita;
    QString copia;
    e.LetCtrFatDocOrdErr(copia);
    if (obSoloASaldo) {
        e.LeggiValTestOrd(esci);
        // At "6" the closing of the lines is committed: only the order's state is left.
        if (!esci && e.stadioLockOrd() != QLatin1String("6"))
            e.EvadeDettSoloASaldo(esci);
        if (!esci)
            e.PostEvasioneDett(0, esci);
    } else if (numDoc > 0) {
        // The header is there: the lines the work left, then the order's charges and state.
        int16_t righe = 0;
        e.LeggiValTestOrd(esci);
        if (!esci)
            e.EvadoOrdDett(esci, righe, true);
        if (!esci)
            e.PostEvasioneDett(righe, esci);
    } else {
        // Nothing of the order's document was kept: its work starts again as the run's did.
        e.evadiOrdine(esci);
    }
    return riprendiOrdineFine(e, esci);
}

EsitoRipresa scEvaOrdVen::riprendiOrdineFine(scEvaOrdVen &e, bool pbEsci)
{
    if (pbEsci)
        return e.mbConflitto ? EsitoRipresa::Conflitto : EsitoRipresa::Fallita;
    // What the order's work lists (a line refused) is the run's.
    AccodaErroriDi(msErrori, miNumErrori, e.msErrori);
    return EsitoRipresa::Fatta;
}

void scEvaOrdVen::evadiOrdine(bool &pbEsci)
{
    try {
        scDbRs &rs = recs();
        LeggiValTestOrd(pbEsci);
        if (pbEsci)
            return;
        // An order the run cannot write right (its customer's account missing from the chart of
        // accounts; a selected line whose article is missing from the master: no document line,
        // stock row or release of the commitment could be written for it; a quantity or amount
        // past what the program keeps) is not fulfilled. It is listed among the run's errors and
        // let go before anything of it is written.
        QStringList mancanti;
        if (const QString conto = ErroreContoMancante(rs, msROrdTes, FamigliaOrdVen(), QStringLiteral("Cli"),
                                                      QStringLiteral("Ordine"), QStringLiteral("cliente"),
                                                      QStringLiteral("ordine non evaso"));
            !conto.isEmpty())
            mancanti << conto;
        // Nor is one in a currency whose rate the run was to be given and was not: its document or
        // movement would carry rate 0, and none of its lines could be converted.
        if (!obSoloASaldo)
            if (const QString cambio = ErroreCambioMancante(rs, msROrdTes, FamigliaOrdVen(), ogCambi,
                                                            QStringLiteral("Ordine"), QStringLiteral("ordine non evaso"));
                !cambio.isEmpty())
                mancanti << cambio;
        mancanti << ErroriRigheNonEvadibili(PrepSqlDettControllo(), FamigliaOrdVen(), QStringLiteral("Ordine"),
                                            QStringLiteral("ordine non evaso"));
        if (!mancanti.isEmpty()) {
            for (const QString &e : mancanti)
                AggiungiErroreOrd(0, e);
            if (!msLocOrd.isEmpty())
                SbloccaDati(msLocOrd, true);
            return;
        }
        if (!obEvasManule) {
            // The run's user's selection of the order's charges, refreshed in one unit before
            // the order's document exists: a recovery of the order finds it whole. Other users'
            // selections of the same order are theirs.
            const QString anno = UtilLib.SqlVal(rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")), 2);
            const QString num = UtilLib.SqlVal(rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")), 3);
            const QString utente = UtilLib.SqlVal(msUtenteRun, 8);
            DbConn.IniziaTransazione(gsNomeConn);
            try {
                DbConn.EseguiSql(gsNomeConn, QStringLiteral("DELETE FROM OrdVenEvaSpese WHERE OrdVenEvaSpese.Utente=") +
                                                 utente + QStringLiteral(" AND OrdVenEvaSpese.Anno=") + anno +
                                                 QStringLiteral(" AND OrdVenEvaSpese.NumRif=") + num);
                DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO OrdVenEvaSpese ( Utente, Anno, NumRif,Riga,Selez)"
                                                            " SELECT ") +
                                                 utente +
                                                 QStringLiteral(" AS MioUtente,OrdVenSpese.Anno, OrdVenSpese.NumRif, "
                                                                "OrdVenSpese.Riga,'S' as MioSelez FROM OrdVenSpese"
                                                                " WHERE OrdVenSpese.Anno=") +
                                                 anno + QStringLiteral(" AND OrdVenSpese.NumRif=") + num);
                DbConn.ConfermaTransazione(gsNomeConn);
            } catch (...) {
                ErroriIgnorati()([&] { DbConn.AnnullaTransazione(gsNomeConn); });
                throw;
            }
        }
        if (!obSoloASaldo && !obEvACorrisp) {
            EvadiOrdTesDoc(pbEsci);
            if (pbEsci)
                return;
        }
        int16_t righe = 0;
        if (obSoloASaldo)
            EvadeDettSoloASaldo(pbEsci);
        else if (obEvACorrisp)
            EvadeDettCorrisp(pbEsci, false);
        else
            EvadoOrdDett(pbEsci, righe, false);
        PostEvasioneDett(righe, pbEsci);
    } catch (const VbError &e) {
        AggiungiErroreOrd(e.numero(), e.descrizione());
        pbEsci = true;
    }
}
