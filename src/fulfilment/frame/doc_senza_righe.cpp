/*
 * Records in the Varie field of a document's LockGest row what a run has done to that document,
 * and later uses that record to decide what may be removed. A document is marked as created or as
 * joined, and the mark of a joined one is recomputed from its previous value at each call. The
 * closing step reads the lock again, gives up if the document has lines that count, and otherwise
 * deletes the run's traces in one transaction. Marks are written through VarieConMarca, so each
 * comparison first passes the field through TestoSenzaMarca.
 */
#include "fulfilment/frame/doc_senza_righe.h"

#include "commitments/com_lock.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/vita_esecuzione.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"

// Final once set: SegnaDocumentoUnito returns without touching a lock that holds it.
const QString kVarieDocCreato = QStringLiteral("N");
const QString kVarieDocScritto = QStringLiteral("S");
const QString kVarieDocGiaScritto = QStringLiteral("P");
const QString kVarieDocIntatto = QStringLiteral("V");

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The document's lock row as read: its user, program and Varie; none when there is no row.
struct LockDoc {
    // Tells a missing lock row from one whose fields are empty, since the three strings are empty
    // in both cases.
    bool esiste = false;
    QString utente, gestione, varie;
};

LockDoc leggiLockDoc(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif)
{
    LockDoc l;
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT Utente, Gestione, Varie FROM LockGest WHERE Tipo = ? AND Anno = ? "
                                                  "AND NumReg = ?"),
                                   {UtilLib.SqlPar(doc.tipoLock, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)},
                                   TipoRs::SolaLettura);
    if (!rs.RsVuoto(k)) {
        l.esiste = true;
        l.utente = rs.LeggiCampo(k, QStringLiteral("Utente")).text();
        l.gestione = rs.LeggiCampo(k, QStringLiteral("Gestione")).text();
        l.varie = rs.LeggiCampo(k, QStringLiteral("Varie")).text();
    }
    rs.ChiudiRs(k);
    return l;
}

// The table name goes into the SQL text as it is, so it must come from the program's own table
// names. The values in chiave are bound by position: year first, then number.
bool righe(const QString &psTabella, const ParametriSql &chiave)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("select NumRif from ") + psTabella +
                                       QStringLiteral(" where Anno = ? and NumRif = ?"),
                                   chiave, TipoRs::SolaLettura);
    const bool trovate = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return trovate;
}

}  // namespace

// User and program are compared before Varie, so the mark on another user's or another job's lock
// is not interpreted. On the run's own lock, any text other than "N", even an empty one, counts as
// joined.
PresaDoc PresaDaLock(const QString &psUtente, const QString &psGestione, const QString &psVarie,
                     const QString &psUtenteRun, const FamigliaOrdini &famiglia)
{
    if (!uguali(psUtente, psUtenteRun))
        return PresaDoc::AltroUtente;
    if (!uguali(psGestione, famiglia.gestione))
        return PresaDoc::AltroLavoro;
    return TestoSenzaMarca(psVarie) == kVarieDocCreato ? PresaDoc::Creata : PresaDoc::Unita;
}

PresaDoc PresaSulDocumento(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                           const FamigliaOrdini &famiglia)
{
    const LockDoc l = leggiLockDoc(doc, piAnno, plNumRif);
    return l.esiste ? PresaDaLock(l.utente, l.gestione, l.varie, psUtenteRun, famiglia) : PresaDoc::Nessuna;
}

// The lock recordset must already be open under psChiaveLock and stand on the document's row.
void SegnaDocumentoCreato(const QString &psChiaveLock)
{
    scDbRs &lock = CreaRsLock();
    lock.ModificaRec(psChiaveLock);
    lock.ScriviCampo(psChiaveLock, QStringLiteral("Varie"), Variant(VarieConMarca(kVarieDocCreato)));
    lock.AggiornaRec(psChiaveLock);
}

// The new mark depends on the old one, so the order of calls matters. Starting from an empty
// Varie, (pbScrive, pbDelOrdine) = (true, true) gives "S", a following (false, false) keeps "S",
// and then (false, true) turns it into "P".
void SegnaDocumentoUnito(const QString &psChiaveLock, bool pbScrive, bool pbDelOrdine)
{
    scDbRs &lock = CreaRsLock();
    const QString prima = TestoSenzaMarca(lock.LeggiCampo(psChiaveLock, QStringLiteral("Varie")).text());
    if (uguali(prima, kVarieDocCreato))
        return;
    // Before the first order that joins it, the lock says nothing: the run wrote nothing yet.
    const bool scrittoPrima = uguali(prima, kVarieDocScritto) || uguali(prima, kVarieDocGiaScritto);
    QString dopo;
    // With pbDelOrdine, "S" is decided afresh by this call alone, and an earlier write survives
    // only as "P". Without it, an existing "S" is kept and a write can give no more than "P".
    if (pbDelOrdine)
        dopo = pbScrive ? kVarieDocScritto : scrittoPrima ? kVarieDocGiaScritto : kVarieDocIntatto;
    else if (uguali(prima, kVarieDocScritto))
        dopo = kVarieDocScritto;
    else
        dopo = pbScrive || scrittoPrima ? kVarieDocGiaScritto : kVarieDocIntatto;
    lock.ModificaRec(psChiaveLock);
    lock.ScriviCampo(psChiaveLock, QStringLiteral("Varie"), Variant(VarieConMarca(dopo)));
    lock.AggiornaRec(psChiaveLock);
}

// "P" and "V" both answer Nessuna, although "P" means that something was written earlier. A
// missing lock, a created document or an unknown mark answers Ignote, so the caller must not take
// that as having no lines.
RigheDelRun RigheDelRunPerIlPadre(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif)
{
    const LockDoc l = leggiLockDoc(doc, piAnno, plNumRif);
    const QString proprio = TestoSenzaMarca(l.varie);
    if (!l.esiste)
        return RigheDelRun::Ignote;
    if (uguali(proprio, kVarieDocScritto))
        return RigheDelRun::Scritte;
    if (uguali(proprio, kVarieDocGiaScritto) || uguali(proprio, kVarieDocIntatto))
        return RigheDelRun::Nessuna;
    return RigheDelRun::Ignote;
}

// False means that lines were found and nothing was deleted, the lock included. True does not mean
// that the header is gone: for a joined document, or one locked by someone else, only the run's
// DocDaElab entry and its own lock, if any, are deleted.
bool LasciaDocSenzaRighe(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                         const FamigliaOrdini &famiglia)
{
    const ParametriSql chiave{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)};
    const LockDoc lock = leggiLockDoc(doc, piAnno, plNumRif);
    const PresaDoc presa =
        lock.esiste ? PresaDaLock(lock.utente, lock.gestione, lock.varie, psUtenteRun, famiglia) : PresaDoc::Nessuna;
    // A document the run joined and wrote nothing into keeps what it held, totals included.
    const bool intatto = presa == PresaDoc::Unita && uguali(TestoSenzaMarca(lock.varie), kVarieDocIntatto);
    // With the mark "V" the lines present are not the run's, so they do not stop it from letting
    // go of the document.
    if (!intatto && righe(doc.tabDett, chiave))
        return false;
    // Lines staged for the header belong to whoever is editing it: it stays for them.
    QStringList tabelle;
    if (presa == PresaDoc::Creata && !righe(doc.tabDett + QStringLiteral("App"), chiave)) {
        // The header table is added last, so its row is deleted after the rows that share its year
        // and number. For a document not created by the run the list stays empty and the loop
        // below deletes nothing.
        tabelle << doc.tabSpese;
        if (doc.fatture)
            tabelle << QStringLiteral("FatTestFe");
        tabelle << doc.tabTes;
    }
    DbConn.IniziaTransazione(gsNomeConn);
    try {
        for (const QString &t : tabelle)
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE Anno = ? AND NumRif = ?"),
                                chiave);
        // Filtered by the run's user and program, so entries of other users or programs for the
        // same document remain.
        DbConn.EseguiSqlPar(gsNomeConn,
                            QStringLiteral("DELETE FROM DocDaElab WHERE Utente = ? AND Programma = ? AND Anno = ? AND "
                                           "NumReg = ?"),
                            {UtilLib.SqlPar(psUtenteRun, 8), UtilLib.SqlPar(famiglia.programmaGiornale, 8),
                             UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)});
        // The lock as it was read: a row taken over by someone else meanwhile is not the run's.
        if (PresaDelRun(presa))
            DbConn.EseguiSqlPar(gsNomeConn,
                                QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND "
                                               "Utente = ? AND Gestione = ?"),
                                {UtilLib.SqlPar(doc.tipoLock, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3),
                                 UtilLib.SqlPar(lock.utente, 8), UtilLib.SqlPar(lock.gestione, 8)});
        DbConn.ConfermaTransazione(gsNomeConn);
    } catch (...) {
        // The rollback has its own error handling so that a failure in it does not take the place
        // of the original error, which is rethrown to the caller.
        ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
        throw;
    }
    return true;
}
