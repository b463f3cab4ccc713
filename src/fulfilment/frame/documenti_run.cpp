#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/ripresa_conflitto.h"

#include <memory>

#include "commitments/com_lock.h"
#include "documents/agg_spe_ban.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "totals/calc_piede_fat.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The lock row (kind, year, number), read only: whether it exists, its user and its parent.
struct RigaLock {
    bool esiste = false;
    QString utente, padreTipo;
    int16_t padreAnno = 0;
    int32_t padreNum = 0;
};

RigaLock leggiLock(scDbRs &rs, const QString &tipo, int16_t anno, int32_t num)
{
    RigaLock r;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("SELECT * FROM LockGest WHERE Tipo = ") + UtilLib.SqlVal(tipo, 8) +
                                    QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(anno, 2) +
                                    QStringLiteral(" AND NumReg = ") + UtilLib.SqlVal(num, 3),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    if (!rs.RsVuoto(k)) {
        r.esiste = true;
        r.utente = rs.LeggiCampo(k, QStringLiteral("Utente")).text();
        r.padreTipo = rs.LeggiCampo(k, QStringLiteral("PadreTipo")).text();
        r.padreAnno = rs.LeggiCampo(k, QStringLiteral("PadreAnno")).toInteger();
        r.padreNum = rs.LeggiCampo(k, QStringLiteral("PadreNumReg")).toLong();
    }
    rs.ChiudiRs(k);
    return r;
}

}  // namespace

DocumentiRun DocumentiDaTipo(const QString &psTipo)
{
    if (uguali(psTipo, QStringLiteral("F")))
        return {QStringLiteral("FatTest"), QStringLiteral("FatDett"), QStringLiteral("FatLiv"),
                QStringLiteral("FatSpese"), QStringLiteral("F"), true};
    return {QStringLiteral("DdtTest"), QStringLiteral("DdtDett"), QStringLiteral("DdtLiv"), QStringLiteral("DdtSpese"),
            QStringLiteral("D"), false};
}

QString SqlGiornaleRun(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnno)
{
    return QStringLiteral("Select * from DocDaElab Where Utente = ") + UtilLib.SqlVal(psUtente, 8) +
           QStringLiteral(" AND Programma = ") + UtilLib.SqlVal(famiglia.programmaGiornale, 8) +
           QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(piAnno, 2);
}

bool AltriOrdiniInterrotti(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnnoEscluso,
                           int32_t plNumEscluso)
{
    scDbRs rs;
    QString sql = QStringLiteral("SELECT Tipo FROM LockGest WHERE Tipo = ") + UtilLib.SqlVal(famiglia.tipoLock, 8) +
                  QStringLiteral(" AND Gestione = ") + UtilLib.SqlVal(famiglia.gestione, 8) +
                  QStringLiteral(" AND Utente = ") + UtilLib.SqlVal(psUtente, 8);
    if (piAnnoEscluso != 0)
        sql += QStringLiteral(" AND NOT (Anno = ") + UtilLib.SqlVal(piAnnoEscluso, 2) + QStringLiteral(" AND NumReg = ") +
               UtilLib.SqlVal(plNumEscluso, 3) + QLatin1Char(')');
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool altri = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return altri;
}

bool MovimentiInterrotti(const QString &psUtente, const FamigliaOrdini &famiglia)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("SELECT Tipo FROM LockGest WHERE Tipo = ") +
                                    UtilLib.SqlVal(QStringLiteral("M"), 8) + QStringLiteral(" AND Gestione = ") +
                                    UtilLib.SqlVal(famiglia.gestione, 8) + QStringLiteral(" AND Utente = ") +
                                    UtilLib.SqlVal(psUtente, 8),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool interrotti = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return interrotti;
}

QString MsgElaborazioniInterrotte()
{
    return QStringLiteral("(DocDaElab) Risultano delle elaborazioni interrotte. Lanciare il programma di ripristino.");
}

bool RunConclusa(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnno)
{
    if (AltriOrdiniInterrotti(psUtente, famiglia))
        return false;
    QString sql = SqlGiornaleRun(psUtente, famiglia, piAnno);
    if (piAnno == 0)
        sql = sql.left(sql.lastIndexOf(QStringLiteral(" AND Anno = ")));
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool aperti = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return !aperti;
}

DocTrattenuto DocumentoTrattenuto(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif,
                                  const QString &psUtenteRun, const FamigliaOrdini &famiglia, QString *psDetentore)
{
    scDbRs rs;
    const RigaLock lock = leggiLock(rs, doc.tipoLock, piAnno, plNumRif);
    if (!lock.esiste)
        return DocTrattenuto::No;
    if (!uguali(lock.utente, psUtenteRun)) {
        if (psDetentore)
            *psDetentore = lock.utente;
        return DocTrattenuto::AltroUtente;
    }
    // The order is still interrupted only while the run's user holds its lock: once the run
    // let it go another user may take it (and find it fulfilled), which leaves this run's
    // document to close.
    if (uguali(lock.padreTipo, famiglia.tipoLock)) {
        const RigaLock padre = leggiLock(rs, famiglia.tipoLock, lock.padreAnno, lock.padreNum);
        if (padre.esiste && uguali(padre.utente, psUtenteRun))
            return DocTrattenuto::OrdineInterrotto;
    }
    return DocTrattenuto::No;
}

void ChiudiDocumentiRun(scDbRs &prs, QString &psRsDocDaElab, const bool &pbEsci, AvanzElab &poAvanz,
                        int32_t &plPosAvanz, const DocumentiRun &doc, const QString &psUtenteRun,
                        const FamigliaOrdini &famiglia, const std::function<void(long, const QString &)> &errore)
{
    std::unique_ptr<scCalcPiedeFat> piede;
    if (!prs.RsVuoto(psRsDocDaElab))
        prs.PrimoRec(psRsDocDaElab);
    while (!prs.FineRs(psRsDocDaElab) && !pbEsci) {
        ++plPosAvanz;
        poAvanz.Avanza(plPosAvanz, Variant::missing(), true);
        const int16_t anno = prs.LeggiCampo(psRsDocDaElab, QStringLiteral("DocDaElab.Anno")).toInteger();
        const int32_t num = prs.LeggiCampo(psRsDocDaElab, QStringLiteral("DocDaElab.NumReg")).toLong();
        const QString docTesto = QString::number(num) + QLatin1Char('/') + QString::number(anno);

        QString detentore;
        const DocTrattenuto trattenuto = DocumentoTrattenuto(doc, anno, num, psUtenteRun, famiglia, &detentore);
        if (trattenuto == DocTrattenuto::AltroUtente)
            errore(0, QStringLiteral("Documento n. ") + docTesto + QStringLiteral(" non chiuso: in uso da ") + detentore);
        if (trattenuto != DocTrattenuto::No) {
            prs.ProssimoRec(psRsDocDaElab);
            continue;
        }
        // A document no order wrote anything under (its picks all closed with nothing to
        // deliver, or no line of its orders left to take) waits for no footer: a header the run
        // created goes whole, one it joined stays as it was, and the run lets go of it.
        if (LasciaDocSenzaRighe(doc, anno, num, psUtenteRun, famiglia)) {
            prs.ProssimoRec(psRsDocDaElab);
            continue;
        }

        // The run's own lock on the document goes to stage "2" while its footer is written; a
        // lock of other work of the user (another program's) is left as it is.
        QString chiaveLock, utente, gestione = famiglia.gestione, varie;
        if (PresaDelRun(PresaSulDocumento(doc, anno, num, psUtenteRun, famiglia))) {
            bool nuovo = true;
            const int16_t esito = LockDati(QStringLiteral("2"), doc.tipoLock, anno, num, nuovo, false, chiaveLock,
                                           QStringLiteral("La fattura"), utente, gestione, varie, true);
            if (esito == EsitoLock::Preso) {
                bool avanza = false;
                QString g = QStringLiteral("M");
                LockDati(QStringLiteral("2"), QString(), 0, 0, avanza, true, chiaveLock, QStringLiteral("Il movimento"),
                         utente, g, varie);
            } else if (!chiaveLock.isEmpty() && goRsLock) {
                goRsLock->ChiudiRs(chiaveLock);
                chiaveLock.clear();
            }
        }

        const QString &t = doc.tabTes;
        QString sql = QStringLiteral("Select ") + t + QStringLiteral(".*");
        if (doc.fatture)
            sql += QStringLiteral(" From ") + t;
        else
            sql += QStringLiteral(",Pianoconti.Bolli From ") + t + QStringLiteral(" Left Join Pianoconti On ") + t +
                   QStringLiteral(".GruppoCli = Pianoconti.Gruppo And ") + t +
                   QStringLiteral(".MastroCli = Pianoconti.Mastro And ") + t +
                   QStringLiteral(".ContoCli = Pianoconti.Conto");
        sql += QStringLiteral(" where ") + t + QStringLiteral(".Anno = ") + UtilLib.SqlVal(anno, 2) +
               QStringLiteral(" AND ") + t + QStringLiteral(".NumRif = ") + UtilLib.SqlVal(num, 3);
        const QString kTes = prs.ApriRs(DbConn, gsNomeConn, QString(), sql);

        if (!piede) {
            piede = std::make_unique<scCalcPiedeFat>();
            // A document that reached its footer holds lines of the run; when none of them has a
            // value (description lines only) its totals are those of its charges, and it is closed
            // like any other. Only a footer that stopped on a fault leaves the document open.
            piede->obErrNoDett = false;
        }
        piede->osTabTesta = doc.tabTes;
        piede->osTabDett = doc.tabDett;
        piede->osTabLiv = doc.tabLiv;
        piede->osTabSpese = doc.tabSpese;
        const Variant addBolli =
            doc.fatture ? Variant::missing() : prs.LeggiCampoNull(kTes, QStringLiteral("Pianoconti.Bolli"));
        // The document stays as it is, with its journal row and lock, for a later step to close.
        const auto lasciaAperto = [&](const QString &motivo) {
            prs.ChiudiRs(kTes);
            if (!chiaveLock.isEmpty() && goRsLock)
                goRsLock->ChiudiRs(chiaveLock);
            errore(0, QStringLiteral("Documento n. ") + docTesto + QStringLiteral(" non chiuso: ") + motivo);
            prs.ProssimoRec(psRsDocDaElab);
        };
        if (!piede->CalcPiedeFat(anno, num, false, -1.0, addBolli)) {
            // Totals of a footer that stopped are incomplete.
            lasciaAperto(piede->osErrori.trimmed());
            continue;
        }
        // An invoice whose stamp fields could not be written is not closed either: a later step
        // writes them, where closing it would leave them missing for good.
        QString erroreBollo;
        if (doc.fatture &&
            uguali(prs.LeggiCampo(kTes, t + QStringLiteral(".Bolli")).text(), QStringLiteral("S")) &&
            AggBolloFe(anno, num, QStringLiteral("S"), piede->odTotBolli.toDouble(), &erroreBollo) != 0) {
            lasciaAperto(erroreBollo);
            continue;
        }

        prs.ModificaRec(kTes);
        prs.ScriviCampo(kTes, t + QStringLiteral(".TotMerce"), piede->odTotMerce);
        prs.ScriviCampo(kTes, t + QStringLiteral(".TotSpese"), piede->odTotSpese);
        prs.ScriviCampo(kTes, t + QStringLiteral(".TotIva"), piede->odTotIva);
        prs.ScriviCampo(kTes, t + QStringLiteral(".TotDocum"), piede->odTotFattura);
        prs.ScriviCampo(kTes, t + QStringLiteral(".TotImpon"), piede->odTotImponibile);
        prs.ScriviCampo(kTes, t + QStringLiteral(".ImponRitAcc"), piede->odTotImpRitAcc);
        prs.AggiornaRec(kTes);
        prs.ChiudiRs(kTes);

        if (!chiaveLock.isEmpty()) {
            SbloccaDati(chiaveLock, true);
            // A lock that could not be released keeps the journal row: a later step closes the
            // document again and releases it. Another user's run waiting for the document may
            // have taken its lock the moment it went: that lock is not this run's.
            const QString kLock = prs.ApriRs(
                DbConn, gsNomeConn, QString(),
                QStringLiteral("Select Tipo from LockGest Where Tipo = ") + UtilLib.SqlVal(doc.tipoLock, 8) +
                    QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(anno, 2) + QStringLiteral(" AND NumReg = ") +
                    UtilLib.SqlVal(num, 3) + QStringLiteral(" AND Utente = ") + UtilLib.SqlVal(psUtenteRun, 8),
                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
            const bool rimasto = !prs.RsVuoto(kLock);
            prs.ChiudiRs(kLock);
            if (rimasto && !RilasciaLockRimasto(doc.tipoLock, anno, num, psUtenteRun)) {
                errore(0, QStringLiteral("Documento n. ") + docTesto + QStringLiteral(" non chiuso: lock non rilasciato"));
                prs.ProssimoRec(psRsDocDaElab);
                continue;
            }
        }
        prs.CancellaRec(psRsDocDaElab);
        prs.ProssimoRec(psRsDocDaElab);
    }
    prs.ChiudiRs(psRsDocDaElab);
}
