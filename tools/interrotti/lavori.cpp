/*
 * Describes operations that can be cut short half way, and how to recognise the half-done work in
 * the database they leave. Each factory returns an Interruzione: its esegui runs a real fulfilment
 * or order load in the child process, and its lasciato then counts rows on the stopped copy,
 * mostly lock rows joined to the document lines they cover. The operations ignore the connection
 * they are given and work through program-wide objects, so the database must be opened, and those
 * objects set, before they run. Two helpers also run work to its end: loading an order file and
 * posting the purchase orders' quantities.
 */
#include "lavori.h"

#include <QFile>
#include <QFileInfo>

#include "commitments/impegni.h"
#include "fulfilment/quotes/eva_prev.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "orderload/carica_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "purchasing/eva_ord_acq.h"
#include "startup/avvio_globali.h"

namespace {

// The fulfilment dates set below all fall in this year; change them together.
constexpr int16_t kAnno = 2024;

// A parent lock of the run `gestione` on documents `tipo` with a child lock of kind `figlio`
// at stage `statoFiglio` (any stage when empty), and `altro` true of that child.
QString SqlLockConFiglio(const char *tipo, const char *gestione, const char *figlio, const char *statoFiglio,
                         const QString &altro = {})
{
    // LockGest is joined to itself: p is the document's lock, f the lock whose Padre columns point
    // back at it. The extra condition in altro is appended as it stands, so it can name both
    // aliases.
    QString sql = QStringLiteral(
                      "SELECT COUNT(*) FROM LockGest p, LockGest f WHERE p.Tipo = '%1' AND p.Gestione = '%2' "
                      "AND f.PadreTipo = p.Tipo AND f.PadreAnno = p.Anno AND f.PadreNumReg = p.NumReg AND f.Tipo = '%3'")
                      .arg(QLatin1String(tipo), QLatin1String(gestione), QLatin1String(figlio));
    // Looks at the first character only, so "no stage" is passed as "" and never as a null
    // pointer.
    if (*statoFiglio)
        sql += QStringLiteral(" AND f.Stato = '%1'").arg(QLatin1String(statoFiglio));
    if (!altro.isEmpty())
        sql += QStringLiteral(" AND ") + altro;
    return sql;
}

}  // namespace

// Reads the first column of the first row, whatever its name, so a COUNT(*) needs no alias. An
// empty result counts as 0.
long long ContaRighe(const QString &conn, const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const long long n = rs.RsVuoto(k) ? 0 : UtilLib.ValLng(rs.LeggiCampo(k, rs.rs(k).colonne().front().nome));
    rs.ChiudiRs(k);
    return n;
}

namespace {

// A delivery note of the run `gestione` on documents `tipo`, with some of its lines written and
// the others still to come: its lock at "1" under the document's.
bool DdtConRigheLasciato(const QString &conn, const char *tipo, const char *gestione)
{
    // The lock alone would also match a note with no line yet; the EXISTS on f asks for at least
    // one line already written.
    return ContaRighe(conn, SqlLockConFiglio(tipo, gestione, "D", "1",
                                             QStringLiteral("EXISTS (SELECT 1 FROM DdtDett d WHERE d.Anno = f.Anno "
                                                            "AND d.NumRif = f.NumReg)"))) > 0;
}

}  // namespace

bool CaricaFileOrdini(const QString &file)
{
    CaricaOrdini c;
    c.miStatoElab = 1;
    return c.EseguiLista(file);
}

// Runs AggiornaImpegni over every purchase order, in year and number order, and raises at the
// first one that answers other than 0. The gsTab globals and gsTipoDoc choose the tables and
// document type, so they are set before the loop and handed back to the sales orders' setup after
// it.
void PostaOrdinatoAcquisti(const QString &conn)
{
    gsTabTes = QStringLiteral("OrdAcqTes");
    gsTabDett = QStringLiteral("OrdAcqDett");
    gsTabLiv = QStringLiteral("OrdAcqLiv");
    gsTabDettApp = QStringLiteral("OrdAcqDettApp");
    gsTabLivApp = QStringLiteral("OrdAcqLivApp");
    gsTipoDoc = QStringLiteral("A");
    scDbRs elenco;
    const QString k = elenco.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT Anno, NumRif FROM OrdAcqTes ORDER BY Anno, NumRif"),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    for (; !elenco.FineRs(k); elenco.ProssimoRec(k)) {
        // Each order gets its own recordset object, apart from the list being walked, so closing
        // everything in it cannot end the loop's cursor.
        scDbRs rs;
        QString tes, righe;
        int16_t errore = -2;
        const int32_t esito = AggiornaImpegni(UtilLib.ValInt(elenco.LeggiCampo(k, QStringLiteral("Anno"))),
                                              UtilLib.ValLng(elenco.LeggiCampo(k, QStringLiteral("NumRif"))), rs,
                                              QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), errore);
        // Comes before the check of the result, so the recordsets are closed for a failed order
        // too.
        rs.ChiudiTutti();
        if (esito != 0)
            throw VbError(esito, QStringLiteral("Ordinato degli ordini di acquisto non aggiornato"), QStringLiteral("interrotti"));
    }
    elenco.ChiudiRs(k);
    ImpostaTabelleOrdiniVendita();
}

Interruzione EvasioneVenditeInterrotta()
{
    Interruzione op;
    op.nome = QStringLiteral("Evasione ordini di vendita");
    op.esegui = [](const QString &) {
        scEvaOrdVen e;
        e.oiAnno = kAnno;
        e.otDataEvasione = VbDate::fromYmd(2024, 3, 20);
        e.osFattDocOrd = QStringLiteral("OV");
        e.osTipoDocEva = QStringLiteral("BV");
        e.LanciaEvasioneOrdVen(false);
    };
    // A delivery note with some of its lines written, the others still to come.
    op.lasciato = [](const QString &conn) { return DdtConRigheLasciato(conn, "O", "3"); };
    return op;
}

Interruzione EvasionePreventiviInterrotta()
{
    Interruzione op;
    op.nome = QStringLiteral("Evasione preventivi");
    op.esegui = [](const QString &) {
        scEvaPrev e;
        e.oiAnno = kAnno;
        e.otDataEvasione = VbDate::fromYmd(2024, 3, 21);
        e.osFattDocPre = QStringLiteral("PV");
        e.osTipoDocEva = QStringLiteral("BV");
        e.LanciaEvasionePrev();
    };
    op.lasciato = [](const QString &conn) { return DdtConRigheLasciato(conn, "P", "5"); };
    return op;
}

Interruzione EvasioneAcquistiInterrotta()
{
    // The supplier document's type, number and date are filled in as well, which the sales and
    // quote runs do not have.
    Interruzione op;
    op.nome = QStringLiteral("Evasione ordini di acquisto");
    op.esegui = [](const QString &) {
        scEvaOrdAcq e;
        e.oiAnno = kAnno;
        e.otDataEvasione = VbDate::fromYmd(2024, 3, 22);
        e.osFattDocAcq = QStringLiteral("BF");
        e.osCauCarMer = QStringLiteral("CA");
        e.osMagCauProv = QStringLiteral("F");
        e.osDocEvaPre = QStringLiteral("B");
        e.osDocEvaNum = QStringLiteral("118");
        e.ovDocEvaDat = Variant(VbDate::fromYmd(2024, 3, 22));
        e.LanciaEvasioneAcqVen();
    };
    // A goods receipt whose lines are being staged: its movement lock under the order's.
    op.lasciato = [](const QString &conn) {
        // The stage is left empty, so a movement lock at any stage counts; the rows in
        // MovMagDettApp decide.
        return ContaRighe(conn, SqlLockConFiglio("A", "6", "M", "",
                                                 QStringLiteral("EXISTS (SELECT 1 FROM MovMagDettApp d WHERE d.Anno = "
                                                                "f.Anno AND d.NumReg = f.NumReg)"))) > 0;
    };
    return op;
}

Interruzione CaricoInterrotto(const QString &file)
{
    Interruzione op;
    op.nome = QStringLiteral("Caricamento ordini da ") + QFileInfo(file).fileName();
    // A try that loaded the file to its end renamed it: it goes back for the next try.
    op.prepara = [file] {
        // Cuts the four characters of the extension: "ordini.ord" gives the companion
        // "ordiniTab.ord". The tries share these files, since only the database is copied, and a
        // file still under its own name is left alone.
        const QString tabelle = file.left(file.size() - 4) + QStringLiteral("Tab.ord");
        for (const QString &f : {file, tabelle})
            if (!QFileInfo::exists(f) && QFileInfo::exists(f + QStringLiteral(".old")))
                QFile::rename(f + QStringLiteral(".old"), f);
    };
    // The answer is dropped: a load that returns false counts as ended, and only an exception
    // makes the try fail.
    op.esegui = [file](const QString &) { (void)CaricaFileOrdini(file); };
    const QString nome = QFileInfo(file).fileName();
    // The name is captured by value because the lambda outlives this function.
    op.lasciato = [nome](const QString &conn) {
        // The leading % also matches entries that hold a folder before the file name.
        const long long caricati = ContaRighe(
            conn, QStringLiteral("SELECT COUNT(*) FROM CaricoOrdFile WHERE NomeFile LIKE %1")
                      .arg(UtilLib.SqlVal(Variant(QStringLiteral("%") + nome), 8)));
        // Counts order locks at stage "0" whose header row already exists. A stop during the first
        // order gives at most one journal entry, so the test for 2 fails and the search tries
        // another write.
        const long long aMeta = ContaRighe(
            conn, QStringLiteral("SELECT COUNT(*) FROM LockGest l WHERE l.Tipo = 'O' AND l.Gestione = 'O' AND l.Stato = '0' "
                                 "AND EXISTS (SELECT 1 FROM OrdVenTest t WHERE t.Anno = l.Anno AND t.NumRif = l.NumReg)"));
        // The first order whole, the second one's header in (with its entry in the journal).
        return caricati == 2 && aMeta == 1;
    };
    return op;
}
