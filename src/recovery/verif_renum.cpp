#include "recovery/verif_renum.h"

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void VerifRenum(Famiglia f, int16_t piAnno, int32_t plNumReg)
{
    // The row's key is read with its display order, so that each row can be written back.
    const QString sql = QStringLiteral("SELECT Anno, NumRif, RigLiv, RigDet FROM ") + configRipristino(f).tabDettApp +
                        QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(Variant(piAnno), 2) +
                        QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(Variant(plNumReg), 3) +
                        // Rows with the same display order in their keys' order, rows with none
                        // first: the same numbering on every engine.
                        DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("RigDet"), QStringLiteral("RigLiv")});
    scDbRs rs;
    const QString k =
        rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::Modificabile)));
    if (rs.RsVuoto(k)) {
        rs.ChiudiRs(k);
        return;
    }
    rs.UltimoRec(k);
    const double ultimo = UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("RigDet")));
    const int32_t righe = rs.ContaRec(k);
    if (double(righe) != ultimo) {
        // A document may hold more staged lines than a 16-bit counter reaches.
        int32_t contatore = 1;
        for (rs.PrimoRec(k); !rs.FineRs(k); rs.ProssimoRec(k)) {
            rs.ModificaRec(k);
            rs.ScriviCampo(k, QStringLiteral("RigDet"), Variant(contatore));
            ++contatore;
            rs.AggiornaRec(k);
        }
    }
    rs.ChiudiRs(k);
}
