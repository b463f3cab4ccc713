// A recovery step puts the engine back where the interrupted run left an order: the order
// header, the produced document, the run journal, and the order's (and a counter sale's
// movement's) lock rows taken back.
#include "commitments/com_lock.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void scEvaOrdVen::RileggiDocEOrd(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t piAnnoDoc, int32_t plNumRifDoc,
                                 QString &psErrori, const QString &psUtente, int16_t piAnnoRegMov, int32_t plNumRegMov)
{
    psErrori.clear();
    scDbRs &rs = recs();
    msROrdTes = rs.ApriRs(DbConn, gsNomeConn, msROrdTes, PrepSqlSelOrd(false, piAnnoOrd, plNumRifOrd).text());
    if (rs.RsVuoto(msROrdTes)) {
        psErrori = QStringLiteral("Manca la testata dell'ordine n.") + QString::number(piAnnoOrd) + QLatin1Char('/') +
                   QString::number(plNumRifOrd);
    } else if (piAnnoDoc > 0) {
        const QString &t = msTabTesta;
        msRDocTes = rs.ApriRs(DbConn, gsNomeConn, msRDocTes,
                              QStringLiteral("select * from ") + t + QStringLiteral(" Where ") + t +
                                  QStringLiteral(".Anno = ") + UtilLib.SqlVal(piAnnoDoc, 2) + QStringLiteral(" and ") +
                                  t + QStringLiteral(".NumRif = ") + UtilLib.SqlVal(plNumRifDoc, 3));
        if (rs.RsVuoto(msRDocTes))
            psErrori = QStringLiteral("Manca la testata del documento n.") + QString::number(piAnnoDoc) +
                       QLatin1Char('/') + QString::number(plNumRifDoc);
    }
    msRDocDaElab = rs.ApriRs(DbConn, gsNomeConn, msRDocDaElab, SqlGiornaleRun(psUtente, FamigliaOrdVen(), oiAnno));
    // A counter sale's movement: its lock taken back when it is there, and its number kept
    // whatever it is (0 when the header was never made), so that nothing of an earlier order's
    // movement stays with the engine.
    if (obEvACorrisp) {
        QString utente, gestione = QStringLiteral("3"), varie;
        bool nuovo = true;
        LockDati(QStringLiteral("0"), QStringLiteral("M"), piAnnoRegMov, plNumRegMov, nuovo, false, msLocMov,
                 QStringLiteral("Movimenti di magazzino"), utente, gestione, varie, true);
        miAnnoMov = piAnnoRegMov;
        mlNumRegMov = plNumRegMov;
    }
}

void scEvaOrdVen::LeggiValTestOrd(bool &pbEsci)
{
    scDbRs &rs = recs();
    msRagOrd = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.RagOrd")).text();
    if (msRagOrd.isEmpty())
        msRagOrd = QStringLiteral("N");
    msOrdAperto = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.OrdAperto")).text().compare(
                      QLatin1String("S"), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("S")
                      : QStringLiteral("N");
    const int16_t anno = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();

    QString utente, gestione = QStringLiteral("3"), varie;
    bool nuovo = true;
    const int16_t esito = LockDati(QStringLiteral("0"), QStringLiteral("O"), anno, num, nuovo, false, msLocOrd,
                                   QStringLiteral("Il Doc"), utente, gestione, varie, true);
    if (esito == EsitoLock::Assente)
        return;
    if (esito == EsitoLock::Preso && utente.compare(msUtenteRun, Qt::CaseInsensitive) == 0)
        return;
    // A failed read tells its cause; another user's lock has none (number 0, no text).
    const ErroreCorrente err = UltimoErroreLock();
    AggiungiErroreOrd(UtilLib.NumErrore(err.numero),
                      QStringLiteral("Errore nella riapertura del recordset di lock, Movimento n.rif ") +
                          QString::number(num) + QStringLiteral(" anno ") + QString::number(anno) +
                          QStringLiteral(" in uso da ") + utente + QStringLiteral(" : ") + err.descrizione);
    // Another user's lock is theirs: the order is left alone, its lock row untouched.
    pbEsci = true;
    if (goRsLock && !msLocOrd.isEmpty())
        goRsLock->ChiudiRs(msLocOrd);
    msLocOrd.clear();
}

Variant scEvaOrdVen::LegDaOrdTes(const QString &psCosa) { return recs().LeggiCampo(msROrdTes, psCosa); }
