// Article costs of the year: weighted average, last cost (repricing the row's price lists),
// highest cost, purchases and sales, and the accumulators of the average load cost.

#include <algorithm>

#include "common/articoli.h"
#include "common/importi.h"
#include "movements/campi_mov.h"
#include "movements/posta_riga.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

using namespace mov;

// Updates the article's cost row for the year within a single edit: weighted average, last and
// highest cost, purchases or sales, and the load accumulators. The row's quantity and values come
// from the globals set by the dispatcher; variazione, m and the replaced initial stock come from
// AggArticoliProg, which must have run and saved its record first. An undo reverses the purchase,
// sales and load sums, but only flags the weighted average as not valid and leaves the last and
// highest cost as they stand. QuotaSpese works out the share of the movement's expenses that is
// added to the last cost.
void AggArticoliCosti(const QString &operazione, scDbRs &rs, const QString &chiaveTes, const DatiTestataMov &dati,
                      const QString &chiaveRiga,
                      const QString &tipoRiga, const QString &tabRiga, const QString &chiaveCosti,
                      double variazione, int m, double totaleRipart, const QString &modoRipart)
{
    const bool annulla = uguale(operazione, "D");
    const QString &k = chiaveCosti;
    const auto riga = [&](const char *nome) { return tabRiga + QLatin1Char('.') + QString::fromLatin1(nome); };
    const auto leggi = [&](const char *c) { return numeroOZero(rs, k, QString::fromLatin1(c)); };
    const auto scrivi = [&](const char *c, const Variant &v) { rs.ScriviCampo(k, QString::fromLatin1(c), v); };

    // The cost row's levels: as many as the article's costs distinguish.
    QString livello1 = QStringLiteral("~ç~"), livello2 = QStringLiteral("~ç~");
    // The same level lookup, with the same arguments, as the dispatcher used to open this
    // recordset, so a row created below is found by the next query. Rows of other types keep the
    // marker in both levels.
    if (uguale(tipoRiga, "L")) {
        const int n = UtilLib.ValInt(rs.LeggiCampo(chiaveRiga, QStringLiteral("Articoli.FlagLivLis")));
        const LivelliRiga cercati = LivelliDaCercare(dati.gesTaglie, n, rs.LeggiCampo(chiaveRiga, riga("Livello1")),
                                                     rs.LeggiCampo(chiaveRiga, riga("Livello2")), false, false);
        livello1 = cercati.livello1;
        livello2 = cercati.livello2;
    }
    const Variant articolo = rs.LeggiCampo(chiaveRiga, riga("Articolo"));
    const int16_t anno = dati.anno;

    if (rs.RsVuoto(k)) {
        // With no cost row there is nothing to take back, and creating one would leave negative
        // sums in it.
        if (annulla)
            return;
        rs.NuovoRec(k);
        scrivi("Anno", Variant(anno));
        scrivi("Articolo", articolo);
        scrivi("Livello1", Variant(livello1));
        scrivi("Livello2", Variant(livello2));
    } else {
        rs.ModificaRec(k);
    }

    const QString &carScar = dati.carScar;
    const QString &segno = dati.segno;
    const QString &tipoMov = dati.tipoMov;
    // The direction of the stock: 1 when it rises, -1 when it falls. C with "+" gives 1 and S with
    // "+" gives -1; the sign "-" turns each round. Any other CarScar leaves 0, which skips the
    // average, the last cost and the highest cost.
    int d = 0;
    if (uguale(carScar, "C"))
        d = segno == QLatin1String("-") ? -1 : 1;
    else if (uguale(carScar, "S"))
        d = segno == QLatin1String("+") ? -1 : 1;
    const double Q = gdQtaMov, VL = gdValLireMov, VE = gdValEuroMov, UL = gdValUnitLireMov, UE = gdValUnitEuroMov;
    const Variant &dataReg = dati.dataReg;

    // 4. Weighted average.
    if (dati.aggMedioPon && d != 0 && Q >= 0) {
        // The average is not worked back on an undo; the figure stays and is marked as not valid.
        if (annulla) {
            scrivi("CMPValido", Variant(QStringLiteral("N")));
        } else {
            if (uguale(tipoMov, "V")) {
                // The average no longer matches the stock when the initial unit cost it was
                // taken over differs from it: both compared in Euro and per unit.
                const double medio = leggi("MedioPonderale");
                // A replaced stock of zero has no unit cost, so it counts as different, and the
                // division is never reached. A replaced stock of 10 worth 50.00 gives 5.00: an
                // average of 5.00 stays valid, one of 5.20 does not.
                const bool diverso = gdQtaInizPrec == 0
                                         || ConfrontaArrot(Variant(medio), Variant(gdValInizPrec / gdQtaInizPrec),
                                                           Variant(-int(giNumDecGestEuro))) != 0;
                if (medio != 0 && diverso)
                    scrivi("CMPValido", Variant(QStringLiteral("N")));
            }
            // Total stock over the warehouses, for the levels this cost row stands for.
            const auto livelloSomma = [](const QString &l) {
                return l == QStringLiteral("~ç~") ? Variant::null() : Variant(l);
            };
            // The progressives are already saved, so this total includes the current row, and G -
            // variazione is the stock before it.
            const double G = UtilLib.ValDbl(LeggiProgArt(articolo.text(), anno, Variant::missing(),
                                                         livelloSomma(livello1), livelloSomma(livello2), nullptr,
                                                         nullptr, nullptr, Variant(QStringLiteral("G"))));
            double mL = leggi("MedioPonderaleLire"), mE = leggi("MedioPonderale");
            const bool gPositivo = ConfrontaArrot(Variant(G), Variant(0.0), Variant(-8)) == 1;
            if (gPositivo) {
                if (Q > 0) {
                    // Old stock at the old average plus the row at its unit value, over the new
                    // stock. With 10 pieces at 2.00, a load of 5 at 3.50 gives G 15 and variazione
                    // 5: (10 * 2.00 + 5 * 3.50) / 15 = 2.50.
                    mL = arrot(((G - variazione) * mL + d * UL * Q) / G, giNumDecGestLire);
                    mE = arrot(((G - variazione) * mE + d * UE * Q) / G, giNumDecGestEuro);
                } else {
                    // Q is zero here, so the row changes the value only: 10 pieces at 2.00 and a
                    // value of 5.00 give 25.00 / 10 = 2.50.
                    mL = arrot(((G - variazione) * mL + d * VL) / G, giNumDecGestLire);
                    mE = arrot(((G - variazione) * mE + d * VE) / G, giNumDecGestEuro);
                }
            }
            // Without positive stock, or with an average that is not positive, the row's own unit
            // value starts the average again. For a falling stock d is -1, so a positive unit
            // value ends as 0.
            if (mL <= 0 || !gPositivo)
                mL = std::max(d * UL, 0.0);
            if (mE <= 0 || !gPositivo)
                mE = std::max(d * UE, 0.0);
            scrivi("MedioPonderaleLire", Variant(mL));
            scrivi("MedioPonderale", Variant(mE));
        }
    }

    // 5. Last cost, and the price lists repriced from it.
    if (!annulla && dati.aggCostoUlt && d != 0 && UE != 0 && Q > 0) {
        const Variant dataUlt = rs.LeggiCampo(k, QStringLiteral("DataCostoUltimo"));
        // A row without a last cost yet takes the first one.
        if (UtilLib.ValVuoto(dataUlt, 7) || dataReg >= dataUlt) {
            // On equal dates the row posted later wins, while a row dated before the stored cost
            // changes neither the last cost nor the price lists.
            scrivi("DataCostoUltimo", dataReg);
            scrivi("CostoUltimoLire", Variant(UL));
            // The expense share enters the Euro last cost only; the price lists and the highest
            // cost below work with UE without it.
            const double quota = QuotaSpese(dati.ripartSpese, dati.importoSpese,
                                            totaleRipart, modoRipart, UtilLib.ValDbl(rs.LeggiCampo(chiaveRiga, riga("Qta"))),
                                            UtilLib.ValDbl(rs.LeggiCampo(chiaveRiga, riga("ValTotale"))), UE);
            scrivi("CostoUltimo", Variant(UE + quota));
            const VbDate data = UtilLib.ValData(dataReg);
            const Variant listino = rs.LeggiCampo(chiaveRiga, QStringLiteral("ListDaAgg"));
            if (!UtilLib.ValVuoto(listino))
                AggListino(articolo.text(), livello1, livello2, listino.text(), data, UE, UL, QString(), QString(),
                           QString(), QString(), QString(), QString());
            const Variant listinoClie = rs.LeggiCampo(chiaveRiga, QStringLiteral("ListDaAggClie"));
            if (!UtilLib.ValVuoto(listinoClie)) {
                // This list also gets the configured order and the header's customer or supplier
                // account, which the call above leaves empty.
                const QString ordine =
                    LeggiPersonal(QStringLiteral("Magazzino"), QStringLiteral("ListVenDaAggOrd"), Variant(QString())).text().trimmed();
                AggListino(articolo.text(), livello1, livello2, listinoClie.text(), data, UE, UL, QString(), QString(),
                           ordine, testo(rs, chiaveTes, QStringLiteral("GruppoCliFor")),
                           testo(rs, chiaveTes, QStringLiteral("MastroCliFor")),
                           testo(rs, chiaveTes, QStringLiteral("ContoCliFor")));
            }
        }
    }

    // 6. Highest cost.
    if (!annulla
        && (dati.aggCostoUlt || dati.aggMedioPon || dati.aggMedioCar)
        && d != 0 && UE != 0 && Q > 0 && UE > leggi("CostoPiu")) {
        // There is no date test here, unlike for the last cost: a row with an older date still
        // raises the maximum.
        scrivi("DataCostoPiu", dataReg);
        scrivi("CostoPiuLire", Variant(UL));
        scrivi("CostoPiu", Variant(UE));
    }

    // 7. Purchases and sales.
    const QString &acqVen = dati.acqVen;
    int t = annulla ? -1 : 1;
    const bool caricoMeno = uguale(carScar, "C") && segno == QLatin1String("-");
    const bool caricoPiu = uguale(carScar, "C") && segno == QLatin1String("+");
    const bool scaricoPiu = uguale(carScar, "S") && segno == QLatin1String("+");
    const bool scaricoMeno = uguale(carScar, "S") && segno == QLatin1String("-");
    const auto somma = [&](const char *c, double v, int dec) { scrivi(c, Variant(arrot(leggi(c) + v, dec))); };
    if (uguale(acqVen, "A")) {
        // Goods that leave under a purchase causal reduce the purchases. Posting such a row of 4
        // adds -4; its undo starts from t = -1, is turned to 1 and adds the 4 back.
        if (caricoMeno || scaricoPiu)
            t = -t;
        somma("QtaAcquisti", t * Q, giNumDecQtaArr);
        somma("ValAcquistiLire", t * VL, giNumDecLire);
        somma("ValAcquisti", t * VE, giNumDecEuro);
    } else if (uguale(acqVen, "V")) {
        // The mirror of the purchases: goods that come in under a sales causal reduce the sales.
        if (caricoPiu || scaricoMeno)
            t = -t;
        somma("QtaVenduto", t * Q, giNumDecQtaArr);
        somma("ValVendutoLire", t * VL, giNumDecLire);
        somma("ValVenduto", t * VE, giNumDecEuro);
    }

    // 8. Accumulators of the average load cost.
    if (m != 0) {
        // Only an initial stock replaces an earlier one. The globals may still hold the figures of
        // a previous row, which must not be subtracted here.
        if (!uguale(tipoMov, "V")) {
            gdQtaInizPrec = 0;
            gdValInizLirePrec = 0;
            gdValInizPrec = 0;
        }
        // For an initial stock only the difference counts. Replacing 10 with 12 adds 1 * 12 - 10 =
        // 2; on the undo m is -1 and the global is -10, so -12 + 10 = -2 goes in.
        somma("QtaMedioC", m * Q - gdQtaInizPrec, giNumDecQtaArr);
        somma("ValMedioCLire", m * VL - gdValInizLirePrec, giNumDecLire);
        somma("ValMedioC", m * VE - gdValInizPrec, giNumDecEuro);
    }

    rs.AggiornaRec(k);
}

// Returns the expenses to add to one unit's cost. Mode P takes the amount as a percentage of the
// unit cost; any other mode spreads it over the rows by quantity (base Q) or by value (base V).
double QuotaSpese(const QString &base, double importo, double totale, const QString &modo, double qta,
                  double valore, double costoUnit)
{
    double imp = importo;
    QString md = modo;
    // A negative amount is used as positive with the mode switched: -5 in mode V is treated as 5
    // percent, which on a unit cost of 20.00 gives 1.00.
    if (importo < 0) {
        imp = importo * -1;
        md = uguale(modo, "V") ? QStringLiteral("P") : QStringLiteral("V");
    }
    const bool perQta = uguale(base, "Q"), perValore = uguale(base, "V");
    // The quantity and the total are divisors below, so zero in either gives no share. This also
    // holds in percentage mode, as does the need for a base of Q or V.
    if (qta == 0 || ConfrontaArrot(Variant(totale), Variant(0.0), Variant(-8)) == 0
        || ConfrontaArrot(Variant(imp), Variant(0.0), Variant(-8)) == 0 || (!perQta && !perValore))
        return 0;
    double quota;
    if (uguale(md, "P")) {
        quota = imp * costoUnit / 100;
    } else {
        const double parte = perQta ? qta : valore;
        // The row's part of the total, then divided per unit: expenses of 30 over a total value of
        // 600, for a row worth 200 with 10 pieces, give 200 / 600 * 30 / 10 = 1.00.
        quota = parte / totale * imp / qta;
    }
    return arrot(quota, giNumDecGestEuro);
}
