/*
 * Runs a query through a read-only recordset on the test connection and flattens each row to one
 * line of text, so that a test compares whole rows.
 */
#include "db_documenti.h"

#include "platform/db/dbrs.h"

QStringList righeDi(const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    QStringList righe;
    const auto &colonne = rs.rs(k).colonne();
    for (rs.PrimoRec(k); !rs.FineRs(k); rs.ProssimoRec(k)) {
        QStringList campi;
        for (size_t i = 0; i < colonne.size(); ++i) {
            const Variant v = rs.LeggiCampo(k, colonne[i].nome);
            // Dates are formatted apart from other values: a stored 2025-04-30 reads 30/04/2025.
            campi << (v.isDate() ? v.toDate().toDateString() : v.text());
        }
        righe << campi.join(QLatin1Char('|'));
    }
    rs.ChiudiRs(k);
    return righe;
}
