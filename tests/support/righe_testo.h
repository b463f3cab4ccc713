// The rows a query reads, as text: each row its fields joined by "|" (a number as its shortest
// figure, an empty field as nothing), for tests that compare what a run wrote with figures
// worked out by hand.
#pragma once

#include <QStringList>

#include "platform/db/dbrs.h"
#include "platform/db/dbconn.h"

inline QStringList RigheTesto(const QString &conn, const QString &sql, const QStringList &campi)
{
    QStringList out;
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        QStringList v;
        for (const QString &c : campi) {
            const Variant x = rs.LeggiCampo(k, c);
            v << (x.isEmpty() ? QString() : x.isNumeric() ? QString::number(x.toDouble()) : x.text());
        }
        out << v.join(QLatin1Char('|'));
    }
    rs.ChiudiRs(k);
    return out;
}
