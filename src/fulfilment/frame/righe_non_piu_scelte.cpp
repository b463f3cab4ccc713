#include "fulfilment/frame/righe_non_piu_scelte.h"

#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/in_transazione.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

QStringList LiberaRigheNonPiuScelte(const FamigliaOrdini &f, const QString &psUtente, int16_t piAnno, int32_t plNumRif,
                                    const QString &psAltroScritto)
{
    const Variant preso(QStringLiteral("4"));
    const Variant libero(QStringLiteral("0"));
    QStringList righe;
    QList<Variant> chiavi;
    InTransazione([&] {
        righe.clear();
        chiavi.clear();
        scDbRs rs;
        const QString k = rs.ApriRsPar(
            DbConn, gsNomeConn, QString(),
            QStringLiteral("SELECT d.RigLiv, d.RigDet FROM ") + f.tabDett +
                QStringLiteral(" d WHERE d.Anno = ? AND d.NumRif = ? AND d.FlagStato = ? AND NOT EXISTS (SELECT 1 FROM ") +
                f.tabEvaDett +
                QStringLiteral(" e WHERE e.Utente = ? AND e.Anno = d.Anno AND e.NumRif = d.NumRif AND e.RigLiv = d.RigLiv)") +
                (psAltroScritto.isEmpty() ? QString() : QStringLiteral(" AND NOT (") + psAltroScritto + QLatin1Char(')')) +
                DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("d.RigDet"), QStringLiteral("d.RigLiv")}),
            {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(preso, 8), UtilLib.SqlPar(psUtente, 8)},
            TipoRs::SolaLettura);
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            chiavi << rs.LeggiCampo(k, QStringLiteral("RigLiv"));
            righe << QString::number(rs.LeggiCampo(k, QStringLiteral("RigDet")).toLong());
        }
        rs.ChiudiRs(k);
        // Each row only while it is still taken: what the run wrote is not given back.
        const QString dove = QStringLiteral(" SET FlagStato = ? WHERE Anno = ? AND NumRif = ? AND RigLiv = ? AND FlagStato = ?");
        for (const Variant &rigLiv : chiavi) {
            const ParametriSql par{UtilLib.SqlPar(libero, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3),
                                   UtilLib.SqlPar(rigLiv, 3), UtilLib.SqlPar(preso, 8)};
            if (!f.tabLiv.isEmpty())
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabLiv + dove, par);
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabDett + dove, par);
        }
    });
    return righe;
}

QString MsgRigheNonPiuScelte(const QString &psDocumento, int16_t piAnno, int32_t plNumRif, const QStringList &righe)
{
    const bool una = righe.size() == 1;
    return psDocumento + QStringLiteral(" n.rif ") + QString::number(plNumRif) + QStringLiteral(" anno ") +
           QString::number(piAnno) + (una ? QStringLiteral(": la riga ") : QStringLiteral(": le righe ")) +
           righe.join(QStringLiteral(", ")) +
           (una ? QStringLiteral(" non è più tra quelle scelte e non è stata evasa.") + QStringLiteral("\r\n") +
                      QStringLiteral("Resta da evadere: sceglierla di nuovo per evaderla.")
                : QStringLiteral(" non sono più tra quelle scelte e non sono state evase.") + QStringLiteral("\r\n") +
                      QStringLiteral("Restano da evadere: sceglierle di nuovo per evaderle."));
}
