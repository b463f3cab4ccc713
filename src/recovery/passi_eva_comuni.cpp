#include "recovery/passi_eva_comuni.h"

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/in_transazione.h"
#include "startup/frm_msg_com.h"

namespace {

QString doveDoc(const QString &tab, int16_t anno, int32_t numero)
{
    return QStringLiteral(" where ") + tab + QStringLiteral(".Anno=") + UtilLib.SqlVal(Variant(anno), 2) +
           QStringLiteral(" and ") + tab + QStringLiteral(".NumRif=") + UtilLib.SqlVal(Variant(numero), 3);
}

}  // namespace

bool RigheTrovate(const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool righe = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return righe;
}

void AvvisoPasso(const QString &testo)
{
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           Variant::missing(), 1, Variant::missing(), false);
}

bool LockPresente(const QString &tipo, int16_t anno, int32_t numero)
{
    return RigheTrovate(QStringLiteral("Select * from LockGest Where Tipo = ") + UtilLib.SqlVal(Variant(tipo), 8) +
                   QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumReg = ") +
                   UtilLib.SqlVal(Variant(numero), 3));
}

bool DocumentoConRighe(const QString &tabDett, int16_t anno, int32_t numero)
{
    return RigheTrovate(QStringLiteral("select ") + tabDett + QStringLiteral(".NumRif from ") + tabDett +
                   doveDoc(tabDett, anno, numero));
}

bool CancellaTestataSenzaRighe(const QString &tabTes, const QString &tabDett, const QString &tabSpese,
                               const QString &programmaGiornale, int16_t anno, int32_t numero)
{
    if (DocumentoConRighe(tabDett, anno, numero))
        return false;
    InTransazione([&] {
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("delete from ") + tabSpese + doveDoc(tabSpese, anno, numero));
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("delete from DocDaElab Where Programma = ") +
                                         UtilLib.SqlVal(Variant(programmaGiornale), 8) + QStringLiteral(" AND Anno = ") +
                                         UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumReg = ") +
                                         UtilLib.SqlVal(Variant(numero), 3));
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("delete from ") + tabTes + doveDoc(tabTes, anno, numero));
    });
    return true;
}
