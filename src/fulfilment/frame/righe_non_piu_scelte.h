// The lines of a hand-picked run that its recovery can no longer reach. A hand-picked run's
// recovery finds the lines it took through the user's picks; when the user has picked again
// since the run stopped, the picks it made are gone, and so is the quantity each taken line was
// to get. A line the run took ("4") and never wrote has nothing of the run in it (no document or
// staged line, no fulfilled quantity, no commitment released): it is given back free, so that the
// user can pick it again, instead of staying taken by a run that no longer exists.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/variant.h"

struct FamigliaOrdini;

// Gives back free ("0"), with their size levels still taken, the lines of the order (or quote)
// (piAnno, plNumRif) of family `f` still taken ("4") for which the user psUtente has no pick
// left, or only picks that ask nothing (0, not settled), which a run does not take, in one
// unit. Lines the run wrote (levels still to write, "B") and lines picked again are left to the
// recovery, and so are those `psAltroScritto` names (a condition on the line, alias
// "d": what else the run may have written for it). Answers the display numbers (RigDet) of the
// lines given back. `psSegno` names the mark of a line taken: "N", a quote line marked to be
// bought by the run's purchase creation and not bought yet, is given back the same way.
QStringList LiberaRigheNonPiuScelte(const FamigliaOrdini &f, const QString &psUtente, int16_t piAnno, int32_t plNumRif,
                                    const QString &psAltroScritto = QString(), const QString &psSegno = QStringLiteral("4"));

// A line with size levels the run wrote ("B": its document line written, its levels still to
// do) for which the user has no pick left: nothing says any more what its levels not yet done
// were to get.
struct RigaScrittaNonPiuScelta {
    Variant rigLiv;
    QString rigDet;             // display number
    bool livelliFatti = false;  // some of its levels were done ("D") before the interruption
};

// Those lines of the order (or quote) (piAnno, plNumRif) of family `f`, for the user psUtente.
QList<RigaScrittaNonPiuScelta> RigheScritteNonPiuScelte(const FamigliaOrdini &f, const QString &psUtente,
                                                       int16_t piAnno, int32_t plNumRif);

// Ends one of them in one unit: the levels the run never reached are given back ("4" to "0");
// its document line (in psTabDoc, year piAnnoDoc, number plNumDoc in the column psColNumDoc,
// found by its provenance psTipoProv) goes when no level row of it was written, with the rows
// `psAltreRighe` names (a condition on the document's rows, given the line's RigLiv as "%1";
// empty: none); then, when some of its levels were done, `finisci` completes the line from them
// (its state, its marks "0"), else the line is given back free. Answers whether the line was
// given back whole. A counter sale's staged movement lines and level rows are such a document,
// numbered by "NumReg".
bool ChiudiRigaScrittaNonPiuScelta(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif,
                                   const RigaScrittaNonPiuScelta &riga, const QString &psTabDoc,
                                   const QString &psTabDocLiv, int16_t piAnnoDoc, int32_t plNumDoc,
                                   const QString &psTipoProv, const QString &psAltreRighe,
                                   const std::function<void()> &finisci,
                                   const QString &psColNumDoc = QStringLiteral("NumRif"));

// What a recovery tells the user of the lines given back (`righe`, as LiberaRigheNonPiuScelte
// answers them) of the document `psDocumento` ("Ordine", "Preventivo", ...) (piAnno, plNumRif).
QString MsgRigheNonPiuScelte(const QString &psDocumento, int16_t piAnno, int32_t plNumRif, const QStringList &righe);
