// Stamp duty of a footer run: the stamp of a document with exempt amounts above the threshold,
// the stamps per instalment of bills and bank receipts, and their place in the VAT summary.
#include "common/importi.h"
#include "documents/scad_util.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/menu/menu_client.h"
#include "programma/globals.h"
#include "totals/piede_corsa.h"

using namespace piede;

// Works out the stamps a document bears, adds them to its totals and posts their sum in the VAT
// summary. The exempt stamp comes first and raises odTotFattura, so it is part of the amount on
// which the instalment stamps are computed. Both kinds collect in odTotBolli, and in odTotEsente
// too when the stamp's VAT type is exempt. The document total, withholding, contribution and
// exempt amounts are read here, not computed, so they must be ready before the call.
void scCalcPiedeFat::CalcoloBolli(Corsa &c)
{
    // The VAT code of the stamp is read from the stamp table's row; when the stamp parameters
    // came from a charge row and that row is missing, from the VAT table itself.
    QString rsIva = msRsBolli;
    QString prefisso = QStringLiteral("TabIva.");
    if (rsIva.isEmpty() || !moRs->Aperto(rsIva) || moRs->RsVuoto(rsIva)) {
        rsIva = moRs->ApriRs(DbConn, gsNomeConn, QString(),
                             QStringLiteral("SELECT TabIva.* FROM TabIva WHERE TabIva.Iva = ") +
                                 UtilLib.SqlVal(Variant(c.sIvaEseBollo), 8),
                             Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    }
    // A code already in the summary gives its own type; the recordset is read only when no line
    // has used that code.
    const QString tipoIva = ogIve.obEsiste(c.sIvaEseBollo) ? ogIve.ogIva(c.sIvaEseBollo).osTipoIva
                                                           : moRs->LeggiCampo(rsIva, prefisso + QStringLiteral("TipoIva")).text();
    obBolliEsenti = tipoEsente(tipoIva);

    msFase = QStringLiteral("Calcolo Bolli");
    const auto testata = [&](const QString &col) { return moRs->LeggiCampo(msRsTesta, col); };
    const QString sAddBolli = c.bBolliDaTestata ? testata(osTabTesta + QStringLiteral(".Bolli")).text() : c.pvAddBolli.text();
    const QString segno = testata(QStringLiteral("FattDocumenti.Segno")).text();
    const Variant otto(int16_t(-8));

    // The threshold must be exceeded, not just reached: with a limit of 77.47, exempt amounts of
    // 77.47 bear no stamp and 77.48 do.
    if (e(sAddBolli, "S") && positivo(odTotEsenteAppBol) &&
        ConfrontaArrot(Variant(odTotEsenteAppBol), Variant(c.cMaxNoBollo), otto) == 1 &&
        !e(menuClient().LeggiParam(QStringLiteral("Fat.Onlus"), Variant(QString())), "S")) {
        // The sign is turned in the run's shared data, not in a copy, so whatever reads
        // c.cBolloEsente afterwards sees the negative amount.
        if (e(segno, "-"))
            c.cBolloEsente = -c.cBolloEsente;
        odTotFattura = odTotFattura + c.cBolloEsente;
        if (obBolliEsenti)
            odTotEsente = odTotEsente + c.cBolloEsente;
        odTotBolli = odTotBolli + c.cBolloEsente;
    }

    if (e(segno, "+") && e(sAddBolli, "S") && e(testata(QStringLiteral("PagTipi.AddBolli")), "S")) {
        // What the customer still has to pay, including the exempt stamp added above. A
        // contribution kept out of the taxable amount is taken off as well.
        Currency daPagare = odTotFattura - odAbbuono - odAcconto - odTotOmaggi - odRitAcc;
        if (obCassaPrevNoImpon)
            daPagare = daPagare - ouTotCassaPrev;
        // Zero instalments count as one, because the count divides the amount further down.
        int numScad = testata(QStringLiteral("Pagamenti.NumScad")).toInteger();
        if (numScad == 0)
            numScad = 1;
        const auto aggiungi = [&](Currency bolli) {
            odTotBolli = odTotBolli + bolli;
            if (obBolliEsenti)
                odTotEsente = odTotEsente + bolli;
            odTotFattura = odTotFattura + bolli;
        };
        const auto perScadenze = [&](Currency bollo) {
            aggiungi(Currency::fromDouble(double(numScad) * bollo.toDouble()));
        };
        if (e(c.sTipoEffetto, "3") && c.bBolliDaSpesa) {
            std::vector<VbDate> date;
            std::vector<double> rate, bolli;
            int16_t numScadCalc = 0, numErrori = 0;
            QString errori;
            VbDate decorrenza;
            CalcScadenze(UtilLib.ValData(testata(osTabTesta + QStringLiteral(".DataRif"))),
                         (daPagare - odTotIva).toDouble(), odTotIva.toDouble(),
                         testata(osTabTesta + QStringLiteral(".Pagamento")).text(),
                         testata(osTabTesta + QStringLiteral(".GruppoCli")).text(),
                         testata(osTabTesta + QStringLiteral(".MastroCli")).text(),
                         testata(osTabTesta + QStringLiteral(".ContoCli")).text(), int16_t(c.iNumDec), date, rate,
                         numScadCalc, numErrori, errori, ModoSpeseScad::Calcolate, c.cPercBolloTratte, bolli,
                         c.cArrotondBollo, c.sModoArrotBollo, c.dMinBollo, c.dMaxBollo, decorrenza);
            // Stamps left out because the schedule failed would make a wrong total: report it.
            if (numErrori > 0)
                throw VbError(0, QStringLiteral("Scadenze del pagamento non calcolate: ") + errori.trimmed(),
                              QStringLiteral("scCalcPiedeFat"));
            // Stamps are indexed from 1 like the instalments; slot 0 stays at zero and is not
            // summed.
            if (numScadCalc > 0 && !bolli.empty()) {
                odTotBolliScad = 0;
                madSpeseScad.assign(bolli.size(), 0.0);
                for (size_t i = 1; i < bolli.size(); ++i) {
                    odTotBolliScad += bolli[i];
                    madSpeseScad[i] = bolli[i];
                }
                aggiungi(Currency::fromDouble(odTotBolliScad));
            }
        } else if (e(c.sTipoEffetto, "3")) {
            // The rate is per thousand of one instalment: 12 on 3000.00 in 3 instalments gives 12
            // * 1000 / 1000 = 12.00 each, 36.00 in all. Rounding comes before the minimum, which
            // here is acBolloRB[2].
            Currency bollo = Currency::fromDouble(c.cPercBolloTratte.toDouble() * (daPagare.toDouble() / numScad) / 1000.0);
            bollo = Currency::fromDouble(UtilLib.Arrotonda(Variant(bollo), QStringLiteral("S"), c.cArrotondBollo.toDouble()));
            if (bollo < c.acBolloRB[2])
                bollo = c.acBolloRB[2];
            perScadenze(bollo);
        } else if (e(c.sTipoEffetto, "1")) {
            // The fifth stamp stands when the instalment exceeds the last bracket.
            Currency bollo = c.acBolloRB[5];
            for (size_t i = 1; i <= 5; ++i) {
                // The instalment is compared with its own stamp included: 100.00 in 2 instalments
                // with a 1.00 stamp gives 51.00, which misses a 50.00 bracket and tries the next.
                // The first bracket that fits wins, so limits must ascend.
                const double rata = (daPagare.toDouble() + numScad * c.acBolloRB[i].toDouble()) / numScad;
                if (rata <= c.acScaglioneRB[i].toDouble()) {
                    bollo = c.acBolloRB[i];
                    break;
                }
            }
            perScadenze(bollo);
        }
    }

    if (ConfrontaArrot(Variant(odTotBolli), Variant(0.0), otto) == 0)
        return;
    if (!ogIve.obEsiste(c.sIvaEseBollo)) {
        aggiungiIvaDaTabIva(c.sIvaEseBollo, rsIva, prefisso, false);
        scIva &k = ogIve.ogIva(c.sIvaEseBollo);
        k.obIvaEsente = obBolliEsenti;
    }
    scIva &k = ogIve.ogIva(c.sIvaEseBollo);
    k.assicuraControP(c.sContoBollo, QString(), QString());
    // Both amounts move together: odImpon shows the stamps at once, while odSVal keeps them if
    // CalcIva runs again and rebuilds odImpon. No VAT is added here.
    k.odSVal = k.odSVal + odTotBolli;
    k.aggiungiCP(c.sContoBollo, QString(), QString(), &ImportiIva::odSVal, odTotBolli);
    k.odImpon = k.odImpon + odTotBolli;
    k.aggiungiCP(c.sContoBollo, QString(), QString(), &ImportiIva::odImpon, odTotBolli);
    k.obIvaBolli = true;
}
