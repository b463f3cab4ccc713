#include "orderload/trascodifica.h"

#include "platform/db/dbrs.h"
#include "platform/utillib.h"

QString IncorniciaListaTrascod(const QString &lista)
{
    if (lista.isEmpty())
        return lista;
    QString r = lista;
    if (!r.startsWith(QLatin1Char(';')))
        r.prepend(QLatin1Char(';'));
    if (!r.endsWith(QLatin1Char(';')))
        r.append(QLatin1Char(';'));
    return r;
}

bool TabellaTradotta(const QString &listaIncorniciata, const QString &tabella)
{
    if (listaIncorniciata.isEmpty())
        return true;
    const QStringList voci = listaIncorniciata.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &v : voci)
        if (testoUguale(v.trimmed(), tabella))
            return true;
    return false;
}

RigaLetta PrimaRiga(const QString &nomeConn, const QString &sql, const QStringList &colonne)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, nomeConn, QString(), sql, false, int32_t(TipoRs::SolaLettura));
    RigaLetta r;
    r.trovata = !rs.RsVuoto(k);
    for (const QString &c : colonne)
        r.valori.push_back(r.trovata ? rs.LeggiCampo(k, c) : Variant(QString()));
    rs.ChiudiRs(k);
    return r;
}
