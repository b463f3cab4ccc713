/*
 * Holds the fixed values that turn one recovery window design into its sales, quote or purchase
 * form, and lays out the columns of the lock list. The sales set is written out in full; the other
 * two start as copies of it and overwrite what differs, so a changed sales value also reaches a
 * family that does not assign its own. The sets are handed out by family as shared read-only
 * objects. The list code turns their codes into SQL conditions and uses their column headers as
 * the keys of a row's cells.
 */
#include "recovery/famiglie_ripristino.h"

namespace {

// Base of the other two sets: a field assigned here passes to quotes and purchases unless they
// assign it again. impegna is not assigned and keeps its default of true.
ConfigRipristino vendite()
{
    ConfigRipristino c;
    c.famiglia = Famiglia::Vendite;
    c.nomeFinestra = QStringLiteral("frmUnLockOrdVen");
    c.caption = QStringLiteral("Ripristino da interruzioni in elaborazione di Ordini di Vendita");
    c.label0 = QStringLiteral("Prima di sbloccare un Ordine di Vendita  accertarsi che non sia in uso.");
    c.captionOk = QStringLiteral("&Elabora Ordine");
    c.labSvuotato = QStringLiteral("Svuotate tabella di appoggio e documenti da elaborare");
    c.posAnnulla1 = {5033, 4200};
    c.posNessuno = {2880, 1560};
    c.posSvuotato = {2880, 3000};
    c.tabTes = QStringLiteral("OrdVenTest");
    c.tabDett = QStringLiteral("OrdVenDett");
    c.tabLiv = QStringLiteral("OrdVenLiv");
    c.tabDettApp = QStringLiteral("OrdVenDettApp");
    c.tabLivApp = QStringLiteral("OrdVenLivApp");
    c.tipoDoc = QStringLiteral("O");
    c.tipoLock = QStringLiteral("O");
    c.gestDoc = QStringLiteral("O");
    // Must differ from gestDoc: the list reads the locks with Gestione "O" in one part and those
    // with "3" in another, so equal codes would list the same locks twice.
    c.gestEva = QStringLiteral("3");
    c.programmaDocDaElab = QStringLiteral("EvaOrd") + QStringLiteral("EvOr");
    c.idAppoggio = QStringLiteral("scEvaOrdVen");
    c.colNumero = QStringLiteral("ORD.");
    c.colStatoTesto = QStringLiteral("Stato ORD");
    c.colStato = QStringLiteral("FlagStatoORD");
    c.colStatoFiglio = QStringLiteral("Stato Mov. / DDT / Fatt.");
    c.titoloPassaA = QStringLiteral("Gestioni Ordini Vendita Interrotti");
    c.msgPadreSbloccato = QStringLiteral("L'ordine è già stato sbloccato");
    c.msgDuplicazione = QStringLiteral("Cancellare la testata ordine creata dalla duplicazione");
    return c;
}

ConfigRipristino preventivi()
{
    // The copy keeps tipoDoc at "O" although tipoLock becomes "P", so gsTipoDoc alone does not
    // tell a quote window from a sales one.
    ConfigRipristino c = vendite();
    c.famiglia = Famiglia::Preventivi;
    c.nomeFinestra = QStringLiteral("frmUnLockPrev");
    c.caption = QStringLiteral("Ripristino da interruzioni in elaborazione di Preventivi");
    c.label0 = QStringLiteral("Prima di sbloccare un Preventivo accertarsi che non sia in uso.");
    c.captionOk = QStringLiteral("&Elabora Preventivo");
    c.posAnnulla1 = {4920, 4380};
    c.posNessuno = {2640, 1560};
    c.posSvuotato = {2640, 3120};
    c.tabTes = QStringLiteral("PreVenTest");
    c.tabDett = QStringLiteral("PreVenDett");
    c.tabLiv = QStringLiteral("PreVenLiv");
    c.tabDettApp = QStringLiteral("PreVenDettApp");
    c.tabLivApp = QStringLiteral("PreVenLivApp");
    // A quote commits nothing: its saves move its rows without posting them, and nothing of it
    // is ever taken off.
    c.impegna = false;
    c.tipoLock = QStringLiteral("P");
    c.gestDoc = QStringLiteral("P");
    c.gestEva = QStringLiteral("5");
    // The pieces join into "EvaPreEvPr", which is compared whole with DocDaElab.Programma when
    // leftovers are looked for and deleted.
    c.programmaDocDaElab = QStringLiteral("EvaPre") + QStringLiteral("EvPr");
    c.idAppoggio = QStringLiteral("scEvaPrev");
    c.colNumero = QStringLiteral("Prev.");
    c.colStatoTesto = QStringLiteral("Stato Preventivo");
    c.colStato = QStringLiteral("FlagStatoPre");
    c.colStatoFiglio = QStringLiteral("Stato DDT / Fatt. / Ordine");
    c.titoloPassaA = QStringLiteral("Gestioni Preventivi Interrotti");
    c.msgPadreSbloccato = QStringLiteral("Il preventivo è già stato sbloccato");
    c.msgDuplicazione = QStringLiteral("Cancellare la testata preventivo creata dalla duplicazione");
    return c;
}

ConfigRipristino acquisti()
{
    ConfigRipristino c = vendite();
    c.famiglia = Famiglia::Acquisti;
    c.nomeFinestra = QStringLiteral("frmUnLockOrdAcq");
    c.caption = QStringLiteral("Ripristino da interruzioni in elaborazione di Ordini di Acquisto");
    c.label0 = QStringLiteral("Prima di sbloccare un Ordine di Acquisto  accertarsi che non sia in uso.");
    c.labSvuotato = QStringLiteral("Svuotate tabella di appoggio");
    c.posAnnulla1 = {5100, 4200};
    c.posNessuno = {2820, 1560};
    c.posSvuotato = {2820, 3000};
    c.tabTes = QStringLiteral("OrdAcqTes");
    c.tabDett = QStringLiteral("OrdAcqDett");
    c.tabLiv = QStringLiteral("OrdAcqLiv");
    c.tabDettApp = QStringLiteral("OrdAcqDettApp");
    c.tabLivApp = QStringLiteral("OrdAcqLivApp");
    c.tipoDoc = QStringLiteral("A");
    c.tipoLock = QStringLiteral("A");
    c.gestDoc = QStringLiteral("A");
    c.gestEva = QStringLiteral("6");
    // Empty makes the leftover check and the cleanup skip DocDaElab. Without this the copied sales
    // identifier would stay, and the purchase window would delete the user's sales journal rows.
    c.programmaDocDaElab.clear();
    c.idAppoggio = QStringLiteral("scEvaOrdAcq");
    c.colStatoFiglio = QStringLiteral("Stato Mov.");
    c.titoloPassaA = QStringLiteral("Gestioni Ordini Acquisto Interrotti");
    c.msgPadreSbloccato = QStringLiteral("Il l'ordine è già stato sbloccato");
    c.msgDuplicazione.clear();
    return c;
}

}  // namespace

const ConfigRipristino &configRipristino(Famiglia f)
{
    // Built once, on the first call, and kept until the program ends, so a caller may hold on to
    // the returned reference.
    static const ConfigRipristino v = vendite(), p = preventivi(), a = acquisti();
    switch (f) {
    case Famiglia::Preventivi: return p;
    case Famiglia::Acquisti: return a;
    case Famiglia::Vendite: break;
    }
    return v;
}

// The headers are also the keys under which CelleElenco stores the cells, so two equal headers in
// one window would overwrite each other's value.
QStringList IntestazioniElenco(const ConfigRipristino &c)
{
    using namespace ColonneElenco;
    return {Utente,   Anno,     c.colNumero, DataOra, c.colStatoTesto, c.colStato, c.colStatoFiglio,
            StatoMov, Gestione, AnnoMov,     Mov,     TipoMov,         Tipo,       UtenteMov};
}

// Matched to IntestazioniElenco by position: 14 widths for 14 headers, to be changed together. The
// hidden columns still carry codes and keys that are read back from the row. The six shown add up
// to 15160 twips, more than the list's 11655, so the list scrolls sideways.
QList<int> LarghezzeElenco(const ConfigRipristino &) { return {1800, 500, 560, 1600, 5350, 0, 5350, 0, 0, 0, 0, 0, 0, 0}; }
