// The purchase-order fulfilment engine: one object per run or per recovery step. It turns the
// open lines of each purchase order into one goods-receipt stock movement (or, settle-only,
// closes them without goods), updates the order lines and header, the articles' ordered
// quantities and the supplier-article data, and keeps its run parameters per user so that a
// recovery step can resume an interrupted order. It asks the user only through the message
// seam.
//
// The run belongs to its user: the lock user a recovery passes to LeggiComuniOK, else the
// signed-in one. Picks, saved parameters and locks are that user's; a lock of anyone else is
// reported and left alone, and the order it guards is not worked on.
#pragma once

#include <QMap>

#include <QString>
#include <QList>
#include <QPair>
#include <cstdint>
#include <memory>

#include "fulfilment/frame/appoggio_temp.h"
#include "fulfilment/frame/avvio_run.h"
#include "fulfilment/frame/corrispettivo.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "platform/db/dbrs.h"
#include "platform/listar.h"
#include "platform/variant.h"
#include "startup/avanz_elab.h"

class scEvaOrdAcq {
public:
    scEvaOrdAcq();
    ~scEvaOrdAcq();
    scEvaOrdAcq(const scEvaOrdAcq &) = delete;
    scEvaOrdAcq &operator=(const scEvaOrdAcq &) = delete;

    // ---- run parameters (saved) ----------------------------------------------------------
    int16_t oiAnno = 0;
    bool obEvasManule = false;
    VbDate otDataEvasione;
    QString osFattDocAcq;
    QString osCauCarMer;
    QString osMoneta;
    QString osCliDa, osCliA;
    QString osArticoloDa, osArticoloA;
    Variant ovDataRifDa, ovDataRifA;
    int32_t olNumRifDa = 0, olNumRifA = 0;
    Variant ovDataDocDa, ovDataDocA;
    int32_t olNumDocDa = 0, olNumDocA = 0;
    QString osInDesc;
    bool obSoloASaldo = false;
    ListarColl ogCambi;
    QString osDocEvaPre, osDocEvaNum;
    Variant ovDocEvaDat;
    QString osMagCauProv;
    QString osSpeseCostoUltimo;
    bool obErrore = false;
    int16_t miNumErrori = 0;
    QString msErrori;

    // ---- run frame -------------------------------------------------------------------------
    // pvTerminaleMenu: the user of the interrupted run (recovery); missing: the signed-in one.
    bool LeggiComuniOK(bool pbRipri, const Variant &pvTerminaleMenu = Variant::missing());
    void RileggiDocEOrd(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t piAnnoDoc, int32_t plNumRifDoc,
                        QString &psErrori, const QString &psUtente, int16_t piAnnoRegMov, int32_t plNumRegMov);
    void LeggiValTestOrd(bool &pbEsci);
    // True when the current order's supplier account is not in the chart of accounts: the order
    // is then listed among the run's errors, and nothing of it may be written.
    bool RifiutaSenzaConto();
    // True when the run makes a goods receipt of the current order and its currency takes its
    // rate from the run, which was given none: the order is then listed among the run's errors,
    // and nothing of it may be written.
    bool RifiutaSenzaCambio();
    void PostEvasioneDett(int16_t piRigheCreate, bool &pbEsci);
    void FineEvasione(bool &pbEsci);

    // ---- saved run parameters --------------------------------------------------------------
    Variant InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                              const Variant &pvValore, int16_t piTipo);
    Variant LeggiAppoggioTemp(const QString &psUtente, const QString &psPrg, const QString &psIdCampo, int16_t piTipo);
    Variant CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma);
    int16_t CreaAppoggioTemp();
    int16_t ImportaAppoggioTemp(const QString &psTerminaleMenu);

    // ---- selection statements --------------------------------------------------------------
    Variant PrepSqlWhere();
    Variant PrepSqlSelAcq(bool pbJoinSel, int16_t piAnnoOrd, int32_t plNumRifOrd);
    Variant PrepSqlOrder();
    // piSegna 0 the line query, 1 the marking of the order's lines, 2 of their size levels.
    Variant PrepSqlDett(int16_t piSegna, bool pbRipri);
    // Opens under `psChiave` (a new key when empty) the order line, or size level, of the current
    // row of `psRAcqDet`, read again by its key; gives back the key.
    QString ApriRilettAcqDett(const QString &psChiave, const QString &psRAcqDet);
    QString ApriRilettAcqDettLiv(const QString &psChiave, const QString &psRAcqDet);

    // ---- full run ----------------------------------------------------------------------------
    void LanciaEvasioneAcqVen();
    void CampiRotLeggi(scDbRs &pgRecs, const QString &psRid);
    void CampiRotNew2Old();
    Variant CampiRotDiversi();

    // ---- lines -------------------------------------------------------------------------------
    void EvadoAcqDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri);
    void ControllaDettaglioEvaso(const QString &psRAcqDetAgg, const QString &psRAcqDet, Currency puTotQtaEvaDet);
    void EvadeDettSoloASaldo(bool &pbEsci);
    void CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, const QString &psRidDocTest,
                            bool pbFatRiep, const QString &psCamNumMovim, const QString &psCamAnnoMovim);

    // ---- what the frame exposes to its callers ---------------------------------------------
    const QString &UtenteRun() const { return msUtenteRun; }
    const QString &fase() const { return msFase; }
    scDbRs &recs();
    AvanzElab mgInElab;  // the run's progress; the caller may give it its window
    int16_t AnnoMov() const { return miAnnoMov; }
    int32_t NumRegMov() const { return mlNumRegMov; }

private:
    struct CampiRot {
        QString gruppoFor, mastroFor, contoFor, magazzDest, moneta;
    };
    // The three values of a received quantity (order currency, Lire, Euro), before VAT is taken out.
    struct Valori {
        Variant totale, lire, euro;
    };

    void AggiungiErroreAcq(long plNumero, const QString &psTesto);
    // Whether a purchase run of the user is still to finish: an order it locked, or the goods
    // receipt of a hand-picked run (which locks no order). Its saved parameters serve it.
    static bool RunInterrotta(const QString &psUtente);
    // In the recovery of a hand-picked run: the lines it took and never staged that the user's
    // picks no longer name, given back free (the user is told).
    void liberaRigheNonScelte();
    void EvadiAcquisto(bool &pbEsci);
    // The current order taken up again from a fresh read after a row another user changed or
    // held stopped its work, as the recovery takes up an interrupted order (a new engine in
    // recovery mode, up to ten tries). True when the order was finished and its locks released.
    bool riprendiOrdine();
    // The current order, not taken up, let go when nothing of it was committed: listed, its lock
    // gone (LasciaOrdineNonScritto); a closing without goods with the lines it closed whole, each
    // on its own, and the header's state as they give it. True when let go.
    bool lasciaOrdine();
    // An engine that takes up an order for the run that stopped on it: it tells nothing of its own.
    bool mbRipresaInterna = false;
    // The current order's lines are marked as taken by the run: a recovery finds them.
    bool mbRigheSegnate = false;
    // The order at hand was let go (lasciaOrdine): nothing more of it is done.
    bool mbLasciato = false;
    // The states of the order's lines before a settle-only closing (StatiChiusuraRighe).
    QMap<int32_t, QString> mStatiRighePrima;
    // The lines (RigLiv) whose settle-only closing this run committed, its take-ups' too: a
    // closing let go names these alone, not a line another user changed or added meanwhile.
    QSet<int32_t> mRigheChiuseDalRun;
    void EvadiAcqTesMov(bool &pbEsci);
    void AggArtFor();
    QList<CampoSalvato> campiSalvati();
    // What the start of a full run checks before it writes anything.
    ControlloRun controlloRun() const;
    Variant tes(const QString &campo);
    Variant dett(const QString &campo);
    // The whole-row values when the quantity is the row's own, else quantity x discounted price
    // rounded to the order currency; the Lira and Euro values at the rate of the receipt's header
    // (table: "OrdAcqDett" or "OrdAcqLiv").
    Valori valoriRicevuti(const QString &tabella, double pdQtaRic);
    // A row's conversion factor to the stock unit: 1 when it is 0 or less.
    static double fattore(const Variant &pvFatCon);
    // Lock pass and unlock pass of the full run.
    bool bloccaTestate(QString &psLockRun, QList<QPair<int16_t, int32_t>> &presi);
    void sbloccaTestate(QString &psLockRun, const QList<QPair<int16_t, int32_t>> &presi);
    // Line step pieces.
    void stageDettaglio(int32_t &plRigReg, double pdQtaRic);
    void aggiornaRigaOrdine(double pdQtaCont);
    void evadoLivelli(bool pbRipri, bool pbMagazzino);
    void fineLinea(bool pbMagazzino);
    int32_t ultimoRigReg();
    // The movement's posted rows.
    long long righeMovimento();
    // " WHERE" and the key of the current order's line plRigLiv (columns unqualified), each value
    // a "?" added to `parametri`.
    QString sqlRigaOrdine(ParametriSql &parametri, int32_t plRigLiv);
    // Settle-only: releases the still ordered remainder of the selection row's line or level.
    void rilasciaResiduo(const QString &psTab, const QString &psLiv1, const QString &psLiv2, double pdQtaEvasaLetta);
    // A line the run cannot write right (its article missing from the master, a quantity or
    // amount past what the program keeps) is listed in the run's errors and left open; true
    // when the current row of the selection `psRs` is such a line.
    bool rigaSenzaResto(const QString &psRs);
    bool rifiutaRigaNonEvadibile(const QString &psRs);
    // Finds those lines of the selection `psRs` (by RigLiv, with their error until it is
    // listed), and leaves the selection on its first row.
    void trovaRigheNonEvadibili(const QString &psRs);
    QMap<QString, QString> mRigheRifiutate;
    QString msRigaRifiutata;

    std::unique_ptr<scDbRs> mgRs;
    QString msUtenteRun;
    bool mbRipri = false;
    QString msRsApp;
    // Keys of recordsets.
    QString msRsTes, msRsDett, msRsDettAgg, msRsLivAgg, msRsMovTes, msRsMovDettApp, msRsMovLivApp;
    QString msRsLivAperti, msRsSaldo, msRsSaldoLiv, msRsSaldoDett, msRsArtFor;
    // Lock keys in goRsLock.
    QString msLockMov, msLockTes;
    // Whether the rows under those keys are this run's locks, to be released with the order.
    bool mbLockMov = false, mbLockTes = false;
    // The other users the lock pass waited for, order by order.
    AltriDetentori mAltriDetentori;
    QString msGesTaglie = QStringLiteral("N");
    int32_t mlNumRegMov = 0;
    int16_t miAnnoMov = 0;
    QString msFase;
    QString msOrdAperto = QStringLiteral("N");
    QString msProvCausale;
    QString msCarScarCau;
    QString msListDaAgg;
    int16_t miNumDec = 0;
    // The rate the current order's receipt rows are converted at (read with the order's lines).
    CambioRigheMov mCambioMov;
    int32_t mlPosAvanz = 0;
    CampiRot mrCampiRotNew, mrCampiRotOld;
};
