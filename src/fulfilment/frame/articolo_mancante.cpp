/*
 * Finds order lines that name an article missing from the Articoli table, words the error for them
 * and resets their run flag. A single line is judged from values its caller already read, with a
 * query only when these do not settle it; a whole order is judged by one joined query. The listing
 * function walks a caller's selection, applies the single-line test to each row and collects the
 * texts. Only the flag reset writes to the database.
 */
#include "fulfilment/frame/articolo_mancante.h"

#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

bool uguale(const Variant &v, const char *testo)
{
    return v.text().compare(QLatin1String(testo), Qt::CaseInsensitive) == 0;
}

// Only the presence of a row counts, so no field is read. The recordset is local and closed before
// returning, which lets a caller use this while its own recordset is still open.
bool haRighe(const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool righe = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return righe;
}

}  // namespace

bool RigaConArticoloMancante(const Variant &pvTipoRiga, const Variant &pvArticolo, const Variant &pvArtMag)
{
    if (!uguale(pvTipoRiga, "A") && !uguale(pvTipoRiga, "M"))
        return false;
    // A filled stock flag proves the join found the article. An empty one proves nothing, since
    // the article may exist with a blank flag, so the query below decides.
    if (pvArticolo.text().trimmed().isEmpty() || !pvArtMag.text().isEmpty())
        return false;
    return !haRighe(QStringLiteral("Select Articolo from Articoli Where Articolo = ") + UtilLib.SqlVal(pvArticolo, 8));
}

bool OrdineConArticoliMancanti(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString &d = f.tabDett;
    const auto testo = [](const char *v) { return UtilLib.SqlVal(Variant(QString::fromLatin1(v)), 8); };
    // The left join keeps lines without a match, and the final Is Null test selects just those.
    // StatoRiga needs its own Is Null branch because in SQL a null is not "<> 'E'", and such lines
    // would drop out.
    return haRighe(QStringLiteral("Select ") + d + QStringLiteral(".Anno from ") + d + QStringLiteral(" Left Join Articoli On ") +
                   d + QStringLiteral(".Articolo = Articoli.Articolo Where ") + d + QStringLiteral(".Anno = ") +
                   UtilLib.SqlVal(Variant(piAnno), 2) + QStringLiteral(" AND ") + d + QStringLiteral(".NumRif = ") +
                   UtilLib.SqlVal(Variant(plNumRif), 3) + QStringLiteral(" AND (") + d + QStringLiteral(".TipoRiga = ") +
                   testo("A") + QStringLiteral(" OR ") + d + QStringLiteral(".TipoRiga = ") + testo("M") +
                   QStringLiteral(") AND (") + d + QStringLiteral(".StatoRiga <> ") + testo("E") + QStringLiteral(" OR ") +
                   d + QStringLiteral(".StatoRiga Is Null) AND ") + d + QStringLiteral(".Articolo <> ''") +
                   QStringLiteral(" AND Articoli.Articolo Is Null"));
}

void LasciaRigaAperta(const FamigliaOrdini &f, const Variant &pvAnno, const Variant &pvNumRif, const Variant &pvRigLiv)
{
    // Both updates share this tail; without a level number in the key, every level of the line is
    // reset.
    const QString chiave = QStringLiteral(" Set FlagStato = ") + UtilLib.SqlVal(Variant(QStringLiteral("0")), 8) +
                           QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(pvAnno, 2) + QStringLiteral(" AND NumRif = ") +
                           UtilLib.SqlVal(pvNumRif, 3) + QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(pvRigLiv, 3);
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("Update ") + f.tabDett + chiave);
    if (!f.tabLiv.isEmpty())
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Update ") + f.tabLiv + chiave);
}

QString ErroreArticoloMancante(const QString &psDocumento, const Variant &pvAnno, const Variant &pvNumRif,
                               const Variant &pvRigDet, const Variant &pvArticolo, const QString &psEsito)
{
    // For example: "Ordine n.rif 12 anno 2024 riga 3: articolo X9 non trovato in anagrafica, riga
    // non evasa".
    return psDocumento + QStringLiteral(" n.rif ") + pvNumRif.text() + QStringLiteral(" anno ") + pvAnno.text() +
           QStringLiteral(" riga ") + pvRigDet.text() + QStringLiteral(": articolo ") + pvArticolo.text() +
           QStringLiteral(" non trovato in anagrafica, ") + psEsito;
}

QStringList ErroriArticoliMancanti(const QString &psSelezione, const QString &psTabDett, const QString &psDocumento,
                                   const QString &psEsito)
{
    scDbRs rs;
    const QString k =
        rs.ApriRs(DbConn, gsNomeConn, QString(), psSelezione, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    QStringList errori;
    QString ultima;
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        const auto r = [&](const char *c) { return rs.LeggiCampo(k, psTabDett + QLatin1Char('.') + QLatin1String(c)); };
        if (!RigaConArticoloMancante(r("TipoRiga"), r("Articolo"), rs.LeggiCampo(k, QStringLiteral("Articoli.ArtMag"))))
            continue;
        // The rows of one line's levels follow each other: the line is listed once.
        const QString riga = r("RigLiv").text();
        if (riga == ultima)
            continue;
        // Set only for reported rows: RigLiv 7, 7, 9, all missing, give two texts.
        ultima = riga;
        errori << ErroreArticoloMancante(psDocumento, r("Anno"), r("NumRif"), r("RigDet"), r("Articolo"), psEsito);
    }
    rs.ChiudiRs(k);
    return errori;
}
