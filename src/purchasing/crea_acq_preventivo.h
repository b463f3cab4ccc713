// The hand-over of one quote from the quote fulfilment to the purchase-order creation, the body
// of scEvaPrev.CreaAcq: the quote engine passes its run's options, the lock of the document it is
// producing and the statements that mark the lines (and levels) its selection takes; the
// creation's stop flag and errors come back.
//
// A fresh pass moves the document's lock to stage "N" and marks the lines "N" in one
// transaction, so a recovery that finds the stage finds the marks. A resumed pass (the recovery
// of a document lock left at "N") marks nothing again: the lines still "N" are bought, those
// bought ("4") are left for the line step, and a line left "B" by an older run is bought again
// only when no purchase line comes from it.
#pragma once

#include <QString>
#include <cstdint>

struct CreaAcqPreventivo {
    int16_t oiCreAcq = 0;
    bool obEvasManule = false;
    bool obSuDispon = false;
    int16_t annoPrev = 0;
    int32_t numRifPrev = 0;
    QString utenteRun;          // the run's user (empty: the signed-in one)
    QString *locTesDoc = nullptr;  // key in goRsLock of the document's lock; may be empty
    QString sqlSegnaDett;       // marks the selected lines "N"
    QString sqlSegnaLiv;        // marks their levels "N" (empty without size levels)
    bool *conflitto = nullptr;  // when given: whether the stop was a row another user changed or held
    // A hand-picked run's saved rows' engine (AppoggioTemp.IdProgramma): the creation notes there
    // what it buys, for a recovery to take back what a line no longer picked was bought.
    QString appoggio;
};

// Does nothing when oiCreAcq is 0. pbEsci takes the creation's stop flag; its errors are added
// to the caller's list (piNumErrori, psErrori) and psFase follows the hand-over's step.
void CreaAcqDaPreventivo(const CreaAcqPreventivo &p, bool &pbEsci, bool pbRipri, QString &psFase,
                         int16_t &piNumErrori, QString &psErrori);

// Whether the purchase-order creation for the quote had not finished: lines or levels still
// marked to be bought, or purchase orders it created still locked. Once it has finished, the
// document's lock still reads "N" while the line step works, and the line step's own marks must
// not be taken for the creation's.
bool CreazioneAcquistiInCorso(int16_t piAnnoPrev, int32_t plNumRifPrev);
