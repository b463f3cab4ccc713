// Steps of the sales window that finish an interrupted sales fulfilment run: the order's run
// resumed where it stopped (its document's lines, a counter sale's movement, or a settle-only
// closing), a document header the run created and that never got a line removed (one it joined
// left as it was), and a document whose orders are all done but which the run did not close,
// closed. A step that cannot finish leaves every lock, the journal and the saved parameters as
// they are, and its row stays for another try.
#include <memory>

#include "commitments/com_lock.h"
#include "fulfilment/frame/cambio_mancante.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "recovery/passi.h"
#include "recovery/passi_eva_comuni.h"

namespace {

const QString kGestione = QStringLiteral("3");

bool uguali(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

void avvisa(const QString &testo)
{
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           Variant::missing(), 1);
}

// The engine put back where the run left the row's order: the lock user's saved parameters,
// the order, the document (year above 0) and the journal. None when it refused (the user was
// told why).
std::unique_ptr<scEvaOrdVen> riapriRun(RipristinoLock &r, int16_t piAnnoDoc, int32_t plNumDoc,
                                       int16_t piAnnoMov = 0, int32_t plNumMov = 0)
{
    auto e = std::make_unique<scEvaOrdVen>();
    if (!e->LeggiComuniOK(true, Variant(r.msUtenteLock)))
        return nullptr;
    QString errori;
    e->RileggiDocEOrd(r.miAnnoPadre, r.mlNumPadre, piAnnoDoc, plNumDoc, errori, r.msUtenteLock, piAnnoMov, plNumMov);
    if (!errori.isEmpty()) {
        avvisa(errori);
        return nullptr;
    }
    return e;
}

// Whether the run's journal still lists the document: its closing did not go through.
bool nelGiornale(const QString &psUtente, int16_t piAnno, int32_t plNumRif)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                SqlGiornaleRun(psUtente, FamigliaOrdVen(), piAnno) + QStringLiteral(" AND NumReg = ") +
                                    UtilLib.SqlVal(plNumRif, 3),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool c = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return c;
}

// The rest of the order's run: the document's missing lines, the order's charges and state,
// the release of the order's lock, the closing of the run's documents. False when any of it
// failed or the document is still open: everything the run left stays for another try.
bool riprendiDocumento(RipristinoLock &r, int16_t piAnno, int32_t plNumRif)
{
    const auto e = riapriRun(r, piAnno, plNumRif);
    if (!e)
        return false;
    bool esci = false;
    int16_t righe = 0;
    e->LeggiValTestOrd(esci);
    if (esci)
        return false;
    QString copia;
    e->LetCtrFatDocOrdErr(copia);
    e->EvadoOrdDett(esci, righe, true);
    e->PostEvasioneDett(righe, esci);
    e->FineEvasione(esci);
    return !esci && !nelGiornale(r.msUtenteLock, piAnno, plNumRif);
}

// The document lock listed as the row's child (or as the row itself, for an orphan), re-read:
// its kind's tables, key, year and number.
struct FiglioDoc {
    DocumentiRun doc;
    QString *chiave;
    int16_t anno;
    int32_t numero;
};

std::optional<FiglioDoc> rileggiDocumento(RipristinoLock &r, bool pbFattura)
{
    if (pbFattura ? !r.LeggiRecLockFat(kGestione) : !r.LeggiRecLockDDT(kGestione))
        return std::nullopt;
    if (pbFattura)
        return FiglioDoc{DocumentiDaTipo(QStringLiteral("F")), &r.msRsLockFat, r.miAnnoFat, r.mlNumFat};
    return FiglioDoc{DocumentiDaTipo(QStringLiteral("D")), &r.msRsLockDdt, r.miAnnoDdt, r.mlNumDdt};
}

// A delivery note or invoice of the order's run: a header without lines ("0") goes when the run
// created it, and one the run joined is left as it was; a document whose lines were being
// written ("1") or which was being closed ("2") gets the rest of the run. Its lock is then
// released; at any other stage it stays. False: the step stops.
bool figlioDocumento(RipristinoLock &r, bool pbFattura)
{
    const auto f = rileggiDocumento(r, pbFattura);
    if (!f)
        return false;
    if (uguali(r.msStatoMov, "0")) {
        LasciaDocSenzaRighe(f->doc, f->anno, f->numero, r.msUtenteLock, FamigliaOrdVen());
    } else if (uguali(r.msStatoMov, "1") || uguali(r.msStatoMov, "2")) {
        // A header the run made at rate 0, in a currency whose rate the run was to be given: none
        // of the order's lines could ever be converted into it. It is undone as the run refuses
        // such an order, so that nothing of it is left and the user can run again.
        // With the order's lines already in it, it takes the order's rate and is finished.
        // With them in it and the order holding no rate either, the rest of them cannot be converted
        // at any rate: the order's lines are given back and the document undone the same way.
        if (AnnullaSeSenzaCambio(f->doc, f->anno, f->numero, r.msUtenteLock, FamigliaOrdVen(), r.miAnnoPadre,
                                 r.mlNumPadre)) {
            AvvisoPasso(MsgOrdineSenzaCambio(FamigliaOrdVen(), r.miAnnoPadre, r.mlNumPadre));
        } else {
            CambioDocDaOrdine(f->doc, f->anno, f->numero, r.msUtenteLock, FamigliaOrdVen(), r.miAnnoPadre,
                              r.mlNumPadre);
            if (!riprendiDocumento(r, f->anno, f->numero))
                return false;
        }
    } else {
        return true;
    }
    SbloccaDati(*f->chiave, true);
    return true;
}

// A counter sale's stock movement: the engine's recovery of a counter sale finishes it, posts
// it and releases its lock itself. A movement whose lock is still there was not finished.
// A movement the run made at rate 0, in a currency whose rate the run was to be given, can never
// be posted as it is: with nothing of the order in it, or with the order's lines in it while the
// order holds no rate either, it is undone as the run refuses such an order, and the user told;
// with the order's lines already in it, it takes the rate they were worked at and is finished.
bool figlioMovimento(RipristinoLock &r)
{
    if (!r.LeggiRecLockMMagRie(kGestione))
        return false;
    scDbRs &lock = CreaRsLock();
    const int16_t anno = UtilLib.ValInt(lock.LeggiCampo(r.msRsLockMovRie, QStringLiteral("Anno")), true, true);
    const int32_t numero = UtilLib.ValLng(lock.LeggiCampo(r.msRsLockMovRie, QStringLiteral("NumReg")), true);
    if (AnnullaMovSeSenzaCambio(anno, numero, r.msUtenteLock, FamigliaOrdVen(), r.miAnnoPadre, r.mlNumPadre)) {
        SbloccaDati(r.msRsLockMovRie, true);
        AvvisoPasso(MsgOrdineSenzaCambio(FamigliaOrdVen(), r.miAnnoPadre, r.mlNumPadre));
        return true;
    }
    CambioMovDaOrdine(anno, numero, r.msUtenteLock, FamigliaOrdVen(), r.miAnnoPadre, r.mlNumPadre);
    scEvaOrdVen e;
    if (!e.RiprendiEvasioneCorrisp(r.msUtenteLock, r.miAnnoPadre, r.mlNumPadre, anno, numero))
        return false;
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select Tipo from LockGest Where Tipo = 'M' AND Anno = ") +
                                    UtilLib.SqlVal(anno, 2) + QStringLiteral(" AND NumReg = ") + UtilLib.SqlVal(numero, 3),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool rimasto = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return !rimasto;
}

// A counter sale takes the order's lines (the order's lock at "4") before its movement exists:
// stopped in between, it left them taken and nothing sold, and no movement lock to lead to them.
// The engine's counter-sale recovery makes the movement and sells them from the picks still there
// (the lines the picks no longer name it gives back, with its message), as the run would have.
// Lines still taken afterwards, or a movement still locked under the order, were not finished.
bool movimentoMaiFatto(RipristinoLock &r)
{
    scEvaOrdVen e;
    if (!e.RiprendiEvasioneCorrisp(r.msUtenteLock, r.miAnnoPadre, r.mlNumPadre, 0, 0))
        return false;
    const QString chiave = QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(r.miAnnoPadre, 2) +
                           QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(r.mlNumPadre, 3) + QStringLiteral(" AND FlagStato IN (") +
                           UtilLib.SqlVal(QStringLiteral("4"), 8) + QLatin1Char(',') + UtilLib.SqlVal(QStringLiteral("B"), 8) +
                           QLatin1Char(',') + UtilLib.SqlVal(QStringLiteral("D"), 8) + QLatin1Char(')');
    return !RigheTrovate(QStringLiteral("Select RigLiv from OrdVenDett") + chiave) &&
           !RigheTrovate(QStringLiteral("Select RigLiv from OrdVenLiv") + chiave) &&
           !RigheTrovate(QStringLiteral("Select Tipo from LockGest Where Tipo = ") + UtilLib.SqlVal(QStringLiteral("M"), 8) +
                         QStringLiteral(" AND PadreTipo = ") + UtilLib.SqlVal(FamigliaOrdVen().tipoLock, 8) +
                         QStringLiteral(" AND PadreAnno = ") + UtilLib.SqlVal(r.miAnnoPadre, 2) +
                         QStringLiteral(" AND PadreNumReg = ") + UtilLib.SqlVal(r.mlNumPadre, 3));
}

void RiprEvaDocLock(RipristinoLock &r)
{
    if (!r.LeggiRecLockOrd(kGestione)) {
        r.miNonEseguito = 1;
        return;
    }
    const QString tipo = r.cella(ColonneElenco::TipoMov);
    if (!r.msStatoMov.isEmpty()) {
        bool fatto = true;
        if (uguali(tipo, "D") || uguali(tipo, "F"))
            fatto = figlioDocumento(r, uguali(tipo, "F"));
        else if (uguali(tipo, "M"))
            fatto = figlioMovimento(r);
        if (!fatto) {
            r.miNonEseguito = 1;
            return;
        }
    } else if (uguali(r.msStato, "4") && RunACorrispettivo(r.msUtenteLock, FamigliaOrdVen())) {
        if (!movimentoMaiFatto(r)) {
            r.miNonEseguito = 1;
            return;
        }
    }
    ChiusuraRunRipresa(r, r.msUtenteLock);
}

void RiprEvaDocSoloSaldo(RipristinoLock &r)
{
    if (!r.LeggiRecLockOrd(kGestione)) {
        r.miNonEseguito = 1;
        return;
    }
    // A settle-only run produces no document: none is re-read.
    const auto e = riapriRun(r, 0, 0);
    if (!e) {
        r.miNonEseguito = 1;
        return;
    }
    bool esci = false;
    e->LeggiValTestOrd(esci);
    if (esci) {
        r.miNonEseguito = 1;
        return;
    }
    QString copia;
    e->LetCtrFatDocOrdErr(copia);
    // At "6" the closing of the lines is committed: the run goes on from the order's state.
    if (!uguali(r.msStato, "6")) {
        e->EvadeDettSoloASaldo(esci);
        if (esci) {
            r.miNonEseguito = 1;
            return;
        }
    }
    e->PostEvasioneDett(0, esci);
    e->FineEvasione(esci);
    if (esci) {
        r.miNonEseguito = 1;
        return;
    }
    ChiusuraRunRipresa(r, r.msUtenteLock);
}

// A document lock of the run whose order's lock is gone: every order that wrote into the
// document finished its lines, and only the document's closing is left (or, for a header
// without lines, its removal when the run created it).
void RiprEvaFiglioOrfano(RipristinoLock &r)
{
    const bool fattura = uguali(r.msTipoLock, "F");
    if (!fattura && !uguali(r.msTipoLock, "D")) {
        avvisa(QStringLiteral("Per questo blocco non è previsto alcun ripristino") + QStringLiteral("\r\n") +
               QStringLiteral("Gestione ") + r.msGestione + QStringLiteral(" - Tipo ") + r.msTipoLock);
        r.miNonEseguito = 1;
        return;
    }
    const auto f = rileggiDocumento(r, fattura);
    if (!f) {
        r.miNonEseguito = 1;
        return;
    }
    if (uguali(r.msStatoMov, "0")) {
        LasciaDocSenzaRighe(f->doc, f->anno, f->numero, r.msUtenteLock, FamigliaOrdVen());
    } else {
        // The order the document names: the journal and the parameters are found through it.
        r.miAnnoPadre = UtilLib.ValInt(Variant(r.cella(ColonneElenco::Anno)), true, true);
        r.mlNumPadre = UtilLib.ValLng(Variant(r.cella(r.config().colNumero)), true);
        const auto e = riapriRun(r, f->anno, f->numero);
        bool esci = false;
        if (e)
            e->FineEvasione(esci);
        if (!e || esci || nelGiornale(r.msUtenteLock, f->anno, f->numero)) {
            r.miNonEseguito = 1;
            return;
        }
    }
    SbloccaDati(*f->chiave, true);
    ChiusuraRunRipresa(r, r.msUtenteLock);
}

}  // namespace

FunzionePasso PassoEvaVendite(Passo p)
{
    switch (p) {
    case Passo::EvaDocLock: return RiprEvaDocLock;
    case Passo::EvaDocSoloSaldo: return RiprEvaDocSoloSaldo;
    // A counter sale's movement lock goes before its order's, so a movement left on its own is
    // not a run's: it gets the message of a lock no step handles.
    case Passo::EvaFiglioOrfano:
    case Passo::MovOrfano: return RiprEvaFiglioOrfano;
    default: return {};
    }
}
