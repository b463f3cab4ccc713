// Steps of the purchase-order window that take up an interrupted purchase-order fulfilment run.
// The order's own lock (program "6") is re-read, with the goods-receipt movement lock the run
// took under it when there is one, and the purchase engine finishes the order in recovery mode
// for the lock's user: the goods receipt's missing rows, their posting, the order lines, the
// ordered quantities, the supplier data, the order's state and the release of its locks; or, for
// a settle-only run, the closing of the order's lines. A run locks its orders at "0" in both
// kinds of run, so the run's own saved settle-only flag tells which one resumes.
//
// A goods-receipt movement lock whose order lock is gone: its header goes when nothing was
// written or staged for it and no line of its order is still taken; a receipt whose rows are
// still staged, or whose order has lines the pass took and did not finish, is finished by the
// engine, and for a receipt posted whole the engine writes the order's state.
//
// A receipt the run created at rate 0, in a currency whose rate the run was to be given, with no
// row of an order line posted or staged, or with rows of its lines staged while the order holds no
// rate either, can never be posted: it is undone as the run refuses such an order (what the staged
// rows received given back, header, staged rows, lock, the marks on the order's lines), the order
// is left as it was before the run and the user is told. One into which rows of the order's lines
// were already staged or posted (at the order's own rate, with what the lines received) takes that
// rate and is finished.
//
// A resume that the engine refused or stopped leaves everything for another try: no lock and no
// saved parameter is released then, and the row stays listed.
#include "commitments/com_lock.h"
#include "fulfilment/frame/cambio_mancante.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"
#include "recovery/passi.h"
#include "recovery/passi_eva_comuni.h"

namespace {

const QString kGestione = QStringLiteral("6");

enum class Ripresa {
    SecondoIlRun,          // as the run's saved flag says: receipt lines or settle-only closing
    SoloASaldo,            // the settle-only closing of the lines
    SoloASaldoAggiornato,  // lines closed already: the order's state and release only
    RicevimentoRegistrato, // receipt posted whole: the order's state and release only
};

// Runs the purchase engine in recovery mode for the lock's user on the order miAnnoPadre /
// mlNumPadre (with its movement, when a year and number are given). True when the run went
// through; otherwise the step is marked not done.
bool riprendi(RipristinoLock &r, Ripresa modo, int16_t annoMov = 0, int32_t numMov = 0)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    r.mbAvanzElab = true;
    scEvaOrdAcq e;
    if (!e.LeggiComuniOK(true, Variant(utente))) {
        r.miNonEseguito = 1;
        return false;
    }
    QString errori;
    e.RileggiDocEOrd(r.miAnnoPadre, r.mlNumPadre, 0, 0, errori, utente, annoMov, numMov);
    if (!errori.isEmpty()) {
        AvvisoPasso(errori);
        r.miNonEseguito = 1;
        return false;
    }
    bool esci = false;
    int16_t righe = 0;
    e.LeggiValTestOrd(esci);
    const bool soloASaldo = modo == Ripresa::SoloASaldo || (modo == Ripresa::SecondoIlRun && e.obSoloASaldo);
    // A settle-only run resumed may find an order the run never reached: one whose supplier is
    // not in the chart of accounts is listed and left as it was, as the run leaves it; its lock
    // goes with the run's closing.
    if (!esci && soloASaldo && e.RifiutaSenzaConto()) {
        e.FineEvasione(esci);
        return true;
    }
    if (!esci) {
        if (soloASaldo)
            e.EvadeDettSoloASaldo(esci);
        else if (modo == Ripresa::SecondoIlRun)
            e.EvadoAcqDett(esci, righe, true);
        else if (modo == Ripresa::RicevimentoRegistrato)
            righe = 1;  // the posted receipt holds the lines the run created for the order
        e.PostEvasioneDett(righe, esci);
    }
    e.FineEvasione(esci);
    if (esci)
        r.miNonEseguito = 1;
    return !esci;
}

// A receipt left at rate 0 by a run that did not refuse its order (see AnnullaMovSeSenzaCambio)
// for the order (annoOrd, numOrd): undone, the user told, its lock left to the caller. False when
// it is not one.
bool annulla(RipristinoLock &r, int16_t annoMov, int32_t numMov, int16_t annoOrd, int32_t numOrd)
{
    r.mbAvanzElab = true;
    if (!AnnullaMovSeSenzaCambio(annoMov, numMov, r.cella(ColonneElenco::Utente), FamigliaOrdAcq(), annoOrd, numOrd))
        return false;
    AvvisoPasso(MsgOrdineSenzaCambio(FamigliaOrdAcq(), annoOrd, numOrd));
    return true;
}

void RiprEvaDocLock(RipristinoLock &r)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    if (!r.LeggiRecLockOrd(kGestione)) {
        r.miNonEseguito = 1;
        return;
    }
    int16_t annoMov = 0;
    int32_t numMov = 0;
    if (!r.msStatoMov.isEmpty()) {
        if (!r.LeggiRecLockMMagRie(kGestione)) {
            r.miNonEseguito = 1;
            return;
        }
        annoMov = goRsLock->LeggiCampo(r.msRsLockMovRie, QStringLiteral("Anno")).toInteger();
        numMov = goRsLock->LeggiCampo(r.msRsLockMovRie, QStringLiteral("NumReg")).toLong();
        if (annulla(r, annoMov, numMov, r.miAnnoPadre, r.mlNumPadre)) {
            SbloccaDati(r.msRsLockMovRie, true);
            ChiusuraRunRipresa(r, utente);
            return;
        }
        // Rows of the order already in a receipt left at rate 0: it takes the rate they were
        // worked at, and the engine finishes it.
        CambioMovDaOrdine(annoMov, numMov, utente, FamigliaOrdAcq(), r.miAnnoPadre, r.mlNumPadre);
    }
    // Without a movement lock the run may still have taken lines of the order (a settle-only
    // run makes no movement at all): the engine finishes what it had begun.
    if (!riprendi(r, Ripresa::SecondoIlRun, annoMov, numMov))
        return;
    ChiusuraRunRipresa(r, utente);
}

void RiprEvaDocSoloSaldo(RipristinoLock &r)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    if (!r.LeggiRecLockOrd(kGestione)) {
        r.miNonEseguito = 1;
        return;
    }
    // At "6" the lines were closed already: the run goes on from the order's state.
    if (!riprendi(r, testoUguale(r.msStato, QStringLiteral("6")) ? Ripresa::SoloASaldoAggiornato : Ripresa::SoloASaldo))
        return;
    ChiusuraRunRipresa(r, utente);
}

bool righe(const QString &tabella, int16_t anno, int32_t numero)
{
    return RigheTrovate(QStringLiteral("Select * from ") + tabella + QStringLiteral(" Where anno = ") +
                        UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" And NumReg = ") +
                        UtilLib.SqlVal(Variant(numero), 3));
}

// Whether lines of the order are still taken by a run (its mark neither "0" nor empty): the
// pass that took them stopped before it finished them.
bool righeOrdineInCorso(int16_t anno, int32_t numero)
{
    return RigheTrovate(QStringLiteral("Select * from OrdAcqDett Where Anno = ") + UtilLib.SqlVal(Variant(anno), 2) +
                        QStringLiteral(" And NumRif = ") + UtilLib.SqlVal(Variant(numero), 3) +
                        QStringLiteral(" And FlagStato <> ") + UtilLib.SqlVal(Variant(QStringLiteral("0")), 8) +
                        QStringLiteral(" And FlagStato <> ''"));
}

void RiprMovOrfano(RipristinoLock &r)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    if (!r.LeggiRecLockMMag(kGestione)) {
        r.miNonEseguito = 1;
        return;
    }
    const int16_t anno = UtilLib.ValInt(Variant(r.cella(ColonneElenco::AnnoMov)), true, true);
    const int32_t numero = UtilLib.ValLng(Variant(r.cella(ColonneElenco::Mov)), true);
    r.mbAvanzElab = true;
    // The order the row is listed under, which the movement was made for.
    const int16_t annoOrd = UtilLib.ValInt(Variant(r.cella(ColonneElenco::Anno)), true, true);
    const int32_t numOrd = UtilLib.ValLng(Variant(r.cella(r.config().colNumero)), true);
    // Rows already staged or posted into a receipt left at rate 0 give it the rate they were
    // worked at (never together with its undoing, which needs a receipt without them).
    CambioMovDaOrdine(anno, numero, utente, FamigliaOrdAcq(), annoOrd, numOrd);
    if (annulla(r, anno, numero, annoOrd, numOrd)) {
        // Undone as the run refuses its order: nothing of the receipt is left.
    } else if (righe(QStringLiteral("MovMagTes"), anno, numero)) {
        if (righe(QStringLiteral("MovMagDettApp"), anno, numero) || righeOrdineInCorso(annoOrd, numOrd)) {
            // Rows staged and not posted, all of them or the rest of a posting that stopped
            // midway, or order lines the pass had taken and not finished, with nothing staged
            // for them yet (a hand-picked run locks no order, so its receipts are all listed
            // here): the receipt is finished through the engine, on the order the row is listed
            // under, which closes those lines as the pass would have and releases the movement
            // lock with the receipt.
            r.miAnnoPadre = annoOrd;
            r.mlNumPadre = numOrd;
            if (!riprendi(r, Ripresa::SecondoIlRun, anno, numero))
                return;
            if (LockPresente(QStringLiteral("M"), anno, numero)) {
                r.miNonEseguito = 1;
                return;
            }
        } else if (!righe(QStringLiteral("MovMagDett"), anno, numero)) {
            DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from MovMagTes") + QStringLiteral(" Where anno = ") +
                                             UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" And NumReg = ") +
                                             UtilLib.SqlVal(Variant(numero), 3));
        } else {
            // Posted whole, and the run stopped before the order's state: the engine writes it
            // as the run would have and releases the movement lock in the same transaction, so
            // a run again, which finds nothing left to receive, is not needed to close the order.
            r.miAnnoPadre = annoOrd;
            r.mlNumPadre = numOrd;
            if (!riprendi(r, Ripresa::RicevimentoRegistrato, anno, numero))
                return;
            if (LockPresente(QStringLiteral("M"), anno, numero)) {
                r.miNonEseguito = 1;
                return;
            }
        }
    }
    SbloccaDati(r.msRsLockMov, true);
    ChiusuraRunRipresa(r, utente);
}

}  // namespace

FunzionePasso PassoEvaAcquisti(Passo p)
{
    switch (p) {
    case Passo::EvaDocLock: return RiprEvaDocLock;
    case Passo::EvaDocSoloSaldo: return RiprEvaDocSoloSaldo;
    case Passo::MovOrfano: return RiprMovOrfano;
    default: return {};
    }
}
