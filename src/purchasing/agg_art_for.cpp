// The supplier-article data after a goods receipt: the last purchase price, discount, unit,
// currency, last cost and date of an article (and size levels) from the order's supplier.
#include "common/articoli.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// Finds the ArticoliFor row for article, levels and supplier, adds it when there is none, and
// fills it from the order line at hand. It works on the current tes and dett values, so these must
// already stand on the line being received.
void scEvaOrdAcq::AggArtFor()
{
    // The supplier account is part of the row's key; without it there is no row to keep.
    if (tes(QStringLiteral("OrdAcqTes.ContoFor")).text().isEmpty())
        return;
    if (!uguali(dett(QStringLiteral("OrdAcqDett.TipoRiga")).text(), QStringLiteral("A")))
        return;
    scDbRs &rs = recs();
    // Decides two things: which levels the row is looked up under, and whether price, discount and
    // unit come from the level row or from the line.
    const bool livelli = msGesTaglie == QLatin1String("S") && !dett(QStringLiteral("OrdAcqLiv.Livello1")).text().isEmpty();
    const int flagLivLis = UtilLib.ValInt(dett(QStringLiteral("Articoli.FlagLivLis")));
    const QString gruppo = tes(QStringLiteral("OrdAcqTes.GruppoFor")).text();
    const QString mastro = tes(QStringLiteral("OrdAcqTes.MastroFor")).text();
    const QString conto = tes(QStringLiteral("OrdAcqTes.ContoFor")).text();
    // The levels the row is looked up under are those a new row is written with: as many as the
    // article's price list distinguishes, an empty one as the no-level value.
    const CoppiaLivelli l = livelli ? LivelliArticolo(flagLivLis, dett(QStringLiteral("OrdAcqLiv.Livello1")),
                                                      dett(QStringLiteral("OrdAcqLiv.Livello2")))
                                    : LivelliArticolo(flagLivLis, Variant::missing(), Variant::missing(), true);
    // One text for every line, the values bound: the same query, prepared once.
    ParametriSql par{UtilLib.SqlPar(dett(QStringLiteral("OrdAcqDett.Articolo")), 8)};
    QString sql = QStringLiteral("Select * from ArticoliFor Where Articolo = ? And Livello1 = ? And Livello2 = ?");
    par.push_back(UtilLib.SqlPar(Variant(l.livello1), 8));
    par.push_back(UtilLib.SqlPar(Variant(l.livello2), 8));
    sql += QStringLiteral(" And GruppoFor = ? And MastroFor = ? And ContoFor = ?");
    par.push_back(UtilLib.SqlPar(Variant(gruppo), 8));
    par.push_back(UtilLib.SqlPar(Variant(mastro), 8));
    par.push_back(UtilLib.SqlPar(Variant(conto), 8));
    msRsArtFor = rs.ApriRsPar(DbConn, gsNomeConn, msRsArtFor, sql, par);
    const QString &k = msRsArtFor;
    // Errors on closing are swallowed because the data has been written, or deliberately left
    // alone, by then. Clearing the key makes the next call open a fresh recordset.
    const auto chiudi = [&] {
        ErroriIgnorati err;
        err([&] { rs.ChiudiRs(msRsArtFor); });
        msRsArtFor.clear();
    };
    // The six key fields are written only on a new row; an existing one already matches them
    // through the query.
    if (rs.RsVuoto(k)) {
        rs.NuovoRec(k);
        rs.ScriviCampo(k, QStringLiteral("Articolo"), dett(QStringLiteral("OrdAcqDett.Articolo")));
        rs.ScriviCampo(k, QStringLiteral("Livello1"), Variant(l.livello1));
        rs.ScriviCampo(k, QStringLiteral("Livello2"), Variant(l.livello2));
        rs.ScriviCampo(k, QStringLiteral("GruppoFor"), Variant(gruppo));
        rs.ScriviCampo(k, QStringLiteral("MastroFor"), Variant(mastro));
        rs.ScriviCampo(k, QStringLiteral("ContoFor"), Variant(conto));
    } else {
        const Variant ultimo = rs.LeggiCampo(k, QStringLiteral("DataUltAcq"));
        // A receipt entered late must not overwrite newer data: with 10 March stored, one dated 5
        // March changes nothing, while one dated 10 March or later does. A row without a date is
        // always updated.
        if (!ultimo.isEmpty() && otDataEvasione < ultimo.toDate()) {
            chiudi();
            return;
        }
        rs.ModificaRec(k);
    }
    const QString tab = livelli ? QStringLiteral("OrdAcqLiv.") : QStringLiteral("OrdAcqDett.");
    const int numDecGest = tes(QStringLiteral("Monete.NumDecGest")).toInteger();
    Variant prezzo(UtilLib.ValDbl(dett(tab + QStringLiteral("ValUnitario"))));
    const QString sconto = dett(tab + QStringLiteral("ScontoTot")).text();
    const double perc = CalcSconto(sconto, nullptr, 0, 6);
    const QString tipoIva = dett(QStringLiteral("TabIva.TipoIva")).text();
    // Only for these two VAT types, and only when the order's prices include VAT, is the price
    // passed through ScorporaIva. This comes before both writes below, so PrezzoAcq and
    // CostoUltimo start from the same price.
    if ((tipoIva == QLatin1String("0") || tipoIva == QLatin1String("1")) &&
        uguali(tes(QStringLiteral("OrdAcqTes.PrezziIvati")).text(), QStringLiteral("S")))
        prezzo = ScorporaIva(prezzo, dett(QStringLiteral("TabIva.Aliquota")), numDecGest);
    rs.ScriviCampo(k, QStringLiteral("Moneta"), tes(QStringLiteral("Monete.Moneta")));
    rs.ScriviCampo(k, QStringLiteral("Sconto"), Variant(sconto));
    rs.ScriviCampo(k, QStringLiteral("UltUM"), dett(tab + QStringLiteral("UM")));
    rs.ScriviCampo(k, QStringLiteral("PrezzoAcq"), Variant(UtilLib.ValDbl(prezzo)));
    // Unlike PrezzoAcq, the cost also takes in the line's discount, turned into a percentage by
    // CalcSconto.
    rs.ScriviCampo(k, QStringLiteral("CostoUltimo"),
                   Variant(UtilLib.ValDbl(CalcLordo(prezzo, Variant(perc), numDecGest, true))));
    // This is the date the next receipt is compared with above, so it has to be written together
    // with the prices.
    rs.ScriviCampo(k, QStringLiteral("DataUltAcq"), Variant(otDataEvasione));
    rs.AggiornaRec(k);
    chiudi();
}
