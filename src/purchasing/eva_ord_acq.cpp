// The engine's object, its start and end, the re-reading of an interrupted order, the order
// state after its lines, the run's error list and its saved parameters.
#include "purchasing/eva_ord_acq.h"

#include "commitments/com_lock.h"
#include "common/aiuto_client.h"
#include "fulfilment/frame/righe_non_evadibili.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/errori_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/stato_ordine.h"
#include "platform/db/dbconn.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/in_transazione.h"

namespace {

// The comparison ignores case but trims nothing: "s" equals "S", while "S " does not.
bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

scEvaOrdAcq::scEvaOrdAcq() = default;
scEvaOrdAcq::~scEvaOrdAcq() = default;

// The recordset holder is created on first use and then kept for the life of the engine. Each
// recordset key held in the members opened through it is meaningful only in this one object.
scDbRs &scEvaOrdAcq::recs()
{
    if (!mgRs)
        mgRs = std::make_unique<scDbRs>();
    return *mgRs;
}

// Reads the current row of the header recordset, so msRsTes must already be open, as
// RileggiDocEOrd leaves it.
Variant scEvaOrdAcq::tes(const QString &campo) { return recs().LeggiCampo(msRsTes, campo); }
Variant scEvaOrdAcq::dett(const QString &campo) { return recs().LeggiCampo(msRsDett, campo); }

bool scEvaOrdAcq::RunInterrotta(const QString &psUtente)
{
    return AltriOrdiniInterrotti(psUtente, FamigliaOrdAcq()) || MovimentiInterrotti(psUtente, FamigliaOrdAcq());
}

// The text and the count are passed together because FineEvasione decides by the count whether the
// text is shown. The value of msFase at the time of the call goes with the error, so set the phase
// before the work it describes.
void scEvaOrdAcq::AggiungiErroreAcq(long plNumero, const QString &psTesto)
{
    AccodaErroreRun(msErrori, miNumErrori, plNumero, psTesto, msFase, QStringLiteral(" (Evasione acquisti)"));
}

// Resets the error state, settles whose run this is, then loads or saves the parameters, and only
// after that starts the progress display. Callers must test the result: on false the work has
// stopped before the progress and the hourglass were started.
bool scEvaOrdAcq::LeggiComuniOK(bool pbRipri, const Variant &pvTerminaleMenu)
{
    msErrori.clear();
    miNumErrori = 0;
    obErrore = false;
    mbRipri = pbRipri;
    const QString corrente = menuClient().Utente();
    // The passed user counts only in a recovery and only when it is not empty. A normal run
    // ignores it and belongs to the signed-in user.
    msUtenteRun = pbRipri && !pvTerminaleMenu.isMissing() && !pvTerminaleMenu.text().isEmpty() ? pvTerminaleMenu.text()
                                                                                                 : corrente;
    int16_t esito = 0;
    if (pbRipri) {
        esito = ImportaAppoggioTemp(msUtenteRun);
    } else {
        // Rows a run left behind when it stopped before its end would refuse the new ones;
        // they are dropped unless a run of the user is still interrupted and needs them.
        if (!RunInterrotta(msUtenteRun))
            CancellaAppoggioTemp(msUtenteRun, FamigliaOrdAcq().idProgramma);
        esito = CreaAppoggioTemp();
    }
    if (esito > 0)
        return false;

    // Anything other than S in either case, an empty or absent setting included, becomes N, so
    // later code has just two values to test.
    msGesTaglie = uguali(menuClient().LeggiParam(QStringLiteral("Mag.GesTaglie"), Variant(QString())).text(),
                         QStringLiteral("S"))
                      ? QStringLiteral("S")
                      : QStringLiteral("N");
    // This lookup must follow the import above: in a recovery osCauCarMer is filled from the saved
    // parameters. The variable prov goes in holding the field name and is read back after the
    // call.
    Variant prov(QStringLiteral("Prov"));
    DecodCampi(QStringLiteral("MagCausale"), Variant(osCauCarMer), prov);
    msProvCausale = prov.text();

    mgInElab.Avvia(0, QStringLiteral(" Evasione Acquisti"), 0, true, true, 24, QStringLiteral(" Evasione Acquisti"), 2,
                   true);
    Puntatore::imposta(Puntatore::Clessidra);
    mgInElab.ImpostaOpzioni(false, true, 16);
    mgInElab.Avanza(0, QStringLiteral("Evasione Acquisti in corso"), true);
    return true;
}

void scEvaOrdAcq::RileggiDocEOrd(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t, int32_t, QString &psErrori,
                                 const QString &, int16_t piAnnoRegMov, int32_t plNumRegMov)
{
    psErrori.clear();
    scDbRs &rs = recs();
    msRsTes = rs.ApriRs(DbConn, gsNomeConn, msRsTes, PrepSqlSelAcq(false, piAnnoOrd, plNumRifOrd).text());
    if (rs.RsVuoto(msRsTes))
        psErrori = QStringLiteral("Manca la testata dell'ordine n.") + QString::number(piAnnoOrd) + QLatin1Char('/') +
                   QString::number(plNumRifOrd);
    QString utente, gestione, varie;
    bool nuovo = true;
    // A movement number of 0 skips the lock altogether. Otherwise the flag is true only when the
    // lock was obtained, which later keeps PostEvasioneDett from releasing a lock this run does
    // not hold.
    if (plNumRegMov != 0)
        mbLockMov = LockDati(QStringLiteral("0"), QStringLiteral("M"), piAnnoRegMov, plNumRegMov, nuovo, false, msLockMov,
                             QStringLiteral("Movimenti di magazzino"), utente, gestione, varie, true) == EsitoLock::Preso;
    mlNumRegMov = plNumRegMov;
    // The staged rows and the posting belong to the header: its year is the movement lock's.
    miAnnoMov = piAnnoRegMov;
}

// Has three outcomes: no lock row, and the order goes on without one; a lock held by the run's
// user, which is taken over; anything else, which is listed as an error and sets pbEsci. The flag
// is never reset to false here, so the caller must initialise it.
void scEvaOrdAcq::LeggiValTestOrd(bool &pbEsci)
{
    msOrdAperto = uguali(tes(QStringLiteral("OrdAcqTes.OrdAperto")).text(), QStringLiteral("S")) ? QStringLiteral("S")
                                                                                      : QStringLiteral("N");
    const int16_t anno = tes(QStringLiteral("OrdAcqTes.Anno")).toInteger();
    const int32_t num = tes(QStringLiteral("OrdAcqTes.NumRif")).toLong();
    QString utente, gestione, varie;
    bool nuovo = true;
    const int16_t esito = LockDati(QStringLiteral("0"), QStringLiteral("A"), anno, num, nuovo, false, msLockTes,
                                   QStringLiteral("Il Doc"), utente, gestione, varie, true);
    if (esito == EsitoLock::Assente)
        return;
    // The holder is compared with the run's user, not the signed-in one, so that a recovery
    // started by someone else still recognises the locks of the interrupted run.
    if (esito == EsitoLock::Preso && uguali(utente, msUtenteRun)) {
        mbLockTes = true;
        return;
    }
    obErrore = true;
    AggiungiErroreAcq(0, QStringLiteral("Errore nella riapertura del recordset di lock, Movimento n.rif ") +
                             QString::number(num) + QStringLiteral(" anno ") + QString::number(anno) +
                             QStringLiteral(" in uso da ") + utente + QStringLiteral(" : "));
    // Another user's lock is theirs: the order is left alone and its lock row untouched.
    pbEsci = true;
    if (goRsLock && !msLockTes.isEmpty())
        goRsLock->ChiudiRs(msLockTes);
    msLockTes.clear();
}

// Closes the work on one order: writes its state, releases its locks, then drops the recordset
// keys so that the next order starts with empty ones. It needs the header row still open, because
// the order's year and number are read from it.
void scEvaOrdAcq::PostEvasioneDett(int16_t piRigheCreate, bool &pbEsci)
{
    msFase = QStringLiteral("Dopo Evasione dettagli");
    scDbRs &rs = recs();
    // The state is left alone for an open order (S), and for a run that created no rows unless it
    // is settle-only. With 0 rows and obSoloASaldo true, a normal order is still updated.
    const bool stato = msOrdAperto == QLatin1String("N") && (piRigheCreate > 0 || obSoloASaldo);
    const int16_t anno = tes(QStringLiteral("OrdAcqTes.Anno")).toInteger();
    const int32_t num = tes(QStringLiteral("OrdAcqTes.NumRif")).toLong();
    // The order's state and the end of its receipt (the movement's lock and the order's) are
    // one step: a recovery finds the order either still locked or finished.
    InTransazione([&] {
        // The slash in the prefix matters: for order 12 the text "12/" does not match a refused
        // line of order 123, which plain "12" would.
        if (stato) {
            // A line the run refused stays open, whatever the selection.
            const bool rifiutate = msRigaRifiutata.startsWith(QString::number(num) + QLatin1Char('/')) ||
                                   OrdineConArticoliMancanti(FamigliaOrdAcq(), anno, num);
            // P needs both a reason to look and a line still open. An automatic run with no
            // refused line gets E without the open lines being queried; a hand-picked run that
            // closed two of three lines gets P.
            const QString nuovo =
                (obEvasManule || rifiutate) && OrdineConRigheAperte(rs, FamigliaOrdAcq(), Variant(anno), Variant(num))
                    ? QStringLiteral("P")
                    : QStringLiteral("E");
            ScriviStatoOrdine(rs, msRsTes, FamigliaOrdAcq(), nuovo);
        }
        // When pbEsci is set the locks stay in place, and they are what lets a recovery find the
        // order as interrupted.
        if (!pbEsci) {
            if (mbLockMov)
                SbloccaDatiCerto(msLockMov, QStringLiteral("M"), miAnnoMov, mlNumRegMov);
            if (mbLockTes)
                SbloccaDatiCerto(msLockTes, QStringLiteral("A"), anno, num);
        }
    });
    if (!pbEsci) {
        // The flags are cleared only after the transaction has returned. If it ends in an
        // exception, they still say that the locks are held.
        mbLockMov = mbLockTes = false;
        if (goRsLock) {
            for (QString *k : {&msLockMov, &msLockTes})
                if (!k->isEmpty())
                    goRsLock->ChiudiRs(*k);
        }
        msLockMov.clear();
        msLockTes.clear();
    }
    // Unlike the lock recordsets, this one is closed whatever pbEsci says.
    if (!msRsMovTes.isEmpty())
        rs.ChiudiRs(msRsMovTes);
    msRsMovTes.clear();
}

void scEvaOrdAcq::FineEvasione(bool &pbEsci)
{
    scDbRs &rs = recs();
    if (!msRsTes.isEmpty())
        rs.ChiudiRs(msRsTes);
    msRsTes.clear();
    // The parameters serve every order of the run still interrupted.
    if (!pbEsci && !RunInterrotta(msUtenteRun))
        CancellaAppoggioTemp(msUtenteRun, FamigliaOrdAcq().idProgramma);
    // The progress and the hourglass end before the error message opens, so the user does not
    // answer it under a busy pointer.
    mgInElab.Termina(true);
    Puntatore::imposta(Puntatore::Predefinito);
    if (miNumErrori > 0)
        msgCom(msErrori, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false,
               600, Variant::missing(), 1, Variant::missing(), false);
}

ControlloRun scEvaOrdAcq::controlloRun() const
{
    ControlloRun c = ControlloComune(*this, osFattDocAcq, QStringLiteral("fornitore"));
    // The goods receipt is a load with this causal; a settle-only run receives nothing.
    c.causaleCarico = osCauCarMer;
    c.causaleRichiesta = !obSoloASaldo;
    c.dataDocumento = ovDocEvaDat;
    return c;
}

// ---- saved run parameters ---------------------------------------------------------------------

QList<CampoSalvato> scEvaOrdAcq::campiSalvati()
{
    // Saving, importing and the completeness check all use this one list, so a new run parameter
    // has to be added here to survive an interruption. The ids identify the stored values:
    // changing one would make runs already saved look incomplete. The rates in ogCambi travel
    // separately.
    return {
        CampoIntero("OiAnno", oiAnno),
        CampoBooleano("ObEvasManule", obEvasManule),
        CampoData("OtDataEvasione", otDataEvasione),
        CampoTesto("OsFattDocAcq", osFattDocAcq),
        CampoTesto("OsCauCarMer", osCauCarMer),
        CampoTesto("OsMoneta", osMoneta),
        CampoTesto("OsCliDa", osCliDa),
        CampoTesto("OsCliA", osCliA),
        CampoTesto("OsArticoloDa", osArticoloDa),
        CampoTesto("OsArticoloA", osArticoloA),
        CampoVariante("OvDataRifDa", ovDataRifDa),
        CampoVariante("OvDataRifA", ovDataRifA),
        CampoLungo("OlNumRifDa", olNumRifDa),
        CampoLungo("OlNumRifA", olNumRifA),
        CampoVariante("OvDataDocDa", ovDataDocDa),
        CampoVariante("OvDataDocA", ovDataDocA),
        CampoLungo("OlNumDocDa", olNumDocDa),
        CampoLungo("OlNumDocA", olNumDocA),
        CampoTesto("OsInDesc", osInDesc),
        CampoBooleano("ObSoloASaldo", obSoloASaldo),
        CampoTesto("OsDocEvaPre", osDocEvaPre),
        CampoTesto("OsDocEvaNum", osDocEvaNum),
        CampoVariante("OvDocEvaDat", ovDocEvaDat),
        CampoTesto("osSpeseCostoUltimo", osSpeseCostoUltimo),
        CampoTesto("OsMagCauProv", osMagCauProv),
    };
}

Variant scEvaOrdAcq::InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                                       const Variant &pvValore, int16_t piTipo)
{
    // The leading :: is essential: without it the call would resolve to this member and recurse
    // without end. The same holds for CancellaAppoggioTemp below.
    return ::InserAppoggioTemp(psUtente, psProgramma, psIdCampo, pvValore, piTipo);
}

Variant scEvaOrdAcq::LeggiAppoggioTemp(const QString &psUtente, const QString &psPrg, const QString &psIdCampo,
                                       int16_t piTipo)
{
    return ::LeggiAppoggioTemp(recs(), msRsApp, psUtente, psPrg, psIdCampo, piTipo);
}

Variant scEvaOrdAcq::CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma)
{
    return ::CancellaAppoggioTemp(psUtente, psProgramma);
}

int16_t scEvaOrdAcq::CreaAppoggioTemp()
{
    // Saves under the signed-in user, which matches msUtenteRun because LeggiComuniOK calls this
    // only outside a recovery.
    return ::CreaAppoggioTemp(menuClient().Utente(), FamigliaOrdAcq().idProgramma, campiSalvati(), ogCambi, true);
}

// The completeness check comes before the import, so an incomplete set returns 1 with no member
// overwritten. LeggiComuniOK treats any result above 0 as a refusal to start.
int16_t scEvaOrdAcq::ImportaAppoggioTemp(const QString &psTerminaleMenu)
{
    // A member missing would be resumed with its default: the recovery stops there.
    if (!AppoggioCompletoPerRipristino(psTerminaleMenu, FamigliaOrdAcq().idProgramma, campiSalvati()))
        return 1;
    return ::ImportaAppoggioTemp(recs(), msRsApp, psTerminaleMenu, FamigliaOrdAcq().idProgramma, campiSalvati(),
                                 ogCambi);
}
