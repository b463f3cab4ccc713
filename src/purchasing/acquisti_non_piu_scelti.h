// What a hand-picked quote run bought for a quote line the user no longer picks. The run keeps,
// beside its saved parameters (AppoggioTemp, under its user and engine), a note of each purchase
// line it makes and of each purchase order header it numbers, written in the same unit of work
// as the row itself; the notes go with the saved parameters when the run is over. When the user
// picks anew before the recovery and a line the run bought is no longer picked, the recovery
// gives the line back free as it was before the run: the purchase line the run made for it goes
// too, with its ordered quantities and, when the order was the run's own and has nothing else,
// the order itself; otherwise a later run that is given the line again would buy it a second
// time. A purchase line anybody else has touched since (received in part or whole, taken by a
// run, closed, locked, its order closed) is nobody's to take back: it stays, as the user's own.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Notes, in the caller's unit of work, the purchase line (piAnnoAcq, plNumAcq, plRigLivAcq) made
// for the line plRigLivPrev of the quote (piAnnoPrev, plNumRifPrev).
void AnnotaRigaComprata(const QString &psUtente, const QString &psAppoggio, int16_t piAnnoPrev, int32_t plNumRifPrev,
                        int32_t plRigLivPrev, int16_t piAnnoAcq, int32_t plNumAcq, int32_t plRigLivAcq);
// Notes, in the caller's unit of work, a purchase order header the run numbered.
void AnnotaTestataCreata(const QString &psUtente, const QString &psAppoggio, int16_t piAnnoAcq, int32_t plNumAcq);

// The lines of the quote still taken ("4") by psUtente's run, with no pick of the user left that
// asks anything, for which the run noted a purchase line it made: each in one unit of work, the
// purchase line taken back (ordered quantities, level rows, the order's totals, or the order
// when it was the run's and has no line left) and the quote line with its levels given back
// free. Answers the display numbers of the lines given back.
QStringList TogliAcquistiNonPiuScelti(const QString &psUtente, const QString &psAppoggio, int16_t piAnnoPrev,
                                      int32_t plNumRifPrev);
