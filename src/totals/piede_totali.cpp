// Document totals from the finished VAT summary, and the amount to pay.
#include "common/importi.h"
#include "totals/piede_corsa.h"

using namespace piede;

void scCalcPiedeFat::CalcoloTotali(Corsa &c)
{
    msFase = QStringLiteral("Calcolo totali");
    odTotMerce = odTotEsente = odTotEsenteAppBol = odTotImponibile = odTotImpOmaggi = Currency{};
    oiNumSconti = 0;
    // The key with the most discount steps sets the length of madMerceSco, whose places are used
    // from 1; hence the extra one.
    for (const scIva &k : ogIve.ocCollIva)
        oiNumSconti = std::max(oiNumSconti, k.oiNumSconti);
    madMerceSco.assign(size_t(oiNumSconti) + 1, 0.0);

    const bool ivati = c.prezziIvati();
    const auto netto = [&](Currency v, Currency aliquota) {
        return ivati ? ScorporaIva(Variant(v), Variant(aliquota), c.iNumDec).toCurrency() : v;
    };
    const auto nettoD = [&](double v, Currency aliquota) {
        return ivati ? ScorporaIva(Variant(v), Variant(aliquota), c.iNumDec).toDouble() : v;
    };
    for (const scIva &k : ogIve.ocCollIva) {
        odTotMerce = odTotMerce + netto(k.odMerce, k.odAliquota);
        for (int i = 1; i <= oiNumSconti; ++i) {
            // A key with fewer steps keeps adding its last (fully discounted) value.
            const int16_t passo = int16_t(std::min<int>(i, k.oiNumSconti));
            // With three steps in the document and two in the key, i = 3 reads step 2 again. A key
            // without steps passes i itself, and odMerceSco answers with its undiscounted goods.
            madMerceSco[size_t(i)] += nettoD(k.odMerceSco(passo == 0 ? int16_t(i) : passo), k.odAliquota);
        }
        // Gifts net of VAT, less the payment discount that falls on them.
        const Currency g = netto(k.odSValOmaggio + (k.odSValOmaggioPerSco - k.odScoPagamOmaggio), k.odAliquota);
        odTotOmaggi = odTotOmaggi + g + k.odImpOmaggioT + k.odIvaOmaggioT;
        odTotOmaggiNoIva = odTotOmaggiNoIva + g + k.odImpOmaggioT;
        if (k.obIvaEsente) {
            odTotEsente = odTotEsente + k.odImpon;
            // Only an explicit N keeps an exempt amount out of the stamp base; an empty setting
            // counts it in.
            if (!e(k.osApplBolloEse, "N"))
                odTotEsenteAppBol = odTotEsenteAppBol + k.odImpon;
            odTotIva = odTotIva + k.odImpos;
        } else {
            odTotImpOmaggi = odTotImpOmaggi + g;
            odTotImponibile = odTotImponibile + k.odImpon;
        }
    }
    odTotFattura = odTotImponibile + odTotIva + odTotEsente;
    odTotBolli = Currency{};
    odTotBolliScad = 0;
    madSpeseScad.assign(2, 0.0);
    obBolliEsenti = true;
}

void scCalcPiedeFat::ParteFinale()
{
    msFase = QStringLiteral("Parte finale");
    // Needs odTotFattura from CalcoloTotali. An invoice of 1220.00 with 20.00 allowance, 200.00
    // advance, no gifts and 100.00 withholding leaves 900.00 to pay.
    odTotPagare = odTotFattura - odAbbuono - odAcconto - odTotOmaggi - odRitAcc;
    if (obCassaPrevNoImpon)
        odTotPagare = odTotPagare - ouTotCassaPrev;
}
