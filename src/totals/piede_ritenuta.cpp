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
    if (!interno.CalcPiedeFat(miAnno, mlNumRif, true, -1)) {
        msgCom(interno.osErrori + QStringLiteral("Totali ritenuta d'acconto non aggiornati"), QStringLiteral("&Ok"),
               Variant::missing(), Variant::missing(), Variant::missing(), 80, gbSuonaMsg, 600, Variant::missing(), 1,
               Variant::missing(), false);
        return;
    }
    odTotImpRitAcc = interno.odTotImponibile + interno.odTotEsente;
    odTotImpRitAccEff = odTotImpRitAcc;
    const double ritenuta = ArrotPrezzo(odTotImpRitAccEff, pdPercRitAcc, piNumDec);
    odRitAcc = arrot(ritenuta, piNumDec);
}

void scCalcPiedeFat::RitenutaECassa(Corsa &c, double pdPercRitAcc)
{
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

    msRsSpese = moRs->ApriRs(DbConn, gsNomeConn, QString(), PrepSqlSpese(), Variant(false),
                             Variant(int32_t(TipoRs::SolaLettura)));
    const QString t = osTabSpese + QLatin1Char('.');
    const auto leggi = [&](const QString &col) { return moRs->LeggiCampo(msRsSpese, col); };
    const auto riga = [&](const char *col) { return leggi(t + QString::fromLatin1(col)); };
    const auto spesa = [&](const char *col) { return leggi(QStringLiteral("Spese.") + QString::fromLatin1(col)); };
    bool cassaPresente = false;
    for (bool vuoto = moRs->RsVuoto(msRsSpese); !vuoto && !moRs->FineRs(msRsSpese); moRs->ProssimoRec(msRsSpese)) {
        if (!e(riga("CassaPrev"), "S"))
            continue;
        cassaPresente = true;
        const QString conto = spesa("Gruppo").text() + spesa("Mastro").text() + spesa("Conto").text();
        const QString rifStampa = spesa("RifStampa").text();
        const bool daRipartire = e(spesa("AddebitoIva"), "R");
        const QString chiave = daRipartire ? ChiaveDaRipartire : riga("Iva").text();
        const Currency massimo = arrot(UtilLib.ValDbl(riga("ImportoMax")), c.iNumDec);
        const Currency minimo = arrot(UtilLib.ValDbl(riga("ImportoMin")), c.iNumDec);
        // Without withholding the base is still needed by a percentage contribution.
        if (!conRitenuta)
            CalcRitAcc(perc, c.iNumDec);

        Currency valore;
        if (e(spesa("TipoAddebito"), "I") && !obCassaPrevNoImpon) {
            valore = spesaFissaApplicabile(c.cBaseSpese, minimo, massimo) ? arrot(UtilLib.ValDbl(riga("Importo")), c.iNumDec) : Currency{};
            ouPercCassaPrev = Currency::fromDouble(UtilLib.ValDbl(spesa("Percentuale")));
        } else {
            const double percCassa = UtilLib.ValDbl(riga("Percentuale"));
            ouPercCassaPrev = Currency::fromDouble(percCassa);
            valore = arrot(percCassa * odTotImpRitAcc.toDouble() / 100.0, c.iNumDec);
            valore = entroLimiti(valore, minimo, massimo);
            ogSpesePerc.AggiungiImporto(riga("Riga").text(), true, obCassaPrevNoImpon ? Currency{} : valore);
        }
        ouTotCassaPrev = ouTotCassaPrev + valore;
        osCassaPrevGruppo = riga("Gruppo").text();
        osCassaPrevMastro = riga("Mastro").text();
        osCassaPrevConto = riga("Conto").text();
        if (obCassaPrevNoImpon)
            continue;
        // The contribution never bears the payment discount.
        postaSpesa(chiave, daRipartire, conto, rifStampa, &ImportiIva::odSValSpese, valore);
    }
    moRs->ChiudiRs(msRsSpese);
    if (!cassaPresente)
        return;
    if (c.prezziIvati())
        CalcIvSpese(c.iNumDec);
    CalcIva(c.sPrezziIvati, c.iNumDec);
    // A contribution whose VAT follows the goods is spread like any other such charge.
    if (ogIve.obEsiste(ChiaveDaRipartire))
        RipartizioneIvaSpese(c);
}
