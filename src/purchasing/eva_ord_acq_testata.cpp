// The goods-receipt header of one order: created with its movement lock before the order's
// lines, deleted with its lock when nothing was staged for it.
#include "commitments/com_lock.h"
#include "common/conti.h"
#include "movements/salva_movimento.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

void scEvaOrdAcq::EvadiAcqTesMov(bool &pbEsci)
{
    msFase = QStringLiteral("Evasione Acquisti: Evasione di un singolo Acquisto");
    try {
        const QString moneta = tes(QStringLiteral("OrdAcqTes.Moneta")).text();
        double cambio = 0;
        if (uguali(tes(QStringLiteral("Monete.Cee")).text(), QStringLiteral("S")) || uguali(moneta, gsCodLira) ||
            uguali(moneta, gsCodEuro))
            cambio = UtilLib.ValDbl(tes(QStringLiteral("OrdAcqTes.Cambio")));
        else
            cambio = UtilLib.ValDbl(ogCambi.Valore(moneta));
        QString conto, gruppo, mastro, contoFor;
        if (uguali(msProvCausale, QStringLiteral("F"))) {
            gruppo = tes(QStringLiteral("OrdAcqTes.GruppoFor")).text();
            mastro = tes(QStringLiteral("OrdAcqTes.MastroFor")).text();
            contoFor = tes(QStringLiteral("OrdAcqTes.ContoFor")).text();
            conto = gruppo + mastro + contoFor;
        }
        // The movement lock names the order's own year as its parent's, so that the recovery
        // finds it under the order's lock.
        const int16_t annoOrd = tes(QStringLiteral("OrdAcqTes.Anno")).toInteger();
        QString utente;
        const bool creata = CreaTestMovMag(
            QStringLiteral("6"), annoOrd, UtilLib.ValData(Variant(otDataEvasione)),
            tes(QStringLiteral("OrdAcqTes.NumRif")).toLong(), recs(), mlNumRegMov, miAnnoMov, utente, msRsMovTes,
            osCauCarMer, conto, tes(QStringLiteral("OrdAcqTes.MagazzDest")).text(), gruppo, mastro, contoFor,
            tes(QStringLiteral("OrdAcqTes.Listino")).text(), moneta, QStringLiteral("A"), osFattDocAcq, cambio,
            osDocEvaPre, 0, msLockMov, ovDocEvaDat, osDocEvaNum, osSpeseCostoUltimo);
        mbLockMov = creata;
        if (!creata) {
            obErrore = true;
            AggiungiErroreAcq(0, QStringLiteral("Testata del movimento di magazzino non creata"));
            pbEsci = true;
        }
    } catch (const VbError &e) {
        obErrore = true;
        AggiungiErroreAcq(e.numero(), e.descrizione());
        // A row another user changed or held, over every try of the header: nothing of the order
        // was committed, and it is let go, listed, while the run goes on with the rest.
        if (ErroreDiConflitto(UtilLib.NumErrore(e.numero())) && mbLockTes && lasciaOrdine())
            return;
        pbEsci = true;
    }
}

void scEvaOrdAcq::CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, const QString &, bool,
                                     const QString &, const QString &)
{
    bool aperta = false;
    try {
        IniziaTrans();
        aperta = true;
        pgRecs.CancellaRec(psMovTes);
        // The lock row goes with the header or not at all: a failed delete is not let pass.
        SbloccaDatiCerto(psLocMov, QStringLiteral("M"), miAnnoMov, mlNumRegMov);
        ConfermaTrans();
        aperta = false;
        mbLockMov = false;
        if (goRsLock && !psLocMov.isEmpty())
            goRsLock->ChiudiRs(psLocMov);
        psLocMov.clear();
    } catch (const VbError &e) {
        ErroriIgnorati err;
        if (aperta)
            err([] { AnnullaTrans(); });
        if (goRsLock && !psLocMov.isEmpty())
            err([&] { goRsLock->ChiudiRs(psLocMov); });
        psLocMov.clear();
        // The header stayed, and so does its lock row: it is no longer this run's to release
        // with the order, but the recovery's to find with its empty header.
        mbLockMov = false;
        obErrore = true;
        AggiungiErroreAcq(e.numero(), e.descrizione());
    }
}
