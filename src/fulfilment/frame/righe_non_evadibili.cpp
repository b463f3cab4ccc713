#include "fulfilment/frame/righe_non_evadibili.h"

#include "common/importi.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/recordset.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

bool uguale(const Variant &v, const char *testo)
{
    return v.text().compare(QLatin1String(testo), Qt::CaseInsensitive) == 0;
}

bool haRighe(const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool righe = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return righe;
}

// Whether the selection carries the table's column: a column it lacks is not read, since a
// name the recordset does not know may be taken for a like-named column of another table.
// Asked for every row over selections of a hundred columns and more: a name of another length
// is passed over before any comparison (names equal without regard to case are equally long).
bool haColonna(scDbRs &prs, const QString &psRs, const QString &tabella, const char *colonna)
{
    const QLatin1String nome(colonna);
    for (const InfoColonna &c : prs.rs(psRs).colonne())
        if (c.colonnaBase.size() == nome.size() && c.tabella.size() == tabella.size() &&
            c.colonnaBase.compare(nome, Qt::CaseInsensitive) == 0 && c.tabella.compare(tabella, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

bool RigaConArticoloMancante(const Variant &pvTipoRiga, const Variant &pvArticolo, const Variant &pvArtMag)
{
    if (!uguale(pvTipoRiga, "A") && !uguale(pvTipoRiga, "M"))
        return false;
    if (pvArticolo.text().trimmed().isEmpty() || !pvArtMag.text().isEmpty())
        return false;
    return !haRighe(QStringLiteral("Select Articolo from Articoli Where Articolo = ") + UtilLib.SqlVal(pvArticolo, 8));
}

bool OrdineConArticoliMancanti(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString &d = f.tabDett;
    const auto testo = [](const char *v) { return UtilLib.SqlVal(Variant(QString::fromLatin1(v)), 8); };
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
    const QString chiave = QStringLiteral(" Set FlagStato = ") + UtilLib.SqlVal(Variant(QStringLiteral("0")), 8) +
                           QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(pvAnno, 2) + QStringLiteral(" AND NumRif = ") +
                           UtilLib.SqlVal(pvNumRif, 3) + QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(pvRigLiv, 3);
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("Update ") + f.tabDett + chiave);
    if (!f.tabLiv.isEmpty())
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Update ") + f.tabLiv + chiave);
}

QString ErroreRigaNonEvadibile(scDbRs &prs, const QString &psRs, const FamigliaOrdini &f, const QString &psDocumento,
                               const QString &psEsito, bool pbArticoli)
{
    const auto d = [&](const char *c) { return prs.LeggiCampo(psRs, f.tabDett + QLatin1Char('.') + QLatin1String(c)); };
    const auto l = [&](const char *c) { return prs.LeggiCampo(psRs, f.tabLiv + QLatin1Char('.') + QLatin1String(c)); };
    const QString riga = psDocumento + QStringLiteral(" n.rif ") + d("NumRif").text() + QStringLiteral(" anno ") +
                         d("Anno").text() + QStringLiteral(" riga ") + d("RigDet").text();
    if (pbArticoli && RigaConArticoloMancante(d("TipoRiga"), d("Articolo"), prs.LeggiCampo(psRs, QStringLiteral("Articoli.ArtMag"))))
        return riga + QStringLiteral(": articolo ") + d("Articolo").text() +
               QStringLiteral(" non trovato in anagrafica, ") + psEsito;
    // The line, its level (a column the selection lacks reads as empty) and the user's pick.
    QString oltre = ControllaGrandezzeRiga(riga, d("Qta"), d("FatCon"), d("ValUnitario"),
                                           {d("ValTotale"), d("ValEuro")}, {d("ValLire")});
    if (oltre.isEmpty() && haColonna(prs, psRs, f.tabLiv, "Qta") && !l("Livello1").text().isEmpty())
        oltre = ControllaGrandezzeRiga(riga, l("Qta"), l("FatCon"), l("ValUnitario"),
                                       {l("ValTotale"), l("ValEuro")}, {l("ValLire")});
    if (oltre.isEmpty() && haColonna(prs, psRs, f.tabEvaDett, "QtaDaEva"))
        oltre = ControllaGrandezzeRiga(riga, prs.LeggiCampo(psRs, f.tabEvaDett + QStringLiteral(".QtaDaEva")),
                                       d("FatCon"), d("ValUnitario"), {});
    return oltre.isEmpty() ? oltre : oltre + QStringLiteral(", ") + psEsito;
}

QStringList ErroriRigheNonEvadibili(const QString &psSelezione, const FamigliaOrdini &f, const QString &psDocumento,
                                    const QString &psEsito, bool pbArticoli)
{
    scDbRs rs;
    const QString k =
        rs.ApriRs(DbConn, gsNomeConn, QString(), psSelezione, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    QStringList errori;
    QString ultima;
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        const QString e = ErroreRigaNonEvadibile(rs, k, f, psDocumento, psEsito, pbArticoli);
        if (e.isEmpty())
            continue;
        // The rows of one line's levels follow each other: the line is listed once.
        const QString riga = rs.LeggiCampo(k, f.tabDett + QStringLiteral(".RigLiv")).text();
        if (riga == ultima)
            continue;
        ultima = riga;
        errori << e;
    }
    rs.ChiudiRs(k);
    return errori;
}
