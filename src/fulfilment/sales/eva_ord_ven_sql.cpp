// The statements with which a run selects its orders and their lines, marks the lines it
// takes, and re-reads one line or size level: the frame's, over the sales-order family.
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/sales/eva_ord_ven.h"

// Gathers the run's filters and options into one SelezioneRun and hands it to the shared statement
// builders, so that the choice of orders, their sorting and their lines start from the same
// criteria. The structure is rebuilt at each call, so a member changed between two calls changes
// the later statement. The line statements also read the order's key from msROrdTes, which must
// already stand on the order being processed.
SelezioneRun scEvaOrdVen::selezione() const
{
    SelezioneRun s;
    // Held by address: the family object must outlive the returned structure.
    s.famiglia = &FamigliaOrdVen();
    s.utente = msUtenteRun;
    s.dataEvasione = otDataEvasione;
    s.evACorrisp = obEvACorrisp;
    s.fattDoc = osFattDocOrd;
    s.moneta = osMoneta;
    s.cliDa = osCliDa;
    s.cliA = osCliA;
    s.articoloDa = osArticoloDa;
    s.articoloA = osArticoloA;
    s.dataConsDa = ovDataConsDa;
    s.dataConsA = ovDataConsA;
    s.dataRifDa = ovDataRifDa;
    s.numRifDa = olNumRifDa;
    s.numRifA = olNumRifA;
    s.dataDocDa = ovDataDocDa;
    s.dataDocA = ovDataDocA;
    s.numDocDa = olNumDocDa;
    s.numDocA = olNumDocA;
    s.inDesc = osInDesc;
    s.tipoDocEva = osTipoDocEva;
    s.splitPay = oiSplitPay;
    s.manuale = obEvasManule;
    // Case-sensitive: "S" turns levels on, "s" leaves them off.
    s.livelli = msGesTaglie == QLatin1String("S");
    return s;
}

Variant scEvaOrdVen::PrepSqlSelOrd(bool pbJoinSel, int16_t piAnnoOrd, int32_t plNumRifOrd)
{
    return SqlSelTestRun(selezione(), pbJoinSel, piAnnoOrd, plNumRifOrd);
}

Variant scEvaOrdVen::PrepSqlWhere() { return SqlWhereRun(selezione()); }

Variant scEvaOrdVen::PrepSqlOrder() { return SqlOrderRun(selezione()); }

Variant scEvaOrdVen::PrepSqlDett(int16_t piSegna, bool pbRipri)
{
    // The date is read with LeggiCampoNull, so a missing one can reach the builder as Null.
    return SqlDettRun(selezione(), piSegna, pbRipri, recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")),
                      recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")),
                      recs().LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.DataCons")));
}

// Matches PrepSqlDett's order only while msROrdTes has not moved between the two calls.
QString scEvaOrdVen::PrepSqlDettControllo()
{
    return SqlDettControlloRun(selezione(), recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")),
                               recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")),
                               recs().LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.DataCons")));
}

// Takes no selection: the record open under psROrdDet drives the statement.
Variant scEvaOrdVen::PrepSqlRilettOrdDett(const QString &psROrdDet)
{
    return SqlRilettDettRun(recs(), psROrdDet, FamigliaOrdVen());
}

Variant scEvaOrdVen::PrepSqlRilettOrdDettLiv(const QString &psROrdDet)
{
    return SqlRilettLivRun(recs(), psROrdDet, FamigliaOrdVen());
}
