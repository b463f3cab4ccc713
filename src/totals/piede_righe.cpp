// Goods lines of a footer run: every valued line (or size level) posted into the VAT summary by
// VAT key, account and cost-centre/competence component, with the goods after each step of the
// line discounts.
#include "common/importi.h"
#include "common/sconti.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "totals/piede_corsa.h"

using namespace piede;

// Reads a document's lines in one statement and sorts their values into the VAT summary, where the
// later steps compute discount, charges and VAT. PrepSqlDettDoc builds the statement, with one row
// per line or per size level, and LetturaDettagli walks it, creating keys and components as it
// meets them. HaRighe serves only the case where the statement with levels returns nothing. Each
// value is posted twice, on the key and on its component, always in the same field, so the two
// levels stay in step.
QString scCalcPiedeFat::PrepSqlDettDoc(bool bGestVuotiCauz) const
{
    const QString &d = osTabDett;
    const QString &l = osTabLiv;
    // LetturaDettagli repeats this same test to decide whether the level columns can be read;
    // change both together.
    const bool livelli = mbGesTaglie && !UtilLib.ValVuoto(Variant(l));
    const QString conto = DbConn.SqlConcatena(gsNomeConn, {d + QStringLiteral(".GruppoVen"), d + QStringLiteral(".MastroVen"),
                                                           d + QStringLiteral(".ContoVen")});
    // The step reads these columns only, and writes nothing through the recordset: the lines'
    // other columns (sixty and more, with the levels' and the VAT row's) are not fetched. The
    // line's columns come first, so that the names read without their table find them.
    QString sql = QStringLiteral("SELECT ");
    for (const char *c : {"TipoRiga", "SoggRitAcc", "Omaggio", "CentroDiCosto", "CompGiornMens", "DataCompDa", "DataCompA",
                          "Iva", "BeneUsato", "ValTotale", "ValUnitario", "Qta", "FlScontoPag", "ScontoTot"})
        sql += d + QLatin1Char('.') + QLatin1String(c) + QStringLiteral(", ");
    sql += conto + QStringLiteral(" AS Conto");
    if (livelli)
        for (const char *c : {"Livello1", "ValTotale", "ValUnitario"})
            sql += QStringLiteral(", ") + l + QLatin1Char('.') + QLatin1String(c);
    sql += QStringLiteral(", TabIva.TipoIva, TabIva.DescrizioneBreve, TabIva.Descrizione, TabIva.DescrMemo, TabIva.Aliquota,"
                          " TabIva.ApplBolloEse");
    // The column exists in both forms, so the statement has the same shape whether or not Articoli
    // is joined.
    sql += bGestVuotiCauz ? QStringLiteral(",Articoli.Cauzione as ArtCauzione") : QStringLiteral(",'N' as ArtCauzione");
    // An outer join keeps lines whose VAT code is not in the table; an inner one would drop their
    // value from the totals.
    sql += QStringLiteral(" FROM ") + d + QStringLiteral(" LEFT JOIN TabIva ON ") + d + QStringLiteral(".Iva = TabIva.Iva");
    // A line with several levels comes out once per level, and a line with none comes out once
    // with empty level columns.
    if (livelli)
        sql += QStringLiteral(" LEFT JOIN ") + l + QStringLiteral(" ON ") + d + QStringLiteral(".RigLiv = ") + l +
               QStringLiteral(".RigLiv AND ") + d + QStringLiteral(".NumRif = ") + l + QStringLiteral(".NumRif AND ") + d +
               QStringLiteral(".Anno = ") + l + QStringLiteral(".Anno");
    if (bGestVuotiCauz)
        sql += QStringLiteral(" LEFT JOIN Articoli ON ") + d + QStringLiteral(".Articolo = Articoli.Articolo");
    sql += QStringLiteral(" WHERE ") + d + QStringLiteral(".NumRif = ") + UtilLib.SqlVal(Variant(mlNumRif), 3) +
           QStringLiteral(" AND ") + d + QStringLiteral(".Anno = ") + UtilLib.SqlVal(Variant(miAnno), 2);
    // Other line types are filtered out here only with levels; without them they are fetched and
    // skipped in the reading loop.
    if (livelli)
        sql += QStringLiteral(" AND (") + d + QStringLiteral(".TipoRiga = 'M' OR ") + d + QStringLiteral(".TipoRiga = 'A')");
    sql += QStringLiteral(" ORDER BY ") + d + QStringLiteral(".Iva, ") + conto + QStringLiteral(", ") + d +
           QStringLiteral(".RigDet");
    if (livelli)
        sql += QStringLiteral(", ") + l + QStringLiteral(".Livello1, ") + l + QStringLiteral(".Livello2");
    return sql;
}

bool scCalcPiedeFat::HaRighe() const
{
    // Looks for a single row of any line type, because only its existence matters.
    const QString k = moRs->ApriRs(DbConn, gsNomeConn, QString(),
                                DbConn.SqlPrimaRiga(gsNomeConn, QStringLiteral("SELECT RigDet FROM ") + osTabDett +
                                                                    QStringLiteral(" WHERE NumRif = ") +
                                                                    UtilLib.SqlVal(Variant(mlNumRif), 3) +
                                                                    QStringLiteral(" AND Anno = ") +
                                                                    UtilLib.SqlVal(Variant(miAnno), 2)),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool righe = !moRs->RsVuoto(k);
    moRs->ChiudiRs(k);
    return righe;
}

bool scCalcPiedeFat::LetturaDettagli(Corsa &c, bool pbCalcRitAcc)
{
    // Returns false only for a document without lines. If lines exist but none is valued or
    // subject to withholding, the result is true and nothing is posted. The recordset remains open
    // in msRsDett.
    const bool livelli = mbGesTaglie && !UtilLib.ValVuoto(Variant(osTabLiv));
    msRsDett = moRs->ApriRs(DbConn, gsNomeConn, QString(), PrepSqlDettDoc(c.bGestVuotiCauz), Variant(false),
                            Variant(int32_t(TipoRs::SolaLettura)));
    // With size levels the statement keeps valued lines only: a document of description lines
    // alone still has lines, and goes on to its charges and stamps as it does without levels.
    if (moRs->RsVuoto(msRsDett) && !(livelli && HaRighe())) {
        // The caller chooses whether an empty document is reported as an error; the result is
        // false either way.
        if (obErrNoDett)
            AggErrore(0, QStringLiteral("Documento senza dettagli: ") + QString::number(mlNumRif) + QLatin1Char(' ') +
                             QString::number(miAnno));
        return false;
    }
    const QString d = osTabDett + QLatin1Char('.');
    const QString l = osTabLiv + QLatin1Char('.');
    const QString cD_SoggRitAcc = d + QStringLiteral("SoggRitAcc"), cD_Omaggio = d + QStringLiteral("Omaggio"),
                  cD_Iva = d + QStringLiteral("Iva"), cD_ValTotale = d + QStringLiteral("ValTotale"),
                  cD_ValUnitario = d + QStringLiteral("ValUnitario"), cD_Qta = d + QStringLiteral("Qta"),
                  cD_FlScontoPag = d + QStringLiteral("FlScontoPag"), cL_Livello1 = l + QStringLiteral("Livello1"),
                  cL_ValTotale = l + QStringLiteral("ValTotale"), cL_ValUnitario = l + QStringLiteral("ValUnitario");
    const Variant tipoDouble(int16_t(5));
    const auto leggi = [&](const QString &nome) { return moRs->LeggiCampo(msRsDett, nome); };

    oiNumSconti = 0;
    for (; !moRs->FineRs(msRsDett); moRs->ProssimoRec(msRsDett)) {
        const Variant tipoRiga = leggi(QStringLiteral("TipoRiga"));
        // In the inner withholding run only lines marked as subject to it pass, which makes that
        // run's totals the withholding base.
        if (!(e(tipoRiga, "A") || e(tipoRiga, "M")) || !(e(leggi(cD_SoggRitAcc), "S") || !pbCalcRitAcc))
            continue;
        const QString omaggio = leggi(cD_Omaggio).text();
        if (e(omaggio, "I"))
            obOmaSIvaPres = true;
        else if (e(omaggio, "S"))
            obOmaTotPres = true;

        QString conto = leggi(QStringLiteral("Conto")).text();
        // A line without its own sales account goes to the run's default account.
        if (conto.isEmpty())
            conto = c.sContoVen;
        const QString cdc = leggi(QStringLiteral("CentroDiCosto")).text();
        QString competenza;
        const Variant compGiornMens = leggi(QStringLiteral("CompGiornMens"));
        const Variant dataDa = leggi(QStringLiteral("DataCompDa"));
        // The competence needs both its kind and a start date; otherwise it stays empty and the
        // line joins the component without competence. The end date is optional and enters the
        // text only when present.
        if (!UtilLib.ValVuoto(compGiornMens) && !UtilLib.ValVuoto(dataDa, 7)) {
            const Variant dataA = leggi(QStringLiteral("DataCompA"));
            competenza = compGiornMens.text() + dataDa.toDate().toDateString() +
                         (UtilLib.ValVuoto(dataA, 7) ? QString() : dataA.toDate().toDateString());
        }
        QString chiave = leggi(cD_Iva).text();
        const QString beneUsato = leggi(QStringLiteral("BeneUsato")).text();
        // Under the margin scheme, used goods get a key of their own beside the plain VAT code:
        // code 22 with BeneUsato A becomes 22~§A. Their VAT is then computed apart from other
        // lines at the same code.
        if (!beneUsato.isEmpty() && e(msRegimeMargine, "S"))
            chiave += QStringLiteral("~§") + beneUsato;

        // A line without levels falls back to its own value and price, even when the document is
        // read by levels.
        const bool daLivello = livelli && !UtilLib.ValVuoto(leggi(cL_Livello1));
        const Currency valore = arrot(UtilLib.ValDbl(moRs->LeggiCampo(msRsDett, daLivello ? cL_ValTotale : cD_ValTotale,
                                                                      tipoDouble)),
                                      c.iNumDec);
        // The VAT data is copied from the first row that meets the key; later rows with the same
        // key only add amounts.
        if (!ogIve.obEsiste(chiave)) {
            scIva &k = ogIve.AddIva(chiave);
            const QString tipoIva = leggi(QStringLiteral("TabIva.TipoIva")).text();
            k.osDescrizione = leggi(QStringLiteral("TabIva.DescrizioneBreve")).text();
            k.osDescrLunga = leggi(QStringLiteral("TabIva.Descrizione")).text();
            k.osDescrMemo = leggi(QStringLiteral("TabIva.DescrMemo")).text();
            k.osTipoIva = tipoIva;
            k.odAliquota = Currency::fromDouble(UtilLib.ValDbl(leggi(QStringLiteral("TabIva.Aliquota"))));
            k.obIvaEsente = tipoEsente(tipoIva);
            k.osApplBolloEse = leggi(QStringLiteral("TabIva.ApplBolloEse")).text();
        }
        scIva &k = ogIve.ogIva(chiave);
        // The account and component must exist before aggiungiCP posts to them below.
        k.assicuraControP(conto, cdc, competenza);

        // The same conditions under which CalcScontoPagam does its work: without a discount rate,
        // or with the discount already on the lines, the value goes to the plain field.
        const bool perSco = e(leggi(cD_FlScontoPag), "S") && odScontoPag.raw != 0 && !mbScoPagSuDett;
        // A pointer to the field lets the key and the component be raised by the same two lines.
        // Gifts marked S have one field only, since they take no payment discount.
        ImportoIva dove;
        if (e(omaggio, "I"))
            dove = perSco ? &ImportiIva::odSValOmaggioPerSco : &ImportiIva::odSValOmaggio;
        else if (e(omaggio, "S"))
            dove = &ImportiIva::odSValOmaggioT;
        else
            dove = perSco ? &ImportiIva::odSValPerSco : &ImportiIva::odSVal;
        k.*dove = k.*dove + valore;
        k.aggiungiCP(conto, cdc, competenza, dove, valore);

        // Gifts and, where deposits are handled, deposit articles stop here: they count in the VAT
        // amounts above but not as goods.
        if (!e(omaggio, "N") || (c.bGestVuotiCauz && e(leggi(QStringLiteral("ArtCauzione")), "S")))
            continue;
        k.odMerce = k.odMerce + valore;
        k.aggiungiCP(conto, cdc, competenza, &ImportiIva::odMerce, valore);

        // Goods after each discount step of the line.
        const Variant prezzo(Currency::fromDouble(
            UtilLib.ValDbl(moRs->LeggiCampo(msRsDett, daLivello ? cL_ValUnitario : cD_ValUnitario, tipoDouble))));
        const Variant qta(UtilLib.ValDbl(leggi(cD_Qta)));
        const Variant zero(0.0);
        const auto lordo = [&](double perc, bool arrUnit) {
            return CalcLordoRiga(prezzo, qta, Variant(perc), arrUnit, c.iNumDec).toDouble();
        };
        const Variant sconto = leggi(QStringLiteral("ScontoTot"));
        if (!UtilLib.ValVuoto(sconto) && sconto.text().trimmed() != QLatin1String("0")) {
            QStringList parti;
            // A discount of 10+5 has n = 2 parts and asks for 3 slots. On goods of 100.00, slot 1
            // gets 100.00, slot 2 gets 90.00 after "10" and slot 3 gets 85.50 after "10+5". The
            // parts are read from index 1.
            const int n = UtilLib.DividiTesto(sconto.text(), QStringLiteral("+"), parti);
            k.PrepMerceSco(int16_t(n + 1));
            // Read back from the key rather than taken as n + 1, because earlier lines may have
            // asked for more slots. Past its own parts, this line adds its amount under the full
            // discount to the remaining ones.
            const int m = k.oiNumSconti;
            QString progressivo;
            for (int i = 2; i <= m; ++i) {
                const bool nuovaParte = i <= n + 1;
                if (nuovaParte)
                    progressivo += parti[i - 1];
                // Rounding happens in one place: on the unit price inside CalcLordoRiga when the
                // setting is on, otherwise on the line amount just below.
                double v = lordo(CalcSconto(progressivo, nullptr, 0, 6), gbArrUnitIntermedio);
                if (!gbArrUnitIntermedio)
                    v = UtilLib.Arrotonda(Variant(v), QStringLiteral("A"), 1, -c.iNumDec);
                k.setOdMerceSco(int16_t(i), k.odMerceSco(int16_t(i)) + v);
                if (nuovaParte)
                    progressivo += QLatin1Char('+');
            }
        } else {
            // A line without discount needs at least the first slot, and adds its full amount to
            // each further step because no step lowers it.
            if (k.oiNumSconti == 0)
                k.PrepMerceSco(1);
            const double pieno = UtilLib.Arrotonda(Variant(lordo(0, false)), QStringLiteral("A"), 1, -c.iNumDec);
            for (int i = 2; i <= k.oiNumSconti; ++i)
                k.setOdMerceSco(int16_t(i), k.odMerceSco(int16_t(i)) + pieno);
        }
        // Slot 1 holds the goods before any discount and is raised once per row, whichever branch
        // was taken.
        k.setOdMerceSco(1, k.odMerceSco(1) + lordo(0, false));
    }
    return true;
}
