// The quote fulfilment engine: one object per run or per recovery step. It turns the lines of
// one quote at a time into lines of the target document (invoice, delivery note or sales
// order), closes them as settled only, or stages them as a counter-sale stock movement that it
// then posts. Each quote line (and each of its size levels) is one unit of work: its rows and
// its progress flag are written in one transaction, so that a recovery step finishes exactly
// what an interruption left undone.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/db/dbrs.h"
#include "platform/listar.h"
#include "platform/variant.h"

class scEvaPrev {
public:
    scEvaPrev();
    ~scEvaPrev();
    scEvaPrev(const scEvaPrev &) = delete;
    scEvaPrev &operator=(const scEvaPrev &) = delete;

    // ---- run parameters and mode flags ------------------------------------------------------
    int16_t oiAnno = 0;
    bool obEvasManule = false;
    VbDate otDataEvasione;
    QString osFattDocPre;
    QString osTipoDocEva;
    QString osDoveDesLunga;
    bool obEvACorrisp = false;
    bool obSoloASaldo = false;
    QString osArticoloDa, osArticoloA;
    Variant ovDataConsDa, ovDataConsA;
    ListarColl ogCambi;
    QString osDocEvaTipo;  // "F", "B" or "O"
    QString osErrori;
    int16_t oiNumErrori = 0;

    // ---- statements over the current quote's lines --------------------------------------------
    // piSegna 0 the selection, 1 marks its lines "4", 2 their size levels "4", 3 and 4 "N".
    Variant PrepSqlDett(int16_t piSegna, bool pbRipri);
    Variant PrepSqlRilettPreDett(const QString &psRPreDet);
    Variant PrepSqlRilettPreDettLiv(const QString &psRPreDet);
    void AggiungiErrorePre(long plNumero, const QString &psTesto);

    // ---- quote lines ------------------------------------------------------------------------
    // The quote's lines into the target document's lines and levels.
    void EvadoPreDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri);
    // Adds the quantity fulfilled now to the quote line re-read under psRPreDetAgg and sets its
    // state: "E", or "P" in a hand-picked run while a size level of the line is still open.
    void ControllaDettaglioEvaso(const QString &psRPreDetAgg, const QString &psRPreDet, Currency puTotQtaEvaDet);
    // The quote's selected lines and levels closed as settled, without document lines.
    void EvadeDettSoloASaldo(bool &pbEsci);
    // The quote's lines staged as a counter-sale stock movement, then posted.
    void EvadeDettCorrisp(bool &pbEsci, bool pbRipri);
    // A recovery step of an interrupted counter sale: the movement and its lock come from the
    // movement's lock row (kind "M") whose parent is the current quote.
    void RiprendiEvasioneCorrisp(bool &pbEsci);
    void CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, QString &psRidDocTest,
                            bool pbFatRiep, const QString &psCamNumMovim, const QString &psCamAnnoMovim);

    scDbRs &recs();

    // Recordset keys and values of the run that the quote-line steps share.
    QString msRidPreTes;   // the current quote header (PreVenTest with Monete, FattDocumenti, PianoConti)
    QString msRidDocTes;   // the target document's header
    QString msFase;
    QString msGesTaglie;
    QString msTabTes, msTabDett, msTabLiv;
    QString msComeEva;
    std::array<QString, 5> msDescLibTest, msRigaDaEva;  // indices 1 to 4
    QString msPrevAperto = QStringLiteral("N");
    QString msCarScar;
    QString msCauCorr, msDestCorr, msGruppoCliCorr, msMastroCliCorr, msContoCliCorr;
    double mdDivPezziConf = 0;
    bool mbStDesLunDaDoc = false;
    int32_t mlNumRegMov = 0;
    int16_t miAnnoRegMov = 0;
    QString msMovTes, msLocMov;

private:
    struct RigaPre;
    struct LivelliRiga;
    void CercaUltRigDetLiv(int32_t &plRigDet, int32_t &plRigLiv, int32_t plNumRif);
    void EvadiPreTesMov(bool &pbEsci);
    // The run's personal settings a line step needs, read when the run's set-up left them unread.
    void LeggiImpostazioniRighe();
    void RigheRiferimento(int32_t numDoc, int16_t &piRigheCreate, const QString &xmlGen);
    void RigaDocumento(RigaPre &r);
    void AggiornaRigaPre(RigaPre &r);
    void LivelliDocumento(RigaPre &r, bool pbRipri);
    // The levels of the current counter-sale line; rigaMov: the line has its staged movement line.
    void LivelliCorrisp(bool rigaMov);
    void PostaMovimento(int32_t contaRighe);

    std::unique_ptr<scDbRs> mgRecs;
    QString msRidPreDett, msRidDocDett, msRidDocLiv, msRidPreDettRil, msRidPreLivRil;
    QString msRPreDetCorr, msRPreDetCorrAgg, msRPreLivAgg, msRPreDetAperti, msMovDettApp, msMovLivApp;
    QString msRLivAperti, msRUltRig, msRPreDetSaldo, msRPreLivSaldo, msRPreDetSaldoAgg;
    bool mbImpostazioniLette = false;
};
