// The counter-sale movement of a sales order: its header made with its lock before any line is
// staged, its removal when nothing was staged (and the release of a summary invoice's delivery
// note movement locks), and the recovery step that takes up an interrupted counter sale.
#include "commitments/com_lock.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/transazioni.h"

// Two kinds of failure end here in the same way, with pbEsci set: CreaTestataCorrisp returning
// false, and a VbError, which is also added to the order's errors. Other exception types pass
// through to the caller. The function does not clear pbEsci on success, so the caller must bring
// it in as false.
void scEvaOrdVen::EvadiOrdTesMov(bool &pbEsci)
{
    scDbRs &rs = recs();
    try {
        msFase = QStringLiteral("Evasione Ordine: Creazione testata mov. di magazzino");
        MovimentoCorrisp m = movimento();
        const bool fatto = CreaTestataCorrisp(rs, m, rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger(),
                                              otDataEvasione, osFattDocOrd, msCauCorrisp, msDestCorrisp, msGruppoCliCorr,
                                              msMastroCliCorr, msContoCliCorr, ogCambi);
        // Copied back before the result is looked at, so the members show what the call left in m
        // even when it returned false. riprendiCorrisp goes on to EvadeDettCorrisp after this
        // step, and its own query for a movement header is built from miAnnoMov and mlNumRegMov.
        miAnnoMov = m.anno;
        mlNumRegMov = m.numReg;
        msRMovTes = m.kMovTes;
        msLocMov = m.kLocMov;
        if (!fatto)
            // The reason was shown; nothing of the movement is left.
            pbEsci = true;
    } catch (const VbError &e) {
        AggiungiErroreOrd(UtilLib.NumErrore(e.numero()), e.descrizione());
        pbEsci = true;
    }
}

// Does one of two jobs, chosen by pbFatRiep. When false, psMovTes is the movement header's own
// recordset and the header is removed. When true, psMovTes is a recordset with the delivery notes'
// DdtTest columns, and just the lock of each note's movement is released. On a normal return
// psLocMov is empty in both cases, so the caller holds no stale lock key.
void scEvaOrdVen::CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, QString &psRidDocTest,
                                     bool pbFatRiep, const QString &psCamNumMovim, const QString &psCamAnnoMovim)
{
    (void)psRidDocTest;
    // The movement's year is the delivery note's own.
    (void)psCamAnnoMovim;
    if (!pbFatRiep) {
        MovimentoCorrisp m = movimento();
        m.kMovTes = psMovTes;
        m.kLocMov = psLocMov;
        try {
            // The key is emptied on the way out through an exception as well as after success; the
            // error itself goes on to the caller, unlike in the summary invoice branch below,
            // which records a VbError and returns.
            CancellaTestataMov(pgRecs, m);
        } catch (...) {
            psLocMov.clear();
            throw;
        }
        psLocMov.clear();
        return;
    }
    try {
        IniziaTrans();
        try {
            pgRecs.PrimoRec(psMovTes);
            while (!pgRecs.FineRs(psMovTes)) {
                // psCamNumMovim is the bare column name, joined here to the DdtTest prefix. A note
                // whose number is zero or less has no movement to unlock and is skipped; the
                // recordset must be moved on before the continue, or the loop would stay on the
                // same row.
                const int32_t numMov = pgRecs.LeggiCampo(psMovTes, QStringLiteral("DdtTest.") + psCamNumMovim).toLong();
                if (numMov <= 0) {
                    pgRecs.ProssimoRec(psMovTes);
                    continue;
                }
                QString utente, gestione = QStringLiteral("F"), varie;
                bool nuovo = true;
                // The lock is asked for before it is released: SbloccaDati runs just when the
                // answer is Preso and the user handed back is the run's own, compared without
                // regard to case. A movement held by somebody else therefore keeps its lock.
                const int16_t esito =
                    LockDati(QStringLiteral("0"), QStringLiteral("M"),
                             pgRecs.LeggiCampo(psMovTes, QStringLiteral("DdtTest.Anno")).toInteger(), numMov, nuovo, false,
                             psLocMov, QStringLiteral("Movimenti di magazzino"), utente, gestione, varie, true);
                if (esito == EsitoLock::Preso && utente.compare(msUtenteRun, Qt::CaseInsensitive) == 0) {
                    SbloccaDati(psLocMov, true);
                    pgRecs.ProssimoRec(psMovTes);
                    continue;
                }
                // The first refusal closes the lock recordset, records the error and leaves the
                // loop, so the notes after it are not tried. The error number carries the outcome:
                // an esito of 2 gives -7502.
                if (goRsLock && !psLocMov.isEmpty())
                    goRsLock->ChiudiRs(psLocMov);
                psLocMov.clear();
                AggiungiErroreOrd(-7500 - esito, QStringLiteral("Errore durante la cancellazione dei loc test. movim. "
                                                                "(Prob. durante lo sblocco dopo un' errore in stampa)"));
                break;
            }
            // Reached after a refusal too, since the break lands here: locks already released for
            // earlier notes are committed and stay released.
            ConfermaTrans();
        } catch (...) {
            // The rollback goes through ErroriIgnorati so that an error of its own does not take
            // the place of the one being rethrown.
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(); });
            throw;
        }
    } catch (const VbError &e) {
        AggiungiErroreOrd(UtilLib.NumErrore(e.numero()), e.descrizione());
    }
    if (goRsLock && !psLocMov.isEmpty())
        ErroriIgnorati()([&] { goRsLock->ChiudiRs(psLocMov); });
    psLocMov.clear();
}

// Returns false when the common settings cannot be read, when another user holds the movement, or
// when the resumed run reports error text. A true result means that the run was carried to
// FineEvasione, which is told through esci if it has to stop.
bool scEvaOrdVen::RiprendiEvasioneCorrisp(const QString &psUtente, int16_t piAnnoOrd, int32_t plNumRifOrd,
                                          int16_t piAnnoMov, int32_t plNumRegMov)
{
    if (!LeggiComuniOK(true, Variant(psUtente)))
        return false;
    int16_t anno = 0;
    int32_t numReg = 0;
    QString detentore;
    MovimentoInterrotto(FamigliaOrdVen(), piAnnoOrd, Variant(plNumRifOrd), anno, numReg, detentore);
    // A movement number given by the caller wins over the one found. Year and number are replaced
    // together, because the pair identifies the movement.
    if (plNumRegMov <= 0) {
        piAnnoMov = anno;
        plNumRegMov = numReg;
    }
    const bool conMovimento = plNumRegMov > 0;
    if (conMovimento && !detentore.isEmpty() && detentore.compare(msUtenteRun, Qt::CaseInsensitive) != 0) {
        // Another user's movement is theirs to take up.
        AggiungiErroreOrd(0, QStringLiteral("Il movimento n. ") + QString::number(plNumRegMov) +
                                 QStringLiteral(" anno ") + QString::number(piAnnoMov) + QStringLiteral(" è in uso da ") +
                                 detentore);
        bool esci = true;
        FineEvasione(esci);
        return false;
    }
    QString errori;
    bool esci = false;
    riprendiCorrisp(piAnnoOrd, plNumRifOrd, piAnnoMov, plNumRegMov, errori, esci);
    if (!errori.isEmpty()) {
        msgCom(errori, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
               Variant::missing(), 1, Variant::missing(), false);
        return false;
    }
    FineEvasione(esci);
    return true;
}

void scEvaOrdVen::riprendiCorrisp(int16_t piAnnoOrd, int32_t plNumRifOrd, int16_t piAnnoMov, int32_t plNumRegMov,
                                  QString &psErrori, bool &pbEsci)
{
    // Set before anything is read back: chiudiRigaScrittaNonScelta looks at this flag to choose
    // between the movement's staging tables and the document's tables.
    obEvACorrisp = true;
    RileggiDocEOrd(piAnnoOrd, plNumRifOrd, 0, 0, psErrori, msUtenteRun, piAnnoMov, plNumRegMov);
    if (!psErrori.isEmpty())
        return;
    LeggiValTestOrd(pbEsci);
    QString errore;
    LetCtrFatDocOrdErr(errore);
    if (!pbEsci) {
        scDbRs &rs = recs();
        // Three states are told apart here: a movement exists, so its header is reopened and its
        // lines are resumed; the order lock is still at "0", so the step runs from the start; or
        // the lines were taken with no movement left. The query reads the members miAnnoMov and
        // mlNumRegMov, not the parameters, so they must be set by now.
        if (plNumRegMov > 0) {
            msRMovTes = rs.ApriRs(DbConn, gsNomeConn, msRMovTes,
                                  QStringLiteral("select * from MovMagTes where Anno = ") + UtilLib.SqlVal(miAnnoMov, 2) +
                                      QStringLiteral(" and NumReg = ") + UtilLib.SqlVal(mlNumRegMov, 3));
            EvadeDettCorrisp(pbEsci, true);
        } else if (stadioLockOrd() == QLatin1String("0")) {
            // The step never took the lines: it runs now as the run would have run it.
            EvadeDettCorrisp(pbEsci, false);
        } else {
            // Lines taken while no movement is left: its header was never made (the lines are
            // still marked, and get it now), or the sale ended and only the order's closing is
            // left. Lines the user's picks no longer name get none.
            liberaRigheNonScelte();
            // A read-only look at whether marked lines remain. It opens under a key of its own, so
            // no recordset held in a member is replaced.
            const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), PrepSqlDett(0, true).text(), Variant(false),
                                        Variant(int32_t(TipoRs::SolaLettura)));
            const bool marcate = !rs.RsVuoto(k);
            rs.ChiudiRs(k);
            if (marcate) {
                // The header has to come first, as in a normal run. If making it fails, pbEsci is
                // set and the lines are left marked for another attempt.
                EvadiOrdTesMov(pbEsci);
                if (!pbEsci)
                    EvadeDettCorrisp(pbEsci, true);
            }
        }
    }
    // Runs in each of the cases above, also when pbEsci is set, and is given the flag; a run with
    // error text has already returned.
    PostEvasioneDett(0, pbEsci);
}
