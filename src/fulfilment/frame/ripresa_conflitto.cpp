/*
 * Keeps a conflict with another user over one order from stopping a whole run. Stopped work is
 * rolled back and tried again a limited number of times; if that fails and nothing of the order
 * was committed, its documents and locks are let go and the run goes on, otherwise the order stays
 * locked for the recovery. The LockGest table carries the state between these steps, with document
 * locks recorded under their order's lock. Line states read before and after a closing let the
 * final message name the lines the run closed.
 */
#include "fulfilment/frame/ripresa_conflitto.h"

#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbrs.h"

#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/transazioni.h"

namespace {

// Counts the first try too, in both loops below.
constexpr int kTentativi = 10;

}  // namespace

bool ErroreDiConflitto(long plNumero) { return plNumero == ErrNum::RowChanged || plNumero == ErrNum::RowLocked; }

// A VbError is turned into an outcome here; an exception of another type passes straight to the
// caller.
bool RiprendiDopoConflitto(const std::function<EsitoRipresa()> &tentativo)
{
    ErroriIgnorati ignora;
    for (int i = 1; i <= kTentativi; ++i) {
        EsitoRipresa esito = EsitoRipresa::Fallita;
        try {
            esito = tentativo();
        } catch (const VbError &e) {
            esito = ErroreDiConflitto(UtilLib.NumErrore(e.numero())) ? EsitoRipresa::Conflitto : EsitoRipresa::Fallita;
        }
        // Runs after a successful try as well, so `tentativo` must commit its own work before it
        // answers Fatta. Errors of the rollback are ignored, so they do not replace the outcome of
        // the try.
        while (LivelloTrans() > 0)
            ignora([] { AnnullaTrans(); });
        if (esito != EsitoRipresa::Conflitto)
            return esito == EsitoRipresa::Fatta;
    }
    return false;
}

// Conflicts on tries 1 to 9 each lead to a rollback and a reread; the tenth is thrown on with no
// rollback here. `rileggi` runs outside the try block, so an error in it, even a conflict, reaches
// the caller at once.
void RipetiSuConflitto(const std::function<void()> &passo, const std::function<void()> &rileggi)
{
    for (int i = 1;; ++i) {
        try {
            passo();
            return;
        } catch (const VbError &e) {
            if (i >= kTentativi || !ErroreDiConflitto(UtilLib.NumErrore(e.numero())))
                throw;
            ErroriIgnorati ignora;
            while (LivelloTrans() > 0)
                ignora([] { AnnullaTrans(); });
        }
        rileggi();
    }
}

bool RilasciaLockRimasto(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const QString &psUtente)
{
    try {
        DbConn.EseguiSqlPar(gsNomeConn,
                            QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND Utente = ?"),
                            {UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3),
                             UtilLib.SqlPar(psUtente, 8)});
        // The number of deleted rows is not looked at: a lock that was already gone also answers
        // true.
        return true;
    } catch (const VbError &e) {
        if (ErroreDiConflitto(UtilLib.NumErrore(e.numero())))
            throw;
        return false;
    }
}

void AccodaErroriDi(QString &psErrori, int16_t &piNumErrori, const QString &psAltri)
{
    for (const QString &voce : psAltri.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The other list's own row of dots is not an entry, so it is neither copied nor counted.
        if (voce.startsWith(QStringLiteral("..............")))
            continue;
        // Starting at 28 with five new entries, two are written in full, the dots stand for the
        // third, and the last two are just counted, which ends at 33.
        if (piNumErrori < 30)
            psErrori += voce + QStringLiteral("\r\n");
        else if (piNumErrori == 30)
            psErrori += QStringLiteral("..............");
        // Stops at the top of the type, since a counter that wrapped round would fall below 30 and
        // open the list again.
        if (piNumErrori < INT16_MAX)
            ++piNumErrori;
    }
}

LockDocRipresa LockDocDellOrdine(const QString &psTipoDoc, const FamigliaOrdini &famiglia, int16_t piAnno,
                                 int32_t plNumRif, const QString &psUtente, const QStringList &pStati)
{
    LockDocRipresa d;
    scDbRs l;
    const QString k = l.ApriRsPar(
        DbConn, gsNomeConn, QString(),
        QStringLiteral("SELECT Anno, NumReg, Stato FROM LockGest WHERE Tipo = ? AND PadreTipo = ? AND PadreAnno = ? AND "
                       "PadreNumReg = ? AND Utente = ? ORDER BY Anno, NumReg"),
        {UtilLib.SqlPar(psTipoDoc, 8), UtilLib.SqlPar(famiglia.tipoLock, 8), UtilLib.SqlPar(piAnno, 2),
         UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(psUtente, 8)},
        TipoRs::SolaLettura);
    for (; !l.FineRs(k); l.ProssimoRec(k)) {
        const QString stato = l.LeggiCampo(k, QStringLiteral("Stato")).text();
        // The first lock in year and number order whose stage is in pStati is taken. Without a
        // match `d` keeps its default number 0.
        if (!pStati.contains(stato, Qt::CaseInsensitive))
            continue;
        d.anno = l.LeggiCampo(k, QStringLiteral("Anno")).toInteger();
        d.numero = l.LeggiCampo(k, QStringLiteral("NumReg")).toLong();
        d.stato = stato;
        break;
    }
    l.ChiudiRs(k);
    return d;
}

void EvadiRiprendendo(QString &psErrori, int16_t &piNumErrori, bool &pbEsci, const std::function<bool()> &lavoro,
                      const std::function<bool()> &riprendi, const std::function<bool()> &lascia,
                      const std::function<void()> &interrotto)
{
    // This copy lacks the stopped work's errors, and the later one has them. With 2 errors before
    // and 1 added by the work, riprendi starts from 2; if it fails, the list goes back to 3 and
    // whatever riprendi listed is dropped.
    const QString errori = psErrori;
    const int16_t numErrori = piNumErrori;
    // `lavoro` has to be called before pbEsci is read, because it sets it. A conflict that did not
    // stop the run needs nothing more here.
    if (!lavoro() || !pbEsci)
        return;
    // What was written of the order is what an interrupted run leaves: it is taken up at once
    // from a fresh read, as the recovery would, before the run goes on.
    const QString listati = psErrori;
    const int16_t numListati = piNumErrori;
    psErrori = errori;
    piNumErrori = numErrori;
    if (riprendi()) {
        pbEsci = false;
        return;
    }
    psErrori = listati;
    piNumErrori = numListati;
    // Nothing of the order committed: it is let go, listed, and the run goes on with the rest,
    // leaving nothing for a recovery.
    if (lascia()) {
        pbEsci = false;
        return;
    }
    interrotto();
}

namespace {

// Whether a query of the connection gives any row.
bool CiSonoRighe(const QString &psSql, const ParametriSql &pPar)
{
    scDbRs l;
    const QString k = l.ApriRsPar(DbConn, gsNomeConn, QString(), psSql, pPar, TipoRs::SolaLettura);
    const bool righe = !l.RsVuoto(k);
    l.ChiudiRs(k);
    return righe;
}

}  // namespace

bool LasciaOrdineNonScritto(const FamigliaOrdini &famiglia, const QString &psStadio, int16_t piAnno, int32_t plNumRif,
                            const QString &psUtente, const DocumentiRun *doc, const std::function<void()> &scarta)
{
    ErroriIgnorati ignora;
    // Uncommitted work goes first, so that the checks below judge the order by what was committed.
    while (LivelloTrans() > 0)
        ignora([] { AnnullaTrans(); });
    try {
        if (!CiSonoRighe(QStringLiteral("SELECT NumReg FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND "
                                        "Utente = ? AND Stato = ?"),
                         {UtilLib.SqlPar(famiglia.tipoLock, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3),
                          UtilLib.SqlPar(psUtente, 8), UtilLib.SqlPar(psStadio, 8)}))
            return false;
        // What the run holds under the order: only documents whose header holds nothing of it.
        QList<std::pair<int16_t, int32_t>> documenti;
        {
            scDbRs l;
            const QString k = l.ApriRsPar(
                DbConn, gsNomeConn, QString(),
                QStringLiteral("SELECT Tipo, Anno, NumReg, Stato FROM LockGest WHERE PadreTipo = ? AND PadreAnno = ? AND "
                               "PadreNumReg = ? AND Utente = ?"),
                {UtilLib.SqlPar(famiglia.tipoLock, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3),
                 UtilLib.SqlPar(psUtente, 8)},
                TipoRs::SolaLettura);
            bool altro = false;
            for (; !l.FineRs(k) && !altro; l.ProssimoRec(k)) {
                // One lock other than a document's at stage "0" is enough to refuse. With a null
                // `doc` any child lock counts as such, so the loop that dereferences `doc` has
                // entries only when it is set.
                altro = !doc || l.LeggiCampo(k, QStringLiteral("Tipo")).text().compare(doc->tipoLock, Qt::CaseInsensitive) != 0 ||
                        l.LeggiCampo(k, QStringLiteral("Stato")).text() != QLatin1String("0");
                documenti.append({int16_t(l.LeggiCampo(k, QStringLiteral("Anno")).toInteger()),
                                  l.LeggiCampo(k, QStringLiteral("NumReg")).toLong()});
            }
            l.ChiudiRs(k);
            if (altro)
                return false;
        }
        for (const QString &tab : {famiglia.tabDett, famiglia.tabLiv})
            if (CiSonoRighe(QStringLiteral("SELECT NumRif FROM ") + tab +
                                QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND FlagStato IN (?, ?, ?)"),
                            {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(QStringLiteral("4"), 8),
                             UtilLib.SqlPar(QStringLiteral("B"), 8), UtilLib.SqlPar(QStringLiteral("D"), 8)}))
                return false;
        // The plain lock release is tried only when LasciaDocSenzaRighe answers false. This comes
        // before the order's own transaction is opened, so the rollback further down does not
        // cover it.
        for (const auto &[anno, numero] : std::as_const(documenti))
            if (!LasciaDocSenzaRighe(*doc, anno, numero, psUtente, famiglia) &&
                !RilasciaLockRimasto(doc->tipoLock, anno, numero, psUtente))
                return false;
        // What is settled of the order and its lock go together: a stop between them leaves the
        // order locked for the recovery, never settled in part with nothing to say so.
        IniziaTrans();
        if (scarta)
            scarta();
        // A false answer undoes what `scarta` wrote; a conflict is raised instead and is rolled
        // back in the catch block.
        if (!RilasciaLockRimasto(famiglia.tipoLock, piAnno, plNumRif, psUtente)) {
            AnnullaTrans();
            return false;
        }
        ConfermaTrans();
        return true;
    } catch (const VbError &) {
        // Another conflict, or any other failure, on the way: the order waits for the recovery,
        // which finds it as the run's work left it.
        while (LivelloTrans() > 0)
            ignora([] { AnnullaTrans(); });
        return false;
    }
}

QString MsgInterrottoDaAltroUtente(const QString &psOrdine)
{
    return psOrdine + QStringLiteral(" interrotto: modificato da un altro utente durante l'evasione");
}

void AltriDetentori::annota(int16_t piAnno, int32_t plNumRif, const QString &psUtente, const QString &psUtenteRun)
{
    // insert replaces an earlier holder of the same order, so the last one stays. User names are
    // compared without regard to case.
    if (!psUtente.isEmpty() && psUtente.compare(psUtenteRun, Qt::CaseInsensitive) != 0)
        mDetentori.insert({piAnno, plNumRif}, psUtente);
}

QString MsgNonEvasoDaAltroUtente(const QString &psOrdine, const QString &psDetentore)
{
    return psOrdine + QStringLiteral(" non evaso: modificato da un altro utente durante l'evasione") +
           (psDetentore.isEmpty() ? QString() : QStringLiteral(" (in uso da ") + psDetentore + QLatin1Char(')'));
}

QMap<int32_t, QString> StatiChiusuraRighe(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif)
{
    QMap<int32_t, QString> stati;
    scDbRs l;
    const QString k = l.ApriRsPar(
        DbConn, gsNomeConn, QString(),
        QStringLiteral("SELECT d.RigLiv, d.RigDet, d.StatoRiga, l.Livello1, l.Livello2, l.StatoRiga AS StatoLiv FROM ") +
            f.tabDett + QStringLiteral(" d LEFT JOIN ") + f.tabLiv +
            QStringLiteral(" l ON l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv WHERE d.Anno = ? AND "
                           "d.NumRif = ? ORDER BY d.RigLiv, l.Livello1, l.Livello2"),
        {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)}, TipoRs::SolaLettura);
    for (; !l.FineRs(k); l.ProssimoRec(k)) {
        const int32_t rigLiv = l.LeggiCampo(k, QStringLiteral("RigLiv")).toLong();
        QString &stato = stati[rigLiv];
        // Filled at the line's first row; later rows of the join, one per level, find it non-empty
        // because of the bar.
        if (stato.isEmpty())
            stato = QString::number(l.LeggiCampo(k, QStringLiteral("RigDet")).toLong()) + QLatin1Char('|') +
                    l.LeggiCampo(k, QStringLiteral("StatoRiga")).text().trimmed().toUpper();
        const Variant livello = l.LeggiCampo(k, QStringLiteral("Livello1"));
        if (!livello.isNull())
            stato += QLatin1Char(';') + livello.text() + QLatin1Char('/') +
                     l.LeggiCampo(k, QStringLiteral("Livello2")).text() + QLatin1Char('=') +
                     l.LeggiCampo(k, QStringLiteral("StatoLiv")).text().trimmed().toUpper();
    }
    l.ChiudiRs(k);
    return stati;
}

// A key missing from `prima` gives an empty string, so a new line counts as changed; one missing
// from `ora` is not reported. With "3|A" before and "3|S" now, the part before the bar, "3", is
// listed. The result follows the order of the keys.
QStringList RigheCambiate(const QMap<int32_t, QString> &prima, const QMap<int32_t, QString> &ora)
{
    QStringList righe;
    for (auto r = ora.begin(); r != ora.end(); ++r)
        if (prima.value(r.key()) != r.value())
            righe << r.value().section(QLatin1Char('|'), 0, 0);
    return righe;
}

QString MsgLasciatoDaAltroUtente(const QString &psOrdine, const QStringList &psRighe, const QString &psDetentore)
{
    if (psRighe.isEmpty())
        return MsgNonEvasoDaAltroUtente(psOrdine, psDetentore);
    return psOrdine +
           (psRighe.size() == 1 ? QStringLiteral(" chiuso a saldo nella riga ") + psRighe[0]
                                : QStringLiteral(" chiuso a saldo nelle righe ") + psRighe.join(QStringLiteral(", "))) +
           QStringLiteral(": modificato da un altro utente durante l'evasione") +
           (psDetentore.isEmpty() ? QString() : QStringLiteral(" (in uso da ") + psDetentore + QLatin1Char(')'));
}

QString MsgLasciatoDaAltroUtente(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif, bool pbSoloASaldo,
                                 const QMap<int32_t, QString> &prima, const QSet<int32_t> &chiuseDalRun,
                                 const QString &psOrdine, const QString &psDetentore)
{
    QStringList chiuse;
    // If the reading fails, `chiuse` stays empty and the text is the one for an order not
    // fulfilled.
    if (pbSoloASaldo)
        ErroriIgnorati()([&] {
            QMap<int32_t, QString> ora = StatiChiusuraRighe(f, piAnno, plNumRif);
            // Lines the run did not close are dropped before the comparison: if keys 7 and 9 both
            // changed and chiuseDalRun holds 7, only the line of key 7 is named. erase returns the
            // next position, so both branches advance the loop.
            for (auto r = ora.begin(); r != ora.end();)
                r = chiuseDalRun.contains(r.key()) ? std::next(r) : ora.erase(r);
            chiuse = RigheCambiate(prima, ora);
        });
    return MsgLasciatoDaAltroUtente(psOrdine, chiuse, psDetentore);
}
