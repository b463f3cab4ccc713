// VAT of a footer run: the payment discount per key, account and component, the VAT-inclusive
// charges when prices include VAT, and the taxable amount and VAT of every level with the
// rounding difference placed on the last account of each key.
#include "common/importi.h"
#include "totals/piede_corsa.h"

using namespace piede;

namespace {

// VAT of an amount at a rate, rounded to the currency's decimals.
Currency iva(Currency importo, Currency aliquota, int dec)
{
    return ArrotIva(Variant(importo), Variant(aliquota), dec).toCurrency();
}

// Takes the VAT out of an inclusive amount and returns the taxable part: 122.00 at 22% gives
// 100.00. The caller gets the VAT by subtraction.
Currency scorpora(Currency importo, Currency aliquota, int dec)
{
    return ScorporaIva(Variant(importo), Variant(aliquota), dec).toCurrency();
}

// Taxable amount, VAT, their sum and the full gifts of one level from its collected amounts.
void calcolaLivello(ImportiIva &r, const scIva &k, bool ivati, int dec)
{
    // Each group is the part without payment discount plus the discountable part less its
    // discount. The odSValOmaggioT gifts have no discountable part, so they enter whole.
    const Currency g = r.odSVal + (r.odSValPerSco - r.odScoPagam);
    const Currency o = r.odSValOmaggio + (r.odSValOmaggioPerSco - r.odScoPagamOmaggio);
    const Currency s = r.odSValSpese + (r.odSValSpesePerSco - r.odScoPagamSpese);
    const Currency t = r.odSValOmaggioT;
    if (k.obIvaEsente) {
        r.odImpon = g + s + o + t;
        r.odImpos = Currency{};
        r.odTotImpoImpos = r.odImpon;
        r.odImpOmaggioT = t;
        r.odIvaOmaggioT = Currency{};
    } else if (!ivati) {
        r.odImpon = g + s + o + t;
        // VAT is computed once on the sum of all groups, not group by group, so only one rounding
        // happens per level.
        r.odImpos = iva(r.odImpon, k.odAliquota, dec);
        r.odTotImpoImpos = r.odImpos + r.odImpon;
        r.odIvaOmaggioT = iva(t, k.odAliquota, dec);
        r.odImpOmaggioT = t;
    } else {
        // Charges are collected without VAT, so this branch needs their inclusive twins.
        // CalcIvSpese must have filled them, and any charge discount must have been taken on the
        // same inclusive base.
        const Currency si = r.odSValIvSpese + (r.odSValIvSpesePerSco - r.odScoPagamSpese);
        r.odTotImpoImpos = g + si + o + t;
        r.odImpon = scorpora(r.odTotImpoImpos, k.odAliquota, dec);
        // VAT is the remainder, so taxable amount and VAT add up to the inclusive total to the
        // cent.
        r.odImpos = r.odTotImpoImpos - r.odImpon;
        r.odImpOmaggioT = scorpora(t, k.odAliquota, dec);
        r.odIvaOmaggioT = t - r.odImpOmaggioT;
    }
}

// The VAT-inclusive charges of one level, at the key's rate.
void ivSpese(ImportiIva &r, const scIva &k, int dec)
{
    if (k.obIvaEsente) {
        r.odSValIvSpese = r.odSValSpese;
        r.odSValIvSpesePerSco = r.odSValSpesePerSco;
    } else {
        r.odSValIvSpese = r.odSValSpese + iva(r.odSValSpese, k.odAliquota, dec);
        r.odSValIvSpesePerSco = r.odSValSpesePerSco + iva(r.odSValSpesePerSco, k.odAliquota, dec);
    }
}

}  // namespace

void scCalcPiedeFat::CalcIvSpese(int piNumDec)
{
    // Key, account and component are each rounded on their own, so the parts may differ slightly
    // from the key. Of the components, only the one with empty cost centre and competence gets
    // inclusive charges. With VAT-inclusive prices this must run before CalcScontoPagam and
    // CalcIva, which read these fields.
    for (scIva &k : ogIve.ocCollIva) {
        ivSpese(k, k, piNumDec);
        for (scControP &a : k.ocCollControPte) {
            ivSpese(a, k, piNumDec);
            if (a.obCdcCompEsiste(QString(), QString()))
                ivSpese(a.ogCdcComp(QString(), QString()), k, piNumDec);
        }
    }
}

void scCalcPiedeFat::CalcScontoPagam(const QString &psPrezziIvati, int piNumDec)
{
    // Cleared before the early return, so a run without payment discount does not keep the flag of
    // an earlier one.
    obApplScontoPag = false;
    if (odScontoPag.raw == 0 || mbScoPagSuDett)
        return;
    msFase = QStringLiteral("Calcolo sconto pagamento");
    const Variant perc(odScontoPag);
    // The net is rounded and the discount is what remains, so base = discount + net exactly.
    const auto sconto = [&](Currency base) {
        return base - CalcLordo(Variant(base), perc, piNumDec, true).toCurrency();
    };
    // The discount is taken on charges with or without VAT, matching the form CalcIva will
    // subtract it from.
    const ImportoIva baseSpese = e(psPrezziIvati, "S") ? &ImportiIva::odSValIvSpesePerSco : &ImportiIva::odSValSpesePerSco;
    for (scIva &k : ogIve.ocCollIva) {
        if (positivo(k.odSValPerSco)) {
            obApplScontoPag = true;
            const auto merce = [&](ImportiIva &r) {
                r.odScoPagam = sconto(r.odSValPerSco);
                r.odScoPagamOmaggio = sconto(r.odSValOmaggioPerSco);
            };
            merce(k);
            for (scControP &a : k.ocCollControPte) {
                merce(a);
                for (scControPCDCComp &cc : a.ocCdcCompetenza)
                    merce(cc);
            }
        }
        // The test looks at the charges without VAT even when the discount is taken on the
        // inclusive ones.
        if (positivo(k.odSValSpesePerSco)) {
            obApplScontoPag = true;
            k.odScoPagamSpese = sconto(k.*baseSpese);
            for (scControP &a : k.ocCollControPte) {
                a.odScoPagamSpese = sconto(a.*baseSpese);
                if (a.obCdcCompEsiste(QString(), QString())) {
                    scControPCDCComp &cc = a.ogCdcComp(QString(), QString());
                    cc.odScoPagamSpese = sconto(cc.*baseSpese);
                }
            }
        }
    }
}

void scCalcPiedeFat::CalcIva(const QString &psPrezziIvati, int piNumDec)
{
    msFase = QStringLiteral("Calcolo IVA");
    // The total restarts from zero and the results are overwritten from the collected amounts, so
    // the step can be repeated after new postings, as RitenutaECassa does. Discounts must already
    // be in place, because they are subtracted here.
    odTotIva = Currency{};
    const bool ivati = e(psPrezziIvati, "S");
    for (scIva &k : ogIve.ocCollIva) {
        k.obForzato = false;
        calcolaLivello(k, k, ivati, piNumDec);
        if (!k.obIvaEsente) {
            // Marks a key whose VAT cannot be had again from its taxable amount. For example 10.01
            // at 22% splits into 8.20 and 1.81, while 22% of 8.20 is 1.804, ordinarily rounded to
            // 1.80.
            if (ivati && ConfrontaArrot(Variant(iva(k.odImpon, k.odAliquota, piNumDec)), Variant(k.odImpos),
                                        Variant(int16_t(-8))) != 0)
                k.obForzato = true;
            odTotIva = odTotIva + k.odImpos;
        }
        k.odBaseScoPagam = k.odSValPerSco + (ivati ? k.odSValIvSpesePerSco : k.odSValSpesePerSco) + k.odSValOmaggioPerSco;
        k.odTotScoPagam = k.odScoPagam + k.odScoPagamOmaggio + k.odScoPagamSpese;

        Currency sommaImpon, sommaImpos, primaImpon, primaImpos;
        scControP *ultimo = nullptr;
        for (scControP &a : k.ocCollControPte) {
            Currency impon, impos, tot, ivaOmT, impOmT;
            for (scControPCDCComp &cc : a.ocCdcCompetenza) {
                // Components use the key's rate and exemption but their own amounts; the account
                // is then the sum of its components, not a separate calculation.
                calcolaLivello(cc, k, ivati, piNumDec);
                impon = arrot(impon + cc.odImpon, piNumDec);
                impos = arrot(impos + cc.odImpos, piNumDec);
                tot = arrot(tot + cc.odTotImpoImpos, piNumDec);
                ivaOmT = arrot(ivaOmT + cc.odIvaOmaggioT, piNumDec);
                impOmT = arrot(impOmT + cc.odImpOmaggioT, piNumDec);
            }
            a.odImpon = impon;
            a.odImpos = impos;
            a.odTotImpoImpos = tot;
            a.odImpOmaggioT = impOmT;
            a.odIvaOmaggioT = ivaOmT;
            // Taken before this account is added, so after the loop it holds the sum of all
            // accounts but the last.
            primaImpon = sommaImpon;
            primaImpos = sommaImpos;
            sommaImpon = sommaImpon + a.odImpon;
            sommaImpos = sommaImpos + a.odImpos;
            ultimo = &a;
        }
        // A key without accounts has nothing to spread the difference on.
        if (!ultimo)
            continue;
        // The accounts must add up to the key: the last account takes the rounding difference.
        Currency diffImpon, diffImpos;
        // Three accounts of 33.33 make 99.99 against a key of 100.00: the difference is -0.01 and
        // the last account becomes 100.00 - 66.66 = 33.34.
        if (sommaImpon != k.odImpon) {
            diffImpon = sommaImpon - k.odImpon;
            ultimo->odImpon = k.odImpon - primaImpon;
        }
        if (sommaImpos != k.odImpos) {
            diffImpos = sommaImpos - k.odImpos;
            ultimo->odImpos = k.odImpos - primaImpos;
        }
        if (diffImpon.raw == 0 && diffImpos.raw == 0)
            continue;
        const Variant zero(0.0), otto(int16_t(-8));
        // The last account's components must follow its correction. The first one that stays at
        // zero or above in both amounts takes it all; the differences are then zero, so later
        // components do not change.
        for (scControPCDCComp &cc : ultimo->ocCdcCompetenza) {
            if (ConfrontaArrot(Variant(cc.odImpon - diffImpon), zero, otto) != -1 &&
                ConfrontaArrot(Variant(cc.odImpos - diffImpos), zero, otto) != -1) {
                cc.odImpon = cc.odImpon - diffImpon;
                cc.odImpos = cc.odImpos - diffImpos;
                diffImpon = diffImpos = Currency{};
            }
        }
        // When no component can take the correction without going negative, the first one takes it
        // anyway, so that the account still matches its components.
        if ((diffImpon.raw != 0 || diffImpos.raw != 0) && !ultimo->ocCdcCompetenza.vuota()) {
            scControPCDCComp &primo = ultimo->ocCdcCompetenza.elemento(0);
            primo.odImpon = primo.odImpon - diffImpon;
            primo.odImpos = primo.odImpos - diffImpos;
        }
    }
}
