// The statements with which a run selects its quotes and their lines, marks the lines it
// takes, and re-reads one line or size level: the frame's, over the quote family.
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/quotes/eva_prev.h"

// Gathers the run's parameters anew at each call, so every statement built through it follows the
// members as they stand at that moment. The builders below hand the result to the frame's
// functions, which write the SQL for the family set here.
SelezioneRun scEvaPrev::selezione() const
{
    SelezioneRun s;
    s.famiglia = &FamigliaPrev();
    s.utente = msUtenteRun;
    s.dataEvasione = otDataEvasione;
    s.evACorrisp = obEvACorrisp;
    s.fattDoc = osFattDocPre;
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
    // "S" or "s" turns the size levels on; any other value, the empty one included, leaves them
    // off.
    s.livelli = msGesTaglie.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    s.internoNulloAmmesso = false;
    s.dicIntentiDopoNumero = false;
    return s;
}

Variant scEvaPrev::PrepSqlSelPre(bool pbJoinSel, int16_t piAnnoOrd, int32_t plNumRifOrd)
{
    return SqlSelTestRun(selezione(), pbJoinSel, piAnnoOrd, plNumRifOrd);
}

Variant scEvaPrev::PrepSqlWhere() { return SqlWhereRun(selezione()); }

Variant scEvaPrev::PrepSqlOrder() { return SqlOrderRun(selezione()); }

// Takes the quote's key from the header row current in msRidPreTes, so that recordset must be open
// and placed on the quote. DataCons is read with LeggiCampoNull so that a quote without a delivery
// date passes a null on.
Variant scEvaPrev::PrepSqlDett(int16_t piSegna, bool pbRipri)
{
    scDbRs &rs = recs();
    return SqlDettRun(selezione(), piSegna, pbRipri, rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")),
                      rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")),
                      rs.LeggiCampoNull(msRidPreTes, QStringLiteral("PreVenTest.DataCons")));
}

// Reads the same current header row as PrepSqlDett; moving msRidPreTes between the two calls would
// make them speak of different quotes.
QString scEvaPrev::PrepSqlDettControllo()
{
    scDbRs &rs = recs();
    return SqlDettControlloRun(selezione(), rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")),
                               rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")),
                               rs.LeggiCampoNull(msRidPreTes, QStringLiteral("PreVenTest.DataCons")));
}

// Does not pass through selezione(): the run's filters play no part in the re-reading, here or for
// the size level below.
Variant scEvaPrev::PrepSqlRilettPreDett(const QString &psRPreDet)
{
    return SqlRilettDettRun(recs(), psRPreDet, FamigliaPrev());
}

Variant scEvaPrev::PrepSqlRilettPreDettLiv(const QString &psRPreDet)
{
    return SqlRilettLivRun(recs(), psRPreDet, FamigliaPrev());
}
