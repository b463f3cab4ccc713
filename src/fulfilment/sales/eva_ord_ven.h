// The sales-order fulfilment engine: one object per run or per recovery step. It holds the
// run's parameters (saved per user when a run starts, reloaded by a recovery step), builds the
// queries that select orders and lines, re-reads an interrupted step's order and document,
// settles each order's charges and state, closes the run's documents and keeps the run's
// error list. The recovery window drives it one step at a time; it asks the user only through
// the message seam.
//
// The run belongs to its user: the lock user a recovery passes to LeggiComuniOK, else the
// signed-in one. Selections, journal and saved parameters are that user's; a lock of anyone
// else is left alone.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "fulfilment/frame/appoggio_temp.h"
#include "fulfilment/frame/avvio_run.h"
#include "fulfilment/frame/corrispettivo.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "platform/db/dbrs.h"
#include "platform/listar.h"
#include "platform/variant.h"
#include "startup/avanz_elab.h"

struct RigaScrittaNonPiuScelta;

class scEvaOrdVen {
public:
    scEvaOrdVen();
    ~scEvaOrdVen();
    scEvaOrdVen(const scEvaOrdVen &) = delete;
    scEvaOrdVen &operator=(const scEvaOrdVen &) = delete;

    // ---- run parameters (saved) and mode flags ------------------------------------------
    int16_t oiAnno = 0;
    bool obEvasManule = false;
    VbDate otDataEvasione;
    QString osFattDocOrd;
    QString osTipoDocEva;
    QString osDoveDesLunga;
    bool obEvACorrisp = false;
    QString osMoneta;
    QString osCliDa, osCliA;
    QString osArticoloDa, osArticoloA;
    Variant ovDataConsDa, ovDataConsA;
    Variant ovDataRifDa, ovDataRifA;
    int32_t olNumRifDa = 0, olNumRifA = 0;
    Variant ovDataDocDa, ovDataDocA;
    int32_t olNumDocDa = 0, olNumDocA = 0;
    QString osPrefDoc;
    int16_t oiPerIvaMese = 0, oiPerIvaAnno = 0;
    QString osInDesc;
    bool obSoloASaldo = false;
    ListarColl ogCambi;
    QString osRegimeMargine;
    int16_t oiSplitPay = 0;
    int16_t miNumErrori = 0;
    QString msErrori;
    QString osDocEvaTipo;

    // ---- queries -------------------------------------------------------------------------
    Variant PrepSqlWhere();
    Variant PrepSqlSelOrd(bool pbJoinSel, int16_t piAnnoOrd, int32_t plNumRifOrd);
    Variant PrepSqlOrder();
    // piSegna 0 the line query, 1 the marking of the order's lines, 2 of its size levels.
    Variant PrepSqlDett(int16_t piSegna, bool pbRipri);
    // The line select (0, not a recovery) with only the columns the checks before an order read.
    QString PrepSqlDettControllo();
    Variant PrepSqlRilettOrdDett(const QString &psROrdDet);
    Variant PrepSqlRilettOrdDettLiv(const QString &psROrdDet);

    // ---- the full run ---------------------------------------------------------------------
    // Runs a whole fulfilment of the selected orders: options, saved parameters, selection,
    // order locks, each order, documents closed, error list shown. Everything it reports goes
    // to message windows and to the run's error list.
    void LanciaEvasioneOrdVen(bool pbDaOrdAperto);

    // ---- run and recovery steps ------------------------------------------------------------
    void FineEvasione(bool &pbEsci);
    // pvTerminaleMenu: the user of the interrupted run (recovery); missing: the signed-in one.
    bool LeggiComuniOK(bool pbRipri, const Variant &pvTerminaleMenu = Variant::missing());
    void RileggiDocEOrd(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t piAnnoDoc, int32_t plNumRifDoc,
                        QString &psErrori, const QString &psUtente, int16_t piAnnoRegMov = 0, int32_t plNumRegMov = 0);
    Variant LegDaOrdTes(const QString &psCosa);
    bool LetCtrFatDocOrdErr(QString &psErrore);
    void LeggiValTestOrd(bool &pbEsci);
    void PostEvasioneDett(int16_t piRigheCreate, bool &pbEsci);

    // ---- line steps ------------------------------------------------------------------------
    // The current order's lines and size levels into the target document's lines and levels,
    // one transaction per line and per level; pbRipri resumes what an interrupted step left.
    void EvadoOrdDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri);
    // The current order's selected lines closed without a document, in one transaction.
    void EvadeDettSoloASaldo(bool &pbEsci);
    // The counter sale of the current order: its lines staged into a stock movement instead of
    // a document, one transaction per line and per level, then the movement posted, the order's
    // state set and the movement's lock released. pbRipri takes up what an interrupted step left
    // under the movement of miAnnoMov/mlNumRegMov.
    void EvadeDettCorrisp(bool &pbEsci, bool pbRipri);
    // Removes the movement header current under psMovTes and releases its lock (psLocMov), in one
    // transaction. pbFatRiep: instead releases the run user's movement locks of the delivery
    // notes under psMovTes (movement number in field psCamNumMovim), stopping at the first one
    // not held. psLocMov is emptied; a failure goes to the run's error list.
    void CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, QString &psRidDocTest,
                            bool pbFatRiep, const QString &psCamNumMovim, const QString &psCamAnnoMovim);
    // The recovery of an interrupted counter sale of order piAnnoOrd/plNumRifOrd for the run of
    // psUtente, as one step: the run's parameters, the order and its movement (piAnnoMov and
    // plNumRegMov; 0: the one whose lock names the order as parent) taken back, the lines
    // finished, the movement posted, the order's state and locks settled, the run ended. A
    // movement that was never made leaves marked lines to a fresh pass. False when the step
    // could not start (the reason was shown or listed).
    bool RiprendiEvasioneCorrisp(const QString &psUtente, int16_t piAnnoOrd, int32_t plNumRifOrd,
                                 int16_t piAnnoMov = 0, int32_t plNumRegMov = 0);
    // The order line under psROrdDetAgg (the selection psROrdDet on it) gains pdTotQtaEvaDet
    // fulfilled and its state from its levels. psFlagStato, when given, is the line's progress
    // mark, written in the same edit, also where its quantity and state stay as they are.
    void ControllaDettaglioEvaso(const QString &psROrdDetAgg, const QString &psROrdDet, double pdTotQtaEvaDet,
                                 const QString &psFlagStato = QString());
    // The highest RigDet and RigLiv of the run's document plNumRif (0 when it has no lines).
    void CercaUltRigDetLiv(int32_t &plRigDet, int32_t &plRigLiv, int32_t plNumRif);
    // The personal settings of the line steps (descriptive rows, long-description placement,
    // dimension notes, pack divisor); read by LeggiComuniOK for a run and a recovery alike.
    void LeggiImpostazioniRighe();

    // ---- grouping of order headers ---------------------------------------------------------
    void CampiRotLeggi(scDbRs &pgRecs, const QString &psRid);
    void CampiRotNew2Old();
    Variant CampiRotDiversi();

    // ---- saved run parameters --------------------------------------------------------------
    Variant InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                              const Variant &pvValore, int16_t piTipo);
    Variant LeggiAppoggioTemp(const QString &psUtente, const QString &psPrg, const QString &psIdCampo, int16_t piTipo);
    Variant CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma);
    int16_t CreaAppoggioTemp();
    int16_t ImportaAppoggioTemp(const QString &psTerminaleMenu);

    // ---- what the run's frame exposes to its steps and its callers ------------------------
    // The run's user, fixed by LeggiComuniOK.
    const QString &UtenteRun() const { return msUtenteRun; }
    const QString &fase() const { return msFase; }
    scDbRs &recs();
    AvanzElab mgInElabEva;  // the run's progress; the caller may give it its window
    int32_t mlPosAvanz = 0;

    void AggiungiErroreOrd(long plNumero, const QString &psTesto);
    void EvadiSpese(bool &pbEsci);
    void CercaUltRigaSpese(int32_t &plUltRiga, int32_t plNumRif);
    void ChiudiDocumenti(QString &psRsDocDaElab, bool &pbEsci, AvanzElab &poAvanz);

    // Recordset keys and values the line steps share (set by the steps above).
    QString msROrdTes, msRDocTes, msRDocDaElab, msROrdDetAperti;
    QString msLocOrd, msLocMov;
    int16_t miAnnoMov = 0;
    int32_t mlNumRegMov = 0;
    QString msFase;
    // Why LeggiComuniOK refused the run, as it told the user: the run's error entry.
    QString msRifiutoAvvio;
    QString msGesTaglie;
    QString msTabTesta, msTabDett, msTabLiv, msTabSpese;
    QString msTipoLock;
    QString msMagCausaleRientro, msFattAccomp, msFattDocEvasione, msPrezzoDDT;
    QString msComeEva;
    std::array<QString, 5> msDescLibTest, msRigaDaEva;  // indices 1 to 4
    QString msMagCausale, msCauCorrisp, msCarScar, msMagCausaleDiBa, msMagScaricoComp, msDestCorrisp;
    QString msGruppoCliCorr, msMastroCliCorr, msContoCliCorr;
    QString msRagOrd, msOrdAperto;

    // Run option of the grouping search, read when a full run starts.
    QString msDicIntentiVerif;
    // Set by the run's launcher when it starts from an order being edited (saved with the run).
    bool mbDaOrdAperto = false;
    // Line-step settings (LeggiImpostazioniRighe).
    bool mbRigDescrEva = false;
    QString msRigDescrPos, msRigDescrSaldo, msRigDescrResiduo;
    bool mbStDesLunDaDoc = false;
    bool mbQtaDaDimen = false;
    QString msQtaDaDimUML, msQtaDaDimUMQ, msQtaDaDimUMC;
    QString msNotaDimensioniUML, msNotaDimensioniUMQ, msNotaDimensioniUMC;
    double mdQtaDimenRapp = 0;
    double mdDivPezziConf = 0;

private:
    // One order of a full run: header, charge selection, lines, closing of the order. Stopped by
    // a row another user changed or held, the order is taken up again (riprendiOrdine).
    void EvadiOrdine(bool &pbEsci);
    void evadiOrdine(bool &pbEsci);
    // The current order taken up again from a fresh read after a row another user changed or
    // held stopped its work, as the recovery takes up an interrupted order: a new engine in
    // recovery mode, up to ten tries. True when the order was finished and its lock released.
    bool riprendiOrdine();
    // The current order, not taken up, let go when nothing of it was committed: listed, its lock
    // and its refreshed charge selection gone (LasciaOrdineNonScritto). A settle-only closing is
    // let go committed whole or not at all, the header's state as its lines give it. True when
    // let go.
    bool lasciaOrdine();
    // The states of the order's lines before a settle-only closing (StatiChiusuraRighe).
    QMap<int32_t, QString> mStatiRighePrima;
    // The lines (RigLiv) whose settle-only closing this run committed, its take-ups' too: a
    // closing let go names these alone, not a line another user changed or added meanwhile.
    QSet<int32_t> mRigheChiuseDalRun;
    // One try of riprendiOrdine on the order (piAnno, plNumRif), run by a new engine.
    EsitoRipresa riprendiOrdineTentativo(int16_t piAnno, int32_t plNumRif);
    // How the try run by `e` ended (pbEsci: stopped), what it listed added to the run's list.
    EsitoRipresa riprendiOrdineFine(scEvaOrdVen &e, bool pbEsci);
    // The run's documents closed, tried again at once when a row another user changed or held
    // stops the closing.
    void chiudiDocumentiRiprovando(bool &pbEsci);
    // The order's target document: an open one with the same grouping keys, or a new header,
    // locked, filled from the order and journalled.
    void EvadiOrdTesDoc(bool &pbEsci);
    // The lock pass of a full run and, after a stop, the release of what it took.
    void LockOrdini(bool &pbEsci);
    void SbloccaOrdini(int32_t plFermata, bool pbPresoFermata);
    // Pieces of EvadiOrdTesDoc.
    // The open documents the order may join; with plNumDoc above 0, that one only.
    QString SqlDocAperto(double pdCambio, const QString &psLingua, int32_t plNumDoc = 0);
    // The new header's number (0 when none could be made), and the hold its lock gives.
    int32_t NuovaTestata(bool &pbEsci, QString &psLockDoc, PresaDoc &presa);
    // The document's lock: taken, or found held by the user (PresaDoc::Nessuna: not taken). On an
    // open document, PresaDoc::AltroLavoro: held by other work of the user, not to be joined.
    PresaDoc LockDocumento(bool &pbEsci, int32_t plNumDoc, QString &psLockDoc);
    // Whether the current order's line step writes any row into its document: the reference
    // rows that introduce it, or a selected line that gets a document line.
    bool ordineScriveNelDocumento();
    void ScriviTestataNuova(double pdCambio);
    void RiconciliaTestataUnita();
    // The joined document's lock (open under psLockDoc) becomes a child of the current order.
    void PassaLockDocAllOrdine(const QString &psLockDoc);
    QString NoteTestata(bool pbNuovo);  // answers the document type's sign
    void NotaOrdine(bool pbNuovo);
    void GiornaleDocumento(int32_t plNumDoc);
    void SpeseAutomatiche(int32_t plNumDoc, const QString &psSegno);
    // The counter sale's movement header for the current order, with its lock.
    void EvadiOrdTesMov(bool &pbEsci);
    // The levels of the current counter-sale line (rigaMov: it has its staged line), then the
    // line's closing; and the end of the counter sale (contaRighe: lines staged, 0 none).
    void livelliCorrisp(bool rigaMov);
    // The counter sale of order piAnnoOrd/plNumRifOrd taken up where its work was left, its
    // movement piAnnoMov/plNumRegMov (0: none was made): the order and the movement taken back
    // (psErrori: what could not be read), the lines finished, the movement posted, the order's
    // state and lock settled. A movement that was never made leaves marked lines to a fresh pass.
    void riprendiCorrisp(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t piAnnoMov, int32_t plNumRegMov,
                         QString &psErrori, bool &pbEsci);
    void fineCorrisp(int32_t contaRighe);
    MovimentoCorrisp movimento() const;

    // The grouping fields of one order header.
    struct CampiRot {
        std::array<QString, 24> testi;  // fields 1 to 24
        int16_t anno = 0;
        int32_t numRif = 0;
        QString scoPagSuDett, pdcDicIntenti;
    };

    QList<CampoSalvato> campiSalvati();
    // What the start of a full run checks before it writes anything.
    ControlloRun controlloRun() const;
    SelezioneRun selezione() const;
    DocumentiRun documenti() const;
    // Whether the run wrote rows for the current order into the current target document.
    bool documentoConRigheDellOrdine();
    // "E" when no article or valued line of the current order is open, "P" when some are and
    // some were fulfilled, empty when nothing was.
    QString statoOrdine();

    // One line of EvadoOrdDett (its rows and bookkeeping) and the closing of a line with levels.
    struct StatoRighe;
    // A reference row that introduces the order in its document.
    struct RigaRiferimento {
        QString formato;
        Variant nota;
        QString stampa;
        bool flagOrdine = false;
    };
    // The reference rows the current order is introduced by, as the settings give them.
    QList<RigaRiferimento> riferimentiOrdine();
    void rigaRiferimento(StatoRighe &st, const RigaRiferimento &r);
    void righeRiferimento(StatoRighe &st);
    bool riferimentiScritti(const StatoRighe &st);
    void rigaDescrittiva(StatoRighe &st, double residuo);
    void scriviRigaDoc(StatoRighe &st);
    void collegaRaee(StatoRighe &st);
    void contabilizzaRiga(StatoRighe &st);
    void evadiLivelli(StatoRighe &st);
    bool trovaRigaDoc(StatoRighe &st);
    bool lineaSenzaRigaDoc(const QString &psSel);
    bool rigaSenzaResto(const QString &psSel);
    double residuoRiga();
    // The current order's lines (and size levels) taken with "4", and its lock with them: a
    // recovery that finds the lock still at "0" knows they were never taken.
    void prendiRighe();
    // In a recovery of a hand-picked run: the lines the run took and never wrote that the user's
    // picks no longer name, given back free (the user is told), since nothing says any more what
    // they were to get.
    // With the document plNumDoc of a run into documents (or the movement plNumDoc of a counter
    // sale), a line with size levels whose document line (staged line) it wrote ("B") and none of
    // whose picks is left is ended too: completed from the levels it did, or, none done, its
    // document line removed and the line given back.
    void liberaRigheNonScelte(int32_t plNumDoc = 0);
    // One of those lines of the order (piAnno, plNumRif) ended; true when it was given back.
    bool chiudiRigaScrittaNonScelta(const RigaScrittaNonPiuScelta &r, int16_t piAnno, int32_t plNumRif,
                                    int32_t plNumDoc);
    // The stage of the order's lock row held under msLocOrd ("" when none is held), and its
    // rewrite (LockDati's answer; a failure raises the lock's error).
    QString stadioLockOrd();
    int16_t avanzaLockOrd(const char *psStato);

    std::unique_ptr<scDbRs> mgRecs;
    QString msROrdDett, msRDocDett, msRDocLiv, msROrdDettRil, msROrdLivRil, msRUltRigDet, msROrdLivAperti;
    QString msRSaldoDett, msRSaldoLivRil, msRSaldoDettRil;
    QString msROrdDettCorr, msROrdDettRilCorr, msRMovDettApp, msRMovLivApp, msRMovTes;
    QString msUtenteRun;
    bool mbRipri = false;
    // The user answered "Esci" at a document another user holds: the run stops before the order
    // at hand writes anything.
    bool mbEsciAlDocumento = false;
    // The error the work stopped on was a row another user changed or held.
    bool mbConflitto = false;
    // The other users the lock pass waited for, order by order.
    AltriDetentori mAltriDetentori;
    QString msRsAppoggio;
    CampiRot mCampiNew, mCampiOld;
};
