#include "commitments/progressivi.h"

#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

std::function<void()> &aggancio()
{
    static std::function<void()> a;
    return a;
}

void chiamaAggancio()
{
    if (aggancio()) {
        auto a = std::move(aggancio());
        aggancio() = nullptr;
        a();
    }
}

// A column's value as the edit would read it (Null as 0). On PostgreSQL it is taken as the exact
// decimal its text shows: a cast of the double itself to NUMERIC keeps only 15 digits, which
// drops the fourth decimal of a figure beyond about 10^11.
QString valoreColonna(Motore m, const QString &colonna)
{
    return m == Motore::Postgres ? QStringLiteral("CAST(CAST(COALESCE(%1, 0) AS TEXT) AS NUMERIC)").arg(colonna)
                                 : QStringLiteral("COALESCE(%1, 0)").arg(colonna);
}

// `espr` rounded to Currency's 4 decimals.
QString arrotondato(const QString &espr) { return QStringLiteral("ROUND(%1, 4)").arg(espr); }

// The column plus an amount bound as an exact decimal (a Currency): PostgreSQL adds the two in
// NUMERIC, as the edit of a row does in Currency.
QString sommaAllaColonna(Motore m, const QString &colonna)
{
    return arrotondato(valoreColonna(m, colonna) +
                       (m == Motore::Postgres ? QStringLiteral(" + CAST(? AS NUMERIC)") : QStringLiteral(" + ?")));
}

// The key of the progressive rows after their years, its values bound in this order.
const QString kChiave = QStringLiteral(" AND Magazzino = ? AND Articolo = ? AND Livello1 = ? AND Livello2 = ?");

// "UPDATE ArticoliProg SET ..." adding three amounts to the columns, the new values computed by
// the engine from the row as it is at the write, with the amounts' values in `par`. Every
// posting runs one of a few texts, made once each.
QString sommaAlleColonne(Motore m, const ColonneProgressivo &col, Currency qta, Currency valLire, Currency valEuro,
                         ParametriSql &par)
{
    par = ParametriSql{Variant(qta), Variant(valLire), Variant(valEuro)};
    static std::map<std::tuple<int, QString, QString, QString>, QString> testi;
    auto [it, nuovo] = testi.try_emplace({int(m), col.qta, col.valLire, col.valEuro});
    if (nuovo)
        it->second = QStringLiteral("UPDATE ArticoliProg SET %1 = %2, %3 = %4, %5 = %6")
                         .arg(col.qta, sommaAllaColonna(m, col.qta), col.valLire, sommaAllaColonna(m, col.valLire),
                              col.valEuro, sommaAllaColonna(m, col.valEuro));
    return it->second;
}

// A new progressive row with its key (`chiave`: year, warehouse, article, two levels) and the
// three amounts.
void nuovoConImporti(const ColonneProgressivo &col, const ParametriSql &chiave, Currency qta, Currency valLire,
                     Currency valEuro)
{
    ParametriSql par(chiave);
    par.insert(par.end(), {Variant(qta), Variant(valLire), Variant(valEuro)});
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, %1, "
                                       "%2, %3) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(col.qta, col.valLire, col.valEuro),
                        par);
}

}  // namespace

ColonneProgressivo ColonneProgressivo::clienti()
{
    return {QStringLiteral("QtaImpCli"), QStringLiteral("ValImpCliLire"), QStringLiteral("ValImpCli")};
}

ColonneProgressivo ColonneProgressivo::fornitori()
{
    return {QStringLiteral("QtaOrdFor"), QStringLiteral("ValOrdForLire"), QStringLiteral("ValOrdFor")};
}

void impostaPrimaDiSalvareProgressivo(std::function<void()> a) { aggancio() = std::move(a); }

void NuovoProgressivo(scDbRs &rs, const QString &chiave, const Variant &anno, const Variant &magazzino,
                      const Variant &articolo, const Variant &livello1, const Variant &livello2)
{
    rs.NuovoRec(chiave);
    rs.ScriviCampo(chiave, QStringLiteral("Anno"), anno);
    rs.ScriviCampo(chiave, QStringLiteral("Magazzino"), magazzino);
    rs.ScriviCampo(chiave, QStringLiteral("Articolo"), articolo);
    rs.ScriviCampo(chiave, QStringLiteral("Livello1"), livello1);
    rs.ScriviCampo(chiave, QStringLiteral("Livello2"), livello2);
}

void AggiungiAlProgressivo(scDbRs &rs, const QString &k, const ColonneProgressivo &col, Currency qta,
                           Currency valLire, Currency valEuro)
{
    rs.ModificaRec(k);
    rs.ScriviCampo(k, col.qta, (UtilLib.ValCur(rs.LeggiCampo(k, col.qta)) + qta).toDouble());
    rs.ScriviCampo(k, col.valLire, (UtilLib.ValCur(rs.LeggiCampo(k, col.valLire)) + valLire).toDouble());
    rs.ScriviCampo(k, col.valEuro, (UtilLib.ValCur(rs.LeggiCampo(k, col.valEuro)) + valEuro).toDouble());
    chiamaAggancio();
    rs.AggiornaRec(k);
}

bool PostaSuiProgressivi(int16_t anno, const QString &magazzino, const QString &articolo, const QString &livello1,
                         const QString &livello2, const ColonneProgressivo &col, Currency qta, Currency valLire,
                         Currency valEuro, bool togli, bool crea, int16_t annoCorr)
{
    const Motore m = DbConn.MotoreDi(gsNomeConn);
    ParametriSql par;
    // The years the order posting moved for a line of year `anno`: up to the working year for a
    // line of the working year or before, every later year for a line after it.
    const bool finoAllAnnoDiLavoro = anno <= annoCorr;
    const QString anni = finoAllAnnoDiLavoro ? QStringLiteral(" WHERE Anno >= ? AND Anno <= ?") : QStringLiteral(" WHERE Anno >= ?");
    QString sql = sommaAlleColonne(m, col, qta, valLire, valEuro, par) + anni + kChiave;
    ParametriSql chiave{UtilLib.SqlPar(anno, 2)};
    if (finoAllAnnoDiLavoro)
        chiave.push_back(UtilLib.SqlPar(annoCorr, 2));
    chiave.insert(chiave.end(), {UtilLib.SqlPar(magazzino, 8), UtilLib.SqlPar(articolo, 8), UtilLib.SqlPar(livello1, 8),
                                 UtilLib.SqlPar(livello2, 8)});
    par.insert(par.end(), chiave.begin(), chiave.end());
    chiamaAggancio();
    DbConn.EseguiSqlPar(gsNomeConn, sql, par);
    if (DbConn.RigheModificate(gsNomeConn) > 0)
        return true;
    if (togli) {
        // An engine may count only the rows whose figures changed: the others are there all the same.
        scDbRs rs;
        const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT Anno FROM ArticoliProg") + anni + kChiave,
                                       chiave, TipoRs::SolaLettura);
        const bool vuoto = rs.RsVuoto(k);
        rs.ChiudiRs(k);
        if (!vuoto)
            return true;
    }
    if (!crea)
        return false;
    nuovoConImporti(col,
                    {UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(magazzino, 8), UtilLib.SqlPar(articolo, 8),
                     UtilLib.SqlPar(livello1, 8), UtilLib.SqlPar(livello2, 8)},
                    qta, valLire, valEuro);
    return true;
}

void SommaAiProgressivi(int16_t da, int16_t a, const Variant &magazzino, const Variant &articolo,
                        const Variant &livello1, const Variant &livello2, const ColonneProgressivo &col, Currency qta,
                        Currency valLire, Currency valEuro, std::initializer_list<int16_t> crea)
{
    ParametriSql par;
    QString sql = sommaAlleColonne(DbConn.MotoreDi(gsNomeConn), col, qta, valLire, valEuro, par);
    QString anni = QStringLiteral(" WHERE Anno >= ?");
    ParametriSql chiave{UtilLib.SqlPar(da, 2)};
    if (a > 0) {
        anni += QStringLiteral(" AND Anno <= ?");
        chiave.push_back(UtilLib.SqlPar(a, 2));
    }
    anni += kChiave;
    chiave.insert(chiave.end(), {UtilLib.SqlPar(magazzino, 8), UtilLib.SqlPar(articolo, 8),
                                 UtilLib.SqlPar(livello1, 8), UtilLib.SqlPar(livello2, 8)});
    par.insert(par.end(), chiave.begin(), chiave.end());
    chiamaAggancio();
    DbConn.EseguiSqlPar(gsNomeConn, sql + anni, par);
    const long long cambiate = DbConn.RigheModificate(gsNomeConn);

    // The years found among those changed, read only when the rows changed cannot tell.
    std::optional<std::set<int>> trovati;
    const auto trovato = [&](int16_t anno) {
        if (anno < da || (a > 0 && anno > a) || cambiate == 0)
            return false;
        if (da == a)
            return true;  // one year changed: this one
        if (!trovati) {
            trovati.emplace();
            scDbRs rs;
            const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT Anno FROM ArticoliProg") + anni,
                                           chiave, TipoRs::SolaLettura);
            for (; !rs.FineRs(k); rs.ProssimoRec(k))
                trovati->insert(UtilLib.ValInt(rs.LeggiCampo(k, QStringLiteral("Anno"))));
            rs.ChiudiRs(k);
        }
        return trovati->count(anno) > 0;
    };
    for (int16_t anno : crea) {
        if (anno <= 0 || trovato(anno))
            continue;
        // The key as written, as the row a recordset adds takes it.
        nuovoConImporti(col, {Variant(anno), magazzino, articolo, livello1, livello2}, qta, valLire, valEuro);
    }
}
