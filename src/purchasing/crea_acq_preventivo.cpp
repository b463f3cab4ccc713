/*
 * Prepares a quote's lines for buying, runs scCreaAcq on them and tells whether that work is still
 * unfinished. The steps communicate through FlagStato on PreVenDett and PreVenLiv, where "N" means
 * still to be bought and "4" bought. A fresh pass writes the marks and a resumed one first settles
 * the lines left at "B"; both commit before the creation starts, so the marks outlast a stop. The
 * final query reads the same marks, together with the locks of the orders created for the quote.
 */
#include "purchasing/crea_acq_preventivo.h"

#include <QList>

#include "commitments/com_lock.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/crea_acq.h"
#include "startup/transazioni.h"

namespace {

// Lines left "B" (bought by a run that wrote a line's rows one at a time): with a purchase line
// that comes from them they were bought and wait for the line step; without one, they are
// bought again.
void RisolviRigheB(int16_t piAnno, int32_t plNumRif)
{
    scDbRs rs;
    const QString chiave = QStringLiteral(" WHERE Anno=") + UtilLib.SqlVal(piAnno, 2) + QStringLiteral(" AND NumRif=") +
                           UtilLib.SqlVal(plNumRif, 3);
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select RigLiv from PreVenDett") + chiave +
                                    QStringLiteral(" AND FlagStato = ") + UtilLib.SqlVal(QStringLiteral("B"), 8),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    // The line numbers are collected and the recordset closed first, because the updates below
    // change the very flag the query selects on.
    QList<int32_t> righe;
    for (; !rs.FineRs(k); rs.ProssimoRec(k))
        righe.append(rs.LeggiCampo(k, QStringLiteral("RigLiv")).toLong());
    rs.ChiudiRs(k);
    for (int32_t riga : righe) {
        const QString kp = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                     QStringLiteral("Select RigLiv from OrdAcqDett Where TipoProv = ") +
                                         UtilLib.SqlVal(QStringLiteral("P"), 8) + QStringLiteral(" AND AnnoRifProv = ") +
                                         UtilLib.SqlVal(piAnno, 2) + QStringLiteral(" AND NumRifProv = ") +
                                         UtilLib.SqlVal(plNumRif, 3) + QStringLiteral(" AND RigaRifProv = ") +
                                         UtilLib.SqlVal(riga, 3),
                                     Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const QString segno = rs.RsVuoto(kp) ? QStringLiteral("N") : QStringLiteral("4");
        rs.ChiudiRs(kp);
        const QString dove = chiave + QStringLiteral(" AND RigLiv=") + UtilLib.SqlVal(riga, 3);
        // One transaction for each line keeps the line and its levels in step. If a later line
        // fails, those already settled stay so, and another attempt finds only the ones still at
        // "B".
        IniziaTrans();
        try {
            DbConn.EseguiSql(gsNomeConn, QStringLiteral("update PreVenDett Set FlagStato = ") +
                                             UtilLib.SqlVal(segno, 8) + dove);
            // Levels at "0" are left out and keep their mark, whatever becomes of their line.
            DbConn.EseguiSql(gsNomeConn, QStringLiteral("update PreVenLiv Set FlagStato = ") +
                                             UtilLib.SqlVal(segno, 8) + dove +
                                             QStringLiteral(" AND FlagStato <> ") + UtilLib.SqlVal(QStringLiteral("0"), 8));
            ConfermaTrans();
        } catch (...) {
            // A failure of the rollback itself is swallowed, so that the caller receives the error
            // that caused it.
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(); });
            throw;
        }
    }
}

}  // namespace

void CreaAcqDaPreventivo(const CreaAcqPreventivo &p, bool &pbEsci, bool pbRipri, QString &psFase,
                         int16_t &piNumErrori, QString &psErrori)
{
    if (p.oiCreAcq == 0)
        return;
    psFase = QStringLiteral("Inizio a segnare le righe di cui devo creare gli acquisti");
    if (!pbRipri) {
        IniziaTrans();
        try {
            // Without a lock key only the marks are written; the transaction is needed all the
            // same, for lines and levels.
            if (p.locTesDoc && !UtilLib.ValVuoto(Variant(*p.locTesDoc))) {
                QString utente, gestione = QStringLiteral("M"), varie;
                bool nuovo = false;
                // The stage and the marks stand or fall together: a recovery that finds the
                // stage must find the lines to buy.
                // No message inside the transaction: a stage not written is listed with the run's
                // errors, under the lock's own error when another user changed or held the row
                // (the quote's work is then taken up again).
                if (LockDati(QStringLiteral("N"), QString(), 0, 0, nuovo, false, *p.locTesDoc,
                             QStringLiteral("Il movimento"), utente, gestione, varie) != EsitoLock::Preso) {
                    // The lock's error is read before the rollback in the catch below. Its number
                    // is kept only for a conflict with another user; any other failure goes out as
                    // ServerCallFailed.
                    const ErroreCorrente err = UltimoErroreLock();
                    throw VbError(ErroreDiConflitto(UtilLib.NumErrore(err.numero)) ? err.numero : ErrNum::ServerCallFailed,
                                  QStringLiteral("Fase del documento non registrata: acquisti non creati"));
                }
            }
            DbConn.EseguiSql(gsNomeConn, p.sqlSegnaDett);
            if (!p.sqlSegnaLiv.isEmpty())
                DbConn.EseguiSql(gsNomeConn, p.sqlSegnaLiv);
            ConfermaTrans();
        } catch (...) {
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(); });
            throw;
        }
    } else {
        // Has to come before LanciaCreaz, so that the lines put back to "N" are among those the
        // creation finds to buy.
        RisolviRigheB(p.annoPrev, p.numRifPrev);
    }

    scCreaAcq crea;
    crea.oiAnnoPrev = p.annoPrev;
    crea.olNumRifPrev = p.numRifPrev;
    crea.obEvasManule = p.obEvasManule;
    crea.obSuDispon = p.obSuDispon;
    crea.oiCreAcq = p.oiCreAcq;
    crea.osUtenteRun = p.utenteRun;
    crea.obRipri = pbRipri;
    crea.osAppoggio = p.appoggio;
    crea.LanciaCreaz();
    pbEsci = crea.obEsci;
    // A conflict is reported only together with a stop; one that did not stop the creation gives
    // false.
    if (p.conflitto)
        *p.conflitto = crea.obEsci && crea.obConflitto;
    // The sum is made as int and capped: 32760 errors plus 20 give 32767, where a plain int16_t
    // would wrap to a negative count.
    piNumErrori = int16_t(std::min<int>(INT16_MAX, piNumErrori + crea.oiNumErrori));
    psErrori += crea.osErrori;
}

// The checks run in order and stop at the first that finds a row, so the locks are read only when
// no line or level is still at "N".
bool CreazioneAcquistiInCorso(int16_t piAnnoPrev, int32_t plNumRifPrev)
{
    scDbRs rs;
    const auto trovate = [&](const QString &sql, const ParametriSql &par) {
        const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sql, par, TipoRs::SolaLettura);
        const bool trovata = !rs.RsVuoto(k);
        rs.ChiudiRs(k);
        return trovata;
    };
    // The order of the values must follow the question marks of both queries that share them:
    // year, number, mark.
    const ParametriSql riga{UtilLib.SqlPar(piAnnoPrev, 2), UtilLib.SqlPar(plNumRifPrev, 3),
                              UtilLib.SqlPar(QStringLiteral("N"), 8)};
    // The third query recognises the orders by the lock's parent, type "P" with the quote's year
    // and number, which the creation records when it locks an order at stage "5".
    return trovate(QStringLiteral("Select NumRif from PreVenDett Where Anno = ? AND NumRif = ? AND FlagStato = ?"), riga) ||
           trovate(QStringLiteral("Select NumRif from PreVenLiv Where Anno = ? AND NumRif = ? AND FlagStato = ?"), riga) ||
           trovate(QStringLiteral("Select NumReg from LockGest Where Tipo = ? AND Gestione = ? AND PadreTipo = ? AND "
                                  "PadreAnno = ? AND PadreNumReg = ?"),
                   {UtilLib.SqlPar(QStringLiteral("A"), 8), UtilLib.SqlPar(QStringLiteral("5"), 8),
                    UtilLib.SqlPar(QStringLiteral("P"), 8), UtilLib.SqlPar(piAnnoPrev, 2),
                    UtilLib.SqlPar(plNumRifPrev, 3)});
}
