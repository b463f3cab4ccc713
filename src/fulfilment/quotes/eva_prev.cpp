// The engine's object, its common readings at the start of a run or recovery step, the run's
// error list and its saved parameters.
#include "fulfilment/quotes/eva_prev.h"

#include <optional>

#include "common/aiuto_client.h"
#include "fulfilment/frame/errori_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/parametri_azienda.h"

namespace {

// Flags and type letters are matched without regard to case, so "s" counts as "S". An empty value
// matches no letter, so a setting that was not given falls to the other branch.
bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString parametro(const QString &chiave) { return menuClient().LeggiParam(chiave, Variant(QString())).text(); }

}  // namespace

scEvaPrev::scEvaPrev() = default;
scEvaPrev::~scEvaPrev() = default;

// The recordset holder is made at the first call and then kept for the engine's whole life, so
// every step sees the recordsets other steps opened in it under the msRid keys.
scDbRs &scEvaPrev::recs()
{
    if (!mgRecs)
        mgRecs = std::make_unique<scDbRs>();
    return *mgRecs;
}

// The tables and the lock kind come from LeggiComuniOK, so call this after it. In a counter sale
// whose type is none of "F", "B" and "O" they are empty.
DocumentiRun scEvaPrev::documenti() const
{
    DocumentiRun d = DocumentiDaTipo(osDocEvaTipo);
    d.tabTes = msTabTes;
    d.tabDett = msTabDett;
    d.tabLiv = msTabLiv;
    d.tabSpese = msTabSpese;
    d.tipoLock = msTipoLockDoc;
    return d;
}

void scEvaPrev::AggiungiErrorePre(long plNumero, const QString &psTesto)
{
    // Set again at each error, so it speaks of the latest one alone: a conflict followed by an
    // ordinary error leaves it false.
    mbConflitto = ErroreDiConflitto(UtilLib.NumErrore(plNumero));
    AccodaErroreRun(osErrori, oiNumErrori, plNumero, psTesto, msFase, QStringLiteral(" di Evasione Preventivi"));
}

void scEvaPrev::leggiImpostazioni()
{
    msDicIntentiVerif = LeggiPersonal(QStringLiteral("EvasionePrev"), QStringLiteral("DicIntentiVerif"),
                                      Variant(QStringLiteral("V")))
                            .text();
    mdDivPezziConf = UtilLib.ValDbl(
        LeggiPersonal(QStringLiteral("Articoli"), QStringLiteral("DivPezziConf"), Variant(QStringLiteral("1"))).text());
    mbStDesLunDaDoc = uguali(
        LeggiPersonal(QStringLiteral("EvasionePrev"), QStringLiteral("StDesLunDaDoc"), Variant(QStringLiteral("N"))).text(),
        QStringLiteral("S"));
}

// In a recovery the saved parameters must be loaded before anything else is read, because the
// document types looked up further down are among them. False means the run must not go on;
// msRifiutoAvvio then holds a text only when a check here refused it, and stays empty when saving
// or loading the parameters failed.
bool scEvaPrev::LeggiComuniOK(bool pbRipri, const Variant &pvTerminaleMenu)
{
    osErrori.clear();
    oiNumErrori = 0;
    mbRipri = pbRipri;
    msRifiutoAvvio.clear();
    // Shows the reason and keeps it for the run's error entry. It returns false so that a check
    // can refuse and leave in one statement.
    const auto rifiuta = [this](const QString &testo) {
        msgCom(testo, QStringLiteral("&Ok"));
        msRifiutoAvvio = testo;
        return false;
    };
    const QString corrente = menuClient().Utente();
    // Only a recovery may work for another user. A full run ignores pvTerminaleMenu, and a
    // recovery given a missing or empty one falls back to the signed-in user.
    msUtenteRun = pbRipri && !pvTerminaleMenu.isMissing() && !pvTerminaleMenu.text().isEmpty() ? pvTerminaleMenu.text()
                                                                                                 : corrente;
    // A full run saves the current members, a recovery overwrites them with the saved ones. A
    // result above 0 stops the set-up, such as the 1 ImportaAppoggioTemp gives for an incomplete
    // set.
    const int16_t esito = pbRipri ? ImportaAppoggioTemp(msUtenteRun) : CreaAppoggioTemp();
    if (esito > 0)
        return false;

    msGesTaglie = uguali(parametro(QStringLiteral("Mag.GesTaglie")), QStringLiteral("S")) ? QStringLiteral("S")
                                                                                         : QStringLiteral("N");

    // The list goes in with column names and comes back with their values, so the indexes 0 to 6
    // used below follow this order. A new column belongs at the end.
    QList<Variant> campi{Variant("Tipo"),      Variant("FattAccomp"), Variant("FattDocEvasione"), Variant("PrefRegIva"),
                         Variant("PrezzoDDT"), Variant("Interno"),    Variant("DoveStampoDesLung")};
    const long letto = DecodCampi(QStringLiteral("FattDocumento"), Variant(osTipoDocEva), campi).toLong();
    // DecodCampi answers -1 for a row not found and 1 for a failed read. The members are then
    // emptied instead of being filled from a list that went in holding column names.
    const bool trovato = letto != -1 && letto != 1;
    osDocEvaTipo = trovato ? campi.value(0).text() : QString();
    msFattAccomp = trovato ? campi.value(1).text() : QString();
    msFattDocEvasione = trovato ? campi.value(2).text() : QString();
    msPrefRegIva = trovato ? campi.value(3).text() : QString();
    msPrezzoDDT = trovato ? campi.value(4).text() : QString();
    msInterno = trovato ? campi.value(5).text() : QString();
    osDoveDesLunga = trovato ? campi.value(6).text() : QString();

    // Cleared before the choice because a counter sale of another type passes through every branch
    // without setting them, and would otherwise keep the names of an earlier set-up.
    msTabTes.clear();
    msTabDett.clear();
    msTabLiv.clear();
    msTabSpese.clear();
    msTipoLockDoc.clear();
    if (uguali(osDocEvaTipo, QStringLiteral("F"))) {
        // ScriviCampiTestata takes the invoice prefix from this parameter when neither the run nor
        // the document type gives one, so an invoice run is refused while it is empty.
        if (parametro(QStringLiteral("Ditta.RegIvaVen")).isEmpty())
            return rifiuta(QStringLiteral("Manca nella tabella ditta il prefisso iva vendite"));
        msTabTes = QStringLiteral("FatTest");
        msTabDett = QStringLiteral("FatDett");
        msTabLiv = QStringLiteral("FatLiv");
        msTabSpese = QStringLiteral("FatSpese");
        msTipoLockDoc = QStringLiteral("F");
    } else if (uguali(osDocEvaTipo, QStringLiteral("B"))) {
        msTabTes = QStringLiteral("DdtTest");
        msTabDett = QStringLiteral("DdtDett");
        msTabLiv = QStringLiteral("DdtLiv");
        msTabSpese = QStringLiteral("DdtSpese");
        // The lock kind is not always the type letter: a delivery note has type "B" but is locked
        // under "D".
        msTipoLockDoc = QStringLiteral("D");
    } else if (uguali(osDocEvaTipo, QStringLiteral("O"))) {
        msTabTes = QStringLiteral("OrdVenTest");
        msTabDett = QStringLiteral("OrdVenDett");
        msTabLiv = QStringLiteral("OrdVenLiv");
        msTabSpese = QStringLiteral("OrdVenSpese");
        msTipoLockDoc = QStringLiteral("O");
    } else if (!obEvACorrisp) {
        // Nothing of the run exists yet: the user's locks (quotes being edited among them) are
        // not the set-up's to remove.
        return rifiuta(QStringLiteral("Tipo documento di evasione non di tipo fattura,ddt,ordine"));
    }

    // These come from the quote's own document type, not from the target's. A failed lookup leaves
    // them empty and does not stop the set-up; LetCtrFatDocOrdErr reads the same causal again and
    // reports the failure.
    msMagCausale.clear();
    msCarScar.clear();
    Variant causale("MagCausale");
    const long causaleLetta = DecodCampi(QStringLiteral("FattDocumento"), Variant(osFattDocPre), causale).toLong();
    if (causaleLetta != -1 && causaleLetta != 1)
        msMagCausale = causale.text();
    if (!msMagCausale.isEmpty()) {
        Variant carScar("CarScar");
        const long r = DecodCampi(QStringLiteral("MagCausale"), Variant(msMagCausale), carScar).toLong();
        if (r != -1 && r != 1)
            msCarScar = carScar.text();
    }
    leggiImpostazioni();

    // Started only after the last check that can refuse the run, so a refused run never opens its
    // progress.
    mgAvanz.Avvia(0, QStringLiteral(" Evasione Preventivi"), 0, true, true, 24, QStringLiteral(" Evasione Preventivi"), 2,
                  true);
    mgAvanz.ImpostaOpzioni(false, true, 16);
    mgAvanz.Avanza(0, QStringLiteral("Evasione Preventivi in corso"), true);

    msComeEva = parametro(QStringLiteral("Fat.ComeEva"));
    // With "N" the set-up ends here and the four header descriptions and row settings below are
    // not read.
    if (uguali(msComeEva, QStringLiteral("N")))
        return true;
    // The parameter names end in 1 to 4 and the arrays have five elements, so n serves both as
    // suffix and as index.
    for (int n = 1; n <= 4; ++n) {
        msDescLibTest[n] = parametro(QStringLiteral("Fat.DescLibTest") + QString::number(n));
        msRigaDaEva[n] = parametro(QStringLiteral("Fat.RigaDaEva") + QString::number(n));
    }
    return true;
}

// True means an error, the reverse of LeggiComuniOK, and psErrore is written only then. The
// members are filled step by step and keep what was read before a failure; CorrispSenzaCausale
// relies on msDestCorr being set only after every causal lookup has succeeded.
bool scEvaPrev::LetCtrFatDocOrdErr(QString &psErrore)
{
    msCauCorrisp.clear();
    msGruppoCliCorr.clear();
    msMastroCliCorr.clear();
    msContoCliCorr.clear();
    msCauDocPre.clear();
    msDestCorr.clear();
    const auto fallisce = [&](const QString &testo) {
        psErrore = testo;
        return true;
    };
    // Turns a DecodCampi result into a message, or nothing when the read went well. For a type
    // "X", -1 gives "tipo documento X non trovato" and 1 gives "Errore nella lettura del tipo
    // documento X".
    const auto esito = [&](long r, const QString &soggetto, const char *nonTrovato, const char *errore) -> std::optional<QString> {
        if (r == -1)
            return soggetto + QLatin1String(nonTrovato);
        if (r == 1)
            return QLatin1String(errore) + soggetto;
        return std::nullopt;
    };

    QList<Variant> tipo{Variant("MagCausale"), Variant("MagCausaleRientro")};
    const QString soggetto = QStringLiteral("tipo documento ") + osFattDocPre;
    if (auto e = esito(DecodCampi(QStringLiteral("FattDocumento"), Variant(osFattDocPre), tipo).toLong(), soggetto,
                       " non trovato", "Errore nella lettura del "))
        return fallisce(*e);
    msCauDocPre = tipo.value(0).text();
    msCauCorrisp = tipo.value(1).text();

    // A quote type without a causal is accepted. When it names one, the lookup only proves that
    // the causal exists; the value read is dropped.
    if (!msCauDocPre.isEmpty()) {
        Variant carScar("CarScar");
        if (auto e = esito(DecodCampi(QStringLiteral("MagCausale"), Variant(msCauDocPre), carScar).toLong(),
                           QStringLiteral("causale di magazzino ") + msCauDocPre, " non trovata",
                           "Errore nella lettura della "))
            return fallisce(*e);
    }
    // The remaining checks concern the counter sale alone, so any other run has passed here.
    if (!obEvACorrisp)
        return false;
    if (msCauCorrisp.isEmpty())
        return fallisce(QStringLiteral("Nel ") + soggetto +
                        QStringLiteral(" manca la causale di magazzino per evasione a corrispettivo"));
    Variant dest("Dest");
    if (auto e = esito(DecodCampi(QStringLiteral("MagCausale"), Variant(msCauCorrisp), dest).toLong(),
                       QStringLiteral("causale di magazzino per evasione a corrispettivo ") + msCauCorrisp,
                       " non trovata", "Errore nella lettura della "))
        return fallisce(*e);
    msDestCorr = dest.text();
    // Only a causal whose destination is "C" needs the common customer account. With any other
    // destination, an empty one included, the check ends well and the three account members stay
    // empty.
    if (!uguali(msDestCorr, QStringLiteral("C")))
        return false;
    msGruppoCliCorr = parametro(QStringLiteral("CauCon.GruppoCliCorr"));
    msMastroCliCorr = parametro(QStringLiteral("CauCon.MastroCliCorr"));
    msContoCliCorr = parametro(QStringLiteral("CauCon.ContoCliCorr"));
    // The account code alone decides; an empty group or mastro is not reported.
    if (!msContoCliCorr.isEmpty())
        return false;
    return fallisce(QStringLiteral("Manca nei parametri iniziali (Conti comuni) il codice cliente per corrispettivo"));
}

// Runs the whole check again, so it also refills the causal and account members. psMotivo is left
// as it was when the answer is false.
bool scEvaPrev::CorrispSenzaCausale(QString &psMotivo)
{
    QString motivo;
    // A failure with the causal's destination read is the customer account's.
    if (!LetCtrFatDocOrdErr(motivo) || !msDestCorr.isEmpty())
        return false;
    psMotivo = motivo;
    return true;
}

// Uses osTipoDocEva and osFattDocPre as the caller set them and reads nothing that LeggiComuniOK
// derives, so it can be asked before the set-up.
ControlloRun scEvaPrev::controlloRun() const
{
    ControlloRun c = ControlloComune(*this, osFattDocPre, QStringLiteral("cliente"));
    c.tipoDocEva = osTipoDocEva;
    // A counter-sale run makes no document; any other run needs a kind its set-up has a family
    // for.
    if (!obEvACorrisp) {
        // One letter for each type LeggiComuniOK has tables for. A new type must be added in both
        // places, or one would refuse what the other accepts.
        c.tipiEvaAmmessi = QStringLiteral("FBO");
        c.tipoEvaErrato = QStringLiteral("Tipo documento di evasione non di tipo fattura,ddt,ordine");
    }
    return c;
}

// ---- saved run parameters ---------------------------------------------------------------------

QList<CampoSalvato> scEvaPrev::campiSalvati()
{
    // The same list serves the saving, the completeness check and the reload, so a parameter added
    // here takes part in all three. A run saved before the addition lacks the new entry and its
    // recovery is refused. Values that LeggiComuniOK reads again from the document type, such as
    // osDocEvaTipo, need no entry; ogCambi is handed over beside the list.
    return {
        CampoIntero("oiAnno", oiAnno),
        CampoBooleano("obEvasManule", obEvasManule),
        CampoBooleano("obSuDispon", obSuDispon),
        CampoData("otDataEvasione", otDataEvasione),
        CampoTesto("osFattDocPre", osFattDocPre),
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
        CampoIntero("oiCreAcq", oiCreAcq),
    };
}

Variant scEvaPrev::InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                                     const Variant &pvValore, int16_t piTipo)
{
    // The leading :: reaches the free function of the same name. Without it the member would call
    // itself without end; the same holds for the other wrappers below.
    return ::InserAppoggioTemp(psUtente, psProgramma, psIdCampo, pvValore, piTipo);
}

Variant scEvaPrev::LeggiAppoggioTemp(const QString &psUtente, const QString &psPrg, const QString &psIdCampo,
                                     int16_t piTipo)
{
    return ::LeggiAppoggioTemp(recs(), msRidAppoggio, psUtente, psPrg, psIdCampo, piTipo);
}

Variant scEvaPrev::CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma)
{
    return ::CancellaAppoggioTemp(psUtente, psProgramma);
}

int16_t scEvaPrev::CreaAppoggioTemp()
{
    // Saved under the signed-in user, who in a full run is also the run's user, so a recovery must
    // be given that name to find the parameters.
    return ::CreaAppoggioTemp(menuClient().Utente(), FamigliaPrev().idProgramma, campiSalvati(), ogCambi);
}

// The completeness check comes before the import, so an incomplete set changes no member of the
// engine. The 1 it returns is what makes LeggiComuniOK stop.
int16_t scEvaPrev::ImportaAppoggioTemp(const QString &psTerminaleMenu)
{
    // A member missing would be resumed with its default: the recovery stops there.
    if (!AppoggioCompletoPerRipristino(psTerminaleMenu, FamigliaPrev().idProgramma, campiSalvati()))
        return 1;
    return ::ImportaAppoggioTemp(recs(), msRidAppoggio, psTerminaleMenu, FamigliaPrev().idProgramma, campiSalvati(),
                                 ogCambi);
}
