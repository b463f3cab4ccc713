/*
 * Builds and updates the levels of the VAT summary: key, account, and cost-centre/competence
 * component. An account is created together with its first component, and a posting is added to
 * both, so the two levels move together. Callers make sure the account exists before posting,
 * since the lookups raise on an absent key. The discount steps of a key follow the same pattern:
 * PrepMerceSco makes room before a value is set.
 */
#include "totals/riepilogo_iva.h"

#include "common/conti.h"

bool scControP::obCdcCompEsiste(const QString &psCentroDiCosto, const QString &psCompetenza) const
{
    return ocCdcCompetenza.esiste(ChiaveIva(psCentroDiCosto, psCompetenza));
}

void scControP::AddCdcComp(const QString &psCentroDiCosto, const QString &psCompetenza)
{
    auto c = std::make_unique<scControPCDCComp>();
    c->osKey = ChiaveIva(psCentroDiCosto, psCompetenza);
    c->osCentroDiCosto = psCentroDiCosto;
    c->osCompetenza = psCompetenza;
    // Copied first because the next call moves c away, and reading osKey through it in the same
    // call could meet an empty pointer.
    const QString chiave = c->osKey;
    ocCdcCompetenza.aggiungi(chiave, std::move(c));
}

scControPCDCComp &scControP::ogCdcComp(const QString &psCentroDiCosto, const QString &psCompetenza) const
{
    return ocCdcCompetenza(ChiaveIva(psCentroDiCosto, psCompetenza));
}

Currency &scIva::odCP(const QString &psConto, bool pbConto, const QString &psCentroDiCosto,
                      const QString &psCompetenza, ImportoIva importo) const
{
    // The collection hands out modifiable elements even from a const method, so the returned
    // reference writes straight into the summary.
    scControP &cp = ocCollControPte(psConto);
    if (pbConto)
        return cp.*importo;
    return cp.ogCdcComp(psCentroDiCosto, psCompetenza).*importo;
}

void scIva::aggiungiCP(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza,
                       ImportoIva importo, Currency valore) const
{
    scControP &cp = ocCollControPte(psConto);
    cp.*importo = cp.*importo + valore;
    scControPCDCComp &c = cp.ogCdcComp(psCentroDiCosto, psCompetenza);
    c.*importo = c.*importo + valore;
}

void scIva::AddControP(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza)
{
    auto cp = std::make_unique<scControP>();
    cp->osConto = psConto;
    cp->AddCdcComp(psCentroDiCosto, psCompetenza);
    ocCollControPte.aggiungi(psConto, std::move(cp));
}

void scIva::assicuraControP(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza)
{
    if (obCPEsiste(psConto)) {
        if (!obCdcCompEsiste(psConto, psCentroDiCosto, psCompetenza))
            AddCdcComp(psConto, psCentroDiCosto, psCompetenza);
    } else {
        AddControP(psConto, psCentroDiCosto, psCompetenza);
    }
}

void scIva::PrepMerceSco(int16_t piIndSconto)
{
    // The number of steps only grows; a smaller index changes nothing.
    if (piIndSconto <= oiNumSconti)
        return;
    if (oiNumSconti == 0) {
        madMerceSco.assign(size_t(piIndSconto) + 1, 0.0);
    } else {
        const double ultimo = madMerceSco[size_t(oiNumSconti)];
        // New steps start from the last known value: going from one step at 90 to three gives 90,
        // 90, 90.
        madMerceSco.resize(size_t(piIndSconto) + 1, ultimo);
    }
    oiNumSconti = piIndSconto;
}

double scIva::odMerceSco(int16_t piIndSconto) const
{
    // A step the key does not have yields the goods without discount instead of an error.
    if (oiNumSconti != 0 && piIndSconto <= oiNumSconti && piIndSconto >= 0)
        return madMerceSco[size_t(piIndSconto)];
    return odMerce.toDouble();
}

void scIva::setOdMerceSco(int16_t piIndSconto, double pdImpScontato)
{
    // Writing does not extend the steps, so an index beyond those prepared raises. Index 0 is
    // accepted.
    if (piIndSconto < 0 || piIndSconto > oiNumSconti)
        sollevaErrore(ErrNum::SubscriptOutOfRange, QStringLiteral("scIva"));
    madMerceSco[size_t(piIndSconto)] = pdImpScontato;
}

scIva &scIve::AddIva(const QString &psIva)
{
    auto r = std::make_unique<scIva>();
    r->osIva = psIva;
    return ocCollIva.aggiungi(psIva, std::move(r));
}
