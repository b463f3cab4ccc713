// Steps of the quote window that take up an interrupted quote fulfilment run. The quote's own
// lock (program "5") is re-read, then its child lock tells how far the run got with the quote:
// a target document (invoice, delivery note, sales order) whose header has no line yet goes
// whole when the run created it (one it joined is left as it was); one whose lines were being
// written, or whose purchase orders were being created, or that was being closed, is finished
// by the quote engine in recovery mode; a counter sale's movement is finished by the engine's
// counter-sale recovery. A settle-only run finishes its closing. A lock the run left under a
// quote whose own lock is gone is finished on its own.
// A document the run joined for several quotes is locked as the child of the quote writing into
// it, so the quote left unfinished is the one its lock leads to; a quote whose lines are under
// way with no document lock to lead to cannot be finished here and is not reported done.
//
// A resume that the engine refused or stopped leaves everything for another try: no lock, no
// journal row and no saved parameter is released then, and the row stays listed.
#include "commitments/com_lock.h"
#include "fulfilment/frame/cambio_mancante.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/crea_acq_preventivo.h"
#include "recovery/passi.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "recovery/passi_eva_comuni.h"

namespace {

const QString kGestione = QStringLiteral("5");

// What the engine does between re-reading the quote and closing it.
enum class Ripresa {
    Righe,          // the document's missing lines
    AcquistiERighe, // at "N": the purchase orders still to create or close, then the lines
    Acquisti,       // the purchase orders still to create or close, no document
    Corrispettivo,  // the counter sale's movement
    AcquistiECorrispettivo, // the purchase orders still to create or close, then the counter sale
    SoloASaldo,     // the settle-only closing of the lines
    Chiusura,       // nothing left on the lines: charges, state, release and closing only
};

struct Documento {
    QString tipo;  // the child lock's kind
    QString tabTes, tabDett, tabSpese;
};

Documento documento(const QString &tipo)
{
    if (testoUguale(tipo, QStringLiteral("F")))
        return {QStringLiteral("F"), QStringLiteral("FatTest"), QStringLiteral("FatDett"), QStringLiteral("FatSpese")};
    if (testoUguale(tipo, QStringLiteral("D")))
        return {QStringLiteral("D"), QStringLiteral("DdtTest"), QStringLiteral("DdtDett"), QStringLiteral("DdtSpese")};
    return {QStringLiteral("O"), QStringLiteral("OrdVenTest"), QStringLiteral("OrdVenDett"),
            QStringLiteral("OrdVenSpese")};
}

// The tables of the child as the run's documents are described.
DocumentiRun documentiRun(const Documento &d)
{
    return DocumentiRun{d.tabTes, d.tabDett, QString(), d.tabSpese, d.tipo, testoUguale(d.tipo, QStringLiteral("F"))};
}

// The child lock of that kind, re-read with the run's code; its key and year and number.
bool rileggiDocumento(RipristinoLock &r, const QString &tipo, QString *&chiave, int16_t &anno, int32_t &numero)
{
    bool ok = false;
    if (testoUguale(tipo, QStringLiteral("F"))) {
        ok = r.LeggiRecLockFat(kGestione);
        chiave = &r.msRsLockFat;
        anno = r.miAnnoFat;
        numero = r.mlNumFat;
    } else if (testoUguale(tipo, QStringLiteral("D"))) {
        ok = r.LeggiRecLockDDT(kGestione);
        chiave = &r.msRsLockDdt;
        anno = r.miAnnoDdt;
        numero = r.mlNumDdt;
    } else {
        ok = r.LeggiRecLockOrd(kGestione);
        chiave = &r.msRsLockOrd;
        anno = r.miAnnoOrd;
        numero = r.mlNumOrd;
    }
    return ok;
}

// Runs the quote engine in recovery mode for the lock's user on the quote miAnnoPadre /
// mlNumPadre. True when the run went through; otherwise the step is marked not done.
bool riprendi(RipristinoLock &r, Ripresa modo, int16_t annoDoc = 0, int32_t numDoc = 0, int16_t annoMov = 0,
              int32_t numMov = 0)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    r.mbAvanzElab = true;
    scEvaPrev e;
    if (!e.LeggiComuniOK(true, Variant(utente))) {
        r.miNonEseguito = 1;
        return false;
    }
    QString errori;
    e.RileggiDocEOrd(r.miAnnoPadre, r.mlNumPadre, annoDoc, numDoc, errori, utente, annoMov, numMov);
    if (!errori.isEmpty()) {
        AvvisoPasso(errori);
        r.miNonEseguito = 1;
        return false;
    }
    bool esci = false;
    int16_t righe = 0;
    e.LeggiValTestOrd(esci);
    // A settle-only run resumed at the quote's first stage may find a quote the run never
    // reached: one whose customer is not in the chart of accounts is listed and left as it was,
    // as the run leaves it; its lock goes with the run's closing.
    if (!esci && modo == Ripresa::SoloASaldo && e.RifiutaSenzaConto()) {
        e.FineEvasione(esci);
        return true;
    }
    if (!esci) {
        switch (modo) {
        case Ripresa::AcquistiERighe: e.RiprendiAcquistiERighe(esci, righe); break;
        case Ripresa::Acquisti: e.CreaAcq(esci, true); break;
        case Ripresa::Righe: e.EvadoPreDett(esci, righe, true); break;
        case Ripresa::Corrispettivo: e.RiprendiEvasioneCorrisp(esci); break;
        case Ripresa::AcquistiECorrispettivo: e.RiprendiAcquistiECorrisp(esci); break;
        case Ripresa::SoloASaldo: e.EvadeDettSoloASaldo(esci); break;
        case Ripresa::Chiusura: break;
        }
        e.PostEvasioneDett(righe, esci);
    }
    e.FineEvasione(esci);
    if (esci)
        r.miNonEseguito = 1;
    return !esci;
}

// Whether purchase orders hold lines made for the quote's lines.
bool acquistiDelPreventivo(int16_t anno, int32_t numero)
{
    return RigheTrovate(QStringLiteral("Select * from OrdAcqDett Where TipoProv = ") +
                        UtilLib.SqlVal(Variant(QStringLiteral("P")), 8) + QStringLiteral(" AND AnnoRifProv = ") +
                        UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumRifProv = ") +
                        UtilLib.SqlVal(Variant(numero), 3));
}

// Whether lines or size levels of the quote are marked as taken by a fulfilment that wrote
// (or was writing) them into a document and has not finished them.
bool righeInEvasione(int16_t anno, int32_t numero)
{
    const QString chiave = QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(Variant(anno), 2) +
                           QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(Variant(numero), 3) +
                           QStringLiteral(" AND FlagStato IN (") + UtilLib.SqlVal(Variant(QStringLiteral("4")), 8) +
                           QLatin1Char(',') + UtilLib.SqlVal(Variant(QStringLiteral("B")), 8) + QLatin1Char(',') +
                           UtilLib.SqlVal(Variant(QStringLiteral("D")), 8) + QLatin1Char(')');
    return RigheTrovate(QStringLiteral("Select * from PreVenDett") + chiave) ||
           RigheTrovate(QStringLiteral("Select * from PreVenLiv") + chiave);
}

// The child document of the run: a header without lines goes, the rest is finished; the child
// lock is released once its document is done. False when the step must stop.
bool figlioDocumento(RipristinoLock &r, const QString &tipo, const QString &stato)
{
    QString *chiave = nullptr;
    int16_t anno = 0;
    int32_t numero = 0;
    if (!rileggiDocumento(r, tipo, chiave, anno, numero)) {
        r.miNonEseguito = 1;
        return false;
    }
    const Documento d = documento(tipo);
    const QString tipoLock = d.tipo;
    if (testoUguale(stato, QStringLiteral("0"))) {
        // The header may have no line yet: one the run created goes with what was written with
        // it, one it joined is left as it was.
        LasciaDocSenzaRighe(documentiRun(d), anno, numero, r.cella(ColonneElenco::Utente), FamigliaPrev());
    } else if (testoUguale(stato, QStringLiteral("1")) || testoUguale(stato, QStringLiteral("2")) ||
               testoUguale(stato, QStringLiteral("N"))) {
        // Lines under way (after the purchase orders, at "N"), or the run's closing under way:
        // the engine writes what is missing and closes the run's documents, releasing their
        // locks. A document it could not close keeps its lock, and the row stays listed.
        const bool acquisti =
            testoUguale(stato, QStringLiteral("N")) && CreazioneAcquistiInCorso(r.miAnnoPadre, r.mlNumPadre);
        // A header the run made at rate 0, in a currency whose rate the run was to be given: none
        // of the quote's lines could ever be converted into it. Unless purchase orders were made
        // for the quote, it is undone as the run refuses such a quote, so that nothing of it is
        // left and the user can run again.
        const QString utente = r.cella(ColonneElenco::Utente);
        // With the quote's lines in it and the quote holding no rate either, the rest of them cannot
        // be converted at any rate: the quote's lines are given back and the document undone the
        // same way.
        if (!acquisti && !acquistiDelPreventivo(r.miAnnoPadre, r.mlNumPadre) &&
            AnnullaSeSenzaCambio(documentiRun(d), anno, numero, utente, FamigliaPrev(), r.miAnnoPadre, r.mlNumPadre)) {
            AvvisoPasso(MsgOrdineSenzaCambio(FamigliaPrev(), r.miAnnoPadre, r.mlNumPadre));
        } else {
            // With the quote's lines already in it, it takes the quote's rate and is finished.
            CambioDocDaOrdine(documentiRun(d), anno, numero, utente, FamigliaPrev(), r.miAnnoPadre, r.mlNumPadre);
            const bool faseAcquisti = testoUguale(stato, QStringLiteral("N"));
            if (!riprendi(r, faseAcquisti ? Ripresa::AcquistiERighe : Ripresa::Righe, anno, numero))
                return false;
            if (LockPresente(tipoLock, anno, numero)) {
                r.miNonEseguito = 1;
                return false;
            }
        }
    } else if (!testoUguale(tipo, QStringLiteral("F"))) {
        // A stage no step knows: the document is left as it is, and so is its lock.
        return true;
    }
    SbloccaDati(*chiave, true);
    return true;
}

void RiprEvaDocLock(RipristinoLock &r)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    if (!r.LeggiRecLockPre(kGestione)) {
        r.miNonEseguito = 1;
        return;
    }
    const QString tipo = r.cella(ColonneElenco::TipoMov);
    if (r.msStatoMov.isEmpty()) {
        // No document was begun for the quote; a counter sale marks the lines it takes before
        // its movement exists, and its recovery takes them again.
        if (RunACorrispettivo(utente, FamigliaPrev())) {
            // A counter sale buys for the quote's lines before it sells them, with no document to
            // lead the way: a creation the run left under way on this quote (lines marked to be
            // bought, an order still locked under it) is finished first, then the sale it was made
            // for. Purchase orders the quote already has say nothing of this run: a later quote of
            // the run, never reached, has them from an earlier one and is given back untouched.
            const bool acquisti = CreazioneAcquistiInCorso(r.miAnnoPadre, r.mlNumPadre);
            if (!riprendi(r, acquisti ? Ripresa::AcquistiECorrispettivo : Ripresa::Corrispettivo))
                return;
            // A purchase order the creation could not close keeps its lock, and the row stays.
            if (CreazioneAcquistiInCorso(r.miAnnoPadre, r.mlNumPadre)) {
                r.miNonEseguito = 1;
                return;
            }
        } else if (righeInEvasione(r.miAnnoPadre, r.mlNumPadre)) {
            // Lines taken by a document run, with no document lock left to lead to where they
            // were going: nothing here can finish them, so nothing is released.
            AvvisoPasso(QStringLiteral("Il preventivo n.rif ") + QString::number(r.mlNumPadre) +
                        QStringLiteral(" anno ") + QString::number(r.miAnnoPadre) +
                        QStringLiteral(" ha righe in evasione ma nessun documento bloccato a cui ricondurle") +
                        QStringLiteral("\r\n") + QStringLiteral("Ripristino non eseguito"));
            r.miNonEseguito = 1;
            return;
        }
    } else if (testoUguale(tipo, QStringLiteral("M"))) {
        if (!r.LeggiRecLockMMagRie(kGestione)) {
            r.miNonEseguito = 1;
            return;
        }
        const int16_t anno = goRsLock->LeggiCampo(r.msRsLockMovRie, QStringLiteral("Anno")).toInteger();
        const int32_t numero = goRsLock->LeggiCampo(r.msRsLockMovRie, QStringLiteral("NumReg")).toLong();
        // A movement the run made at rate 0, in a currency whose rate the run was to be given, can
        // never be posted as it is: with nothing of the quote in it, or with the quote's lines in
        // it while the quote holds no rate either, it is undone as the run refuses such a quote,
        // and the user told; with the quote's lines already in it, it takes the rate they were
        // worked at and is finished.
        r.mbAvanzElab = true;
        if (AnnullaMovSeSenzaCambio(anno, numero, utente, FamigliaPrev(), r.miAnnoPadre, r.mlNumPadre)) {
            SbloccaDati(r.msRsLockMovRie, true);
            AvvisoPasso(MsgOrdineSenzaCambio(FamigliaPrev(), r.miAnnoPadre, r.mlNumPadre));
        } else {
            CambioMovDaOrdine(anno, numero, utente, FamigliaPrev(), r.miAnnoPadre, r.mlNumPadre);
            // The counter-sale recovery posts the movement and releases its lock itself.
            if (!riprendi(r, Ripresa::Corrispettivo, 0, 0, anno, numero))
                return;
        }
    } else if (testoUguale(tipo, QStringLiteral("D")) || testoUguale(tipo, QStringLiteral("F")) ||
               testoUguale(tipo, QStringLiteral("O"))) {
        if (!figlioDocumento(r, tipo, r.msStatoMov))
            return;
    }
    ChiusuraRunRipresa(r, utente);
}

void RiprEvaDocSoloSaldo(RipristinoLock &r)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    if (!r.LeggiRecLockPre(kGestione)) {
        r.miNonEseguito = 1;
        return;
    }
    // At "6" the lines were closed already: the run goes on from the quote's state.
    const Ripresa modo = testoUguale(r.msStato, QStringLiteral("6")) ? Ripresa::Chiusura : Ripresa::SoloASaldo;
    if (!riprendi(r, modo))
        return;
    ChiusuraRunRipresa(r, utente);
}

// A lock of the run whose quote lock is gone: the quote itself was finished, so what is left is
// the lock's own document (lines written, closing owed; or a header without lines), the
// counter sale's movement, or the purchase orders the run was creating for the quote.
void RiprEvaFiglioOrfano(RipristinoLock &r)
{
    const QString utente = r.cella(ColonneElenco::Utente);
    r.miAnnoPadre = UtilLib.ValInt(Variant(r.cella(ColonneElenco::Anno)), true, true);
    r.mlNumPadre = UtilLib.ValLng(Variant(r.cella(r.config().colNumero)), true);
    const QString tipo = r.msTipoLock;
    const int16_t anno = UtilLib.ValInt(Variant(r.cella(ColonneElenco::AnnoMov)), true, true);
    const int32_t numero = UtilLib.ValLng(Variant(r.cella(ColonneElenco::Mov)), true);
    if (testoUguale(tipo, QStringLiteral("M"))) {
        if (!r.LeggiRecLockMMag(kGestione)) {
            r.miNonEseguito = 1;
            return;
        }
        // Lines already in a movement left at rate 0 give it the rate they were worked at.
        CambioMovDaOrdine(anno, numero, utente, FamigliaPrev(), r.miAnnoPadre, r.mlNumPadre);
        if (!riprendi(r, Ripresa::Corrispettivo, 0, 0, anno, numero))
            return;
    } else if (testoUguale(tipo, QStringLiteral("A"))) {
        // The creation re-reads the purchase orders' locks itself and closes the orders.
        if (!riprendi(r, Ripresa::Acquisti))
            return;
    } else {
        QString *chiave = nullptr;
        int16_t a = 0;
        int32_t n = 0;
        if (!rileggiDocumento(r, tipo, chiave, a, n)) {
            r.miNonEseguito = 1;
            return;
        }
        const Documento d = documento(tipo);
        if (LasciaDocSenzaRighe(documentiRun(d), anno, numero, utente, FamigliaPrev()))
            SbloccaDati(*chiave, true);
        else if (!riprendi(r, Ripresa::Chiusura, anno, numero))
            return;
    }
    // A lock the engine was to release and did not (a document whose closing failed, purchase
    // orders still open) keeps its row listed.
    if (LockPresente(tipo, anno, numero)) {
        r.miNonEseguito = 1;
        return;
    }
    ChiusuraRunRipresa(r, utente);
}

}  // namespace

FunzionePasso PassoEvaPreventivi(Passo p)
{
    switch (p) {
    case Passo::EvaDocLock: return RiprEvaDocLock;
    case Passo::EvaDocSoloSaldo: return RiprEvaDocSoloSaldo;
    case Passo::EvaFiglioOrfano:
    case Passo::MovOrfano: return RiprEvaFiglioOrfano;
    default: return {};
    }
}
