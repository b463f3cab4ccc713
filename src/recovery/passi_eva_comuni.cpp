/*
 * Answers yes-or-no questions for the resuming steps from database rows, closing what it opens
 * before returning, and shows their one-button message.
 */
#include "recovery/passi_eva_comuni.h"

#include "fulfilment/frame/appoggio_temp.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"

bool RigheTrovate(const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    // Taken before the close, while k still names an open recordset.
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
    // All three must match: a lock on ("F", 2024, 15) does not answer for ("F", 2023, 15).
    return RigheTrovate(QStringLiteral("Select * from LockGest Where Tipo = ") + UtilLib.SqlVal(Variant(tipo), 8) +
                   QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumReg = ") +
                   UtilLib.SqlVal(Variant(numero), 3));
}

bool RunACorrispettivo(const QString &psUtente, const FamigliaOrdini &famiglia)
{
    scDbRs rs;
    QString chiave;
    const Variant v = LeggiAppoggioTemp(rs, chiave, psUtente, famiglia.idProgramma, QStringLiteral("obEvACorrisp"),
                                        TipoAppoggio::Numero);
    // The key starts empty, so there is something to close only if the read filled it.
    if (!chiave.isEmpty())
        rs.ChiudiRs(chiave);
    // An empty value or 0 means no counter sale; 1 and -1 both mean one.
    return !v.isEmpty() && v.toDouble() != 0;
}
