// The statements with which a run selects its purchase orders and their lines, marks the lines
// it takes, and re-reads one line or size level. Values enter the text only as literals of the
// utility library, or bound to its "?" (the rereads); what the two database engines write
// differently goes through DbConn.
#include "common/conti.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "platform/db/dialetto.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"

namespace {

// Builds the SQL of a purchase order run in the order the run needs it. PrepSqlSelAcq fetches the
// order headers, from the user's picks, one given key or the filters of PrepSqlWhere. For the
// header row then current, PrepSqlDett gives the updates that mark lines and levels and the select
// that reads them, all from one shared condition. The two ApriRilett methods reopen a single line
// or level from the selection's current row, so that it can be edited apart from the joins. The
// hand-pick flag, the size setting and the run's user steer the text throughout.
QString testo(const QString &v) { return UtilLib.SqlVal(Variant(v), 8); }
QString testo(const char *v) { return testo(QString::fromLatin1(v)); }
QString data(const Variant &v) { return UtilLib.SqlVal(v, 7); }
bool vuoto(const QString &v) { return UtilLib.ValVuoto(Variant(v), 8); }
bool vuota(const Variant &v) { return UtilLib.ValVuoto(v, 7); }

}  // namespace

// The text opens with "Where" and conditions that are always present, so every optional filter can
// simply append its own "and". A filter left empty adds nothing.
Variant scEvaOrdAcq::PrepSqlWhere()
{
    // The Null branch is needed because in SQL a Null state compared with <> is not true, and such
    // orders would drop out. The brackets keep the OR from swallowing the conditions that follow.
    QString s = QStringLiteral(" Where (OrdAcqTes.Stato <> ") + testo("E") +
                QStringLiteral(" OR OrdAcqTes.Stato Is Null) and OrdAcqTes.DataRif <=") +
                data(Variant(otDataEvasione)) + QStringLiteral(" and OrdAcqTes.Interno <>") + testo("S");
    if (!osFattDocAcq.trimmed().isEmpty())
        s += QStringLiteral(" and OrdAcqTes.FattDocumento =") + testo(osFattDocAcq);
    if (!vuoto(osMoneta))
        s += QStringLiteral(" and OrdAcqTes.Moneta =") + testo(osMoneta);
    // The three supplier columns are compared as one joined text. The bounds are split and joined
    // again by the lambda below, so both sides have the same shape; the range therefore follows
    // text order, not numeric order.
    const QString fornitore = DbConn.SqlConcatena(
        gsNomeConn, {QStringLiteral("OrdAcqTes.GruppoFor"), QStringLiteral("OrdAcqTes.MastroFor"),
                     QStringLiteral("OrdAcqTes.ContoFor")});
    const auto conto = [](const QString &codice) {
        QString g, m, c;
        DividiCodice(codice, g, m, c);
        return testo(g + m + c);
    };
    if (!vuoto(osCliDa))
        s += QStringLiteral(" and ") + fornitore + QStringLiteral(" >=") + conto(osCliDa);
    if (!vuoto(osCliA))
        s += QStringLiteral(" and ") + fornitore + QStringLiteral(" <=") + conto(osCliA);
    // An order qualifies through at least one open line, and both bounds must hold for that same
    // line. With a range from B to B9, an order holding only A1 and C1 is left out, though one
    // line passes each bound. PrepSqlDett repeats the range, or the order's other lines would be
    // taken too.
    if (!vuoto(osArticoloDa) || !vuoto(osArticoloA)) {
        s += QStringLiteral(" And EXISTS (Select OrdAcqDett.* From OrdAcqDett Where OrdAcqDett.Anno = OrdAcqTes.Anno"
                            " AND OrdAcqDett.NumRif = OrdAcqTes.NumRif AND (OrdAcqDett.StatoRiga <>") +
             testo("E") + QStringLiteral(" OR OrdAcqDett.StatoRiga IS NULL)");
        if (!vuoto(osArticoloDa))
            s += QStringLiteral(" AND OrdAcqDett.Articolo >= ") + testo(osArticoloDa);
        if (!vuoto(osArticoloA))
            s += QStringLiteral(" AND OrdAcqDett.Articolo <= ") + testo(osArticoloA);
        s += QLatin1Char(')');
    }
    if (!vuota(ovDataRifDa))
        s += QStringLiteral(" and OrdAcqTes.DataRif >=") + data(ovDataRifDa);
    // Number bounds count only above zero: 0 means no limit on that side.
    if (olNumRifDa > 0)
        s += QStringLiteral(" and OrdAcqTes.NumRif >=") + UtilLib.SqlVal(olNumRifDa, 3);
    if (olNumRifA > 0)
        s += QStringLiteral(" and OrdAcqTes.NumRif <=") + UtilLib.SqlVal(olNumRifA, 3);
    if (!vuota(ovDataDocDa))
        s += QStringLiteral(" and OrdAcqTes.DataDoc >=") + data(ovDataDocDa);
    if (!vuota(ovDataDocA))
        s += QStringLiteral(" and OrdAcqTes.DataDoc <=") + data(ovDataDocA);
    if (olNumDocDa > 0)
        s += QStringLiteral(" and OrdAcqTes.NumDoc >=") + UtilLib.SqlVal(olNumDocDa, 3);
    if (olNumDocA > 0)
        s += QStringLiteral(" and OrdAcqTes.NumDoc <=") + UtilLib.SqlVal(olNumDocA, 3);
    // The star added at the end makes this a search on how the description begins. The pattern is
    // translated first and quoted afterwards.
    if (!osInDesc.isEmpty())
        s += QStringLiteral(" and ") +
             DbConn.SqlLike(gsNomeConn, QStringLiteral("OrdAcqTes.Descrizione"),
                            testo(Dialetto::modelloLike(osInDesc + QLatin1Char('*'))));
    if (osMagCauProv.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
        s += QStringLiteral(" and not(OrdAcqTes.GruppoFor is null)");
    return s;
}

// The pick join wins over a given key, and the key over the filters. The year alone decides
// whether a key was given, so a number passed with year 0 is ignored. The text carries no sorting.
Variant scEvaOrdAcq::PrepSqlSelAcq(bool pbJoinSel, int16_t piAnnoOrd, int32_t plNumRifOrd)
{
    QString s = QStringLiteral("Select OrdAcqTes.*, Monete.*,FattDocumenti.*");
    if (pbJoinSel)
        s += QStringLiteral(", OrdAcqEvaTest.*");
    // Of the two brackets opened here, one closes after the FattDocumenti join and the other after
    // the Monete join. The pick form opens a third and closes it itself.
    s += QStringLiteral(",PianoConti.Bolli, PianoConti.SpeseBan,PianoConti.Descrizione,PianoConti.PrezzoDDT,"
                        "Pianoconti.RagDDT,PianoConti.StRifCli FROM ((");
    // The picks are the left table, so a pick without a matching order still yields a row, with
    // Null header columns.
    if (pbJoinSel)
        s += QStringLiteral("(OrdAcqEvaTest left join OrdAcqTes on OrdAcqEvaTest.Anno = OrdAcqTes.Anno"
                            " and OrdAcqEvaTest.NumRif = OrdAcqTes.NumRif) left join FattDocumenti");
    else
        s += QStringLiteral(" OrdAcqTes left join FattDocumenti");
    s += QStringLiteral(" on OrdAcqTes.FattDocumento = FattDocumenti.FattDocumento) left join Monete"
                        " on OrdAcqTes.Moneta = Monete.Moneta) left join PianoConti"
                        " on OrdAcqTes.GruppoFor = PianoConti.Gruppo and OrdAcqTes.MastroFor = PianoConti.Mastro"
                        " and OrdAcqTes.ContoFor = PianoConti.Conto");
    // Only this user's ticked orders are read. The filters of PrepSqlWhere are not applied again
    // here.
    if (pbJoinSel)
        s += QStringLiteral(" Where OrdAcqEvaTest.Utente = ") + testo(msUtenteRun) +
             QStringLiteral(" and OrdAcqEvaTest.Selez = ") + testo("S");
    else if (piAnnoOrd != 0)
        s += QStringLiteral(" Where OrdAcqTes.Anno = ") + UtilLib.SqlVal(piAnnoOrd, 2) +
             QStringLiteral(" and OrdAcqTes.NumRif = ") + UtilLib.SqlVal(plNumRifOrd, 3);
    else
        s += PrepSqlWhere().text();
    return s;
}

// Puts orders of the same supplier, currency and destination next to each other, by number within
// each group. The leading space lets it be appended straight to a select.
Variant scEvaOrdAcq::PrepSqlOrder()
{
    return QStringLiteral(" Order by OrdAcqTes.GruppoFor,OrdAcqTes.MastroFor,OrdAcqTes.ContoFor,OrdAcqTes.Moneta"
                          ",OrdAcqTes.MagazzDest,OrdAcqTes.NumRif");
}

// With piSegna 1 it returns the update marking the lines, with 2 the one marking the levels,
// otherwise the select. The order's key comes from the current header row, which must be in place
// before the call. Pass pbRipri only for the select: its condition tests the marks themselves and
// may name OrdAcqLiv, which the line update does not join.
Variant scEvaOrdAcq::PrepSqlDett(int16_t piSegna, bool pbRipri)
{
    const bool livelli = msGesTaglie == QLatin1String("S");
    const Variant annoOrd = tes(QStringLiteral("OrdAcqTes.Anno"));
    const Variant numOrd = tes(QStringLiteral("OrdAcqTes.NumRif"));

    QString cond = QStringLiteral("OrdAcqDett.Anno = ") + UtilLib.SqlVal(annoOrd, 2) +
                   QStringLiteral(" AND OrdAcqDett.NumRif = ") + UtilLib.SqlVal(numOrd, 3);
    const QString zero = testo("0");
    if (pbRipri) {
        // A finished line carries "0", so a recovery takes what still bears another mark: "4" for
        // taken, "B" for a line staged with its levels still to do.
        cond += QStringLiteral(" AND OrdAcqDett.FlagStato <> ") + zero +
                QStringLiteral(" AND OrdAcqDett.FlagStato <> '' AND not(OrdAcqDett.FlagStato is null)");
        // A line without levels has a Null level flag from the left join and must stay in. Levels
        // marked "D" come back as well, and rigaSenzaResto relies on seeing them.
        if (livelli)
            cond += QStringLiteral(" AND ((OrdAcqLiv.FlagStato <> ") + zero +
                    QStringLiteral(" AND OrdAcqLiv.FlagStato <> '') or  OrdAcqLiv.FlagStato is null)");
        // The picks of other users for the same order would repeat the run's lines.
        if (obEvasManule)
            cond += QStringLiteral(" AND OrdAcqEvaDett.Utente = ") + testo(msUtenteRun);
    } else if (obEvasManule) {
        // A pick below zero is part of a return line to receive, as one above zero is of any line.
        cond += QStringLiteral(" AND OrdAcqEvaDett.Utente = ") + testo(msUtenteRun) +
                QStringLiteral(" and (OrdAcqEvaDett.ASaldo = ") + testo("S") +
                QStringLiteral(" OR OrdAcqEvaDett.QtaDaEva <>0 ) ");
    } else {
        // Only the line's state is tested, so closed levels of an open line are selected and
        // marked too; rigaSenzaResto passes over them in an automatic run.
        cond += QStringLiteral(" AND (OrdAcqDett.StatoRiga<>") + testo("E") +
                QStringLiteral(" OR OrdAcqDett.StatoRiga is NULL)");
        if (!vuoto(osArticoloDa))
            cond += QStringLiteral(" AND OrdAcqDett.Articolo >= ") + testo(osArticoloDa);
        if (!vuoto(osArticoloA))
            cond += QStringLiteral(" AND OrdAcqDett.Articolo <= ") + testo(osArticoloA);
    }

    const QString selDett = QStringLiteral("OrdAcqEvaDett.Anno = OrdAcqDett.Anno AND OrdAcqEvaDett.NumRif = "
                                           "OrdAcqDett.NumRif AND OrdAcqEvaDett.RigLiv = OrdAcqDett.RigLiv");
    // The column has no table prefix because the same text serves the updates of both OrdAcqDett
    // and OrdAcqLiv.
    const QString set = QStringLiteral("FlagStato = ") + testo("4");
    // By hand the condition names OrdAcqEvaDett, so the update needs the join; an automatic run
    // tests OrdAcqDett alone and a plain update will do.
    if (piSegna == 1) {
        if (!obEvasManule)
            return QStringLiteral("UPDATE OrdAcqDett SET ") + set + QStringLiteral(" WHERE ") + cond;
        return DbConn.SqlAggiornaConJoin(gsNomeConn, QStringLiteral("OrdAcqDett"), set, QStringLiteral("OrdAcqEvaDett"),
                                         selDett + QStringLiteral(" AND ") + cond);
    }
    // OrdAcqDett is joined because the condition tests the line's key, state and article. None of
    // those tests reads FlagStato when pbRipri is false, so marking the lines first does not
    // change which levels match.
    if (piSegna == 2) {
        QString join = QStringLiteral("OrdAcqDett.Anno = OrdAcqLiv.Anno AND OrdAcqDett.NumRif = OrdAcqLiv.NumRif AND "
                                      "OrdAcqDett.RigLiv = OrdAcqLiv.RigLiv");
        QString altre = QStringLiteral("OrdAcqDett");
        // The join goes through the pick down to both level values: a pick of level 40 on a line
        // marks that level and leaves level 42 alone.
        if (obEvasManule) {
            altre = QStringLiteral("OrdAcqEvaDett, OrdAcqDett");
            join = selDett + QStringLiteral(" AND OrdAcqEvaDett.Anno = OrdAcqLiv.Anno AND OrdAcqEvaDett.NumRif = "
                                            "OrdAcqLiv.NumRif AND OrdAcqEvaDett.RigLiv = OrdAcqLiv.RigLiv AND "
                                            "OrdAcqEvaDett.Livello1 = OrdAcqLiv.Livello1 AND OrdAcqEvaDett.Livello2 = "
                                            "OrdAcqLiv.Livello2");
        }
        // Level rows with no first value stay unmarked, as the line step treats such a row as a
        // plain line.
        return DbConn.SqlAggiornaConJoin(gsNomeConn, QStringLiteral("OrdAcqLiv"), set, altre,
                                         join + QStringLiteral(" AND ") + cond + QStringLiteral(" AND ") +
                                             DbConn.SqlLunghezza(gsNomeConn, QStringLiteral("OrdAcqLiv.Livello1")) +
                                             QStringLiteral(">0"));
    }

    QString s;
    // This form returns one row per level, the line's columns repeated on each, and callers walk
    // the consecutive rows of one RigLiv.
    if (livelli) {
        s = QStringLiteral("Select OrdAcqDett.*, OrdAcqLiv.*, Articoli.ArtMag, Articoli.PezziPerConf, "
                           "Articoli.FlagLivLis, TabIva.*");
        if (obEvasManule)
            s += QStringLiteral(",OrdAcqEvaDett.*");
        s += QStringLiteral(" from (");
        // Starting from the picks gives one row per picked level, not one per level of the line.
        if (obEvasManule)
            s += QStringLiteral("((OrdAcqEvaDett left join OrdAcqDett on OrdAcqEvaDett.Anno = OrdAcqDett.Anno"
                                " and OrdAcqEvaDett.NumRif = OrdAcqDett.NumRif and OrdAcqEvaDett.RigLiv = OrdAcqDett.RigLiv)"
                                " left join OrdAcqLiv on OrdAcqEvaDett.Anno = OrdAcqLiv.Anno "
                                " and OrdAcqEvaDett.NumRif = OrdAcqLiv.NumRif  and OrdAcqEvaDett.RigLiv = OrdAcqLiv.RigLiv "
                                " and OrdAcqEvaDett.Livello1 = OrdAcqLiv.Livello1  and OrdAcqEvaDett.Livello2 = "
                                "OrdAcqLiv.Livello2) ");
        else
            s += QStringLiteral(" (OrdAcqDett left join OrdAcqLiv on OrdAcqDett.Anno = OrdAcqLiv.Anno "
                                " and OrdAcqDett.NumRif = OrdAcqLiv.NumRif  and OrdAcqDett.RigLiv = OrdAcqLiv.RigLiv) ");
    } else {
        // No OrdAcqLiv column exists in this form, so callers must check the size setting before
        // they read one.
        s = QStringLiteral("Select OrdAcqDett.* , Articoli.ArtMag , Articoli.PezziPerConf, Articoli.FlagLivLis, TabIva.*");
        if (obEvasManule)
            s += QStringLiteral(",OrdAcqEvaDett.*");
        s += QStringLiteral(" from(");
        if (obEvasManule)
            s += QStringLiteral(" (OrdAcqEvaDett left join OrdAcqDett on OrdAcqEvaDett.Anno = OrdAcqDett.Anno"
                                " and OrdAcqEvaDett.NumRif = OrdAcqDett.NumRif and OrdAcqEvaDett.RigLiv = OrdAcqDett.RigLiv)");
        else
            s += QStringLiteral(" OrdAcqDett");
    }
    // The left joins keep a line whose article or VAT code has no match. SqlOrdineDettRun supplies
    // the sorting; the loops over levels count on the rows of one line being adjacent.
    s += QStringLiteral(" left join Articoli on OrdAcqDett.Articolo = Articoli.Articolo)"
                        " left join TabIva on OrdAcqDett.Iva = TabIva.Iva Where ") +
         cond + SqlOrdineDettRun(FamigliaOrdAcq(), obEvasManule, livelli);
    return s;
}

// The rereads are one text for every line and level, the key's values bound: the same query as
// with the values written into it, prepared once.
QString scEvaOrdAcq::ApriRilettAcqDett(const QString &psChiave, const QString &psRAcqDet)
{
    scDbRs &rs = recs();
    static const QString sql = QStringLiteral(
        "SELECT OrdAcqDett.* From OrdAcqDett WHERE OrdAcqDett.Anno=? AND OrdAcqDett.NumRif=? AND OrdAcqDett.RigLiv=?");
    // The values must follow the order of the question marks. The returned key is the one to use
    // from here on, so callers store it back over the one they passed.
    return rs.ApriRsPar(DbConn, gsNomeConn, psChiave, sql,
                        ParametriSql{UtilLib.SqlPar(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.Anno")), 2),
                                     UtilLib.SqlPar(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.NumRif")), 3),
                                     UtilLib.SqlPar(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.RigLiv")), 3)});
}

QString scEvaOrdAcq::ApriRilettAcqDettLiv(const QString &psChiave, const QString &psRAcqDet)
{
    scDbRs &rs = recs();
    // The line number is read from OrdAcqLiv, so the current row must come from the form of the
    // selection that joins the levels.
    ParametriSql par{UtilLib.SqlPar(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.Anno")), 2),
                     UtilLib.SqlPar(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.NumRif")), 3),
                     UtilLib.SqlPar(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqLiv.RigLiv")), 3)};
    // A level with no value is found as an empty text or a Null, as SqlUgualeTesto compares it.
    const auto livello = [&](const QString &colonna) {
        const Variant v = UtilLib.SqlPar(rs.LeggiCampo(psRAcqDet, colonna), 8);
        // The brackets keep the OR inside the key; without them levels of other lines would match.
        if (v.isNull())
            return QLatin1Char('(') + colonna + QStringLiteral(" IS NULL OR ") + colonna + QStringLiteral(" = '')");
        // The value is added only when its "?" is, which keeps text and parameters in step. With
        // Livello1 "40" and Livello2 Null, four values are bound to four question marks.
        par.push_back(v);
        return colonna + QStringLiteral(" = ?");
    };
    // The text is not static as in the line's reread: it has four forms, depending on which of the
    // two levels is Null.
    QString sql = QStringLiteral("SELECT OrdAcqLiv.* From OrdAcqLiv WHERE OrdAcqLiv.Anno=? AND OrdAcqLiv.NumRif=?"
                                 " AND OrdAcqLiv.RigLiv=? AND ");
    // Each call also appends a parameter, so the two stay separate statements, first level first.
    // Within one + expression C++ would not fix which call runs first, and the values could be
    // swapped.
    sql += livello(QStringLiteral("OrdAcqLiv.Livello1"));
    sql += QStringLiteral(" AND ");
    sql += livello(QStringLiteral("OrdAcqLiv.Livello2"));
    return rs.ApriRsPar(DbConn, gsNomeConn, psChiave, sql, par);
}
