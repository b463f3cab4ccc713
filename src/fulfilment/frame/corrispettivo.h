// The counter sale of an order (or quote): one stock movement made for the order instead of a
// document. Its header and lock, its staged lines and level rows, the removal of an empty
// header and the posting of what was staged: the pieces every engine's counter-sale step
// shares. The order's rows are read from the engine's line selection (columns named after the
// family's tables) and its header row (the family's header with its currency, `Monete.*`).
//
// A staged line is found again by its origin (TipoProv, the order's year, number and line),
// and a staged level row's figures are added to its line in the same unit of work, so a step
// that runs again after an interruption neither repeats nor loses what was staged.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/variant.h"

class scDbRs;
class ListarColl;
struct FamigliaOrdini;

// Where a counter sale puts the current order's movement, and what it needs of the run.
struct MovimentoCorrisp {
    const FamigliaOrdini *famiglia = nullptr;
    QString kTes;           // the order's header row with its currency
    int16_t anno = 0;       // the movement's year and number (set by the header's creation)
    int32_t numReg = 0;
    QString kMovTes;        // the header row made
    QString kLocMov;        // the movement's lock (in the lock recordsets)
};

// The header of the movement of the order at m.kTes, with its lock (the order's lock as its
// parent, year annoPadre). The rate: the order's own for Lira, Euro and EEC currencies, else
// the run's rate of the currency. The customer: the order's, or the counter-sale one when the
// order has none; none at all unless the causal's destination is "C". False when the header
// could not be made (the reason was shown, nothing is left of it).
bool CreaTestataCorrisp(scDbRs &rs, MovimentoCorrisp &m, int16_t annoPadre, const VbDate &data,
                        const QString &fattDoc, const QString &causale, const QString &destCausale,
                        const QString &gruppoCorr, const QString &mastroCorr, const QString &contoCorr,
                        const ListarColl &cambi);

// The rate the rows of the stock movement (anno, numReg) made for an order are converted at: the
// one its header holds, as a document's rows are converted at their document's. The header takes
// the run's rate for a currency outside the EEC, which may not be the order's own `cambioOrdine`:
// then `diverso`, and the order's stored Lira and Euro values are converted again at it. When
// the two agree the order's rate is used as the order holds it.
struct CambioRigheMov {
    Variant cambio;
    bool diverso = false;
};
CambioRigheMov CambioDelMovimento(int16_t anno, int32_t numReg, const Variant &cambioOrdine);

// Whether the header of the movement (anno, numReg) holds no causal: one made by a counter sale
// run on an order type without its counter-sale causal. Its posting cannot read it, and nothing
// of it was ever posted.
bool MovimentoSenzaCausale(int16_t anno, int32_t numReg);

// Gives such a header (m.anno, m.numReg) the counter-sale causal and the customer its creation
// gives it with that causal (see CreaTestataCorrisp), so that it can be posted. A header that
// has a causal is left as it is.
void CausaleAlMovimento(scDbRs &rs, const MovimentoCorrisp &m, const QString &causale, const QString &destCausale,
                        const QString &gruppoCorr, const QString &mastroCorr, const QString &contoCorr);

// The highest RigReg the movement's lines already have, staged or moved into the real table.
int32_t UltimoRigRegMov(int16_t anno, int32_t numReg);

// A new staged line (current row of kApp afterwards) for the order line at the current row of
// kSel: daEvadere of it, valued as the order line (whole) or priced again (part), net of its
// discounts and, on VAT-inclusive prices, of VAT, its Lira and Euro values at the rate of the
// movement's header. A line with size levels starts with no quantity or value: its levels add
// theirs.
void StageRigaMov(scDbRs &rs, const QString &kApp, const QString &kSel, const MovimentoCorrisp &m, int32_t rigReg,
                  double daEvadere, bool conLivelli);

// The values of the quantity q of an order row (table `tabella`, "…Dett" or "…Liv", current row
// of kRiga): its stored values when q is its whole quantity, else q priced again from its unit
// value and discounts, rounded to the currency's decimals and converted at `cambio` (the
// currency read from the header kTes).
void ValoriParte(scDbRs &rs, const QString &kRiga, const QString &tabella, Currency q, const QString &kTes,
                 const Variant &cambio, int numDec, int numDecGest, Variant &totale, Variant &lire, Variant &euro);

// A new staged level row for the level at the current row of kSel: q staged and q (in the
// order's unit) times its factor into stock, its values for q net of VAT on VAT-inclusive
// prices, its Lira and Euro values at the rate of the movement's header. When the line has its
// staged line (rigaStaged: its RigLiv, not empty) the row's figures, as written, are added to
// it. Runs inside the caller's unit of work.
void StageLivelloMov(scDbRs &rs, const QString &kLivApp, const QString &kSel, const MovimentoCorrisp &m,
                     Currency q, const Variant &rigaStaged);

// Removes the header of a movement that got no line and releases its lock, in one transaction;
// a failure leaves both and reaches the caller, whose step must stop there. m.kLocMov is emptied.
void CancellaTestataMov(scDbRs &rs, MovimentoCorrisp &m);

// The end of a counter sale that staged lines: what is staged posted under the movement's lock
// (advanced to "3" first), the order's state set (with righeAperte, "P" while an article or
// valued line is still open, else "E"; without it "E"; an open-ended order's, aperto, is left
// alone), the lock deleted. A posting that did not finish, or a lock that could not be deleted,
// raises an error and leaves the rest for a recovery, which can run this again.
void ConcludiCorrisp(scDbRs &rs, MovimentoCorrisp &m, bool aperto, bool righeAperte);

// The movement of an interrupted counter sale of the order (annoPadre, numPadre): its lock row
// whose parent is the order's lock. False when there is none.
bool MovimentoInterrotto(const FamigliaOrdini &f, int16_t annoPadre, const Variant &numPadre, int16_t &anno,
                         int32_t &numReg, QString &utente);

// On recovery: opens kApp on the staged line of the order line at the current row of kSel and
// stays on it. False when the line has none.
bool RiapriRigaMov(scDbRs &rs, QString &kApp, const QString &kSel, const MovimentoCorrisp &m);
