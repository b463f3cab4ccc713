/*
 * Works out an order's state from its lines, stores it in the header, and gives back order locks
 * that a run no longer needs. StatoDaRighe asks first for open lines and then for fulfilled ones,
 * through existence queries built on the family's table names. StatoTestataDaRighe stores the
 * answer by way of ScriviStatoOrdine, which also takes off the open lines' commitments when the
 * order closes. The commitment routines work on global table names, so calls to them run under a
 * guard that switches those globals and puts them back. The lock functions at the end delete from
 * LockGest only rows held by the run's user.
 */
#include "fulfilment/frame/stato_ordine.h"

#include "commitments/com_lock.h"
#include "commitments/impegni.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/in_transazione.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"

namespace {

QString testo(const char *v) { return UtilLib.SqlVal(Variant(QString::fromLatin1(v)), 8); }

// Trims and ignores case, so a stored "e " counts as "E".
bool uguale(const Variant &v, const char *codice)
{
    return v.text().trimmed().compare(QLatin1String(codice), Qt::CaseInsensitive) == 0;
}

// The commitment posting names its tables and columns through the order-table globals: those
// of the family for the time of one call, the caller's back afterwards.
class TabelleDellaFamiglia {
public:
    // The initialiser list saves the four globals before the body overwrites them; assigning them
    // any earlier would lose the caller's values.
    explicit TabelleDellaFamiglia(const FamigliaOrdini &f, const QString &tipoDoc)
        : tipo(gsTipoDoc), tes(gsTabTes), dett(gsTabDett), liv(gsTabLiv)
    {
        gsTipoDoc = tipoDoc;
        gsTabTes = f.tabTes;
        gsTabDett = f.tabDett;
        gsTabLiv = f.tabLiv;
    }
    // Being a destructor, it also runs when the guarded call throws. Nested guards unwind
    // correctly, each putting back what it found.
    ~TabelleDellaFamiglia()
    {
        gsTipoDoc = tipo;
        gsTabTes = tes;
        gsTabDett = dett;
        gsTabLiv = liv;
    }
    // A copy would restore the globals a second time, possibly after someone else had set them.
    TabelleDellaFamiglia(const TabelleDellaFamiglia &) = delete;
    TabelleDellaFamiglia &operator=(const TabelleDellaFamiglia &) = delete;

private:
    QString tipo, tes, dett, liv;
};

bool haRighe(scDbRs &prs, const QString &sql)
{
    const QString k = prs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool righe = !prs.RsVuoto(k);
    prs.ChiudiRs(k);
    return righe;
}

// The text ends inside its WHERE so that callers can append conditions. Alternatives must be added
// in parentheses: AND binds tighter than OR, and a bare OR would reach the lines of other orders.
QString chiave(const FamigliaOrdini &f, const Variant &pvAnno, const Variant &pvNumRif)
{
    const QString &d = f.tabDett;
    return QStringLiteral("Select ") + d + QStringLiteral(".Anno from ") + d + QStringLiteral(" Where ") + d +
           QStringLiteral(".Anno = ") + UtilLib.SqlVal(pvAnno, 2) + QStringLiteral(" AND ") + d +
           QStringLiteral(".NumRif = ") + UtilLib.SqlVal(pvNumRif, 3);
}

}  // namespace

// Either sign is enough: a line with QtaEvasa 0 still counts when its state is "E" or "P". The
// line's type is not looked at here, unlike in OrdineConRigheAperte.
bool OrdineConRigheEvase(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString &d = f.tabDett;
    scDbRs rs;
    return haRighe(rs, chiave(f, Variant(piAnno), Variant(plNumRif)) + QStringLiteral(" AND (") + d +
                           QStringLiteral(".QtaEvasa <> 0 OR ") + d + QStringLiteral(".StatoRiga = ") + testo("E") +
                           QStringLiteral(" OR ") + d + QStringLiteral(".StatoRiga = ") + testo("P") + QLatin1Char(')'));
}

// Values are bound in the order of the question marks, so the two lists must change together.
// TipoProv is part of the test because a sales order and a quote can share year and number.
bool DocumentoConRigheDi(const QString &psTabDettDoc, int16_t piAnnoDoc, int32_t plNumDoc, const QString &psTipoProv,
                         int16_t piAnnoOrd, int32_t plNumOrd)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("Select NumRif from ") + psTabDettDoc +
                                       QStringLiteral(" Where Anno = ? AND NumRif = ? AND TipoProv = ? AND "
                                                      "AnnoRifProv = ? AND NumRifProv = ?"),
                                   {UtilLib.SqlPar(piAnnoDoc, 2), UtilLib.SqlPar(plNumDoc, 3), UtilLib.SqlPar(psTipoProv, 8),
                                    UtilLib.SqlPar(piAnnoOrd, 2), UtilLib.SqlPar(plNumOrd, 3)},
                                   TipoRs::SolaLettura);
    const bool righe = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return righe;
}

// A line in state "P" is still open. NULL needs its own test, since in SQL NULL<>'E' is not true
// and untouched lines would pass for fulfilled. Lines of other types never keep an order open.
bool OrdineConRigheAperte(scDbRs &prs, const FamigliaOrdini &famiglia, const Variant &pvAnno, const Variant &pvNumRif)
{
    const QString &d = famiglia.tabDett;
    return haRighe(prs, chiave(famiglia, pvAnno, pvNumRif) + QStringLiteral(" AND (") + d + QStringLiteral(".TipoRiga= ") +
                            testo("A") + QStringLiteral(" OR ") + d + QStringLiteral(".TipoRiga= ") + testo("M") +
                            QStringLiteral(") AND (") + d + QStringLiteral(".StatoRiga<>") + testo("E") +
                            QStringLiteral(" OR ") + d + QStringLiteral(".StatoRiga is NULL)"));
}

// With two article lines, both "E" gives "E", one "E" and one untouched gives "P", and both
// untouched gives empty. Open lines are asked for first, so an order with no article or valued
// line at all comes out as "E", even with nothing fulfilled.
QString StatoDaRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    scDbRs rs;
    if (!OrdineConRigheAperte(rs, f, Variant(piAnno), Variant(plNumRif)))
        return QStringLiteral("E");
    return OrdineConRigheEvase(f, piAnno, plNumRif) ? QStringLiteral("P") : QString();
}

// A header whose stored state is empty gives the same answer as a missing one, so the result
// cannot tell the two apart.
QString StatoTestataAttuale(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString &t = f.tabTes;
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select ") + t + QStringLiteral(".Stato from ") + t +
                                    QStringLiteral(" Where ") + t + QStringLiteral(".Anno = ") +
                                    UtilLib.SqlVal(Variant(piAnno), 2) + QStringLiteral(" AND ") + t +
                                    QStringLiteral(".NumRif = ") + UtilLib.SqlVal(Variant(plNumRif), 3),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const QString stato = rs.RsVuoto(k) ? QString() : rs.LeggiCampo(k, t + QStringLiteral(".Stato")).text();
    rs.ChiudiRs(k);
    return stato;
}

// The family is recognised by its header table. Others return before the guard is built, so the
// globals are not touched for them.
void ImpegniRigheAperteDi(const FamigliaOrdini &f, const QString &modo, int16_t anno, int32_t num, int32_t rigLiv)
{
    const bool acquisti = f.tabTes == FamigliaOrdAcq().tabTes;
    if (!acquisti && f.tabTes != FamigliaOrdVen().tabTes)
        return;
    TabelleDellaFamiglia tabelle(f, acquisti ? QStringLiteral("A") : QStringLiteral("O"));
    ImpegniRigheAperte(modo, anno, num, rigLiv);
}

CausaleDistinta CausaleDistintaDi(const FamigliaOrdini &f, int16_t anno, int32_t num)
{
    if (f.tabTes != FamigliaOrdVen().tabTes)
        return {};
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the call below would run on the caller's tables. The result is built before
    // the guard restores them.
    TabelleDellaFamiglia tabelle(f, QStringLiteral("O"));
    return CausaleDistintaOrdine(anno, num);
}

// kTes must stand on the order's row and be open for writing: the year and number of the
// commitments to drop are read from that row too.
void ScriviStatoOrdine(scDbRs &rs, const QString &kTes, const FamigliaOrdini &f, const QString &stato)
{
    const auto campo = [&](const char *c) { return f.tabTes + QLatin1Char('.') + QLatin1String(c); };
    const bool vendite = f.tabTes == FamigliaOrdVen().tabTes;
    const bool acquisti = f.tabTes == FamigliaOrdAcq().tabTes;
    // Once the header shows "E" nothing of the order is counted any more: a recovery that writes
    // the state again takes nothing off twice. The open lines come off as the recompute counts
    // them (a line of no quantity carrying a value, say).
    const bool chiude = (vendite || acquisti) && uguale(Variant(stato), "E") && !uguale(rs.LeggiCampo(kTes, campo("Stato")), "E");
    // Commitments and state belong together: if only the state were saved, the next attempt would
    // find "E" and never take the commitments off.
    InTransazione([&] {
        if (chiude)
            ImpegniRigheAperteDi(f, QStringLiteral("D"), rs.LeggiCampo(kTes, campo("Anno")).toInteger(),
                                 rs.LeggiCampo(kTes, campo("NumRif")).toLong());
        rs.ModificaRec(kTes);
        rs.ScriviCampo(kTes, campo("Stato"), stato);
        rs.AggiornaRec(kTes);
    });
}

// An empty result ends here, so a state already in the header is left as it is and never cleared.
void StatoTestataDaRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    const QString stato = StatoDaRighe(f, piAnno, plNumRif);
    if (stato.isEmpty())
        return;
    const QString &t = f.tabTes;
    scDbRs rs;
    // Opened without the read-only type used by the queries above, because ScriviStatoOrdine edits
    // this very row.
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE ") + t +
                                       QStringLiteral(".Anno = ? AND ") + t + QStringLiteral(".NumRif = ?"),
                                   {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)});
    // A header that already shows the state, whatever its case or padding, is not written again.
    if (!rs.RsVuoto(k) &&
        rs.LeggiCampo(k, t + QStringLiteral(".Stato")).text().trimmed().compare(stato, Qt::CaseInsensitive) != 0)
        ScriviStatoOrdine(rs, k, f, stato);
    rs.ChiudiRs(k);
}

// The lock is looked up after the release, and its holder compared with the run's user. A lock
// that another user took in between gives false, as it is not one left behind by this run.
bool SbloccaOrdineRimasto(QString &chiave, const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif,
                          const QString &utenteRun)
{
    SbloccaDati(chiave, true);
    QString detentore;
    // The order of the two tests matters: VitaLockDati fills detentore, which the comparison then
    // reads.
    return VitaLockDati(f.tipoLock, piAnno, plNumRif, &detentore) != VitaLock::Assente &&
           detentore.compare(utenteRun, Qt::CaseInsensitive) == 0;
}

void RileggiTestateRun(scDbRs &rs, QString &chiave, const QString &sql, const FamigliaOrdini &f,
                       const QString &utenteRun)
{
    const QString anno = f.tabTes + QStringLiteral(".Anno"), num = f.tabTes + QStringLiteral(".NumRif");
    // Walks the recordset to its end, so the current row is lost each time it is called.
    const auto chiavi = [&] {
        QList<QPair<int16_t, int32_t>> out;
        for (rs.PrimoRec(chiave); !rs.FineRs(chiave); rs.ProssimoRec(chiave))
            out.append({rs.LeggiCampo(chiave, anno).toInteger(), rs.LeggiCampo(chiave, num).toLong()});
        return out;
    };
    // Must be collected before the query is opened again under the same key, which replaces the
    // first reading.
    const QList<QPair<int16_t, int32_t>> prima = chiavi();
    chiave = rs.ApriRs(DbConn, gsNomeConn, chiave, sql);
    const QList<QPair<int16_t, int32_t>> dopo = chiavi();
    // If the first reading had 2024/10, 2024/11 and 2024/12 and the second lacks 2024/11, only the
    // lock of 2024/11 goes. The condition on Utente spares a lock that someone else holds on that
    // order.
    for (const auto &[a, n] : prima)
        if (!dopo.contains(QPair<int16_t, int32_t>(a, n)))
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND Utente = ?"),
                                {UtilLib.SqlPar(f.tipoLock, 8), UtilLib.SqlPar(a, 2), UtilLib.SqlPar(n, 3),
                                 UtilLib.SqlPar(utenteRun, 8)});
    rs.PrimoRec(chiave);
}

// daPos itself is included: with daPos 3, the headers at position 3 and beyond are let go, and a
// value past the last row releases nothing. The recordset is left past its end, so a caller that
// goes on reading must position it again.
void LasciaTestateNonIniziate(scDbRs &rs, const QString &chiave, int32_t daPos, const FamigliaOrdini &f,
                              const QString &utenteRun, const QString &stadioPreso)
{
    const QString anno = f.tabTes + QStringLiteral(".Anno"), num = f.tabTes + QStringLiteral(".NumRif");
    // The keys are gathered first and the deletes run afterwards, which keeps the walk over the
    // recordset apart from the changes to the lock table.
    QList<QPair<int16_t, int32_t>> lasciate;
    for (rs.PrimoRec(chiave); !rs.FineRs(chiave); rs.ProssimoRec(chiave))
        if (rs.PosizioneRec(chiave) >= daPos)
            lasciate.append({rs.LeggiCampo(chiave, anno).toInteger(), rs.LeggiCampo(chiave, num).toLong()});
    // The stage is tested inside the DELETE itself, so no lock can move on to a later stage
    // between a check and its removal.
    for (const auto &[a, n] : lasciate)
        DbConn.EseguiSqlPar(gsNomeConn,
                            QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND Utente = ? "
                                           "AND Stato = ?"),
                            {UtilLib.SqlPar(f.tipoLock, 8), UtilLib.SqlPar(a, 2), UtilLib.SqlPar(n, 3),
                             UtilLib.SqlPar(utenteRun, 8), UtilLib.SqlPar(stadioPreso, 8)});
}
