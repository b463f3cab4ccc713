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

struct FamigliaOrdini;

// Gives back free ("0"), with their size levels still taken, the lines of the order (or quote)
// (piAnno, plNumRif) of family `f` still taken ("4") for which the user psUtente has no pick
// left, in one unit. Lines the run wrote (levels still to write, "B") and lines picked again are
// left to the recovery, and so are those `psAltroScritto` names (a condition on the line, alias
// "d": what else the run may have written for it). Answers the display numbers (RigDet) of the
// lines given back.
QStringList LiberaRigheNonPiuScelte(const FamigliaOrdini &f, const QString &psUtente, int16_t piAnno, int32_t plNumRif,
                                    const QString &psAltroScritto = QString());

// What a recovery tells the user of the lines given back (`righe`, as LiberaRigheNonPiuScelte
// answers them) of the document `psDocumento` ("Ordine", "Preventivo", ...) (piAnno, plNumRif).
QString MsgRigheNonPiuScelte(const QString &psDocumento, int16_t piAnno, int32_t plNumRif, const QStringList &righe);
