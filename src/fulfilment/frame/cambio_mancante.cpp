#include "fulfilment/frame/cambio_mancante.h"

#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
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
    return psDocumento + QStringLiteral(" n.rif ") + tes("NumRif").text() + QStringLiteral(" anno ") + tes("Anno").text() +
           QStringLiteral(": cambio mancante per la moneta \"") + moneta + QStringLiteral("\", ") + psEsito;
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
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT Cambio FROM ") + famiglia.tabTes +
                                       QStringLiteral(" WHERE Anno = ? AND NumRif = ?"),
                                   ParametriSql{UtilLib.SqlPar(piAnnoOrd, 2), UtilLib.SqlPar(plNumOrd, 3)},
                                   TipoRs::SolaLettura);
    const Variant cambio = rs.RsVuoto(k) ? Variant::null() : rs.LeggiCampoNull(k, QStringLiteral("Cambio"));
    rs.ChiudiRs(k);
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

}  // namespace

bool DocCreatoSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                          const FamigliaOrdini &famiglia)
{
    return docSenzaCambio(doc, piAnno, plNumRif, psUtenteRun, famiglia) == SenzaCambio::SenzaRighe;
}

bool CambioDocDaOrdine(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                       const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    return docSenzaCambio(doc, piAnno, plNumRif, psUtenteRun, famiglia) == SenzaCambio::ConRighe &&
           cambioDallOrdine(doc.tabTes, QStringLiteral("NumRif"), piAnno, plNumRif, famiglia, piAnnoOrd, plNumOrd);
}

void AnnullaDocSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                           const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)};
    DbConn.IniziaTransazione(gsNomeConn);
    try {
        for (const QString &t : {doc.tabLiv, doc.tabDett})
            if (!t.isEmpty())
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM ") + t +
                                                    QStringLiteral(" WHERE Anno = ? AND NumRif = ?"),
                                    chiave);
        restituisciSegni(famiglia, piAnnoOrd, plNumOrd);
        DbConn.ConfermaTransazione(gsNomeConn);
    } catch (...) {
        ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
        throw;
    }
    LasciaDocSenzaRighe(doc, piAnno, plNumRif, psUtenteRun, famiglia);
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

bool MovCreatoSenzaCambio(int16_t piAnno, int32_t plNumReg, const QString &psUtenteRun, const FamigliaOrdini &famiglia,
                          int16_t piAnnoOrd, int32_t plNumOrd)
{
    return movSenzaCambio(piAnno, plNumReg, psUtenteRun, famiglia, piAnnoOrd, plNumOrd) == SenzaCambio::SenzaRighe;
}

bool CambioMovDaOrdine(int16_t piAnno, int32_t plNumReg, const QString &psUtenteRun, const FamigliaOrdini &famiglia,
                       int16_t piAnnoOrd, int32_t plNumOrd)
{
    return movSenzaCambio(piAnno, plNumReg, psUtenteRun, famiglia, piAnnoOrd, plNumOrd) == SenzaCambio::ConRighe &&
           cambioDallOrdine(QStringLiteral("MovMagTes"), QStringLiteral("NumReg"), piAnno, plNumReg, famiglia, piAnnoOrd,
                            plNumOrd);
}

void AnnullaMovSenzaCambio(int16_t piAnno, int32_t plNumReg, const FamigliaOrdini &famiglia, int16_t piAnnoOrd,
                           int32_t plNumOrd)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3)};
    DbConn.IniziaTransazione(gsNomeConn);
    try {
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
