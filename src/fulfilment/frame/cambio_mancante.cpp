#include "fulfilment/frame/cambio_mancante.h"

#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/stato_ordine.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/vita_esecuzione.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "platform/listar.h"
#include "programma/globals.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Marks the run gave the order's lines and levels ("4") given back ("0"), in the caller's unit.
void restituisciSegni(const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const ParametriSql segni{UtilLib.SqlPar(QStringLiteral("0"), 8), UtilLib.SqlPar(piAnnoOrd, 2),
                             UtilLib.SqlPar(plNumOrd, 3), UtilLib.SqlPar(QStringLiteral("4"), 8)};
    for (const QString &t : {famiglia.tabDett, famiglia.tabLiv})
        if (!t.isEmpty())
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("UPDATE ") + t +
                                    QStringLiteral(" SET FlagStato = ? WHERE Anno = ? AND NumRif = ? AND FlagStato = ?"),
                                segni);
}

// The run's error for an order it cannot rate.
QString testoCambioMancante(const QString &psDocumento, const QString &psAnno, const QString &psNumRif,
                            const QString &psMoneta, const QString &psEsito)
{
    return psDocumento + QStringLiteral(" n.rif ") + psNumRif + QStringLiteral(" anno ") + psAnno +
           QStringLiteral(": cambio mancante per la moneta \"") + psMoneta + QStringLiteral("\", ") + psEsito;
}

// The order's header column `psCampo`; Null when the header is gone.
Variant campoOrdine(const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd, const QString &psCampo)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT ") + psCampo + QStringLiteral(" FROM ") + famiglia.tabTes +
                                       QStringLiteral(" WHERE Anno = ? AND NumRif = ?"),
                                   ParametriSql{UtilLib.SqlPar(piAnnoOrd, 2), UtilLib.SqlPar(plNumOrd, 3)},
                                   TipoRs::SolaLettura);
    const Variant v = rs.RsVuoto(k) ? Variant::null() : rs.LeggiCampoNull(k, psCampo);
    rs.ChiudiRs(k);
    return v;
}

}  // namespace

bool CambioDalRun(const Variant &pvMoneta, const Variant &pvCee)
{
    const QString moneta = pvMoneta.text().trimmed();
    return !uguali(pvCee.text(), QStringLiteral("S")) && !uguali(moneta, gsCodLira) && !uguali(moneta, gsCodEuro);
}

bool CambioDallOrdine(const Variant &pvMonetaTabella, const Variant &pvCee)
{
    const QString moneta = pvMonetaTabella.text().trimmed();
    return !moneta.isEmpty() && uguali(pvCee.text(), QStringLiteral("S")) && !uguali(moneta, gsCodLira) &&
           !uguali(moneta, gsCodEuro);
}

bool CambioAssente(const Variant &pvCambio)
{
    if (pvCambio.isMissing() || pvCambio.isNull() || pvCambio.isEmpty())
        return true;
    if (pvCambio.isString())
        return pvCambio.rawString().trimmed().isEmpty() || pvCambio.toDouble() == 0.0;
    return pvCambio.toDouble() == 0.0;
}

QString ErroreCambioMancante(scDbRs &prs, const QString &psRsTes, const FamigliaOrdini &f, const ListarColl &pgCambi,
                             const QString &psDocumento, const QString &psEsito)
{
    const auto tes = [&](const char *campo) { return prs.LeggiCampo(psRsTes, f.tabTes + QLatin1Char('.') + QLatin1String(campo)); };
    if (tes("NumRif").text().trimmed().isEmpty())
        return QString();
    const QString moneta = tes("Moneta").text();
    const Variant monetaTabella = prs.LeggiCampo(psRsTes, QStringLiteral("Monete.Moneta"));
    const Variant cee = prs.LeggiCampo(psRsTes, QStringLiteral("Monete.Cee"));
    // The rate the order's document or movement would carry: the run's for a currency that takes
    // it from the run, the order's own for one that takes it from the order ("S").
    Variant cambio;
    if (CambioDalRun(tes("Moneta"), cee))
        cambio = pgCambi.Valore(moneta);
    else if (CambioDallOrdine(monetaTabella, cee))
        cambio = tes("Cambio");
    else
        return QString();
    if (!CambioAssente(cambio))
        return QString();
    return testoCambioMancante(psDocumento, tes("Anno").text(), tes("NumRif").text(), moneta, psEsito);
}

namespace {

enum class SenzaCambio {
    No,         // not a header the run made at rate 0 in a currency whose rate it was to be given
    SenzaRighe, // one, with no row of an order line staged or posted
    ConRighe,   // one, with rows of order lines staged or posted
};

SenzaCambio docSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                           const FamigliaOrdini &famiglia)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)};
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT ") + doc.tabTes +
                                       QStringLiteral(".Cambio, ") + doc.tabTes +
                                       QStringLiteral(".Moneta, Monete.Cee FROM ") + doc.tabTes +
                                       QStringLiteral(" LEFT JOIN Monete ON ") + doc.tabTes +
                                       QStringLiteral(".Moneta = Monete.Moneta WHERE ") + doc.tabTes +
                                       QStringLiteral(".Anno = ? AND ") + doc.tabTes + QStringLiteral(".NumRif = ?"),
                                   chiave, TipoRs::SolaLettura);
    bool senza = false;
    if (!rs.RsVuoto(k))
        senza = CambioDalRun(rs.LeggiCampoNull(k, doc.tabTes + QStringLiteral(".Moneta")),
                             rs.LeggiCampo(k, QStringLiteral("Monete.Cee"))) &&
                CambioAssente(rs.LeggiCampoNull(k, doc.tabTes + QStringLiteral(".Cambio")));
    rs.ChiudiRs(k);
    if (!senza || PresaSulDocumento(doc, piAnno, plNumRif, psUtenteRun, famiglia) != PresaDoc::Creata)
        return SenzaCambio::No;
    const QString r = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT NumRif FROM ") + doc.tabDett +
                                       QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigaRifProv > 0"),
                                   chiave, TipoRs::SolaLettura);
    const bool righeOrdine = !rs.RsVuoto(r);
    rs.ChiudiRs(r);
    return righeOrdine ? SenzaCambio::ConRighe : SenzaCambio::SenzaRighe;
}

// The order's own rate given to the header (`psTabTes`, key column `psChiave`) still at rate 0;
// false, and nothing written, when the order holds none.
bool cambioDallOrdine(const QString &psTabTes, const QString &psChiave, int16_t piAnno, int32_t plNum,
                      const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const Variant cambio = campoOrdine(famiglia, piAnnoOrd, plNumOrd, QStringLiteral("Cambio"));
    if (CambioAssente(cambio))
        return false;
    // Only a header still at rate 0 is given the rate: one given it meanwhile keeps its own.
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("UPDATE ") + psTabTes + QStringLiteral(" SET Cambio = ? WHERE Anno = ? AND ") +
                            psChiave + QStringLiteral(" = ? AND (Cambio IS NULL OR Cambio = 0)"),
                        ParametriSql{UtilLib.SqlPar(cambio.toDouble(), 5), UtilLib.SqlPar(piAnno, 2),
                                     UtilLib.SqlPar(plNum, 3)});
    return true;
}

// The rows of a document (year, number) that are not another order's of the family: with
// parametriPropri, after " WHERE Anno = ? AND NumRif = ?".
const QString kNonDiAltriOrdini =
    QStringLiteral(" AND NOT (TipoProv IS NOT NULL AND TipoProv = ? AND (COALESCE(AnnoRifProv, 0) <> ? "
                   "OR COALESCE(NumRifProv, 0) <> ?))");

ParametriSql parametriPropri(int16_t piAnno, int32_t plNumRif, const FamigliaOrdini &famiglia, int16_t piAnnoOrd,
                             int32_t plNumOrd)
{
    return {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(famiglia.tipoLock, 8),
            UtilLib.SqlPar(piAnnoOrd, 2), UtilLib.SqlPar(plNumOrd, 3)};
}

// What a line (rigLiv) of an order took, or one of its levels.
struct Presa {
    int32_t rigLiv;
    QString livello1, livello2;
    double qta;
};

// Gives back to the order's line or level (table `t`) what it took (with `evasa`: its fulfilled
// quantity, which an open-ended order's run leaves alone), with its state and its mark, in the
// caller's unit.
void restituisciPresa(const QString &t, const Presa &p, bool livello, bool evasa, int16_t piAnnoOrd, int32_t plNumOrd)
{
    ParametriSql par{UtilLib.SqlPar(Variant(p.qta), 5), UtilLib.SqlPar(piAnnoOrd, 2), UtilLib.SqlPar(plNumOrd, 3),
                     UtilLib.SqlPar(p.rigLiv, 3)};
    QString dove = QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv = ?");
    if (livello) {
        dove += QStringLiteral(" AND COALESCE(Livello1, '') = ? AND COALESCE(Livello2, '') = ?");
        par.push_back(UtilLib.SqlPar(p.livello1, 8));
        par.push_back(UtilLib.SqlPar(p.livello2, 8));
    }
    if (evasa)
        DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + t + QStringLiteral(" SET QtaEvasa = COALESCE(QtaEvasa, 0) - ?") +
                                            dove,
                            par);
    par.erase(par.begin());
    // A line with some of it still fulfilled by earlier documents stays in part.
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("UPDATE ") + t +
                            (evasa ? QStringLiteral(" SET StatoRiga = CASE WHEN QtaEvasa > 0 THEN 'P' ELSE NULL END, "
                                                    "FlagStato = '0'")
                                   : QStringLiteral(" SET FlagStato = '0'")) +
                            dove,
                        par);
}

// What the rows of a document or staged movement (lines `psTabDett`, level rows `psTabLiv`, none
// when empty; its number in the column `psColNum`) made for the order (year, number) of
// `famiglia` took from its lines and levels: the column `psPresa` (as QtaProv), or their quantity
// where it holds none.
void preseDelleRighe(const QString &psTabDett, const QString &psTabLiv, const QString &psColNum, const QString &psPresa,
                     int16_t piAnno, int32_t plNum, const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd,
                     QList<Presa> &righe, QList<Presa> &livelli)
{
    const auto presa = [](scDbRs &rs, const QString &k) {
        const Variant prov = rs.LeggiCampoNull(k, QStringLiteral("QtaProv"));
        return (prov.isNull() ? rs.LeggiCampoNull(k, QStringLiteral("Qta")) : prov).toDouble();
    };
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT RigLiv, RigaRifProv, ") + psPresa + QStringLiteral(", Qta FROM ") +
                                       psTabDett + QStringLiteral(" WHERE Anno = ? AND ") + psColNum +
                                       QStringLiteral(" = ? AND TipoProv = ? AND AnnoRifProv = ? AND NumRifProv = ? "
                                                      "AND RigaRifProv > 0"),
                                   ParametriSql{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNum, 3),
                                                UtilLib.SqlPar(famiglia.tipoLock, 8), UtilLib.SqlPar(piAnnoOrd, 2),
                                                UtilLib.SqlPar(plNumOrd, 3)},
                                   TipoRs::SolaLettura);
    QList<std::pair<int32_t, int32_t>> rigaDoc;  // document line, order line
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        const int32_t rigaOrd = rs.LeggiCampo(k, QStringLiteral("RigaRifProv")).toLong();
        righe.append({rigaOrd, {}, {}, presa(rs, k)});
        rigaDoc.append({rs.LeggiCampo(k, QStringLiteral("RigLiv")).toLong(), rigaOrd});
    }
    rs.ChiudiRs(k);
    if (psTabLiv.isEmpty())
        return;
    for (const auto &[docRiga, ordRiga] : rigaDoc) {
        const QString l = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("SELECT Livello1, Livello2, ") + psPresa + QStringLiteral(", Qta FROM ") +
                                           psTabLiv + QStringLiteral(" WHERE Anno = ? AND ") + psColNum +
                                           QStringLiteral(" = ? AND RigLiv = ?"),
                                       ParametriSql{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNum, 3),
                                                    UtilLib.SqlPar(docRiga, 3)},
                                       TipoRs::SolaLettura);
        for (; !rs.FineRs(l); rs.ProssimoRec(l))
            livelli.append({ordRiga, rs.LeggiCampo(l, QStringLiteral("Livello1")).text(),
                            rs.LeggiCampo(l, QStringLiteral("Livello2")).text(), presa(rs, l)});
        rs.ChiudiRs(l);
    }
}

}  // namespace

bool CambioDocDaOrdine(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                       const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    return docSenzaCambio(doc, piAnno, plNumRif, psUtenteRun, famiglia) == SenzaCambio::ConRighe &&
           cambioDallOrdine(doc.tabTes, QStringLiteral("NumRif"), piAnno, plNumRif, famiglia, piAnnoOrd, plNumOrd);
}

QString MsgOrdineSenzaCambio(const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const bool preventivo = famiglia.tabTes == FamigliaPrev().tabTes;
    const bool acquisti = famiglia.tabTes == FamigliaOrdAcq().tabTes;
    return testoCambioMancante(preventivo ? QStringLiteral("Preventivo")
                               : acquisti ? QStringLiteral("Acquisti")
                                          : QStringLiteral("Ordine"),
                               QString::number(piAnnoOrd), QString::number(plNumOrd),
                               campoOrdine(famiglia, piAnnoOrd, plNumOrd, QStringLiteral("Moneta")).text(),
                               preventivo ? QStringLiteral("preventivo non evaso") : QStringLiteral("ordine non evaso"));
}

void AnnullaRigheDocSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif,
                                const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)};
    // Every row of the document but another order's: the run made the header for this order.
    const QString altrui = kNonDiAltriOrdini;
    const ParametriSql propri = parametriPropri(piAnno, plNumRif, famiglia, piAnnoOrd, plNumOrd);
    // What each line of the order took, and each of its levels.
    QList<Presa> righe, livelli;
    // The rows of a sales order made from quotes say nothing of what they took: their quantity.
    const QString presa = doc.tabTes == FamigliaOrdVen().tabTes ? QStringLiteral("NULL AS QtaProv") : QStringLiteral("QtaProv");
    preseDelleRighe(doc.tabDett, famiglia.tabLiv.isEmpty() ? QString() : doc.tabLiv, QStringLiteral("NumRif"), presa, piAnno,
                    plNumRif, famiglia, piAnnoOrd, plNumOrd, righe, livelli);
    const auto restituisci = [&](const QString &t, const Presa &p, bool livello) {
        restituisciPresa(t, p, livello, true, piAnnoOrd, plNumOrd);
    };
    DbConn.IniziaTransazione(gsNomeConn);
    try {
        // A sales order made from quotes committed its lines: that goes with them.
        if (doc.tabTes == FamigliaOrdVen().tabTes)
            ImpegniRigheAperteDi(FamigliaOrdVen(), QStringLiteral("D"), piAnno, plNumRif);
        ImpegniRigheAperteDi(famiglia, QStringLiteral("D"), piAnnoOrd, plNumOrd);
        for (const Presa &p : righe)
            restituisci(famiglia.tabDett, p, false);
        for (const Presa &p : livelli)
            restituisci(famiglia.tabLiv, p, true);
        restituisciSegni(famiglia, piAnnoOrd, plNumOrd);
        ImpegniRigheAperteDi(famiglia, QStringLiteral("A"), piAnnoOrd, plNumOrd);
        if (!doc.tabLiv.isEmpty())
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM ") + doc.tabLiv +
                                    QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv IN (SELECT RigLiv FROM ") +
                                    doc.tabDett + QStringLiteral(" WHERE Anno = ? AND NumRif = ?") + altrui +
                                    QLatin1Char(')'),
                                [&] {
                                    ParametriSql p = chiave;
                                    p.insert(p.end(), propri.begin(), propri.end());
                                    return p;
                                }());
        DbConn.EseguiSqlPar(gsNomeConn,
                            QStringLiteral("DELETE FROM ") + doc.tabDett + QStringLiteral(" WHERE Anno = ? AND NumRif = ?") +
                                altrui,
                            propri);
        DbConn.ConfermaTransazione(gsNomeConn);
    } catch (...) {
        ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
        throw;
    }
}

void AnnullaDocSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                           const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)};
    // Another order's rows stay: an order in the same currency at rate 0 may have joined the
    // document, and its rows are that order's to undo. The header then stays with them.
    const QString altrui = kNonDiAltriOrdini;
    const ParametriSql propri = parametriPropri(piAnno, plNumRif, famiglia, piAnnoOrd, plNumOrd);
    DbConn.IniziaTransazione(gsNomeConn);
    try {
        if (!doc.tabLiv.isEmpty()) {
            ParametriSql p = chiave;
            p.insert(p.end(), propri.begin(), propri.end());
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM ") + doc.tabLiv +
                                    QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv IN (SELECT RigLiv FROM ") +
                                    doc.tabDett + QStringLiteral(" WHERE Anno = ? AND NumRif = ?") + altrui +
                                    QLatin1Char(')'),
                                p);
        }
        DbConn.EseguiSqlPar(gsNomeConn,
                            QStringLiteral("DELETE FROM ") + doc.tabDett + QStringLiteral(" WHERE Anno = ? AND NumRif = ?") +
                                altrui,
                            propri);
        restituisciSegni(famiglia, piAnnoOrd, plNumOrd);
        DbConn.ConfermaTransazione(gsNomeConn);
    } catch (...) {
        ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
        throw;
    }
    LasciaDocSenzaRighe(doc, piAnno, plNumRif, psUtenteRun, famiglia);
}

bool AnnullaSeSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                          const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const SenzaCambio senza = docSenzaCambio(doc, piAnno, plNumRif, psUtenteRun, famiglia);
    if (senza == SenzaCambio::ConRighe && CambioAssente(campoOrdine(famiglia, piAnnoOrd, plNumOrd, QStringLiteral("Cambio"))))
        AnnullaRigheDocSenzaCambio(doc, piAnno, plNumRif, famiglia, piAnnoOrd, plNumOrd);
    else if (senza != SenzaCambio::SenzaRighe)
        return false;
    AnnullaDocSenzaCambio(doc, piAnno, plNumRif, psUtenteRun, famiglia, piAnnoOrd, plNumOrd);
    return true;
}


namespace {

SenzaCambio movSenzaCambio(int16_t piAnno, int32_t plNumReg, const QString &psUtenteRun,
                              const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3)};
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT MovMagTes.Cambio, MovMagTes.Moneta, Monete.Cee FROM MovMagTes "
                                                  "LEFT JOIN Monete ON MovMagTes.Moneta = Monete.Moneta "
                                                  "WHERE MovMagTes.Anno = ? AND MovMagTes.NumReg = ?"),
                                   chiave, TipoRs::SolaLettura);
    bool senza = false;
    if (!rs.RsVuoto(k))
        senza = CambioDalRun(rs.LeggiCampoNull(k, QStringLiteral("MovMagTes.Moneta")),
                             rs.LeggiCampo(k, QStringLiteral("Monete.Cee"))) &&
                CambioAssente(rs.LeggiCampoNull(k, QStringLiteral("MovMagTes.Cambio")));
    rs.ChiudiRs(k);
    if (!senza)
        return SenzaCambio::No;
    // A movement's lock is taken only with the header it creates, and names the order it was made
    // for: of the run's user and program, for this order, it is the run's own.
    const QString l = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT Utente, Gestione, Varie FROM LockGest "
                                                  "WHERE Tipo = 'M' AND Anno = ? AND NumReg = ?"),
                                   chiave, TipoRs::SolaLettura);
    bool propria = false;
    if (!rs.RsVuoto(l))
        propria = uguali(rs.LeggiCampo(l, QStringLiteral("Utente")).text(), psUtenteRun) &&
                  uguali(rs.LeggiCampo(l, QStringLiteral("Gestione")).text(), famiglia.gestione) &&
                  TestoSenzaMarca(rs.LeggiCampo(l, QStringLiteral("Varie")).text()) ==
                      QString::number(piAnnoOrd) + QLatin1Char('-') + QString::number(plNumOrd);
    rs.ChiudiRs(l);
    if (!propria)
        return SenzaCambio::No;
    bool righeOrdine = false;
    for (const char *t : {"MovMagDett", "MovMagDettApp"}) {
        const QString r = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("SELECT NumReg FROM ") + QLatin1String(t) +
                                           QStringLiteral(" WHERE Anno = ? AND NumReg = ? AND RigaRifProv > 0"),
                                       chiave, TipoRs::SolaLettura);
        righeOrdine = righeOrdine || !rs.RsVuoto(r);
        rs.ChiudiRs(r);
    }
    return righeOrdine ? SenzaCambio::ConRighe : SenzaCambio::SenzaRighe;
}

}  // namespace

bool CambioMovDaOrdine(int16_t piAnno, int32_t plNumReg, const QString &psUtenteRun, const FamigliaOrdini &famiglia,
                       int16_t piAnnoOrd, int32_t plNumOrd)
{
    return movSenzaCambio(piAnno, plNumReg, psUtenteRun, famiglia, piAnnoOrd, plNumOrd) == SenzaCambio::ConRighe &&
           cambioDallOrdine(QStringLiteral("MovMagTes"), QStringLiteral("NumReg"), piAnno, plNumReg, famiglia, piAnnoOrd,
                            plNumOrd);
}

namespace {

bool ordineAperto(const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const QString colonna =
        famiglia.tabTes == FamigliaPrev().tabTes ? QStringLiteral("PrevAperto") : QStringLiteral("OrdAperto");
    return uguali(campoOrdine(famiglia, piAnnoOrd, plNumOrd, colonna).text().trimmed(), QStringLiteral("S"));
}

}  // namespace

void AnnullaMovSenzaCambio(int16_t piAnno, int32_t plNumReg, const FamigliaOrdini &famiglia, int16_t piAnnoOrd,
                           int32_t plNumOrd)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3)};
    QList<Presa> righe, livelli;
    preseDelleRighe(QStringLiteral("MovMagDettApp"), famiglia.tabLiv.isEmpty() ? QString() : QStringLiteral("MovMagLivApp"),
                    QStringLiteral("NumReg"), QStringLiteral("NULL AS QtaProv"), piAnno, plNumReg, famiglia, piAnnoOrd,
                    plNumOrd, righe, livelli);
    // An open-ended order's sale leaves what its lines fulfilled as it was: only their marks.
    const bool evasa = !ordineAperto(famiglia, piAnnoOrd, plNumOrd);
    const ParametriSql ordine{UtilLib.SqlPar(piAnnoOrd, 2), UtilLib.SqlPar(plNumOrd, 3)};
    DbConn.IniziaTransazione(gsNomeConn);
    try {
        ImpegniRigheAperteDi(famiglia, QStringLiteral("D"), piAnnoOrd, plNumOrd);
        for (const Presa &p : righe)
            restituisciPresa(famiglia.tabDett, p, false, evasa, piAnnoOrd, plNumOrd);
        for (const Presa &p : livelli)
            restituisciPresa(famiglia.tabLiv, p, true, evasa, piAnnoOrd, plNumOrd);
        // A line whose levels were under way ("B") and its levels done ("D") with nothing staged
        // for them (an article kept out of stock) are the run's no longer either.
        for (const auto &[t, segno] : {std::pair{famiglia.tabDett, "B"}, std::pair{famiglia.tabLiv, "D"}})
            if (!t.isEmpty())
                DbConn.EseguiSqlPar(gsNomeConn,
                                    QStringLiteral("UPDATE ") + t +
                                        QStringLiteral(" SET FlagStato = '0' WHERE Anno = ? AND NumRif = ? AND FlagStato = ?"),
                                    ParametriSql{ordine[0], ordine[1], UtilLib.SqlPar(QString::fromLatin1(segno), 8)});
        ImpegniRigheAperteDi(famiglia, QStringLiteral("A"), piAnnoOrd, plNumOrd);
        for (const char *t : {"MovMagLivApp", "MovMagDettApp", "MovMagTes"})
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM ") + QLatin1String(t) +
                                                QStringLiteral(" WHERE Anno = ? AND NumReg = ?"),
                                chiave);
        restituisciSegni(famiglia, piAnnoOrd, plNumOrd);
        // The lock goes with its header: a lock left without it would name a movement no recovery
        // could find any more.
        DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'M' AND Anno = ? AND NumReg = ?"),
                            chiave);
        DbConn.ConfermaTransazione(gsNomeConn);
    } catch (...) {
        ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
        throw;
    }
}

bool AnnullaMovSeSenzaCambio(int16_t piAnno, int32_t plNumReg, const QString &psUtenteRun,
                             const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const SenzaCambio senza = movSenzaCambio(piAnno, plNumReg, psUtenteRun, famiglia, piAnnoOrd, plNumOrd);
    if (senza == SenzaCambio::No)
        return false;
    if (senza == SenzaCambio::ConRighe) {
        // Rows of it posted already moved stock: not undone here. Staged rows of an order that
        // holds a rate take that rate instead (CambioMovDaOrdine).
        if (!CambioAssente(campoOrdine(famiglia, piAnnoOrd, plNumOrd, QStringLiteral("Cambio"))))
            return false;
        scDbRs rs;
        const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("SELECT NumReg FROM MovMagDett WHERE Anno = ? AND NumReg = ?"),
                                       ParametriSql{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3)},
                                       TipoRs::SolaLettura);
        const bool registrate = !rs.RsVuoto(k);
        rs.ChiudiRs(k);
        if (registrate)
            return false;
    }
    AnnullaMovSenzaCambio(piAnno, plNumReg, famiglia, piAnnoOrd, plNumOrd);
    return true;
}
