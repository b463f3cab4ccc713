#include "fulfilment/frame/stato_ordine.h"

#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

QString testo(const char *v) { return UtilLib.SqlVal(Variant(QString::fromLatin1(v)), 8); }

bool haRighe(const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool righe = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return righe;
}

QString chiave(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString &d = f.tabDett;
    return QStringLiteral("Select ") + d + QStringLiteral(".Anno from ") + d + QStringLiteral(" Where ") + d +
           QStringLiteral(".Anno = ") + UtilLib.SqlVal(piAnno, 2) + QStringLiteral(" AND ") + d +
           QStringLiteral(".NumRif = ") + UtilLib.SqlVal(plNumRif, 3);
}

}  // namespace

bool OrdineConRigheEvase(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString &d = f.tabDett;
    return haRighe(chiave(f, piAnno, plNumRif) + QStringLiteral(" AND (") + d + QStringLiteral(".QtaEvasa <> 0 OR ") + d +
                   QStringLiteral(".StatoRiga = ") + testo("E") + QStringLiteral(" OR ") + d +
                   QStringLiteral(".StatoRiga = ") + testo("P") + QLatin1Char(')'));
}

QString StatoDaRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString &d = f.tabDett;
    const bool aperte = haRighe(chiave(f, piAnno, plNumRif) + QStringLiteral(" AND (") + d + QStringLiteral(".TipoRiga= ") +
                                testo("A") + QStringLiteral(" OR ") + d + QStringLiteral(".TipoRiga= ") + testo("M") +
                                QStringLiteral(") AND (") + d + QStringLiteral(".StatoRiga<>") + testo("E") +
                                QStringLiteral(" OR ") + d + QStringLiteral(".StatoRiga is NULL)"));
    if (!aperte)
        return QStringLiteral("E");
    return OrdineConRigheEvase(f, piAnno, plNumRif) ? QStringLiteral("P") : QString();
}
