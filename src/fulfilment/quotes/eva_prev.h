// The quote fulfilment engine: one object per run or per recovery step. It holds the run's
// parameters (saved per user when a run starts, reloaded by a recovery step), builds the
// statements that select quotes and their lines, runs a whole fulfilment (selection, quote
// locks, target document header per quote, lines, charges, state), re-reads an interrupted
// step's quote and document, closes the run's documents with the footer totals and keeps the
// run's error list. It asks the user only through the message seam.
//
// The run belongs to its user: the lock user a recovery passes to LeggiComuniOK, else the
// signed-in one. Selections, journal and saved parameters are that user's; a lock of anyone
// else is left alone.
#pragma once

#include <QList>
#include <QPair>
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

class scEvaPrev {
public:
    scEvaPrev();
    ~scEvaPrev();
    scEvaPrev(const scEvaPrev &) = delete;
    scEvaPrev &operator=(const scEvaPrev &) = delete;

    // ---- run parameters (saved unless noted) ------------------------------------------------
    int16_t oiAnno = 0;
    bool obEvasManule = false;
    bool obSuDispon = false;
    VbDate otDataEvasione;
    QString osFattDocPre;
    QString osTipoDocEva;
    QString osDoveDesLunga;  // not saved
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
    int16_t oiSplitPay = 0;  // not saved
    int16_t oiCreAcq = 0;
    QString osDocEvaTipo;  // not saved: set by LeggiComuniOK
    int16_t oiNumErrori = 0;
    QString osErrori;

    // ---- statements ----------------------------------------------------------------------------
    Variant PrepSqlWhere();
    Variant PrepSqlSelPre(bool pbJoinSel, int16_t piAnnoOrd, int32_t plNumRifOrd);
    Variant PrepSqlOrder();
    // piSegna 0 the line select; 1 and 2 mark lines and levels "4"; 3 and 4 mark them "N".
    Variant PrepSqlDett(int16_t piSegna, bool pbRipri);
    // The line select (0, not a recovery) with only the columns the checks before an order read.
    QString PrepSqlDettControllo();
    Variant PrepSqlRilettPreDett(const QString &psRPreDet);
    Variant PrepSqlRilettPreDettLiv(const QString &psRPreDet);

    // ---- the whole run, and the steps a recovery drives ------------------------------------------
    void LanciaEvasionePrev();
    void FineEvasione(bool &pbEsci);
    // pvTerminaleMenu: the user of the interrupted run (recovery); missing: the signed-in one.
    bool LeggiComuniOK(bool pbRipri, const Variant &pvTerminaleMenu = Variant::missing());
    void RileggiDocEOrd(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t piAnnoDoc, int32_t plNumRifDoc,
                        QString &psErrori, const QString &psUtente, int16_t piAnnoRegMov = 0, int32_t plNumRegMov = 0);
    void CreaAcq(bool &pbEsci, bool pbRipri);
    void LeggiValTestOrd(bool &pbEsci);
    // True when the current quote's customer account is not in the chart of accounts: the quote
    // is then listed among the run's errors, and nothing of it may be written.
    bool RifiutaSenzaConto();
    // True when the run makes a document or movement of the current quote and its currency takes
    // its rate from the run, which was given none: the quote is then listed among the run's
    // errors, and nothing of it may be written.
    bool RifiutaSenzaCambio();
    void PostEvasioneDett(int16_t piRigheCreate, bool &pbEsci);
    bool LetCtrFatDocOrdErr(QString &psErrore);
    // Whether a counter sale's movement would get no causal it can be posted with: the check
    // above failed on the quote type or its causals (the reason in psMotivo). A missing
    // counter-sale customer account is not such a reason: a quote carries its own customer.
    bool CorrispSenzaCausale(QString &psMotivo);

    // ---- the quote-line steps (document lines, settle-only closing, counter sale) ----------------
    // pbLiberaNonScelte: a step begun afresh in a take-up first gives back the lines bought or
    // marked for the run that the user's picks no longer name, as a step carried on does.
    void EvadoPreDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri, bool pbLiberaNonScelte = false);
    // The current quote's work taken up where its document's lock stands at "N" (the quote's
    // lines marked to be bought): the purchase orders still under way created or closed, then the
    // line step, carried on when it had begun, begun afresh (reference rows first) when not.
    void RiprendiAcquistiERighe(bool &pbEsci, int16_t &piRigheCreate);
    void EvadeDettSoloASaldo(bool &pbEsci);
    void EvadeDettCorrisp(bool &pbEsci, bool pbRipri);
    // Adds the quantity fulfilled now to the quote line re-read under psRPreDetAgg and sets its
    // state: "E", or "P" in a hand-picked run while a size level of the line is still open.
    // psFlagStato, when given, is the line's progress mark, written in the same edit, also in an
    // open-ended quote whose quantities stay as they are.
    void ControllaDettaglioEvaso(const QString &psRPreDetAgg, const QString &psRPreDet, Currency puTotQtaEvaDet,
                                 const QString &psFlagStato = QString());
    // A recovery step of an interrupted counter sale: the movement and its lock come from the
    // movement's lock row (kind "M") whose parent is the current quote. pbNonPrese: the run may
    // not have reached the quote's lines yet (it was still buying for them), so with no line
    // taken and no movement the lines are sold afresh, as the run would have.
    void RiprendiEvasioneCorrisp(bool &pbEsci, bool pbNonPrese = false);
    // The current quote's counter sale taken up while the purchase orders it buys for were still
    // being created (lines marked to be bought, or an order still locked under the quote): the
    // creation carried on, then the sale, its lines taken afresh when it had not taken them.
    void RiprendiAcquistiECorrisp(bool &pbEsci);
    void CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, QString &psRidDocTest,
                            bool pbFatRiep, const QString &psCamNumMovim, const QString &psCamAnnoMovim);

    // ---- break fields of quote headers ----------------------------------------------------------
    void CampiRotLeggi(scDbRs &pgRecs, const QString &psRid);
    void CampiRotNew2Old();
    Variant CampiRotDiversi();

    // ---- saved run parameters ------------------------------------------------------------------
    Variant InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                              const Variant &pvValore, int16_t piTipo);
    Variant LeggiAppoggioTemp(const QString &psUtente, const QString &psPrg, const QString &psIdCampo, int16_t piTipo);
    Variant CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma);
    int16_t CreaAppoggioTemp();
    int16_t ImportaAppoggioTemp(const QString &psTerminaleMenu);

    // ---- what the run's frame exposes to its steps and its callers ------------------------------
    // The run's user, fixed by LeggiComuniOK (a full run: the signed-in one).
    const QString &UtenteRun() const { return msUtenteRun; }
    scDbRs &recs();
    AvanzElab mgAvanz;  // the run's progress; the caller may give it its window
    int32_t mlPosAvanz = 0;

    void AggiungiErrorePre(long plNumero, const QString &psTesto);
    void EvadiSpese(bool &pbEsci);
    void CercaUltRigaSpese(int32_t &plUltRiga, int32_t plNumRifDoc);
    void ChiudiDocumenti(QString &psRidDocDaElab, bool &pbEsci, AvanzElab &poAvanz);

    // Recordset keys and values the steps share.
    QString msRidPreTes, msRidDocTes, msRidDocDaElab, msRidPreDettAperte;
    QString msLocTesPre, msLocTesDoc, msLocMov;
    int32_t mlNumRegMov = 0;
    int16_t miAnnoRegMov = 0;
    QString msMovTes;
    QString msFase;
    // Why LeggiComuniOK refused the run, as it told the user: the run's error entry.
    QString msRifiutoAvvio;
    QString msGesTaglie, msComeEva;
    std::array<QString, 5> msDescLibTest, msRigaDaEva;  // indices 1 to 4
    QString msTabTes, msTabDett, msTabLiv, msTabSpese, msTipoLockDoc;
    QString msFattAccomp, msFattDocEvasione, msPrefRegIva, msPrezzoDDT, msInterno;
    QString msMagCausale, msCarScar;
    QString msRagOrd, msPrevAperto;
    QString msDicIntentiVerif;
    double mdDivPezziConf = 0;
    bool mbStDesLunDaDoc = false;
    QString msCauCorrisp, msCauDocPre, msDestCorr, msGruppoCliCorr, msMastroCliCorr, msContoCliCorr;

private:
    // In a recovery of a hand-picked run: the lines the run took and never wrote that the user's
    // picks no longer name, given back free (the user is told), since nothing says any more what
    // they were to get. Only under the quote's lock held for the run's user.
    // With the document plNumDoc of a run into documents (or the movement plNumDoc of a counter
    // sale), a line with size levels whose document line (staged line) it wrote ("B") and none of
    // whose picks is left is ended too: completed from the levels it did, or, none done, its
    // document line removed and the line given back.
    void liberaRigheNonScelte(int32_t plNumDoc = 0);
    // The lines marked to be bought ("N") that the recovery of the purchase creation gave back
    // free because the user's picks no longer name them: told with the lines liberaRigheNonScelte
    // gives back.
    QStringList mRigheNonComprate;
    struct RigaPre;
    void CercaUltRigDetLiv(int32_t &plRigDet, int32_t &plRigLiv, int32_t plNumRif);
    void EvadiPreTesMov(bool &pbEsci);
    // A reference row that introduces the quote in its document: the company parameter of its
    // format, its text, the personal setting of its printing, and whether it carries the flags.
    struct RigaRiferimento {
        const char *formato;
        QString nota;
        const char *stampa;
        bool flagOrdine;
    };
    // The reference rows of the current quote, as the settings give them.
    QList<RigaRiferimento> RiferimentiPreventivo();
    void RigheRiferimento(int32_t numDoc, int16_t &piRigheCreate, const QString &xmlGen);
    // Whether the current row of the line selection open under psSel gets a document line: a
    // manual pick that closes a line (and each of its picked levels) with nothing to fulfil
    // gets none.
    bool RigaSenzaResto(const QString &psSel);
    bool RigaConRigaDoc(const QString &psSel);
    // Whether the current quote's line step writes any row into its document: reference rows,
    // or a selected line that gets a document line.
    bool PreventivoScriveNelDocumento();
    void RigaDocumento(RigaPre &r);
    void AggiornaRigaPre(RigaPre &r);
    void LivelliDocumento(RigaPre &r);
    // The levels of the current counter-sale line; rigaMov: the line has its staged movement line.
    void LivelliCorrisp(bool rigaMov);
    void PostaMovimento(int32_t contaRighe);
    // The quote's counter-sale movement as the shared counter-sale pieces take it.
    MovimentoCorrisp movimento() const;
    // Keys of the quote-line steps' own recordsets.
    QString msRidPreDett, msRidDocDett, msRidDocLiv, msRidPreDettRil, msRidPreLivRil;
    QString msRPreDetCorr, msRPreDetCorrAgg, msRPreLivAgg, msRPreDetAperti, msMovDettApp, msMovLivApp;
    QString msRLivAperti, msRUltRig, msRPreDetSaldo, msRPreLivSaldo, msRPreDetSaldoAgg;

    // The break fields of one quote header, fields 1 to 25.
    struct CampiRot {
        std::array<QString, 25> testi;
    };

    // One quote of a full run: header, purchase orders, lines, charges, state. Stopped by a row
    // another user changed or held, the quote is taken up again (riprendiPreventivo).
    void EvadiPreventivo(bool &pbEsci);
    void evadiPreventivo(bool &pbEsci);
    // The current quote taken up again from a fresh read after a row another user changed or
    // held stopped its work, as the recovery takes up an interrupted quote: a new engine in
    // recovery mode, up to ten tries. True when the quote was finished and its lock released.
    bool riprendiPreventivo();
    // The current quote, not taken up, let go when nothing of it was committed: listed, its lock
    // gone (LasciaOrdineNonScritto). A settle-only closing is let go with the lines it closed
    // whole, each on its own, and the header's state as they give it. A counter sale is let go
    // only before its movement was made, a purchase creation only before it marked a line to be
    // bought. True when let go.
    bool lasciaPreventivo();
    // The states of the quote's lines before a settle-only closing (StatiChiusuraRighe).
    QMap<int32_t, QString> mStatiRighePrima;
    // The lines (RigLiv) whose settle-only closing this run committed, its take-ups' too: a
    // closing let go names these alone, not a line another user changed or added meanwhile.
    QSet<int32_t> mRigheChiuseDalRun;
    // One try of riprendiPreventivo on the quote (piAnno, plNumRif), run by a new engine.
    EsitoRipresa riprendiPreventivoTentativo(int16_t piAnno, int32_t plNumRif);
    // Whether the line step of the quote (year, number) took its lines into the current target
    // document: lines or levels of it still under way, or rows of it written there.
    bool righePrese(int16_t piAnnoPre, int32_t plNumPre);
    // Whether lines or levels of the quote (year, number) are marked as taken and not done.
    bool righeMarcate(int16_t piAnnoPre, int32_t plNumPre);
    void EvadiPreTesDoc(bool &pbEsci);
    void ScriviCampiTestata(bool pbNuova, double pdCambio);
    void ScriviNoteTestata(bool pbNuova);
    void ScriviGiornale(int32_t plNumDoc);
    void SpeseAutomatiche(int32_t plNumDoc);
    // The lock phase: each quote of the selection locked; on a stop the run's own locks given
    // back. False when the run stopped.
    bool BloccaPreventivi(bool &pbEsci);
    void SbloccaPresiDalRun();
    // The document's lock for the current quote (kind msTipoLockDoc, stage "0", the quote as
    // parent): the LockDati outcome, the holder in psUtente, and the hold it gives the run in
    // presa. A lock this run already holds counts as taken (on a new number, any lock of the
    // run's user); on an open document, other work of the user answers EsitoLock::InUso with
    // presa PresaDoc::AltroLavoro: not to be joined. A lock the run takes on a header it made
    // (pbNuova) is marked as such.
    int16_t BloccaDocumento(int32_t plNumDoc, QString &psUtente, bool pbNuova, PresaDoc &presa);
    // Makes the current quote the parent of the document's lock, open under msLocTesDoc, when
    // the run took it for an earlier quote. Whether the lock now belongs to the current quote.
    bool AdottaLockDocumento();
    QString SqlDocumentoAperto(double pdCambio, int32_t plNumDoc = 0);

    QList<CampoSalvato> campiSalvati();
    // What the start of a full run checks before it writes anything.
    ControlloRun controlloRun() const;
    SelezioneRun selezione() const;
    DocumentiRun documenti() const;
    // The run's personal settings (full run and recovery alike).
    void leggiImpostazioni();
    // Whether the run wrote rows for the quote (year, number) into the current target document:
    // lines of it, or its reference rows.
    bool documentoConRighe(int16_t piAnnoPre, int32_t plNumPre);
    // Whether the current target document holds rows of the quote: lines from it, or its
    // reference rows.
    bool righeDelPreventivoNelDocumento(int16_t piAnnoPre, int32_t plNumPre);
    // "E" when no article or valued line of the current quote is open, else "P".
    QString statoPreventivo();

    std::unique_ptr<scDbRs> mgRecs;
    QString msUtenteRun;
    bool mbRipri = false;
    // The error the work stopped on was a row another user changed or held.
    bool mbConflitto = false;
    // The current quote's counter sale made its movement's header, with its lock: once the lock
    // is gone, the sale has ended (its movement posted, or removed with nothing staged) and only
    // the quote's closing is left, which nothing else in the tables tells.
    bool mbMovCorrispFatto = false;
    // The user answered "Esci" at a document another user holds: the run stops before the quote
    // at hand writes anything.
    bool mbEsciAlDocumento = false;
    // A recovery found the current quote's lock gone: its run let the quote go, which it does only
    // once the quote's charges are carried and its state written.
    bool mbPreLasciato = false;
    QString msRidAppoggio;
    QList<QPair<int16_t, int32_t>> mPresiDalRun;  // quote locks this run took
    AltriDetentori mAltriDetentori;               // the other users the lock pass waited for
    QString msSegnoDoc;  // sign of the header's document type
    CampiRot mtRotNew, mtRotOld;
};
