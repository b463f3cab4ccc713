// Counter-sale fulfilment: each quote line staged as a stock-movement line (and its size
// levels as level rows) under the movement made for the quote, with the quote line's own
// update, one transaction per line and per level; then the movement posted, the quote's state
// set and the movement's lock released. Everything carries the movement's own year.
#include "commitments/com_lock.h"
#include "commitments/ord_eva_ut.h"
#include "fulfilment/frame/corrispettivo.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"

// A fresh run checks the causal, marks the quote's lines and levels and makes the movement header;
// a recovery works on what is still marked, under the movement already there. Both then walk one
// selection, in which a line with sizes takes one row per level, and hand the count of staged
// lines to PostaMovimento. Errors caught here do not reach the caller: they are recorded and
// turned into pbEsci, which it has to check.
void scEvaPrev::EvadeDettCorrisp(bool &pbEsci, bool pbRipri)
{
    scDbRs &rs = recs();
    const bool livelliInUso = Uguale(Variant(msGesTaglie), "S");
    const bool aperto = Uguale(Variant(msPrevAperto), "S");
    const auto sel = [&](const char *campo) { return rs.LeggiCampo(msRPreDetCorr, QLatin1String(campo)); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) {
        // In an automatic run this gives an empty value, so the ASaldo tests below fail and the
        // quantity alone decides the state.
        return obEvasManule ? rs.LeggiCampo(msRPreDetCorr, QStringLiteral("PreVenEvaDett.") + QLatin1String(campo)) : Variant();
    };

    try {
        if (!pbRipri) {
            // The movement's header takes the counter-sale causal: without it the sale is
            // refused before the lines are taken, and nothing of it is written.
            if (QString motivo; CorrispSenzaCausale(motivo)) {
                AggiungiErrorePre(0, motivo);
                pbEsci = true;
                return;
            }
            DbConn.EseguiSql(gsNomeConn, PrepSqlDett(1, false).text());
            if (livelliInUso)
                DbConn.EseguiSql(gsNomeConn, PrepSqlDett(2, false).text());
            EvadiPreTesMov(pbEsci);
        } else {
            liberaRigheNonScelte(mlNumRegMov);
        }
        // Leaving here skips the closing at the end, which is possible because the recordsets
        // closed there are opened further down.
        if (pbEsci)
            return;

        msFase = QStringLiteral("Evasione dettagli a corrispettivo");
        const QString sql = PrepSqlDett(0, pbRipri).text();
        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset");
        msRPreDetCorr = rs.ApriRs(DbConn, gsNomeConn, msRPreDetCorr, sql);
        // A recovery goes on numbering after the lines the interrupted pass staged.
        int32_t contaRighe = pbRipri ? UltimoRigRegMov(miAnnoRegMov, mlNumRegMov) : 0;
        if (!rs.RsVuoto(msRPreDetCorr)) {
            // The year -1 keeps existing rows out: the recordset is opened to receive new staged
            // lines, not to read those of other movements.
            msMovDettApp = rs.ApriRs(DbConn, gsNomeConn, msMovDettApp,
                                     QStringLiteral("Select * from MovMagDettApp where Anno = -1"));
            if (livelliInUso)
                msMovLivApp = rs.ApriRs(DbConn, gsNomeConn, msMovLivApp,
                                        QStringLiteral("Select * from MovMagLivApp where Anno = -1"));
            // One pass handles one quote line, not one row: for a line with levels, LivelliCorrisp
            // moves the cursor over the rest of its rows.
            while (!rs.FineRs(msRPreDetCorr) && !pbEsci) {
                msRPreDetCorrAgg = ApriRilettDettRun(rs, msRPreDetCorrAgg, msRPreDetCorr, FamigliaPrev());
                const bool conLivelli = livelliInUso && !sel("PreVenLiv.Livello1").text().isEmpty();
                bool rigaMov = false;
                // "B" is written in the same transaction as the staged line, so finding it means
                // that this part is committed. Only the levels remain to be done; going through
                // the other branch would stage the line a second time.
                if (pbRipri && Uguale(sel("PreVenDett.FlagStato"), "B")) {
                    // Its movement line, if it got one, is staged already under this movement.
                    rigaMov = RiapriRigaMov(rs, msMovDettApp, msRPreDetCorr, movimento());
                } else {
                    msFase = QStringLiteral("Evasione dettagli: Evasione dei dettagli a Corrispettivo");
                    const Currency residuo =
                        QtaAperta(sel("PreVenDett.Qta").toCurrency(), sel("PreVenDett.QtaEvasa").toCurrency());
                    // A line with nothing left (its levels, when it has them) sells nothing: no
                    // staged line; its bookkeeping closes it.
                    const bool senzaResto = RigaSenzaResto(msRPreDetCorr);
                    // Two quantities are kept apart: evasa is added to the quote line's fulfilled
                    // quantity, while daEvadere goes to the staged movement line. By hand,
                    // daEvadere is the pick as entered, whereas evasa is worked out by QtaPresa
                    // from the ordered quantity, the residue and the pick.
                    const Currency evasa = obEvasManule && !senzaResto
                                               ? QtaPresa(sel("PreVenDett.Qta"), Variant(residuo), eva("QtaDaEva")).toCurrency()
                                               : residuo;
                    const double daEvadere = senzaResto     ? 0
                                             : obEvasManule ? eva("QtaDaEva").toDouble()
                                                            : residuo.toDouble();
                    // Goods move only for article lines ("A") whose article has ArtMag "S". The
                    // other lines still get their quote update below, but leave contaRighe as it
                    // is.
                    rigaMov = Uguale(sel("PreVenDett.TipoRiga"), "A") && Uguale(sel("Articoli.ArtMag"), "S") && !senzaResto;
                    const int32_t primaConta = contaRighe;
                    try {
                        // The staged line, the fulfilled quantity and the mark are committed
                        // together. If the mark were saved apart, a recovery could stage or count
                        // the same line twice.
                        InTransazione([&] {
                            if (rigaMov)
                                StageRigaMov(rs, msMovDettApp, msRPreDetCorr, movimento(), ++contaRighe, daEvadere,
                                             conLivelli);
                            const QString &kr = msRPreDetCorrAgg;
                            // Lines with levels are left out because LivelliCorrisp adds each
                            // level's quantity to the line; counting here as well would double it.
                            // An open-ended quote is not counted at all.
                            if ((Uguale(sel("PreVenDett.TipoRiga"), "A") || Uguale(sel("PreVenDett.TipoRiga"), "M")) &&
                                !aperto && !conLivelli) {
                                rs.ModificaRec(kr);
                                // The starting quantity is read from the record being updated, not
                                // from the selection, which was opened before the loop.
                                const Currency nuova =
                                    QtaEvasaDiPartenza(rs.LeggiCampo(kr, QStringLiteral("PreVenDett.Qta")).toCurrency(),
                                                       rs.LeggiCampo(kr, QStringLiteral("PreVenDett.QtaEvasa")).toCurrency()) +
                                    evasa;
                                rs.ScriviCampo(kr, QStringLiteral("PreVenDett.QtaEvasa"), Variant(nuova));
                                const bool tutta =
                                    QtaRaggiunta(rs.LeggiCampo(kr, QStringLiteral("PreVenDett.Qta")).toCurrency(), nuova);
                                // ASaldo "S" closes the line even when short: with 10 ordered, 7
                                // fulfilled and ASaldo "S" the state is "E".
                                rs.ScriviCampo(kr, QStringLiteral("PreVenDett.StatoRiga"),
                                               tutta || Uguale(eva("ASaldo"), "S") ? QStringLiteral("E")
                                                                                                : QStringLiteral("P"));
                                rs.AggiornaRec(kr);
                            }
                            // This second update is separate because the mark is also due on lines
                            // that the condition above leaves uncounted. "B" stays until
                            // LivelliCorrisp has finished the levels; a line without levels is
                            // done at once and gets "0".
                            rs.ModificaRec(kr);
                            rs.ScriviCampo(kr, QStringLiteral("PreVenDett.FlagStato"),
                                           conLivelli ? QStringLiteral("B") : QStringLiteral("0"));
                            rs.AggiornaRec(kr);
                        });
                    } catch (...) {
                        contaRighe = primaConta;
                        throw;
                    }
                }
                if (conLivelli)
                    LivelliCorrisp(rigaMov);
                rs.ProssimoRec(msRPreDetCorr);
            }
        }
        // This is outside the test for an empty selection, so a recovery with no line left still
        // posts. If the interrupted pass had staged up to number 3, contaRighe is 3 and the
        // movement is kept, not deleted.
        if (!pbEsci)
            PostaMovimento(contaRighe);
    } catch (const VbError &e) {
        AggiungiErrorePre(e.numero(), e.descrizione());
        pbEsci = true;
    } catch (const std::exception &e) {
        AggiungiErrorePre(440, QString::fromUtf8(e.what()));
        pbEsci = true;
    }
    msFase = QStringLiteral("Evasione dettagli A CORRISPETTIVO: Chiusura recordset");
    // This is reached after success and after a caught error alike. Each close is guarded by
    // itself, so one that fails does not keep the others from being tried.
    ErroriIgnorati ignora;
    for (const QString *k : {&msRPreDetCorr, &msRPreDetCorrAgg, &msRPreLivAgg, &msMovDettApp, &msMovLivApp})
        ignora([&] { rs.ChiudiRs(*k); });
}

// Expects the selection on the first level row of a line and leaves it on the last one, so that
// the caller's ProssimoRec lands on the next line. Each level has its own transaction, and a
// closing one settles the line. An interruption therefore loses at most the level in progress, and
// the "D" marks show which ones are done.
void scEvaPrev::LivelliCorrisp(bool rigaMov)
{
    scDbRs &rs = recs();
    const auto sel = [&](const char *campo) { return rs.LeggiCampo(msRPreDetCorr, QLatin1String(campo)); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) {
        return obEvasManule ? rs.LeggiCampo(msRPreDetCorr, QStringLiteral("PreVenEvaDett.") + QLatin1String(campo)) : Variant();
    };
    const bool aperto = Uguale(Variant(msPrevAperto), "S");

    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli fattura: Creazione livello");
    // The key is saved before the cursor moves, as it decides where the line ends. The level rows
    // of a line must be adjacent in the selection, or the loop would stop early.
    const int32_t chiave = sel("PreVenLiv.RigLiv").toLong();
    const Variant annoPre = sel("PreVenDett.Anno"), numPre = sel("PreVenDett.NumRif");
    // The staged movement line of this quote line: the level totals go into it and no other.
    const Variant rigaStaged = rigaMov ? rs.LeggiCampo(msMovDettApp, QStringLiteral("RigLiv")) : Variant();
    do {
        // Of the result, q is the quantity staged in the movement and f the one added to the
        // quote's level and line.
        const PresaLivelloPre presa = PresaLivello(sel("PreVenLiv.Qta"), sel("PreVenLiv.QtaEvasa"),
                                                   sel("PreVenLiv.StatoRiga"), eva("QtaDaEva"), obEvasManule, aperto);
        // A level marked "D" was committed by an interrupted pass; taking it again would add its
        // quantity twice.
        if (!Uguale(sel("PreVenLiv.FlagStato"), "D") && !presa.chiuso) {
            // A level with nothing left sells nothing: no staged level row.
            const bool senzaResto = presa.senzaResto;
            const Currency q = presa.q, f = presa.f;
            InTransazione([&] {
                if (rigaMov && !senzaResto)
                    StageLivelloMov(rs, msMovLivApp, msRPreDetCorr, movimento(), q, rigaStaged);
                msRPreLivAgg = ApriRilettLivRun(rs, msRPreLivAgg, msRPreDetCorr, FamigliaPrev());
                rs.ModificaRec(msRPreLivAgg);
                if (!aperto) {
                    const Currency nuova =
                        QtaEvasaDiPartenza(rs.LeggiCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.Qta")).toCurrency(),
                                           rs.LeggiCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.QtaEvasa")).toCurrency()) +
                        f;
                    rs.ScriviCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.QtaEvasa"), Variant(nuova));
                    const bool tutta =
                        QtaRaggiunta(rs.LeggiCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.Qta")).toCurrency(), nuova);
                    rs.ScriviCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.StatoRiga"),
                                   tutta || Uguale(eva("ASaldo"), "S") ? QStringLiteral("E")
                                                                                    : QStringLiteral("P"));
                }
                // Also in an open-ended quote: the mark tells a recovery the level is staged.
                rs.ScriviCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.FlagStato"), QStringLiteral("D"));
                rs.AggiornaRec(msRPreLivAgg);
                // The line's total grows in the same transaction as its level, so the two cannot
                // drift apart. COALESCE is needed because adding to NULL gives NULL: from NULL,
                // levels of 3 and 2 bring the line to 3 and then 5.
                if (!aperto)
                    DbConn.EseguiSql(gsNomeConn, QStringLiteral("update PreVenDett Set QtaEvasa = COALESCE(QtaEvasa, 0) + ") +
                                                     UtilLib.SqlVal(Variant(f.toDouble()), 5) +
                                                     QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(annoPre, 2) +
                                                     QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(numPre, 3) +
                                                     QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(chiave, 3));
            });
        }
        rs.ProssimoRec(msRPreDetCorr);
    } while (!rs.FineRs(msRPreDetCorr) && sel("PreVenLiv.RigLiv").toLong() == chiave);
    // The loop stops one row too far. If the line holds rows 1 to 3, the cursor is on row 4; it
    // goes back to 3 and the caller advances to 4. Without this step the next line would be
    // skipped.
    if (rs.FineRs(msRPreDetCorr))
        rs.UltimoRec(msRPreDetCorr);
    else
        rs.PrecedenteRec(msRPreDetCorr);
    InTransazione([&] {
        // The line is read again because the SQL updates above changed QtaEvasa behind the open
        // record. ControllaDettaglioEvaso writes back the quantity it reads, so an old copy would
        // wipe out what the levels added.
        msRPreDetCorrAgg = ApriRilettDettRun(rs, msRPreDetCorrAgg, msRPreDetCorr, FamigliaPrev());
        // The quantity passed is zero because the levels have already added theirs; the call is
        // there to set the line's state.
        if (!aperto)
            ControllaDettaglioEvaso(msRPreDetCorrAgg, msRPreDetCorr, Currency{});
        // The level marks and the line's "B" are cleared in one transaction. With the levels
        // cleared first and the line still "B", a recovery would take the levels as not done and
        // count them again.
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("update PreVenLiv Set FlagStato = ") +
                                         UtilLib.SqlVal(QStringLiteral("0"), 8) + QStringLiteral(" WHERE PreVenLiv.Anno=") +
                                         UtilLib.SqlVal(annoPre, 2) + QStringLiteral(" AND PreVenLiv.NumRif=") +
                                         UtilLib.SqlVal(numPre, 3) + QStringLiteral(" AND PreVenLiv.RigLiv=") +
                                         UtilLib.SqlVal(chiave, 3));
        rs.ModificaRec(msRPreDetCorrAgg);
        rs.ScriviCampo(msRPreDetCorrAgg, QStringLiteral("PreVenDett.FlagStato"), QStringLiteral("0"));
        rs.AggiornaRec(msRPreDetCorrAgg);
    });
}

// Ends the movement in one of two ways, depending on whether any line was staged. It must run
// after the last line, since the count decides if the header is kept.
void scEvaPrev::PostaMovimento(int32_t contaRighe)
{
    scDbRs &rs = recs();
    if (contaRighe == 0) {
        // Nothing staged: the movement made for the quote goes, with its lock.
        QString docTes = msRidDocTes;
        CancellaTestMovMag(rs, msMovTes, msLocMov, docTes, false, QStringLiteral("NumMovim"), QStringLiteral("AnnoMovim"));
        return;
    }
    MovimentoCorrisp m = movimento();
    // An open-ended quote keeps its state whatever was sold, as after a document.
    ConcludiCorrisp(rs, m, Uguale(Variant(msPrevAperto), "S"), obEvasManule);
    // The call works on m, a separate value, so a change it makes to the lock key reaches the
    // member only through this line.
    msLocMov = m.kLocMov;
}

// Builds a fresh copy of the movement's keys on each call, so a value taken earlier does not
// follow later changes to the members. Year and number must be set before it is used for staging.
MovimentoCorrisp scEvaPrev::movimento() const
{
    MovimentoCorrisp m;
    m.famiglia = &FamigliaPrev();
    m.kTes = msRidPreTes;
    m.anno = miAnnoRegMov;
    m.numReg = mlNumRegMov;
    m.kMovTes = msMovTes;
    m.kLocMov = msLocMov;
    return m;
}
