/*
 * Takes back the purchase lines a run made for quote lines that are no longer picked, going by
 * notes kept in AppoggioTemp. The two Annota routines write those notes while the run buys, and
 * TogliAcquistiNonPiuScelti reads them later to get from a quote line to its purchase line. It
 * first lists the candidate quote lines with their notes, then handles each noted one in its own
 * InTransazione call, where the conditions are checked again before anything is deleted. The order
 * is then either removed or totalled anew, and quote lines that were not written at all are set
 * free. Notes are found only under the same user and appoggio they were written with.
 */
#include "purchasing/acquisti_non_piu_scelti.h"

#include <QList>

#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/in_transazione.h"
#include "fulfilment/frame/stato_ordine.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "totals/calc_piede_fat.h"

namespace {

QString chiaveRiga(int16_t anno, int32_t num, int32_t rigLiv)
{
    return QStringLiteral("AcqRiga|%1|%2|%3").arg(anno).arg(num).arg(rigLiv);
}

QString chiaveTestata(int16_t anno, int32_t num) { return QStringLiteral("AcqTes|%1|%2").arg(anno).arg(num); }

// Replaces the note instead of adding one: the DELETE on the same three keys comes first, so
// noting a line twice leaves one row holding the latest value. It opens no transaction itself, so
// the note stands or falls with the caller's unit of work.
void annota(const QString &utente, const QString &appoggio, const QString &id, const QString &valore)
{
    const ParametriSql chiave{UtilLib.SqlPar(utente, 8), UtilLib.SqlPar(appoggio, 8), UtilLib.SqlPar(id, 8)};
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("DELETE FROM AppoggioTemp WHERE Utente = ? AND IdProgramma = ? AND IdCampo = ?"),
                        chiave);
    // The INSERT lists the three key columns in the order of the DELETE, so the same parameters
    // serve again with the value appended as the fourth.
    ParametriSql p = chiave;
    p.push_back(UtilLib.SqlPar(valore, 8));
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("INSERT INTO AppoggioTemp (Utente, IdProgramma, IdCampo, Valorestringa) "
                                       "VALUES (?, ?, ?, ?)"),
                        p);
}

// The text passed in starts at the table name and goes on with an optional alias and the WHERE,
// because it is appended directly after FROM. The answer is 0 when nothing matches.
long long conta(const QString &sql, const ParametriSql &par)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT COUNT(*) AS N FROM ") + sql, par,
                                   TipoRs::SolaLettura);
    const long long n = rs.RsVuoto(k) ? 0 : (long long)UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("N")));
    rs.ChiudiRs(k);
    return n;
}

// A quote line that may have to be given back, with the purchase line noted for it. A numAcq of 0
// means that no usable note was found.
struct Comprata {
    int32_t rigLivPrev = 0;
    QString rigDet;
    int16_t annoAcq = 0;
    int32_t numAcq = 0, rigLivAcq = 0;
};

}  // namespace

// The value holds year, number and line of the purchase joined by "|", for example "2024|57|2".
// TogliAcquistiNonPiuScelti splits it back and accepts exactly three parts, so a change of format
// must be made in both places.
void AnnotaRigaComprata(const QString &psUtente, const QString &psAppoggio, int16_t piAnnoPrev, int32_t plNumRifPrev,
                        int32_t plRigLivPrev, int16_t piAnnoAcq, int32_t plNumAcq, int32_t plRigLivAcq)
{
    annota(psUtente, psAppoggio, chiaveRiga(piAnnoPrev, plNumRifPrev, plRigLivPrev),
           QStringLiteral("%1|%2|%3").arg(piAnnoAcq).arg(plNumAcq).arg(plRigLivAcq));
}

// The note carries no value because only its presence is asked: it marks the header as numbered by
// the run, and without it the order is kept even when its last line goes.
void AnnotaTestataCreata(const QString &psUtente, const QString &psAppoggio, int16_t piAnnoAcq, int32_t plNumAcq)
{
    annota(psUtente, psAppoggio, chiaveTestata(piAnnoAcq, plNumAcq), QString());
}

QStringList TogliAcquistiNonPiuScelti(const QString &psUtente, const QString &psAppoggio, int16_t piAnnoPrev,
                                      int32_t plNumRifPrev)
{
    QStringList tolte;
    // Without an appoggio there is no key to look the notes up by, so nothing is touched and the
    // list comes back empty.
    if (psAppoggio.isEmpty())
        return tolte;
    const FamigliaOrdini &f = FamigliaPrev();
    // The quote lines still taken by the run and no longer picked: not written ("4"), no pick left
    // that asks anything of them; or written in part ("B", some of their levels still to do), no
    // pick left at all (righe_non_piu_scelte.h).
    const QString nonScelta =
        QStringLiteral(" d WHERE d.Anno = ? AND d.NumRif = ? AND ((d.FlagStato = '4' AND NOT EXISTS (SELECT 1 FROM ") +
        f.tabEvaDett +
        QStringLiteral(" e WHERE e.Utente = ? AND e.Anno = d.Anno AND e.NumRif = d.NumRif AND e.RigLiv = d.RigLiv "
                       "AND (e.ASaldo = 'S' OR e.QtaDaEva <> 0))) OR (d.FlagStato = 'B' AND NOT EXISTS (SELECT 1 FROM ") +
        f.tabEvaDett +
        QStringLiteral(" e WHERE e.Utente = ? AND e.Anno = d.Anno AND e.NumRif = d.NumRif AND e.RigLiv = d.RigLiv)))");
    // The user is bound twice, once for each NOT EXISTS of the condition; the order year, number,
    // user, user follows the question marks in the text.
    const ParametriSql perPrev{UtilLib.SqlPar(piAnnoPrev, 2), UtilLib.SqlPar(plNumRifPrev, 3),
                               UtilLib.SqlPar(psUtente, 8), UtilLib.SqlPar(psUtente, 8)};
    // The candidates and their notes are read in full and the recordsets closed before the first
    // change, so no cursor stays open on rows the loop below is about to delete or update.
    QList<Comprata> comprate;
    {
        scDbRs rs;
        const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("SELECT d.RigLiv, d.RigDet FROM ") + f.tabDett + nonScelta +
                                           DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("d.RigDet"), QStringLiteral("d.RigLiv")}),
                                       perPrev, TipoRs::SolaLettura);
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            Comprata c;
            c.rigLivPrev = rs.LeggiCampo(k, QStringLiteral("RigLiv")).toLong();
            c.rigDet = QString::number(rs.LeggiCampo(k, QStringLiteral("RigDet")).toLong());
            comprate << c;
        }
        rs.ChiudiRs(k);
        for (Comprata &c : comprate) {
            const QString kn = rs.ApriRsPar(
                DbConn, gsNomeConn, QString(),
                QStringLiteral("SELECT Valorestringa FROM AppoggioTemp WHERE Utente = ? AND IdProgramma = ? AND IdCampo = ?"),
                {UtilLib.SqlPar(psUtente, 8), UtilLib.SqlPar(psAppoggio, 8),
                 UtilLib.SqlPar(chiaveRiga(piAnnoPrev, plNumRifPrev, c.rigLivPrev), 8)},
                TipoRs::SolaLettura);
            const QStringList v = rs.RsVuoto(kn) ? QStringList()
                                                 : rs.LeggiCampo(kn, QStringLiteral("Valorestringa")).text().split(QLatin1Char('|'));
            rs.ChiudiRs(kn);
            if (v.size() == 3) {
                c.annoAcq = int16_t(v.at(0).toInt());
                c.numAcq = v.at(1).toInt();
                c.rigLivAcq = v.at(2).toInt();
            }
        }
    }

    for (const Comprata &c : comprate) {
        if (c.numAcq == 0)
            continue;
        const ParametriSql riga{UtilLib.SqlPar(c.annoAcq, 2), UtilLib.SqlPar(c.numAcq, 3), UtilLib.SqlPar(c.rigLivAcq, 3)};
        const ParametriSql ordine{UtilLib.SqlPar(c.annoAcq, 2), UtilLib.SqlPar(c.numAcq, 3)};
        bool tolta = false;
        // One call for each line, so the lines are handled independently of each other. The flag
        // is cleared on entry and set only at the very end, so every early return leaves the line
        // out of the answer.
        InTransazione([&] {
            tolta = false;
            ParametriSql p = perPrev;
            p.push_back(UtilLib.SqlPar(c.rigLivPrev, 3));
            // The list was read outside this unit of work, so the line may have been picked again
            // or changed state meanwhile; the same condition is asked once more for this line
            // alone. The outer brackets around the two OR branches make the added RigLiv test
            // apply to both.
            if (conta(f.tabDett + nonScelta + QStringLiteral(" AND d.RigLiv = ?"), p) == 0)
                return;
            // The purchase line as the run made it, from this quote line, nothing done to it since;
            // its order open and held by nobody.
            ParametriSql pr = riga;
            // The quote's key follows the purchase line's own key, matching AnnoRifProv,
            // NumRifProv and RigaRifProv in the condition below.
            for (const auto &x : {UtilLib.SqlPar(piAnnoPrev, 2), UtilLib.SqlPar(plNumRifPrev, 3), UtilLib.SqlPar(c.rigLivPrev, 3)})
                pr.push_back(x);
            // Line and header must each be found exactly once in their untouched state, while
            // touched levels and lock rows must number zero. NULL counts as untouched through
            // COALESCE; for a level, a FlagStato of '0' does as well. If one of the four fails,
            // both the purchase and the quote line stay as they are.
            const bool intatta =
                conta(QStringLiteral("OrdAcqDett WHERE Anno = ? AND NumRif = ? AND RigLiv = ? AND TipoProv = 'P' AND "
                                     "AnnoRifProv = ? AND NumRifProv = ? AND RigaRifProv = ? AND COALESCE(QtaEvasa, 0) = 0 "
                                     "AND COALESCE(StatoRiga, '') = '' AND COALESCE(FlagStato, '') = '' AND "
                                     "COALESCE(ASaldo, '') <> 'S'"),
                      pr) == 1 &&
                conta(QStringLiteral("OrdAcqLiv WHERE Anno = ? AND NumRif = ? AND RigLiv = ? AND (COALESCE(QtaEvasa, 0) "
                                     "<> 0 OR COALESCE(StatoRiga, '') <> '' OR COALESCE(FlagStato, '0') <> '0')"),
                      riga) == 0 &&
                conta(QStringLiteral("OrdAcqTes WHERE Anno = ? AND NumRif = ? AND COALESCE(Stato, '') = '' AND "
                                     "COALESCE(NumDoc, 0) = 0"),
                      ordine) == 1 &&
                conta(QStringLiteral("LockGest WHERE Tipo = 'A' AND Anno = ? AND NumReg = ?"), ordine) == 0;
            if (!intatta)
                return;
            // What of it was bought for the quote levels the run did not reach (given back with their
            // line): a line written in part keeps the levels it delivered, and what was bought for
            // them. A line without levels goes whole.
            const ParametriSql pre{UtilLib.SqlPar(piAnnoPrev, 2), UtilLib.SqlPar(plNumRifPrev, 3),
                                   UtilLib.SqlPar(c.rigLivPrev, 3)};
            // True for a quote line not written at all ('4'), false for one written in part ('B').
            // It decides what happens to a purchase line without levels, and whether the quote
            // line is freed at the end.
            const bool presa = conta(f.tabDett + QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv = ? AND "
                                                                 "FlagStato = '4'"),
                                     pre) == 1;
            const QString dove = QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv = ?");
            // Picks the purchase levels whose quote level is still at '4', paired by both level
            // values with NULL and empty treated alike. The purchase key is bound first and the
            // quote key second, as perLivelli lists them.
            const QString livelliNonFatti =
                dove + QStringLiteral(" AND EXISTS (SELECT 1 FROM ") + f.tabLiv +
                QStringLiteral(" q WHERE q.Anno = ? AND q.NumRif = ? AND q.RigLiv = ? AND q.FlagStato = '4' AND "
                               "COALESCE(q.Livello1, '') = COALESCE(OrdAcqLiv.Livello1, '') AND COALESCE(q.Livello2, '') "
                               "= COALESCE(OrdAcqLiv.Livello2, ''))");
            ParametriSql perLivelli = riga;
            perLivelli.insert(perLivelli.end(), pre.begin(), pre.end());
            const long long livelli = conta(QStringLiteral("OrdAcqLiv") + dove, riga);
            const long long daTogliere = conta(QStringLiteral("OrdAcqLiv") + livelliNonFatti, perLivelli);
            // With no purchase levels, the line can go only if the quote line was not written at
            // all; with levels, at least one must be due for removal.
            if (livelli == 0 ? !presa : daTogliere == 0)
                return;
            // With 5 levels and 5 to remove the line goes whole; with 5 and 2 it stays with the
            // other 3. A line without levels compares 0 with 0 and so counts as whole.
            const bool intera = livelli == daTogliere;
            // Called with "D" while the line still has its old levels, and further down with "A"
            // once the reduced line has been totalled. Only the keys are passed, so the place of
            // each call relative to the updates matters.
            ImpegniRigheAperteDi(FamigliaOrdAcq(), QStringLiteral("D"), c.annoAcq, c.numAcq, c.rigLivAcq);
            if (intera) {
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM OrdAcqLiv") + dove, riga);
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM OrdAcqDett") + dove, riga);
            } else {
                // The line holds what its levels left hold, as the creation totals it.
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM OrdAcqLiv") + livelliNonFatti, perLivelli);
                // The inner %1 takes the column to add up. The sums are written out again for
                // ValUnitario because in an UPDATE the right-hand sides see the old column values.
                // Levels left with Qta 3 and 2 and ValTotale 30 and 20 give Qta 5, ValTotale 50
                // and ValUnitario 10; a Qta of 0 gives 0 instead of a division by zero.
                const QString somma = QStringLiteral("(SELECT COALESCE(SUM(l.%1), 0) FROM OrdAcqLiv l WHERE l.Anno = "
                                                     "OrdAcqDett.Anno AND l.NumRif = OrdAcqDett.NumRif AND l.RigLiv = "
                                                     "OrdAcqDett.RigLiv)");
                DbConn.EseguiSqlPar(gsNomeConn,
                                    QStringLiteral("UPDATE OrdAcqDett SET Qta = %1, ValTotale = %2, ValLire = %3, "
                                                   "ValEuro = %4, ValUnitario = CASE WHEN %1 > 0 THEN %2 / %1 ELSE 0 END")
                                            .arg(somma.arg(QStringLiteral("Qta")), somma.arg(QStringLiteral("ValTotale")),
                                                 somma.arg(QStringLiteral("ValLire")), somma.arg(QStringLiteral("ValEuro"))) +
                                        dove,
                                    riga);
                ImpegniRigheAperteDi(FamigliaOrdAcq(), QStringLiteral("A"), c.annoAcq, c.numAcq, c.rigLivAcq);
            }
            const QString nota = QStringLiteral(" WHERE Utente = ? AND IdProgramma = ? AND IdCampo = ?");
            // A line that was only reduced keeps its note, since the purchase line it points to
            // still exists.
            if (intera)
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM AppoggioTemp") + nota,
                                    {UtilLib.SqlPar(psUtente, 8), UtilLib.SqlPar(psAppoggio, 8),
                                     UtilLib.SqlPar(chiaveRiga(piAnnoPrev, plNumRifPrev, c.rigLivPrev), 8)});
            const ParametriSql notaTes{UtilLib.SqlPar(psUtente, 8), UtilLib.SqlPar(psAppoggio, 8),
                                       UtilLib.SqlPar(chiaveTestata(c.annoAcq, c.numAcq), 8)};
            const QString tes = QStringLiteral(" WHERE Anno = ? AND NumRif = ?");
            // Counted after the deletes above, so a line just removed no longer holds the order.
            // Both conditions are needed: an order without the run's header note is not deleted
            // but totalled again.
            if (conta(QStringLiteral("OrdAcqDett") + tes, ordine) == 0 &&
                conta(QStringLiteral("AppoggioTemp") + nota, notaTes) == 1) {
                // An order the run numbered for nothing else: as if it never was.
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM OrdAcqSpese") + tes, ordine);
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM OrdAcqTes") + tes, ordine);
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM AppoggioTemp") + nota, notaTes);
            } else {
                scCalcPiedeFat piede;
                piede.osTabTesta = QStringLiteral("OrdAcqTes");
                piede.osTabDett = QStringLiteral("OrdAcqDett");
                piede.osTabLiv = QStringLiteral("OrdAcqLiv");
                piede.osTabSpese = QStringLiteral("OrdAcqSpese");
                piede.osTipoGest = QStringLiteral("A");
                // Throwing leaves the body before the quote line is freed, so the line is not
                // reported as given back while the order's totals are out of step.
                if (!piede.CalcPiedeFat(c.annoAcq, c.numAcq, false, -1.0))
                    throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Acquisto n.rif ") + QString::number(c.numAcq) +
                                                                QStringLiteral(" anno ") + QString::number(c.annoAcq) +
                                                                QStringLiteral(" totali non calcolati: ") +
                                                                piede.osErrori.trimmed());
                // The five totals stand in the order of the SET list, followed by the year and
                // number for the WHERE.
                ParametriSql t{UtilLib.SqlPar(Variant(piede.odTotMerce), 6), UtilLib.SqlPar(Variant(piede.odTotSpese), 6),
                               UtilLib.SqlPar(Variant(piede.odTotIva), 6), UtilLib.SqlPar(Variant(piede.odTotFattura), 6),
                               UtilLib.SqlPar(Variant(piede.odTotImponibile), 6)};
                t.insert(t.end(), ordine.begin(), ordine.end());
                DbConn.EseguiSqlPar(gsNomeConn,
                                    QStringLiteral("UPDATE OrdAcqTes SET TotMerce = ?, TotSpese = ?, TotIva = ?, "
                                                   "TotDocum = ?, TotImpon = ?") +
                                        tes,
                                    t);
            }
            // A line not written goes back free with its levels, as before the run, in the same unit;
            // one written in part is closed by the line step's recovery, which gives its levels back.
            if (!presa)
                return;
            // Only what is still at '4' is reset, so a level in another state keeps it. The same
            // text serves the level table and the line table, which share these columns.
            const QString libera = QStringLiteral(" SET FlagStato = '0' WHERE Anno = ? AND NumRif = ? AND RigLiv = ? AND "
                                                  "FlagStato = '4'");
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabLiv + libera, pre);
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE ") + f.tabDett + libera, pre);
            // Reached only by lines not written at all. One written in part may have had its
            // purchase reduced above, yet it is not among the numbers returned.
            tolta = true;
        });
        if (tolta)
            tolte << c.rigDet;
    }
    return tolte;
}
