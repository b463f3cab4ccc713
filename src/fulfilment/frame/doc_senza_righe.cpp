#include "fulfilment/frame/doc_senza_righe.h"

#include "fulfilment/frame/documenti_run.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"

bool CancellaDocSenzaRighe(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psProgramma,
                           bool pbConLock)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)};
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("select ") + doc.tabDett + QStringLiteral(".NumRif from ") +
                                       doc.tabDett + QStringLiteral(" where ") + doc.tabDett +
                                       QStringLiteral(".Anno = ? and ") + doc.tabDett + QStringLiteral(".NumRif = ?"),
                                   chiave, TipoRs::SolaLettura);
    const bool conRighe = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    if (conRighe)
        return false;
    QStringList tabelle{doc.tabSpese};
    if (doc.fatture)
        tabelle << QStringLiteral("FatTestFe");
    tabelle << doc.tabTes;
    DbConn.IniziaTransazione(gsNomeConn);
    try {
        for (const QString &t : tabelle)
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE Anno = ? AND NumRif = ?"),
                                chiave);
        DbConn.EseguiSqlPar(gsNomeConn,
                            QStringLiteral("DELETE FROM DocDaElab WHERE Programma = ? AND Anno = ? AND NumReg = ?"),
                            {UtilLib.SqlPar(psProgramma, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)});
        if (pbConLock)
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ?"),
                                {UtilLib.SqlPar(doc.tipoLock, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)});
        DbConn.ConfermaTransazione(gsNomeConn);
    } catch (...) {
        ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
        throw;
    }
    return true;
}
