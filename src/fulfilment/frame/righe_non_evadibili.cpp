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
    // A valued line without stock ("M") stages no movement and posts no commitment or ordered
    // quantity: its code need not be an article, and the line is fulfilled as it is.
    if (!uguale(pvTipoRiga, "A"))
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
                   UtilLib.SqlVal(Variant(plNumRif), 3) + QStringLiteral(" AND ") + d + QStringLiteral(".TipoRiga = ") +
                   testo("A") + QStringLiteral(" AND (") + d + QStringLiteral(".StatoRiga <> ") + testo("E") + QStringLiteral(" OR ") +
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

namespace {

// Where the check finds its columns in one line selection: looked up once for a set of columns
// (the selections run for every order, over a hundred columns, and the check reads twenty of
// them on every row). -1 for a column the selection lacks, which reads as empty.
struct ColonneControllo {
    unsigned long long idColonne = 0;
    const FamigliaOrdini *famiglia = nullptr;
    bool articoli = false;
    int numRif = -1, anno = -1, rigDet = -1, tipoRiga = -1, articolo = -1, artMag = -1;
    int qta = -1, fatCon = -1, valUnitario = -1, valTotale = -1, valEuro = -1, valLire = -1;
    // The level's columns, when the selection carries the level table's quantity.
    bool conLivello = false;
    int lLivello1 = -1, lQta = -1, lFatCon = -1, lValUnitario = -1, lValTotale = -1, lValEuro = -1, lValLire = -1;
    // The user's pick, when the selection carries it.
    bool conScelta = false;
    int qtaDaEva = -1;
};

void trovaColonne(ColonneControllo &c, Recordset &r, scDbRs &prs, const QString &psRs, const FamigliaOrdini &f,
                  bool pbArticoli)
{
    c = ColonneControllo{};
    c.idColonne = r.idColonne();
    c.famiglia = &f;
    c.articoli = pbArticoli;
    const auto d = [&](const char *n) { return r.indice(f.tabDett + QLatin1Char('.') + QLatin1String(n)); };
    const auto l = [&](const char *n) { return r.indice(f.tabLiv + QLatin1Char('.') + QLatin1String(n)); };
    c.numRif = d("NumRif");
    c.anno = d("Anno");
    c.rigDet = d("RigDet");
    c.tipoRiga = d("TipoRiga");
    c.articolo = d("Articolo");
    if (pbArticoli)
        c.artMag = r.indice(QStringLiteral("Articoli.ArtMag"));
    c.qta = d("Qta");
    c.fatCon = d("FatCon");
    c.valUnitario = d("ValUnitario");
    c.valTotale = d("ValTotale");
    c.valEuro = d("ValEuro");
    c.valLire = d("ValLire");
    c.conLivello = haColonna(prs, psRs, f.tabLiv, "Qta");
    if (c.conLivello) {
        c.lLivello1 = l("Livello1");
        c.lQta = l("Qta");
        c.lFatCon = l("FatCon");
        c.lValUnitario = l("ValUnitario");
        c.lValTotale = l("ValTotale");
        c.lValEuro = l("ValEuro");
        c.lValLire = l("ValLire");
    }
    c.conScelta = haColonna(prs, psRs, f.tabEvaDett, "QtaDaEva");
    if (c.conScelta)
        c.qtaDaEva = r.indice(f.tabEvaDett + QStringLiteral(".QtaDaEva"));
}

const ColonneControllo &colonneDi(ColonneControllo &c, Recordset &r, scDbRs &prs, const QString &psRs,
                                  const FamigliaOrdini &f, bool pbArticoli)
{
    if (c.idColonne != r.idColonne() || c.famiglia != &f || c.articoli != pbArticoli)
        trovaColonne(c, r, prs, psRs, f, pbArticoli);
    return c;
}

QString erroreRiga(Recordset &r, const ColonneControllo &c, const QString &psDocumento,
                   const QString &psEsito, bool pbArticoli)
{
    // As LeggiCampo reads: Null, a column the selection lacks and no current row read as Empty.
    const Recordset::Riga *corrente = r.rigaCorrente();
    const auto v = [corrente](int i) {
        if (!corrente || i < 0)
            return Variant();
        const Variant &x = (*corrente)[size_t(i)];
        return x.isNull() ? Variant() : x;
    };
    const QString riga = psDocumento + QStringLiteral(" n.rif ") + v(c.numRif).text() + QStringLiteral(" anno ") +
                         v(c.anno).text() + QStringLiteral(" riga ") + v(c.rigDet).text();
    if (pbArticoli && RigaConArticoloMancante(v(c.tipoRiga), v(c.articolo), v(c.artMag)))
        return riga + QStringLiteral(": articolo ") + v(c.articolo).text() +
               QStringLiteral(" non trovato in anagrafica, ") + psEsito;
    // The line, its level (a column the selection lacks reads as empty) and the user's pick.
    QString oltre = ControllaGrandezzeRiga(riga, v(c.qta), v(c.fatCon), v(c.valUnitario), {v(c.valTotale), v(c.valEuro)},
                                           {v(c.valLire)});
    if (oltre.isEmpty() && c.conLivello && !v(c.lLivello1).text().isEmpty())
        oltre = ControllaGrandezzeRiga(riga, v(c.lQta), v(c.lFatCon), v(c.lValUnitario), {v(c.lValTotale), v(c.lValEuro)},
                                       {v(c.lValLire)});
    if (oltre.isEmpty() && c.conScelta)
        oltre = ControllaGrandezzeRiga(riga, v(c.qtaDaEva), v(c.fatCon), v(c.valUnitario), {});
    return oltre.isEmpty() ? oltre : oltre + QStringLiteral(", ") + psEsito;
}

}  // namespace

QString ErroreRigaNonEvadibile(scDbRs &prs, const QString &psRs, const FamigliaOrdini &f, const QString &psDocumento,
                               const QString &psEsito, bool pbArticoli)
{
    // The columns of the last selection asked about: a run asks row after row of one selection.
    static ColonneControllo ultime;
    Recordset &r = prs.rs(psRs);
    return erroreRiga(r, colonneDi(ultime, r, prs, psRs, f, pbArticoli), psDocumento, psEsito, pbArticoli);
}

QStringList ErroriRigheNonEvadibili(const QString &psSelezione, const FamigliaOrdini &f, const QString &psDocumento,
                                    const QString &psEsito, bool pbArticoli)
{
    scDbRs rs;
    const QString k =
        rs.ApriRs(DbConn, gsNomeConn, QString(), psSelezione, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    QStringList errori;
    QString ultima;
    Recordset &r = rs.rs(k);
    ColonneControllo c;
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        const QString e = erroreRiga(r, colonneDi(c, r, rs, k, f, pbArticoli), psDocumento, psEsito, pbArticoli);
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
