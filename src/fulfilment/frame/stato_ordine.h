// The state an order (or quote) takes once a run has fulfilled lines of it: "E" when none of
// its article or valued lines is open, "P" when some are open and some were fulfilled, none
// when nothing was fulfilled.
#pragma once

#include <QString>
#include <cstdint>

#include "commitments/impegni.h"
#include "platform/variant.h"

class scDbRs;
struct FamigliaOrdini;

// Whether the document (its lines table `psTabDettDoc`, year, number) holds rows written for
// the order of provenance kind `psTipoProv` ("O" a sales order, "P" a quote), year and number.
bool DocumentoConRigheDi(const QString &psTabDettDoc, int16_t piAnnoDoc, int32_t plNumDoc, const QString &psTipoProv,
                         int16_t piAnnoOrd, int32_t plNumOrd);
// Whether the order has lines fulfilled, in part or whole.
bool OrdineConRigheEvase(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
// Whether an article ("A") or valued ("M") line of the order is not fulfilled ("E").
bool OrdineConRigheAperte(scDbRs &prs, const FamigliaOrdini &famiglia, const Variant &pvAnno, const Variant &pvNumRif);
// "E", "P" or empty, as above.
QString StatoDaRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
// What the open lines of a sales or purchase order count in the recompute, posted ("A") or taken
// off ("D") in the caller's unit of work (ImpegniRigheAperte); rigLiv above 0: that line only.
// Nothing for any other family.
void ImpegniRigheAperteDi(const FamigliaOrdini &f, const QString &modo, int16_t anno, int32_t num, int32_t rigLiv = 0);
// The components causal and warehouse of a sales order (CausaleDistintaOrdine), read with the
// sales-order tables whatever family the caller has in use; both empty for any other family.
CausaleDistinta CausaleDistintaDi(const FamigliaOrdini &f, int16_t anno, int32_t num);
// Writes `stato` into the family's header row current under kTes, in one unit of work with what
// goes with it: an order that goes to "E" from any other state first drops what its open lines
// still commit. A fulfilled order counts for nothing in the recompute, and a run fulfils only
// article and valued lines, so a description or command line that carries a stock article (an
// order file may give it a quantity and values, and the order's posting counts it) would keep
// its commitment for good. Quotes commit nothing that is counted again: only their state is
// written.
void ScriviStatoOrdine(scDbRs &rs, const QString &kTes, const FamigliaOrdini &f, const QString &stato);
// The state the order's lines give it now (StatoDaRighe), written into its header when it differs
// from the stored one (ScriviStatoOrdine): what a settle-only closing let go after some of its
// lines leaves, as the closing of those lines alone would. Nothing when the lines give none or the
// header is gone; the caller keeps an open-ended order's state out.
void StatoTestataDaRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
// The header's state as stored now, not as a selection read before the run locked the order
// saw it: another user's run may have fulfilled the order while this one waited for its lock.
// Empty when the header is gone.
QString StatoTestataAttuale(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);
// Releases the order's lock held under `chiave` (SbloccaDati, which tells no failure) and says
// whether a lock of the order by `utenteRun` is still there: left in place, it would keep the
// order's document open at the run's closing with nothing said, over work left for the recovery.
bool SbloccaOrdineRimasto(QString &chiave, const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif,
                          const QString &utenteRun);
// Reads the run's selection of headers (`sql`) again under `chiave`, once the run holds the lock
// of every header it selected: another user's run, which this one may have waited for, may have
// changed them since the first reading (their state, what their lines delivered), and a header
// written back as first read would be taken for one changed under the run. A header the
// selection no longer finds gets its lock, the run user's (`utenteRun`), given back. The
// recordset stands on its first row.
void RileggiTestateRun(scDbRs &rs, QString &chiave, const QString &sql, const FamigliaOrdini &f,
                       const QString &utenteRun);
// Gives back the run user's locks of the headers of `chiave` from the row at position `daPos`
// to the last: the orders a run its user stopped ("Esci") had not begun. Only a lock still at
// the stage the run took it at (`stadioPreso`) goes, one under which nothing of its order was
// written; any other stays for the recovery.
void LasciaTestateNonIniziate(scDbRs &rs, const QString &chiave, int32_t daPos, const FamigliaOrdini &f,
                              const QString &utenteRun, const QString &stadioPreso);
