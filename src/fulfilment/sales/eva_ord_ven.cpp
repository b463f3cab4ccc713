// The engine's object, its common readings at the start of a run or recovery step, the run's
// error list and its saved parameters.
#include "fulfilment/sales/eva_ord_ven.h"

#include "common/aiuto_client.h"
#include "fulfilment/frame/errori_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "platform/utillib.h"

namespace {

// Flags and codes are compared without regard to case, so "s" read from a table or a parameter
// counts as "S".
bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Passes an empty text as the second argument; the callers below take an empty result as a
// parameter that is not set.
QString parametro(const QString &chiave) { return menuClient().LeggiParam(chiave, Variant(QString())).text(); }

}  // namespace

scEvaOrdVen::scEvaOrdVen() = default;
scEvaOrdVen::~scEvaOrdVen() = default;

// Creates the recordset holder at the first request and returns that same object afterwards, so a
// recordset id opened in one method stays good in the next.
scDbRs &scEvaOrdVen::recs()
{
    if (!mgRecs)
        mgRecs = std::make_unique<scDbRs>();
    return *mgRecs;
}

// DocumentiDaTipo supplies the description of the target type, then the tables and lock type fixed
// by LeggiComuniOK replace its own. It must therefore be called after LeggiComuniOK has filled
// those members.
DocumentiRun scEvaOrdVen::documenti() const
{
    DocumentiRun d = DocumentiDaTipo(osDocEvaTipo);
    d.tabTes = msTabTesta;
    d.tabDett = msTabDett;
    d.tabLiv = msTabLiv;
    d.tabSpese = msTabSpese;
    d.tipoLock = msTipoLock;
    return d;
}

void scEvaOrdVen::AggiungiErroreOrd(long plNumero, const QString &psTesto)
{
    // Set anew by each error, so it tells whether the latest one was a conflict, not whether the
    // run met one. The queue below receives the number as it came, along with the phase current in
    // msFase.
    mbConflitto = ErroreDiConflitto(UtilLib.NumErrore(plNumero));
    AccodaErroreRun(msErrori, miNumErrori, plNumero, psTesto, msFase, QStringLiteral(" di Evasione Ordini"));
}

// Prepares a run or a recovery step, and returns false when it must not start. The order matters:
// user, saved parameters, target type, then the tables that depend on that type. A false return
// with msRifiutoAvvio empty comes from the saved parameters; the other refusals leave their text
// there.
bool scEvaOrdVen::LeggiComuniOK(bool pbRipri, const Variant &pvTerminaleMenu)
{
    msErrori.clear();
    miNumErrori = 0;
    mbRipri = pbRipri;
    msRifiutoAvvio.clear();
    // Shows the refusal, keeps its text and returns false, so that a check can refuse and leave in
    // one statement.
    const auto rifiuta = [this](const QString &testo) {
        msgCom(testo, QStringLiteral("&Ok"));
        msRifiutoAvvio = testo;
        return false;
    };
    const QString corrente = menuClient().Utente();
    // A recovery runs as the user whose run it resumes: with pbRipri true and "T05" passed,
    // msUtenteRun is "T05" whoever is at the menu. A missing or empty value, or a fresh run, gives
    // the current user.
    msUtenteRun = pbRipri && !pvTerminaleMenu.isMissing() && !pvTerminaleMenu.text().isEmpty() ? pvTerminaleMenu.text()
                                                                                                 : corrente;
    // A recovery loads the saved members here, osTipoDocEva among them, so this must come before
    // the target type is decoded. A fresh run saves them instead. A result above zero stops the
    // start.
    const int16_t esito = pbRipri ? ImportaAppoggioTemp(msUtenteRun) : CreaAppoggioTemp();
    if (esito > 0)
        return false;

    // Reduced to exactly "S" or "N", so an empty or unexpected parameter means no size levels.
    msGesTaglie = uguali(parametro(QStringLiteral("Mag.GesTaglie")), QStringLiteral("S")) ? QStringLiteral("S")
                                                                                         : QStringLiteral("N");

    // The list goes in holding column names and comes back holding their values in the same
    // places. Its order must match the indexes 0 to 5 read further down.
    QList<Variant> campi{Variant("Tipo"),      Variant("MagCausaleRientro"), Variant("FattAccomp"),
                         Variant("FattDocEvasione"), Variant("PrezzoDDT"), Variant("DoveStampoDesLung")};
    // As the messages below show, -1 means the type was not found and 1 that reading it failed.
    // Either refuses the run only when a target type was given; a blank one goes on.
    const long letto = DecodCampi(QStringLiteral("FattDocumento"), Variant(osTipoDocEva), campi).toLong();
    if (!osTipoDocEva.trimmed().isEmpty() && (letto == -1 || letto == 1)) {
        // A target type that cannot be read must not turn the run into delivery notes.
        const QString soggetto = QStringLiteral("tipo documento da evadere ") + osTipoDocEva;
        return rifiuta(letto == -1 ? QStringLiteral("Il ") + soggetto + QStringLiteral(" non è stato trovato")
                                   : QStringLiteral("Errore nella lettura del ") + soggetto);
    }
    // Reached with -1 or 1 only when the target type is blank. The fields are emptied so that
    // nothing of an earlier run on this object stays in them.
    if (letto == -1 || letto == 1) {
        osDocEvaTipo.clear();
        msMagCausaleRientro.clear();
        msFattAccomp.clear();
        msFattDocEvasione.clear();
        msPrezzoDDT.clear();
        osDoveDesLunga.clear();
    } else {
        osDocEvaTipo = campi.value(0).text();
        msMagCausaleRientro = campi.value(1).text();
        msFattAccomp = campi.value(2).text();
        msFattDocEvasione = campi.value(3).text();
        msPrezzoDDT = campi.value(4).text();
        osDoveDesLunga = campi.value(5).text();
    }

    if (uguali(osDocEvaTipo, QStringLiteral("F")) && parametro(QStringLiteral("Ditta.RegIvaVen")).isEmpty())
        return rifiuta(QStringLiteral("Manca nella tabella ditta il prefisso iva vendite"));
    // Fixed once for the whole run; documenti() later returns these members rather than the tables
    // of the type.
    const DocumentiRun d = DocumentiDaTipo(osDocEvaTipo);
    msTabTesta = d.tabTes;
    msTabDett = d.tabDett;
    msTabLiv = d.tabLiv;
    msTabSpese = d.tabSpese;
    msTipoLock = d.tipoLock;

    // The progress window opens only after the last check that can refuse, so no refusal leaves it
    // on screen.
    mgInElabEva.Avvia(0, QStringLiteral(" Evasione Ordini vendita"), 0, true, true, 24,
                      QStringLiteral(" Evasione Ordini vendita"), 2, true);
    Puntatore::imposta(Puntatore::Clessidra);
    mgInElabEva.ImpostaOpzioni(false, true, 16);
    mgInElabEva.Avanza(0, QStringLiteral("Evasione Ordini vendita in corso"), true);

    LeggiImpostazioniRighe();

    msComeEva = parametro(QStringLiteral("Fat.ComeEva"));
    // Only "N" skips the texts below; any other value, an empty one too, has them read.
    if (uguali(msComeEva, QStringLiteral("N")))
        return true;
    // The arrays are used from 1: n = 2 reads Fat.DescLibTest2 into msDescLibTest[2], and element
    // 0 is not touched.
    for (int n = 1; n <= 4; ++n) {
        msDescLibTest[n] = parametro(QStringLiteral("Fat.DescLibTest") + QString::number(n));
        msRigaDaEva[n] = parametro(QStringLiteral("Fat.RigaDaEva") + QString::number(n));
    }
    return true;
}

// Returns true on failure, the reverse of LeggiComuniOK, and writes psErrore only then. It goes
// from the source document type to its stock cause, and for a counter sale on to that sale's own
// cause and customer.
bool scEvaOrdVen::LetCtrFatDocOrdErr(QString &psErrore)
{
    // Emptied first because several paths below return early, and an earlier reading must not pass
    // for this one.
    msMagCausale.clear();
    msCarScar.clear();
    msDestCorrisp.clear();
    msGruppoCliCorr.clear();
    msMastroCliCorr.clear();
    msContoCliCorr.clear();
    msMagCausaleDiBa.clear();
    msMagScaricoComp.clear();
    const auto fallisce = [&](const QString &testo) {
        psErrore = testo;
        return true;
    };

    // This is the type of the orders being fulfilled, not the target type that LeggiComuniOK
    // decodes. Its MagCausaleRientro column supplies the counter-sale cause here.
    QList<Variant> tipo{Variant("MagCausale"), Variant("MagCausaleRientro")};
    const QString soggetto = QStringLiteral("tipo documento ") + osFattDocOrd;
    long r = DecodCampi(QStringLiteral("FattDocumento"), Variant(osFattDocOrd), tipo).toLong();
    if (r == -1)
        return fallisce(soggetto + QStringLiteral(" non trovato"));
    if (r == 1)
        return fallisce(QStringLiteral("Errore nella lettura del ") + soggetto);
    msMagCausale = tipo.value(0).text();
    msCauCorrisp = tipo.value(1).text();

    // A type without a stock cause is accepted: the fields that depend on the cause simply stay
    // empty.
    if (!msMagCausale.isEmpty()) {
        QList<Variant> causale{Variant("CarScar"), Variant("MagCausaleDiBa")};
        const QString sogCau = QStringLiteral("causale di magazzino ") + msMagCausale;
        r = DecodCampi(QStringLiteral("MagCausale"), Variant(msMagCausale), causale).toLong();
        if (r == -1)
            return fallisce(sogCau + QStringLiteral(" non trovata"));
        if (r == 1)
            return fallisce(QStringLiteral("Errore nella lettura della ") + sogCau);
        msCarScar = causale.value(0).text();
        msMagCausaleDiBa = causale.value(1).text();
        if (!msMagCausaleDiBa.isEmpty()) {
            Variant comp("MagScaricoComp");
            // The value is taken only on a result of 0, since comp starts out holding the column's
            // name. Otherwise msMagScaricoComp stays empty and the check goes on.
            if (DecodCampi(QStringLiteral("MagCausale"), Variant(msMagCausaleDiBa), comp).toLong() == 0)
                msMagScaricoComp = comp.text();
        }
    }
    // What follows concerns counter sales only; other runs end here with success.
    if (!obEvACorrisp)
        return false;

    if (msCauCorrisp.isEmpty())
        return fallisce(QStringLiteral("Nel ") + soggetto +
                        QStringLiteral(" manca la causale di magazzino per evasione a corrispettivo"));
    Variant dest("Dest");
    const QString sogCorr = QStringLiteral("causale di magazzino per evasione a corrispettivo ") + msCauCorrisp;
    r = DecodCampi(QStringLiteral("MagCausale"), Variant(msCauCorrisp), dest).toLong();
    if (r == -1)
        return fallisce(sogCorr + QStringLiteral(" non trovata"));
    if (r == 1)
        return fallisce(QStringLiteral("Errore nella lettura della ") + sogCorr);
    msDestCorrisp = dest.text();
    // The customer account is needed only when the cause's destination is "C"; with another
    // destination the three account fields stay empty and the check succeeds.
    if (!uguali(msDestCorrisp, QStringLiteral("C")))
        return false;
    msGruppoCliCorr = parametro(QStringLiteral("CauCon.GruppoCliCorr"));
    msMastroCliCorr = parametro(QStringLiteral("CauCon.MastroCliCorr"));
    msContoCliCorr = parametro(QStringLiteral("CauCon.ContoCliCorr"));
    // Of the three parts, the account code alone decides between success and the error below.
    if (!msContoCliCorr.isEmpty())
        return false;
    return fallisce(QStringLiteral("Manca nei parametri iniziali (Conti comuni) il codice cliente per corrispettivo"));
}

ControlloRun scEvaOrdVen::controlloRun() const
{
    ControlloRun c = ControlloComune(*this, osFattDocOrd, QStringLiteral("cliente"));
    c.tipoDocEva = osTipoDocEva;
    // The documents a run makes are delivery notes or invoices; a settle-only or counter-sale
    // run makes none.
    if (!obSoloASaldo && !obEvACorrisp) {
        // Each letter is one admitted type. Settle-only and counter-sale runs skip this and keep
        // what ControlloComune set.
        c.tipiEvaAmmessi = QStringLiteral("FB");
        c.tipoEvaErrato = QStringLiteral("Tipo documento di evasione non di tipo fattura,ddt");
    }
    return c;
}

// ---- saved run parameters ---------------------------------------------------------------------

QList<CampoSalvato> scEvaOrdVen::campiSalvati()
{
    // One list serves saving, the completeness check and the restoring, so a parameter added here
    // takes part in all three. Each entry pairs a key with its member: changing a key makes sets
    // saved under the old one incomplete. A new entry not wrapped in Facoltativo likewise stops
    // the recovery of runs saved before it.
    return {
        CampoIntero("oiAnno", oiAnno),
        CampoBooleano("obEvasManule", obEvasManule),
        CampoData("otDataEvasione", otDataEvasione),
        CampoTesto("osFattDocOrd", osFattDocOrd),
        CampoTesto("osTipoDocEva", osTipoDocEva),
        CampoBooleano("obEvACorrisp", obEvACorrisp),
        CampoTesto("osMoneta", osMoneta),
        CampoTesto("osCliDa", osCliDa),
        CampoTesto("osCliA", osCliA),
        CampoTesto("osArticoloDa", osArticoloDa),
        CampoTesto("osArticoloA", osArticoloA),
        CampoVariante("ovDataConsDa", ovDataConsDa),
        CampoVariante("ovDataConsA", ovDataConsA),
        CampoVariante("ovDataRifDa", ovDataRifDa),
        CampoVariante("ovDataRifA", ovDataRifA),
        CampoLungo("olNumRifDa", olNumRifDa),
        CampoLungo("olNumRifA", olNumRifA),
        CampoVariante("ovDataDocDa", ovDataDocDa),
        CampoVariante("ovDataDocA", ovDataDocA),
        CampoLungo("olNumDocDa", olNumDocDa),
        CampoLungo("olNumDocA", olNumDocA),
        CampoTesto("osPrefDoc", osPrefDoc),
        CampoIntero("oiPerIvaMese", oiPerIvaMese),
        CampoIntero("oiPerIvaAnno", oiPerIvaAnno),
        CampoTesto("osInDesc", osInDesc),
        CampoBooleano("obSoloASaldo", obSoloASaldo),
        // Saved so that a run launched from an order being edited resumes pricing as it began;
        // the suite's other programs do not save it, and a set without it resumes as any
        // recovery step does, with the flag off.
        Facoltativo(CampoBooleano("mbDaOrdAperto", mbDaOrdAperto)),
    };
}

Variant scEvaOrdVen::InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                                       const Variant &pvValore, int16_t piTipo)
{
    // The leading :: is needed: without it the method would call itself without end.
    return ::InserAppoggioTemp(psUtente, psProgramma, psIdCampo, pvValore, piTipo);
}

Variant scEvaOrdVen::LeggiAppoggioTemp(const QString &psUtente, const QString &psPrg, const QString &psIdCampo,
                                       int16_t piTipo)
{
    // Adds the object's own recordset holder and msRsAppoggio, the recordset id that
    // ImportaAppoggioTemp uses too.
    return ::LeggiAppoggioTemp(recs(), msRsAppoggio, psUtente, psPrg, psIdCampo, piTipo);
}

Variant scEvaOrdVen::CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma)
{
    return ::CancellaAppoggioTemp(psUtente, psProgramma);
}

int16_t scEvaOrdVen::CreaAppoggioTemp()
{
    // Saved under the current menu user and the family's program id. A recovery finds the set only
    // when given that same user, which is why LeggiComuniOK passes msUtenteRun to the import.
    return ::CreaAppoggioTemp(menuClient().Utente(), FamigliaOrdVen().idProgramma, campiSalvati(), ogCambi);
}

int16_t scEvaOrdVen::ImportaAppoggioTemp(const QString &psTerminaleMenu)
{
    // A member missing would be resumed with its default: the recovery stops there.
    if (!AppoggioCompletoPerRipristino(psTerminaleMenu, FamigliaOrdVen().idProgramma, campiSalvati()))
        return 1;
    // Comes after the completeness check, so an incomplete set leaves the members as they were.
    return ::ImportaAppoggioTemp(recs(), msRsAppoggio, psTerminaleMenu, FamigliaOrdVen().idProgramma, campiSalvati(),
                                 ogCambi);
}
