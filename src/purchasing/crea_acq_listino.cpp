// The purchase price of an article from a supplier: the supplier's article data (last cost
// asked, supplier data switched on), the costs of the year (last or weighted average cost), or
// the price list, where a promotion valid at the date goes first; then brought to the order's
// VAT treatment with its unit-price decimals. Reads only.
#include "common/articoli.h"
#include "common/conti.h"
#include "common/importi.h"
#include "common/valute.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/crea_acq.h"
#include "startup/frm_msg_com.h"

namespace {

// Ignores case, so flags and codes stored as "s" or "S" count as the same.
bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// The price travels as text in prezzo: it stays empty until a source gives a row, and only at the
// end is it read back as a number. A returned 0 therefore does not say whether a price was found;
// pbTrovato does.
double scCreaAcq::CercaListinoDettAcq(const QString &psQualeImporto, const QString &psIntTipo, const QString &psIntest,
                                      int16_t piAnno, const QString &psArticolo, const QString &psListino,
                                      const QString &psListIvato, const QString &psPrzIvato, const QString &psDataReg,
                                      const QString &psMoneta, int16_t piNumDecMonGes, double pdFatConv,
                                      const QString &psUM, double pdPercIva, QString &psSconto, QString &psModSconto,
                                      QString &psPrezzoSconto, const Variant &pvFlagLivLis, const Variant &pvLiv1,
                                      const Variant &pvLiv2, VbError *peErrore, bool *pbTrovato)
{
    scDbRs rs;
    QString chiave;
    QString prezzo;
    // "M" is what the caller receives when the price comes from the supplier's data or the costs,
    // or when no row is found; only the price list branch replaces it.
    QString modSconto = QStringLiteral("M");
    QString sconto;
    // Supplier prices and costs count as VAT excluded; only the price list branch takes over the
    // list's own flag.
    QString ivatoFonte = QStringLiteral("N");
    bool rigaFornitore = false;
    // Cleared before anything can fail, so an old discount never survives the call. Only a
    // supplier row with its own asked price fills it again.
    psPrezzoSconto.clear();
    const auto maschera = [&](double importo) {
        return UtilLib.CreaMaschera(Variant(importo), piNumDecMonGes, QStringLiteral("#,###"), QStringLiteral("^"));
    };
    // Each successful opening replaces chiave, and campo reads through it, so the fields of a row
    // must be read before the next query is opened.
    const auto apri = [&](const QString &sql) {
        chiave = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        return !rs.RsVuoto(chiave);
    };
    const auto campo = [&](const char *c) { return rs.LeggiCampo(chiave, QLatin1String(c)); };
    const auto primaRiga = [](const QString &sql) { return DbConn.SqlPrimaRiga(gsNomeConn, sql); };
    try {
        // Without a level flag the row must carry "~ç~" in both levels; otherwise PrepSqlLivelli
        // builds the condition from the two values. The text begins with AND, so it has to follow
        // a first condition in each query.
        const QString livelli =
            pvFlagLivLis.isMissing()
                ? QStringLiteral(" AND Livello1 = ") + UtilLib.SqlVal(QStringLiteral("~ç~"), 8) +
                      QStringLiteral(" AND Livello2 = ") + UtilLib.SqlVal(QStringLiteral("~ç~"), 8)
                : PrepSqlLivelli(UtilLib.ValInt(pvFlagLivLis, true, true), pvLiv1, pvLiv2, false, false);
        const QString articolo = UtilLib.SqlVal(psArticolo, 8);

        // The supplier's row is tried only for the last cost ("U") and an account of type "2"; the
        // weighted average and the price lists never come through here.
        if (uguali(menuClient().LeggiParam(QStringLiteral("Mag.GesArtFor"), Variant(QString())).text(),
                   QStringLiteral("S")) &&
            uguali(psQualeImporto, QStringLiteral("U")) && psIntTipo == QLatin1String("2")) {
            QString gruppo, mastro, conto;
            DividiCodice(psIntest, gruppo, mastro, conto);
            // The row serves only if its unit of measure is the order's, because its price is
            // taken without pdFatConv. With another unit the search goes on to the year's costs.
            if (apri(QStringLiteral("Select * from ArticoliFor Where Articolo = ") + articolo + livelli +
                     QStringLiteral(" AND GruppoFor = ") + UtilLib.SqlVal(gruppo, 8) +
                     QStringLiteral(" AND MastroFor = ") + UtilLib.SqlVal(mastro, 8) +
                     QStringLiteral(" AND ContoFor = ") + UtilLib.SqlVal(conto, 8)) &&
                uguali(campo("UltUM").text(), psUM)) {
                // From here the costs of the year are no longer consulted, even if none of the
                // currency cases below applies and prezzo stays empty.
                rigaFornitore = true;
                const QString moneta = campo("Moneta").text();
                const double acq = UtilLib.ValDbl(campo("PrezzoAcq"));
                // The price asked goes first and the last cost stands in when it is 0: 12.50 asked
                // and 11 last cost give 12.50, 0 and 11 give 11.
                const double importo = acq != 0 ? acq : UtilLib.ValDbl(campo("CostoUltimo"));
                const auto prendi = [&](double valore) {
                    prezzo = maschera(valore);
                    // The discount belongs to the asked price, so it is not handed over with a
                    // last cost.
                    if (acq != 0)
                        psPrezzoSconto = campo("Sconto").text();
                };
                // Equal currencies need no conversion, and only the euro and lira pair is
                // converted; any other pair leaves the price empty.
                if (uguali(moneta, psMoneta))
                    prendi(importo);
                else if (uguali(moneta, gsCodEuro) && uguali(psMoneta, gsCodLira))
                    prendi(ArrotLire(Variant(importo), false, true));
                else if (uguali(moneta, gsCodLira) && uguali(psMoneta, gsCodEuro))
                    prendi(ArrotEuro(Variant(importo), false, true));
            }
        }
        if (!rigaFornitore) {
            if (uguali(psQualeImporto, QStringLiteral("M")) || uguali(psQualeImporto, QStringLiteral("U"))) {
                const bool lire = uguali(psMoneta, gsCodLira);
                // The cost table is read only for lire and euro; an order in another currency gets
                // no price from it.
                if ((lire || uguali(psMoneta, gsCodEuro)) &&
                    apri(QStringLiteral("Select * from ArticoliCosti Where anno = ") + UtilLib.SqlVal(piAnno, 2) +
                         QStringLiteral(" AND Articolo = ") + articolo + livelli)) {
                    const bool medio = uguali(psQualeImporto, QStringLiteral("M"));
                    const Variant costo = medio ? (lire ? campo("MedioPonderaleLire") : campo("MedioPonderale"))
                                                : (lire ? campo("CostoUltimoLire") : campo("CostoUltimo"));
                    // The stored cost is brought to the order's unit by the conversion factor: a
                    // cost of 2.50 with a factor of 12 gives 30.
                    prezzo = maschera(UtilLib.ValDbl(costo) * pdFatConv);
                }
            } else if (!psListino.trimmed().isEmpty()) {
                const QString lista = UtilLib.SqlVal(psListino, 8);
                const QString data = UtilLib.SqlVal(psDataReg, 7);
                // Both end dates are included, and of overlapping promotions the one that started
                // last wins. With one from 1 to 31 March and another from 10 to 20 March, the 15th
                // takes the second and the 25th the first.
                if (apri(primaRiga(QStringLiteral("Select * from ArtLisPromozioni Where Articolo = ") + articolo +
                                   QStringLiteral(" AND Listino = ") + lista + livelli +
                                   QStringLiteral(" AND DataInizioProm <= ") + data +
                                   QStringLiteral(" AND DataFineProm >= ") + data +
                                   QStringLiteral(" ORDER BY DataInizioProm Desc")))) {
                    prezzo = maschera(UtilLib.ValDbl(uguali(psMoneta, gsCodLira) ? campo("PrezzoLireProm")
                                                                                  : campo("PrezzoProm")));
                    // Reads the promotion through the open recordset, so it must run before chiave
                    // moves to another query.
                    MsgPromo(rs, chiave);
                    modSconto = uguali(campo("ScontoClie").text(), QStringLiteral("S")) ? QStringLiteral("Q")
                                                                                         : QStringLiteral("P");
                    sconto.clear();
                } else if (apri(primaRiga(QStringLiteral("Select ArtListini.*, Listini.ScoSomSost, Listini.Sconto from "
                                                         "ArtListini LEFT JOIN Listini ON ArtListini.Listino = "
                                                         "Listini.Listino Where Articolo = ") +
                                          articolo + QStringLiteral(" AND ArtListini.Listino = ") + lista + livelli +
                                          QStringLiteral(" AND DataInizio <= ") + data +
                                          QStringLiteral(" ORDER BY DataInizio Desc")))) {
                    // The row with the latest start not after the date is the one in force. The
                    // LEFT JOIN keeps it even when Listini has no matching record.
                    prezzo = maschera(UtilLib.ValDbl(uguali(psMoneta, gsCodLira) ? campo("ArtListini.PrezzoLire")
                                                                                  : campo("ArtListini.Prezzo")));
                    const QString somSost = campo("ArtListini.ScoSomSost").text();
                    // "L" on the article's row defers to the list's own setting. The discount
                    // below falls back separately, when the row's is empty, so one may come from
                    // the row and the other from the list.
                    modSconto = uguali(somSost, QStringLiteral("L")) ? campo("Listini.ScoSomSost").text() : somSost;
                    const Variant scontoRiga = campo("ArtListini.Sconto");
                    sconto = UtilLib.ValVuoto(scontoRiga, 8, 1, false) ? campo("Listini.Sconto").text()
                                                                       : scontoRiga.text();
                }
                ivatoFonte = psListIvato;
            }
        }
        // Must be decided before the VAT step, which writes prezzo even when no source gave a
        // price.
        if (pbTrovato)
            *pbTrovato = !prezzo.isEmpty();
        // Nothing is converted when source and order treat VAT alike. Both flags must hold S or N,
        // since any other differing text would take the ScorporaIva branch.
        if (!uguali(psPrzIvato, ivatoFonte)) {
            // Holds the source's figure whichever way it is: net when VAT is to be added, gross
            // when it is to be taken out. At 22 per cent, 100 becomes 122 in the first case and
            // 122 becomes 100 in the second.
            const Variant netto(UtilLib.ValDbl(prezzo, true));
            const Variant convertito = uguali(psPrzIvato, QStringLiteral("S"))
                                           ? CalcLordoIva(netto, Variant(pdPercIva), piNumDecMonGes, QStringLiteral("A"))
                                           : ScorporaIva(netto, Variant(pdPercIva), piNumDecMonGes);
            prezzo = maschera(UtilLib.ValDbl(convertito));
        }
        rs.ChiudiRs(chiave);
        // The discount results are written only here, so after an error the caller still has the
        // values it passed in.
        psModSconto = modSconto;
        psSconto = sconto;
        return UtilLib.ValDbl(prezzo, true);
    } catch (const VbError &e) {
        if (pbTrovato)
            *pbTrovato = false;
        // A caller that passes peErrore gets the error silently and has to report it; without it
        // the message is shown here.
        if (peErrore)
            *peErrore = e;
        else
            MsgErrore(Variant(e.descrizione()), Variant(int32_t(UtilLib.NumErrore(e.numero()))), QString(), QString());
        return 0;
    }
}
