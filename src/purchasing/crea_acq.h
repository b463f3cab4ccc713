// Purchase orders created from the lines of one quote that are to be bought: for each line marked
// "N" the need test decides whether stock must be bought; the lines are grouped by the article's
// usual supplier into an open compatible purchase order of the run's year or a new one, priced
// from the supplier's article data, the costs, a promotion or a price list, posted to the
// ordered-from-suppliers progressives, and each purchase order is closed with its totals.
//
// Each quote line is bought in one transaction (its purchase line, level rows, ordered quantities
// and marks), so a line is bought whole or not at all. A bought line ends marked "4", taken by
// the run, so that the quote fulfilment's line step (fresh or resumed) still carries it into the
// target document. A resumed creation buys only the lines still marked "N" and closes the
// purchase orders its interrupted run left locked.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/variant.h"

class scCreaAcq {
public:
    scCreaAcq();
    ~scCreaAcq();
    scCreaAcq(const scCreaAcq &) = delete;
    scCreaAcq &operator=(const scCreaAcq &) = delete;

    bool obEsci = false;
    int16_t oiAnnoPrev = 0;
    int32_t olNumRifPrev = 0;
    bool obEvasManule = false;
    bool obSuDispon = false;
    int16_t oiNumErrori = 0;
    QString osErrori;
    int16_t oiCreAcq = 0;
    // The run's user: whose selection a manual run reads and whose purchase locks a resumed
    // creation may take again. Empty: the signed-in user.
    QString osUtenteRun;
    // A resumed creation: first closes the purchase orders the interrupted run left locked.
    bool obRipri = false;
    // The error the creation stopped on was a row another user changed or held.
    bool obConflitto = false;
    // The engine under which the run keeps its saved rows (AppoggioTemp.IdProgramma): when set,
    // each purchase line and order header the creation makes is noted there with it, so that a
    // recovery can take back what was bought for a line the user no longer picks
    // (acquisti_non_piu_scelti.h). Empty: nothing noted.
    QString osAppoggio;

    void LanciaCreaz();

    // The purchase price of the article in the order's currency and VAT treatment. An error ends
    // the search with 0: shown in a message box, or, when peErrore is given, kept there instead
    // (the run lists it and writes no line at a price it could not find). pbTrovato, when given,
    // tells whether a source gave a price at all (0 included): a search that found none returns
    // 0 too.
    double CercaListinoDettAcq(const QString &psQualeImporto, const QString &psIntTipo, const QString &psIntest,
                               int16_t piAnno, const QString &psArticolo, const QString &psListino,
                               const QString &psListIvato, const QString &psPrzIvato, const QString &psDataReg,
                               const QString &psMoneta, int16_t piNumDecMonGes, double pdFatConv, const QString &psUM,
                               double pdPercIva, QString &psSconto, QString &psModSconto, QString &psPrezzoSconto,
                               const Variant &pvFlagLivLis = Variant::missing(),
                               const Variant &pvLiv1 = Variant::missing(), const Variant &pvLiv2 = Variant::missing(),
                               VbError *peErrore = nullptr, bool *pbTrovato = nullptr);

    void AggiungiErroreCreaz(long plNumero, const QString &psTesto);

    const QString &fase() const { return msFase; }

private:
    // Need test and its lookups, on the current selection row.
    void CalcDispArt(double &pdDispon);
    void LeggiScortaMin(double &pdScortaMin);
    void LeggiArtFor();
    // The level codes of the current row as the article tables store them ("~ç~" for none).
    QString livelloRiga(int n);
    // What one unit of the current quote line is in stock units: 1 in the base unit, the sales
    // factor in the sales unit, else the purchase factor (a quote line in any other unit is
    // taken in the purchase unit, as its purchase line is).
    double fattoreInMagazzino();

    void CercaCreaTestAcq();
    bool creaTestata(const QString &magDest, const QString &listino, const QString &vettore,
                     const QString &scontoPag);
    bool prendiLock();
    void scriviNota();
    void ChiudiAcq();
    void chiudiAcqRimasti();
    // The orders chiudiAcqRimasti found without a line: the resumed creation adds to them what it
    // still buys; one it adds nothing to is a header the interrupted run made for lines no longer
    // to be bought (the user's picks replaced), and goes, as an order that never was: before the
    // creation numbers an order of its own, else at its end. Each keeps the interrupted run's lock
    // until then, so that a recovery after another stop still finds it as this creation's own.
    QList<std::pair<int16_t, int32_t>> mAcqSenzaRighe;
    void togliAcqSenzaRighe();

    void CreaDettAcq(int16_t &piRigaCreata, double pdDispon, double pdScortaMin);
    void CercaUltRigDetLiv();

    scDbRs &recs();
    QString utente() const;

    std::unique_ptr<scDbRs> mgRecs;
    QString msRTabAcq, msRPreDet, msRAcqTes, msLocTesAcq;
    QString msRAcqDett, msRAcqLiv, msRPreDetAgg, msRArtProgOrd, msRUltRig;
    QString msRArtProg, msRArtScorte, msRArtFor;
    QString msFase;
    int16_t miAnnoAcq = 0;
    VbDate mtDataCreaz;
    QString msGesTaglie;
    QString msTabTesta, msTabDett, msTabLiv, msTabSpese;
    QString msTipoLockAcq;
    QString msGruppoIvaAcq, msMastroIvaAcq, msContoIvaAcq;
    double mdDivPezziConf = 1;
    QString msFattDocAcq, msPrezziIvati, msMoneta;
    int16_t miNumDec = 2, miNumDecGest = 2;
    QString msOperatore;  // conversion operator of the order's currency
    int32_t mlNumRifAcq = 0;
    int16_t miAnnoTesAcq = 0;  // year of the order being filled (the run's, or a left-over's)
    int32_t mlRigDet = 0, mlRigLiv = 0;
};
