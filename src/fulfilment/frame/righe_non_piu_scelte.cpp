/*
 * Clears up what a stopped hand-picked run left on lines the user has since dropped from the
 * picks. The state is the FlagStato column of the family's line and level tables, checked against
 * its pick table. Lines merely taken are freed in one call; lines already written are first
 * listed, then ended one at a time by passing each listed entry back. The writes run inside
 * InTransazione, and the last function words the freed display numbers for the user.
 */
#include "fulfilment/frame/righe_non_piu_scelte.h"

#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/in_transazione.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

// The lines are first read into two parallel lists, the keys for the updates and the display
// numbers for the answer. psAltroScritto is joined into the statement with no values bound for it,
// so it must not contain a placeholder of its own.
QStringList LiberaRigheNonPiuScelte(const FamigliaOrdini &f, const QString &psUtente, int16_t piAnno, int32_t plNumRif,
                                    const QString &psAltroScritto, const QString &psSegno)
{
    const Variant preso(psSegno);
    const Variant libero(QStringLiteral("0"));
    QStringList righe;
    QList<Variant> chiavi;
    InTransazione([&] {
        // Emptied inside the unit, so that a second pass through the lambda would not report a
        // line twice.
        righe.clear();
        chiavi.clear();
        scDbRs rs;
        // The bound values follow the question marks from left to right: year, number, mark, user,
        // "S". A line whose one pick has QtaDaEva 0 and ASaldo "N" is still freed.
        const QString k = rs.ApriRsPar(
            DbConn, gsNomeConn, QString(),
            QStringLiteral("SELECT d.RigLiv, d.RigDet FROM ") + f.tabDett +
                QStringLiteral(" d WHERE d.Anno = ? AND d.NumRif = ? AND d.FlagStato = ? AND NOT EXISTS (SELECT 1 FROM ") +
                f.tabEvaDett +
                QStringLiteral(" e WHERE e.Utente = ? AND e.Anno = d.Anno AND e.NumRif = d.NumRif AND e.RigLiv = d.RigLiv "
                               "AND (e.ASaldo = ? OR e.QtaDaEva <> 0))") +
                (psAltroScritto.isEmpty() ? QString() : QStringLiteral(" AND NOT (") + psAltroScritto + QLatin1Char(')')) +
                DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("d.RigDet"), QStringLiteral("d.RigLiv")}),
            {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(preso, 8), UtilLib.SqlPar(psUtente, 8),
             UtilLib.SqlPar(Variant(QStringLiteral("S")), 8)},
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
            // The level table's name is empty for a family without one. Both updates share one
            // tail and one parameter list, so the two tables must have the same key and mark
            // columns.
            if (!f.tabLiv.isEmpty())
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabLiv + dove, par);
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabDett + dove, par);
        }
    });
    return righe;
}

// Here a pick of any kind keeps the line out, even one asking 0, which LiberaRigheNonPiuScelte
// disregards. "D" is bound first because its subquery stands in the select list, ahead of the
// WHERE values. The family must have a level table.
QList<RigaScrittaNonPiuScelta> RigheScritteNonPiuScelte(const FamigliaOrdini &f, const QString &psUtente,
                                                       int16_t piAnno, int32_t plNumRif)
{
    QList<RigaScrittaNonPiuScelta> righe;
    scDbRs rs;
    const QString k = rs.ApriRsPar(
        DbConn, gsNomeConn, QString(),
        QStringLiteral("SELECT d.RigLiv, d.RigDet, (SELECT COUNT(*) FROM ") + f.tabLiv +
            QStringLiteral(" l WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv AND "
                           "l.FlagStato = ?) AS Fatti FROM ") +
            f.tabDett +
            QStringLiteral(" d WHERE d.Anno = ? AND d.NumRif = ? AND d.FlagStato = ? AND NOT EXISTS (SELECT 1 FROM ") +
            f.tabEvaDett +
            QStringLiteral(" e WHERE e.Utente = ? AND e.Anno = d.Anno AND e.NumRif = d.NumRif AND e.RigLiv = "
                           "d.RigLiv)") +
            DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("d.RigDet"), QStringLiteral("d.RigLiv")}),
        {UtilLib.SqlPar(Variant(QStringLiteral("D")), 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3),
         UtilLib.SqlPar(Variant(QStringLiteral("B")), 8), UtilLib.SqlPar(psUtente, 8)},
        TipoRs::SolaLettura);
    // With levels at "D", "4", "4" Fatti is 1 and livelliFatti becomes true; with "4", "4" it is 0
    // and the flag is false.
    for (; !rs.FineRs(k); rs.ProssimoRec(k))
        righe.append({rs.LeggiCampo(k, QStringLiteral("RigLiv")),
                      QString::number(rs.LeggiCampo(k, QStringLiteral("RigDet")).toLong()),
                      UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("Fatti"))) > 0});
    rs.ChiudiRs(k);
    return righe;
}

bool ChiudiRigaScrittaNonPiuScelta(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif,
                                   const RigaScrittaNonPiuScelta &riga, const QString &psTabDoc,
                                   const QString &psTabDocLiv, int16_t piAnnoDoc, int32_t plNumDoc,
                                   const QString &psTipoProv, const QString &psAltreRighe,
                                   const std::function<void()> &finisci, const QString &psColNumDoc)
{
    const auto segno = [](const char *v) { return UtilLib.SqlPar(Variant(QString::fromLatin1(v)), 8); };
    const QString dove =
        QStringLiteral(" SET FlagStato = ? WHERE Anno = ? AND NumRif = ? AND RigLiv = ? AND FlagStato = ?");
    // `da` is the mark a row must still have to be set to "0"; a row that has moved on to another
    // mark is left alone.
    const auto par = [&](const char *da) {
        return ParametriSql{segno("0"), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3),
                            UtilLib.SqlPar(riga.rigLiv, 3), segno(da)};
    };
    InTransazione([&] {
        DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabLiv + dove, par("4"));
        // The document line, by where it comes from; it stays only with the level rows written
        // for it.
        scDbRs rs;
        // Each arg call applies to the literal just before it, not to the joined table names; with
        // "NumReg" the subquery matches l.NumReg to d.NumReg.
        const QString k = rs.ApriRsPar(
            DbConn, gsNomeConn, QString(),
            QStringLiteral("SELECT d.RigLiv, (SELECT COUNT(*) FROM ") + psTabDocLiv +
                QStringLiteral(" l WHERE l.Anno = d.Anno AND l.%1 = d.%1 AND l.RigLiv = d.RigLiv) AS Livelli FROM ")
                    .arg(psColNumDoc) +
                psTabDoc +
                QStringLiteral(" d WHERE d.Anno = ? AND d.%1 = ? AND d.TipoProv = ? AND d.AnnoRifProv = ? AND "
                               "d.NumRifProv = ? AND d.RigaRifProv = ?")
                    .arg(psColNumDoc),
            {UtilLib.SqlPar(piAnnoDoc, 2), UtilLib.SqlPar(plNumDoc, 3), UtilLib.SqlPar(psTipoProv, 8),
             UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(riga.rigLiv, 3)},
            TipoRs::SolaLettura);
        QList<int32_t> nude;
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            if (UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("Livelli"))) == 0)
                nude << rs.LeggiCampo(k, QStringLiteral("RigLiv")).toLong();
        rs.ChiudiRs(k);
        for (const int32_t rigDoc : nude) {
            const QString doc = QStringLiteral(" WHERE Anno = ? AND %1 = ? AND ").arg(psColNumDoc);
            const ParametriSql p{UtilLib.SqlPar(piAnnoDoc, 2), UtilLib.SqlPar(plNumDoc, 3), UtilLib.SqlPar(rigDoc, 3)};
            // `p` holds three values and year and number use two, so psAltreRighe must contain %1
            // exactly once, for the line's RigLiv. These rows go before the line itself.
            if (!psAltreRighe.isEmpty())
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM ") + psTabDoc + doc + QLatin1Char('(') +
                                                    psAltreRighe.arg(QStringLiteral("?")) + QLatin1Char(')'),
                                    p);
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM ") + psTabDoc + doc + QStringLiteral("RigLiv = ?"), p);
        }
        // finisci runs inside the same unit, so what it writes stands or falls with the freed
        // levels and the deleted document line.
        if (riga.livelliFatti)
            finisci();
        else
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabDett + dove, par("B"));
    });
    return !riga.livelliFatti;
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
