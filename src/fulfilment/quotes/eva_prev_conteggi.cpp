// Quote line bookkeeping: the fulfilled quantity and state of one quote line, and the highest
// line keys of the document being written.
#include "fulfilment/quotes/eva_prev_righe.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void scEvaPrev::ControllaDettaglioEvaso(const QString &psRPreDetAgg, const QString &psRPreDet, Currency puTotQtaEvaDet,
                                        const QString &psFlagStato)
{
    const bool conta = !Uguale(Variant(msPrevAperto), "S");
    if (!conta && psFlagStato.isEmpty())
        return;
    scDbRs &rs = recs();
    QString stato = QStringLiteral("P");
    // Without sizes in the company the line stands for itself: its level rows, left as they
    // were, keep it open no more than they count.
    if (conta && (!obEvasManule || !Uguale(Variant(msGesTaglie), "S"))) {
        stato = QStringLiteral("E");
    } else if (conta) {
        const QString sql =
            QStringLiteral("SELECT * From PreVenLiv WHERE PreVenLiv.Anno=") +
            UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.Anno")), 2) +
            QStringLiteral(" AND PreVenLiv.NumRif=") + UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.NumRif")), 3) +
            QStringLiteral(" AND PreVenLiv.RigLiv=") + UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.RigLiv")), 3) +
            QStringLiteral(" AND (PreVenliv.StatoRiga<>") + UtilLib.SqlVal(QStringLiteral("E"), 8) +
            QStringLiteral(" OR PreVenliv.StatoRiga Is Null)");
        msRLivAperti = rs.ApriRs(DbConn, gsNomeConn, msRLivAperti, sql);
        if (rs.RsVuoto(msRLivAperti))
            stato = QStringLiteral("E");
        rs.ChiudiRs(msRLivAperti);
    }
    const Currency evasa = rs.LeggiCampo(psRPreDetAgg, QStringLiteral("PreVenDett.QtaEvasa")).toCurrency();
    rs.ModificaRec(psRPreDetAgg);
    if (conta) {
        rs.ScriviCampo(psRPreDetAgg, QStringLiteral("PreVenDett.QtaEvasa"), Variant(evasa + puTotQtaEvaDet));
        rs.ScriviCampo(psRPreDetAgg, QStringLiteral("PreVenDett.StatoRiga"), stato);
    }
    if (!psFlagStato.isEmpty())
        rs.ScriviCampo(psRPreDetAgg, QStringLiteral("PreVenDett.FlagStato"), psFlagStato);
    rs.AggiornaRec(psRPreDetAgg);
}

void scEvaPrev::CercaUltRigDetLiv(int32_t &plRigDet, int32_t &plRigLiv, int32_t plNumRif)
{
    msFase = QStringLiteral("Ricerca ultimo RigDet e RigLiv");
    scDbRs &rs = recs();
    const QString base = QStringLiteral(" from ") + msTabDett + QStringLiteral(" where anno = ") + UtilLib.SqlVal(oiAnno, 2) +
                         QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(plNumRif, 3);
    const Variant sola(int32_t(TipoRs::SolaLettura));
    // The first row of each order is read: "top 1" is not written the same by every engine.
    // Only the column read is selected: the opening reads the document's lines at once, and
    // it runs twice for every line written. A line with no display order is not the last one,
    // on either engine.
    msRUltRig = rs.ApriRs(DbConn, gsNomeConn, msRUltRig,
                          QStringLiteral("Select RigDet") + base +
                              DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("RigDet DESC")}),
                          Variant(false), sola);
    if (rs.RsVuoto(msRUltRig)) {
        plRigDet = 0;
        plRigLiv = 0;
    } else {
        plRigDet = rs.LeggiCampo(msRUltRig, QStringLiteral("RigDet")).toLong();
        rs.ChiudiRs(msRUltRig);
        msRUltRig = rs.ApriRs(DbConn, gsNomeConn, msRUltRig,
                              QStringLiteral("Select RigLiv") + base + QStringLiteral(" order by RigLiv DESC"), Variant(false),
                              sola);
        plRigLiv = rs.LeggiCampo(msRUltRig, QStringLiteral("RigLiv")).toLong();
    }
    rs.ChiudiRs(msRUltRig);
}
