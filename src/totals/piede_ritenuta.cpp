// Withholding tax (its base from an inner run over the rows subject to it) and the
// social-security contribution rows of a footer run.
#include "common/importi.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "totals/piede_corsa.h"

using namespace piede;

// Computes the withholding tax and the social-security contribution, which share one base.
// CalcRitAcc gets that base from a separate run over the lines subject to withholding, held in an
// object of its own so that the outer totals are not disturbed. RitenutaECassa calls it, then
// turns the contribution rows into charges. Those postings come after a first VAT calculation
// would have been made, so it ends by computing the VAT again.
void scCalcPiedeFat::CalcRitAcc(double pdPercRitAcc, int piNumDec)
{
    scCalcPiedeFat interno;
    interno.osTabTesta = osTabTesta;
    interno.osTabDett = osTabDett;
    interno.osTabLiv = osTabLiv;
    interno.osTabSpese = osTabSpese;
    interno.obErrNoDett = obErrNoDett;
    // A purchase document's inner run must join its supplier, as the outer run does.
    interno.osTipoGest = osTipoGest;
    // On failure the user is told and the method returns early, leaving the withholding and its
    // base as they were.
    if (!interno.CalcPiedeFat(miAnno, mlNumRif, true, -1)) {
        msgCom(interno.osErrori + QStringLiteral("Totali ritenuta d'acconto non aggiornati"), QStringLiteral("&Ok"),
               Variant::missing(), Variant::missing(), Variant::missing(), 80, gbSuonaMsg, 600, Variant::missing(), 1,
               Variant::missing(), false);
        return;
    }
    // The base is taxable plus exempt amounts, without VAT.
    odTotImpRitAcc = interno.odTotImponibile + interno.odTotEsente;
    odTotImpRitAccEff = odTotImpRitAcc;
    const double ritenuta = ArrotPrezzo(odTotImpRitAccEff, pdPercRitAcc, piNumDec);
    odRitAcc = arrot(ritenuta, piNumDec);
}

void scCalcPiedeFat::RitenutaECassa(Corsa &c, double pdPercRitAcc)
{
    // A negative rate means none was given, and the header's rate is used; zero is a real value
    // and means no withholding.
    const double perc = pdPercRitAcc >= 0
                            ? pdPercRitAcc
                            : UtilLib.ValDbl(moRs->LeggiCampo(msRsTesta, osTabTesta + QStringLiteral(".PercRitAcc")), true);
    msFase = QStringLiteral("Calcola ritenuta d'acconto");
    const Variant otto(int16_t(-8));
    const bool conRitenuta = ConfrontaArrot(Variant(perc), Variant(0.0), otto) == 1;
    if (conRitenuta)
        CalcRitAcc(perc, c.iNumDec);
    else
        odRitAcc = odTotImpRitAcc = odTotImpRitAccEff = Currency{};
    ouPercCassaPrev = ouTotCassaPrev = Currency{};
    if (UtilLib.ValVuoto(Variant(osTabSpese)))
        return;

    apriSpese();
    bool cassaPresente = false;
    for (bool vuoto = moRs->RsVuoto(msRsSpese); !vuoto && !moRs->FineRs(msRsSpese); moRs->ProssimoRec(msRsSpese)) {
        if (!e(rigaSpesa("CassaPrev"), "S"))
            continue;
        cassaPresente = true;
        const QString conto = datoSpesa("Gruppo").text() + datoSpesa("Mastro").text() + datoSpesa("Conto").text();
        const QString rifStampa = datoSpesa("RifStampa").text();
        const bool daRipartire = e(datoSpesa("AddebitoIva"), "R");
        // Charges whose VAT follows the goods wait under a common key until the spreading at the
        // end.
        const QString chiave = daRipartire ? ChiaveDaRipartire : rigaSpesa("Iva").text();
        const Currency massimo = arrot(UtilLib.ValDbl(rigaSpesa("ImportoMax")), c.iNumDec);
        const Currency minimo = arrot(UtilLib.ValDbl(rigaSpesa("ImportoMin")), c.iNumDec);
        // Without withholding the base is still needed by a percentage contribution.
        if (!conRitenuta)
            CalcRitAcc(perc, c.iNumDec);

        Currency valore;
        // A fixed contribution applies only if the charge base lies within the bounds, and its
        // percentage is merely recorded.
        if (e(datoSpesa("TipoAddebito"), "I") && !obCassaPrevNoImpon) {
            valore = spesaFissaApplicabile(c.cBaseSpese, minimo, massimo) ? arrot(UtilLib.ValDbl(rigaSpesa("Importo")), c.iNumDec) : Currency{};
            ouPercCassaPrev = Currency::fromDouble(UtilLib.ValDbl(datoSpesa("Percentuale")));
        } else {
            const double percCassa = UtilLib.ValDbl(rigaSpesa("Percentuale"));
            ouPercCassaPrev = Currency::fromDouble(percCassa);
            // 4% of a 1000.00 base gives 40.00; a minimum of 50.00 would raise it to 50.00.
            valore = arrot(percCassa * odTotImpRitAcc.toDouble() / 100.0, c.iNumDec);
            valore = entroLimiti(valore, minimo, massimo);
            ogSpesePerc.AggiungiImporto(rigaSpesa("Riga").text(), true, obCassaPrevNoImpon ? Currency{} : valore);
        }
        ouTotCassaPrev = ouTotCassaPrev + valore;
        osCassaPrevGruppo = rigaSpesa("Gruppo").text();
        osCassaPrevMastro = rigaSpesa("Mastro").text();
        osCassaPrevConto = rigaSpesa("Conto").text();
        // Kept out of the taxable amount, the contribution is not posted, but it stays in
        // ouTotCassaPrev, which CalcoloBolli takes off the amount to pay.
        if (obCassaPrevNoImpon)
            continue;
        // The contribution never bears the payment discount.
        postaSpesa(chiave, daRipartire, conto, rifStampa, &ImportiIva::odSValSpese, valore);
    }
    moRs->ChiudiRs(msRsSpese);
    if (!cassaPresente)
        return;
    // The new charges need their VAT-inclusive values before CalcIva reads them.
    if (c.prezziIvati())
        CalcIvSpese(c.iNumDec);
    CalcIva(c.sPrezziIvati, c.iNumDec);
    // A contribution whose VAT follows the goods is spread like any other such charge.
    if (ogIve.obEsiste(ChiaveDaRipartire))
        RipartizioneIvaSpese(c);
}
