#include "commitments/progressivi.h"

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

// A column's value as the edit would read it (Null as 0), rounded to Currency's 4 decimals;
// `espr` is the column or a sum. PostgreSQL rounds only exact numbers.
QString arrotondato(Motore m, const QString &espr)
{
    return m == Motore::Postgres ? QStringLiteral("ROUND(CAST(%1 AS NUMERIC), 4)").arg(espr)
                                 : QStringLiteral("ROUND(%1, 4)").arg(espr);
}

QString sommaAllaColonna(Motore m, const QString &colonna)
{
    return arrotondato(m, QStringLiteral("COALESCE(%1, 0) + %2")
                              .arg(colonna, m == Motore::Postgres ? QStringLiteral("CAST(? AS DOUBLE PRECISION)")
                                                                  : QStringLiteral("?")));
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
                           Currency valLire, Currency valEuro, bool azzeraValori)
{
    rs.ModificaRec(k);
    const Currency nuovaQta = UtilLib.ValCur(rs.LeggiCampo(k, col.qta)) + qta;
    rs.ScriviCampo(k, col.qta, nuovaQta.toDouble());
    if (azzeraValori && nuovaQta <= Currency{}) {
        rs.ScriviCampo(k, col.valLire, 0.0);
        rs.ScriviCampo(k, col.valEuro, 0.0);
    } else {
        rs.ScriviCampo(k, col.valLire, (UtilLib.ValCur(rs.LeggiCampo(k, col.valLire)) + valLire).toDouble());
        rs.ScriviCampo(k, col.valEuro, (UtilLib.ValCur(rs.LeggiCampo(k, col.valEuro)) + valEuro).toDouble());
    }
    chiamaAggancio();
    rs.AggiornaRec(k);
}

bool PostaSuiProgressivi(int16_t anno, const QString &magazzino, const QString &articolo, const QString &livello1,
                         const QString &livello2, const ColonneProgressivo &col, Currency qta, Currency valLire,
                         Currency valEuro, bool togli, bool crea)
{
    const Motore m = DbConn.MotoreDi(gsNomeConn);
    const QString nuovaQta = sommaAllaColonna(m, col.qta);
    QString sql = QStringLiteral("UPDATE ArticoliProg SET %1 = %2, %3 = CASE WHEN %2 <= ? THEN 0 ELSE %4 END, "
                                 "%5 = CASE WHEN %2 <= ? THEN 0 ELSE %6 END WHERE Anno >= ? AND Magazzino = ? "
                                 "AND Articolo = ? AND Livello1 = ? AND Livello2 = ?")
                      .arg(col.qta, nuovaQta, col.valLire, sommaAllaColonna(m, col.valLire), col.valEuro,
                           sommaAllaColonna(m, col.valEuro));
    const double q = qta.toDouble();
    ParametriSql par{q, q, 0.0, valLire.toDouble(), q, 0.0, valEuro.toDouble(), UtilLib.SqlPar(anno, 2),
                     UtilLib.SqlPar(magazzino, 8), UtilLib.SqlPar(articolo, 8), UtilLib.SqlPar(livello1, 8),
                     UtilLib.SqlPar(livello2, 8)};
    if (togli) {
        sql += QStringLiteral(" AND (Anno = ? OR %1 > ?)")
                   .arg(arrotondato(m, QStringLiteral("COALESCE(%1, 0)").arg(col.qta)));
        par.push_back(UtilLib.SqlPar(anno, 2));
        par.push_back(0.0);
    }
    chiamaAggancio();
    DbConn.EseguiSqlPar(gsNomeConn, sql, par);
    if (DbConn.RigheModificate(gsNomeConn) > 0)
        return true;
    if (togli) {
        // Rows left alone were not changed, yet they are there.
        scDbRs rs;
        const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("SELECT Anno FROM ArticoliProg WHERE Anno >= ? AND Magazzino = ? "
                                                      "AND Articolo = ? AND Livello1 = ? AND Livello2 = ?"),
                                       ParametriSql(par.begin() + 7, par.begin() + 12), TipoRs::SolaLettura);
        const bool vuoto = rs.RsVuoto(k);
        rs.ChiudiRs(k);
        if (!vuoto)
            return true;
    }
    if (!crea)
        return false;
    const bool azzera = qta <= Currency{};
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, %1, "
                                       "%2, %3) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(col.qta, col.valLire, col.valEuro),
                        ParametriSql{par[7], par[8], par[9], par[10], par[11], q, azzera ? 0.0 : valLire.toDouble(),
                                     azzera ? 0.0 : valEuro.toDouble()});
    return true;
}
