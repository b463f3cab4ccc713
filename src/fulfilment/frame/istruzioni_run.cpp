/*
 * Builds the SQL with which a fulfilment run picks its order headers, reads or marks their lines
 * and levels, and rereads a single line or level by key. The texts are written once with
 * placeholders, which tab() replaces with the tables of the family in use; the user's filters come
 * from SelezioneRun. Values are joined on after that replacement, as literals or as bound
 * parameters, so that a brace typed by a user is never taken for a placeholder. Most functions
 * only return text; the two ApriRilett functions also open the recordset, taking the key from the
 * current row of the lines' recordset.
 */
#include "fulfilment/frame/istruzioni_run.h"

#include <QHash>

#include "common/conti.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/dialetto.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

QString testo(const QString &v) { return UtilLib.SqlVal(Variant(v), 8); }
QString data(const Variant &v) { return UtilLib.SqlVal(v, 7); }
bool vuoto(const QString &v) { return UtilLib.ValVuoto(Variant(v), 8); }
bool vuota(const Variant &v) { return UtilLib.ValVuoto(v, 7); }

// The text with the family's tables in place of {T} (header), {D} (lines), {L} (levels), {ET}
// and {ED} (the user's picks of headers and lines).
// One pass over the text: the run builds these for every line and level.
QString tab(QString s, const FamigliaOrdini &f)
{
    qsizetype i = s.indexOf(QLatin1Char('{'));
    if (i < 0)
        return s;
    // The entries refer to the family's own names without copying them. Their order is free, since
    // the opening brace is part of the mark: "{ET}" does not start with "{T}".
    const struct {
        QLatin1StringView segno;
        const QString &tabella;
    } segni[] = {{QLatin1StringView("{ET}"), f.tabEvaTest}, {QLatin1StringView("{ED}"), f.tabEvaDett},
                 {QLatin1StringView("{T}"), f.tabTes},      {QLatin1StringView("{D}"), f.tabDett},
                 {QLatin1StringView("{L}"), f.tabLiv}};
    QString r;
    r.reserve(s.size() + 64);
    // `da` is where the text not yet copied begins, `dopo` where the next search starts. In
    // "{T}.Anno = {D}.Anno" the first mark gives the header table and da = 3; the second, at 11,
    // copies the 8 characters ".Anno = ", gives the line table and sets da = 14; the tail ".Anno"
    // follows after the loop. For an unknown mark only `dopo` moves, so its brace is copied as
    // plain text.
    qsizetype da = 0;
    while (i >= 0) {
        const QStringView resto = QStringView(s).mid(i);
        qsizetype dopo = i + 1;
        for (const auto &x : segni)
            if (resto.startsWith(x.segno)) {
                r += QStringView(s).mid(da, i - da);
                r += x.tabella;
                da = dopo = i + x.segno.size();
                break;
            }
        i = s.indexOf(QLatin1Char('{'), dopo);
    }
    r += QStringView(s).mid(da);
    return r;
}

}  // namespace

// Answers the headers in one of three ways: the user's picks (pbJoinSel, whatever the year and
// number), one header by key (piAnno not 0), or those passing the filters of SqlWhereRun. No order
// is included; SqlOrderRun and SqlOrdineTestRun give the clauses for it.
QString SqlSelTestRun(const SelezioneRun &sel, bool pbJoinSel, int16_t piAnno, int32_t plNumRif)
{
    const FamigliaOrdini &f = *sel.famiglia;
    // Without a document type fixed for the run, each header's type names its own through
    // FattDocEvasione, so FattDocumenti is joined a second time to bring that type's description.
    const bool perTipo = sel.tipoDocEva.isEmpty();
    QString s = QStringLiteral("Select {T}.*, Monete.*,FattDocumenti.*, NoteFisse1.*,NoteFisse2.*,NoteFisse3.*"
                               ",PianoConti.Bolli, PianoConti.SpeseBan, PianoConti.StRifOrd"
                               ",PianoConti.Descrizione,PianoConti.PrezzoDDT,Pianoconti.RagDDT"
                               ",PianoConti.StRifCli,PianoConti.RagRB, PianoConti.FECodIPA, PianoConti.IndAmm, "
                               "PianoConti.DicIntenti, Pagamenti.NotaFissa, Pagamenti.FeBanca");
    if (perTipo)
        s += QStringLiteral(", FattDocumenti2.DoveStampoDesLung as Doc2DoveDesLung");
    // The brackets opened here are closed one by one by the joins below, the last of the six after
    // NoteFisse3. The second join on FattDocumenti needs a seventh, closed just before it. A join
    // added or removed must change this count too.
    s += QStringLiteral(" FROM ((((((");
    if (perTipo)
        s += QLatin1Char('(');
    if (pbJoinSel)
        s += QStringLiteral("({ET} left join {T} on {ET}.Anno = {T}.Anno"
                            " and {ET}.NumRif = {T}.NumRif) left join FattDocumenti");
    else
        s += QStringLiteral(" {T} left join FattDocumenti");
    s += QStringLiteral(" on {T}.FattDocumento = FattDocumenti.FattDocumento)"
                        " left join Monete on {T}.Moneta = Monete.Moneta)"
                        " left join Pagamenti on {T}.Pagamento = Pagamenti.Pagamento)"
                        " left join NoteFisse AS NoteFisse1  on {T}.NumNota1 = NoteFisse1.NotaFissa)"
                        " left join NoteFisse AS NoteFisse2  on {T}.NumNota2 = NoteFisse2.NotaFissa)"
                        " left join NoteFisse AS NoteFisse3  on {T}.NumNota3 = NoteFisse3.NotaFissa)"
                        " left join PianoConti on {T}.GruppoCli = PianoConti.Gruppo"
                        " and {T}.MastroCli = PianoConti.Mastro and {T}.ContoCli = PianoConti.Conto");
    if (perTipo)
        s += QStringLiteral(") left join FattDocumenti as FattDocumenti2"
                            " on FattDocumenti.FattDocEvasione = FattDocumenti2.FattDocumento");
    // The marks are replaced before the Where is added: from here on the text receives values,
    // which must not pass through tab().
    s = tab(s, f);
    if (pbJoinSel)
        s += tab(QStringLiteral(" Where {ET}.Utente = "), f) + testo(sel.utente) + tab(QStringLiteral(" and {ET}.Selez = "), f) +
             testo(QStringLiteral("S"));
    else if (piAnno != 0)
        s += tab(QStringLiteral(" Where {T}.Anno = "), f) + UtilLib.SqlVal(piAnno, 2) + tab(QStringLiteral(" and {T}.NumRif = "), f) +
             UtilLib.SqlVal(plNumRif, 3);
    else
        s += SqlWhereRun(sel);
    return s;
}

// The clause opens with " Where" and the later filters add " and ...", so the first two conditions
// must stay unconditional. A filter left empty, or a number bound of zero or less, adds nothing.
QString SqlWhereRun(const SelezioneRun &sel)
{
    const FamigliaOrdini &f = *sel.famiglia;
    const auto t = [&f](const char *p) { return tab(QLatin1String(p), f); };
    // In SQL a Null compared with <> is neither true nor false, and the row would be dropped; the
    // Is Null branch keeps headers whose Stato was never written.
    QString s = t(" Where ({T}.Stato <> ") + testo(QStringLiteral("E")) + t(" OR {T}.Stato Is Null) and {T}.DataRif <=") +
                data(Variant(sel.dataEvasione));
    // The two forms differ just in the headers with a Null Interno: the first takes them, the
    // second loses them through the comparison itself.
    if (sel.internoNulloAmmesso)
        s += t(" and ({T}.Interno <>") + testo(QStringLiteral("S")) + t(" OR {T}.Interno Is Null)");
    else
        s += t(" and {T}.Interno <>") + testo(QStringLiteral("S"));
    if (!sel.evACorrisp)
        s += t(" and (not ({T}.GruppoCli is null))");
    if (!sel.fattDoc.trimmed().isEmpty())
        s += t(" and {T}.FattDocumento =") + testo(sel.fattDoc);
    if (!vuoto(sel.moneta))
        s += t(" and {T}.Moneta =") + testo(sel.moneta);
    // The account is compared as one text made of its three parts, since bounds on each column
    // apart would cut out the wrong rows. With parts of 2, 2 and 3 characters and a range from
    // 1005900 to 2001100, account 1509500 lies inside, while its middle part 09 alone would fail
    // against the upper bound's 01.
    const QString cliente =
        DbConn.SqlConcatena(gsNomeConn, {t("{T}.GruppoCli"), t("{T}.MastroCli"), t("{T}.ContoCli")});
    // Splits the typed code and joins it again in the order of the columns above, so that both
    // sides of the comparison have the same form.
    const auto conto = [](const QString &codice) {
        QString g, m, c;
        DividiCodice(codice, g, m, c);
        return testo(g + m + c);
    };
    if (!vuoto(sel.cliDa))
        s += QStringLiteral(" and ") + cliente + QStringLiteral(" >=") + conto(sel.cliDa);
    if (!vuoto(sel.cliA))
        s += QStringLiteral(" and ") + cliente + QStringLiteral(" <=") + conto(sel.cliA);
    // A header enters when one of its lines not yet at "E" lies within the article range. Both
    // bounds are tested on the same line: for a range B to D, an order with the lines A and F is
    // left out, though A is below D and F is above B.
    if (!vuoto(sel.articoloDa) || !vuoto(sel.articoloA)) {
        s += t(" And EXISTS (Select {D}.* From {D} Where {D}.Anno = {T}.Anno"
               " AND {D}.NumRif = {T}.NumRif AND ({D}.StatoRiga <>") +
             testo(QStringLiteral("E")) + t(" OR {D}.StatoRiga IS NULL)");
        if (!vuoto(sel.articoloDa))
            s += t(" AND {D}.Articolo >= ") + testo(sel.articoloDa);
        if (!vuoto(sel.articoloA))
            s += t(" AND {D}.Articolo <= ") + testo(sel.articoloA);
        s += QLatin1Char(')');
    }
    const bool da = !vuota(sel.dataConsDa), a = !vuota(sel.dataConsA);
    // A header enters by its own delivery date or by that of one of its lines; here too both
    // bounds must hold on the same line. The outer brackets keep the "or" from undoing the filters
    // before it. A header taken by its own date may still give no line, as sqlDett tests the
    // lines' dates again.
    if (da || a) {
        s += QStringLiteral(" AND ((");
        if (da)
            s += t(" {T}.DataCons >=") + data(sel.dataConsDa);
        if (da && a)
            s += QStringLiteral(" and");
        if (a)
            s += t(" {T}.DataCons <=") + data(sel.dataConsA);
        s += t(" ) or Exists ( Select {D}.Anno From  {D} Where {T}.Anno = {D}.Anno AND {T}.NumRif = {D}.NumRif");
        if (da)
            s += t(" And {D}.DataCons >=") + data(sel.dataConsDa);
        if (a)
            s += t(" And {D}.DataCons <=") + data(sel.dataConsA);
        s += QStringLiteral("))");
    }
    if (!vuota(sel.dataRifDa))
        s += t(" and {T}.DataRif >=") + data(sel.dataRifDa);
    if (sel.numRifDa > 0)
        s += t(" and {T}.NumRif >=") + UtilLib.SqlVal(sel.numRifDa, 3);
    if (sel.numRifA > 0)
        s += t(" and {T}.NumRif <=") + UtilLib.SqlVal(sel.numRifA, 3);
    if (!vuota(sel.dataDocDa))
        s += t(" and {T}.DataDoc >=") + data(sel.dataDocDa);
    if (!vuota(sel.dataDocA))
        s += t(" and {T}.DataDoc <=") + data(sel.dataDocA);
    if (sel.numDocDa > 0)
        s += t(" and {T}.NumDoc >=") + UtilLib.SqlVal(sel.numDocDa, 3);
    if (sel.numDocA > 0)
        s += t(" and {T}.NumDoc <=") + UtilLib.SqlVal(sel.numDocA, 3);
    // The star is added before the pattern is converted and quoted, so it works as part of the
    // pattern and the typed text need only be the beginning of the description.
    if (!vuoto(sel.inDesc))
        s += QStringLiteral(" and ") +
             DbConn.SqlLike(gsNomeConn, t("{T}.Descrizione"), testo(Dialetto::modelloLike(sel.inDesc + QLatin1Char('*'))));
    return s;
}

// Sorts by customer and then by terms, so that headers agreeing in these fields follow one
// another; the number comes at the end, to settle the order among them.
QString SqlOrderRun(const SelezioneRun &sel)
{
    QString s = QStringLiteral(" Order by {T}.GruppoCli,{T}.MastroCli,{T}.ContoCli,{T}.MagazzProv");
    // With splitPay at 2 a difference in IvaSosp does not separate headers that are otherwise
    // alike.
    if (sel.splitPay != 2)
        s += QStringLiteral(",{T}.IvaSosp");
    s += QStringLiteral(",{T}.PrezziIvati,{T}.Iva,{T}.Pagamento,{T}.ScontoPag,{T}.Banca,{T}.RagSoc,{T}.IndSped"
                        ",{T}.IndirizzoSped,{T}.Vettore,{T}.Resa,{T}.Agente1,{T}.Agente2,{T}.Moneta,{T}.MagazzDest"
                        ",{T}.Contratto,{T}.CIG,{T}.CUP,{T}.ScoPagSuDett");
    // The place of the number decides whether PdcDicIntenti groups. For otherwise equal orders 7,
    // 8 and 9 with the values X, Y and X, the second form gives 7, 9, 8 and the first 7, 8, 9.
    s += sel.dicIntentiDopoNumero ? QStringLiteral(",{T}.NumRif,{T}.PdcDicIntenti")
                                  : QStringLiteral(",{T}.PdcDicIntenti,{T}.NumRif");
    return tab(s, *sel.famiglia);
}

QString SqlOrdineTestRun(const FamigliaOrdini &f, bool pbJoinSel)
{
    // With picks the keys come from the pick table, the left side of the join, whose columns are
    // filled even where no header matches.
    const QString &t = pbJoinSel ? f.tabEvaTest : f.tabTes;
    return DbConn.SqlOrdinaPer(gsNomeConn, {t + QStringLiteral(".Anno"), t + QStringLiteral(".NumRif")});
}

QString SqlOrdineDettRun(const FamigliaOrdini &f, bool manuale, bool livelli)
{
    // With picks the line and level keys are read from the pick row, which is there even when no
    // level row matches it; RigDet always comes from the line. Without `livelli` the level keys
    // are left out, as the level table is not in that select.
    const QString &riga = manuale ? f.tabEvaDett : f.tabDett;
    const QString &livello = manuale ? f.tabEvaDett : f.tabLiv;
    QStringList chiavi{f.tabDett + QStringLiteral(".RigDet"), riga + QStringLiteral(".RigLiv")};
    if (livelli)
        chiavi << livello + QStringLiteral(".Livello1") << livello + QStringLiteral(".Livello2");
    return DbConn.SqlOrdinaPer(gsNomeConn, chiavi);
}

namespace {

// Declared ahead because the two public functions come before its body.
QString sqlDett(const SelezioneRun &sel, int16_t piSegna, bool pbRipri, const Variant &pvAnno, const Variant &pvNumRif,
                const Variant &pvDataConsTes, bool pbControllo);

}  // namespace

// The value of piSegna chooses the statement: 1 and 2 set FlagStato to "4" on lines and on levels,
// 3 and 4 set it to "N" in the same way, and any other value gives the select. The conditions on
// the lines are built the same way for all of them, so what is marked follows the same filters as
// what is read.
QString SqlDettRun(const SelezioneRun &sel, int16_t piSegna, bool pbRipri, const Variant &pvAnno, const Variant &pvNumRif,
                   const Variant &pvDataConsTes)
{
    return sqlDett(sel, piSegna, pbRipri, pvAnno, pvNumRif, pvDataConsTes, false);
}

QString SqlDettControlloRun(const SelezioneRun &sel, const Variant &pvAnno, const Variant &pvNumRif,
                            const Variant &pvDataConsTes)
{
    // Zero and false give the same rows, in the same order, as SqlDettRun called with them; only
    // the columns are fewer.
    return sqlDett(sel, 0, false, pvAnno, pvNumRif, pvDataConsTes, true);
}

namespace {

QString sqlDett(const SelezioneRun &sel, int16_t piSegna, bool pbRipri, const Variant &pvAnno, const Variant &pvNumRif,
                const Variant &pvDataConsTes, bool pbControllo)
{
    // The condition is built first, with its marks already replaced and its values in place; then
    // either an update returns early or the select is put in front of it.
    const FamigliaOrdini &f = *sel.famiglia;
    const auto t = [&f](const char *p) { return tab(QLatin1String(p), f); };
    const bool livelli = sel.livelli;

    // Which lines: the header's, then those the step takes.
    QString cond = t("{D}.Anno = ") + UtilLib.SqlVal(pvAnno, 2) + t(" AND {D}.NumRif = ") + UtilLib.SqlVal(pvNumRif, 3);
    // With pbRipri the lines are found by the mark left on them, such as the "4" and "N" written
    // below. StatoRiga and the date and article ranges are not tested, so a change of those
    // filters cannot hide a marked line.
    const QString zero = testo(QStringLiteral("0"));
    if (pbRipri) {
        cond += t(" AND {D}.FlagStato <> ") + zero + t(" AND {D}.FlagStato <> '' AND not({D}.FlagStato is null)");
        // A line without size levels has no level row to test.
        if (livelli)
            cond += t(" AND ({L}.RigLiv IS NULL OR ({L}.FlagStato <> ") + zero +
                    t(" AND {L}.FlagStato <> '' AND not({L}.FlagStato is null)))");
        // The picks of other users are theirs.
        if (sel.manuale)
            cond += t(" AND {ED}.Utente = ") + testo(sel.utente);
    } else if (sel.manuale) {
        // A pick below zero is part of a return line to fulfil, as one above zero is of any line.
        cond += t(" AND {ED}.Utente = ") + testo(sel.utente) + t(" and ({ED}.ASaldo = ") + testo(QStringLiteral("S")) +
                t(" OR {ED}.QtaDaEva <>0 ) ");
    } else {
        // Only a run without picks tests the line's state and the ranges; with picks, the user's
        // choice of lines takes their place.
        cond += t(" AND ({D}.StatoRiga<>") + testo(QStringLiteral("E")) + t(" OR {D}.StatoRiga is NULL)");
        const bool da = !vuota(sel.dataConsDa), a = !vuota(sel.dataConsA);
        if (da || a) {
            // Lines without a delivery date follow the header's own date.
            bool senzaData = !pvDataConsTes.isNull() && !pvDataConsTes.isEmpty();
            // With a range of 1 to 10 March, a header dated 5 March lets its undated lines in,
            // while one dated 15 March fails the upper bound and keeps them out. A header without
            // a date keeps them out as well, since `senzaData` starts false.
            if (senzaData && da && pvDataConsTes.toDate() < sel.dataConsDa.toDate())
                senzaData = false;
            if (senzaData && a && pvDataConsTes.toDate() > sel.dataConsA.toDate())
                senzaData = false;
            cond += QStringLiteral(" And((");
            if (da)
                cond += t("{D}.DataCons >=") + data(sel.dataConsDa);
            if (da && a)
                cond += QStringLiteral(" And");
            if (a)
                cond += t(" {D}.DataCons <=") + data(sel.dataConsA);
            // Both endings close the two brackets opened above; the first adds the undated lines
            // inside the outer one, so that the "or" does not reach the other conditions.
            cond += senzaData ? t(" ) or {D}.DataCons IS NULL)") : QStringLiteral(" ))");
        }
        if (!vuoto(sel.articoloDa))
            cond += t(" AND {D}.Articolo >= ") + testo(sel.articoloDa);
        if (!vuoto(sel.articoloA))
            cond += t(" AND {D}.Articolo <= ") + testo(sel.articoloA);
    }

    // Ties a pick to its line, without the size levels; the update of levels adds those itself.
    const QString selDett = t("{ED}.Anno = {D}.Anno AND {ED}.NumRif = {D}.NumRif AND {ED}.RigLiv = {D}.RigLiv");
    if (piSegna == 1 || piSegna == 3) {
        const QString set = QStringLiteral("FlagStato = ") + testo(piSegna == 1 ? QStringLiteral("4") : QStringLiteral("N"));
        if (!sel.manuale)
            return t("UPDATE {D} SET ") + set + QStringLiteral(" WHERE ") + cond;
        // The condition names the pick table, which a plain update of the lines would not know, so
        // the update is made with a join.
        return DbConn.SqlAggiornaConJoin(gsNomeConn, f.tabDett, set, f.tabEvaDett, selDett + QStringLiteral(" AND ") + cond);
    }
    if (piSegna == 2 || piSegna == 4) {
        const QString set = QStringLiteral("FlagStato = ") + testo(piSegna == 2 ? QStringLiteral("4") : QStringLiteral("N"));
        // The line table is joined even without picks, because the condition is on its columns.
        QString join = t("{D}.Anno = {L}.Anno AND {D}.NumRif = {L}.NumRif AND {D}.RigLiv = {L}.RigLiv");
        QString altre = f.tabDett;
        if (sel.manuale) {
            altre = f.tabEvaDett + QStringLiteral(", ") + f.tabDett;
            // The level values are part of the match, so only the picked levels are marked: with
            // levels S, M and L on a line and one pick for M, just M changes. Tied by line alone,
            // that pick would mark all three.
            join = selDett + t(" AND {ED}.Anno = {L}.Anno AND {ED}.NumRif = {L}.NumRif AND {ED}.RigLiv = {L}.RigLiv"
                               " AND {ED}.Livello1 = {L}.Livello1 AND {ED}.Livello2 = {L}.Livello2");
        }
        // Level rows with an empty Livello1 are left unmarked.
        return DbConn.SqlAggiornaConJoin(gsNomeConn, f.tabLiv, set, altre,
                                         join + QStringLiteral(" AND ") + cond + QStringLiteral(" AND ") +
                                             DbConn.SqlLunghezza(gsNomeConn, t("{L}.Livello1")) + QStringLiteral(">0"));
    }

    QString s;
    // The checks before an order read these columns only: the rows are the same, each of them a
    // fifth as wide.
    const auto colonneControllo = [&] {
        // A check that starts to read another column needs it added here: the full select brings
        // it through the .* lists, this one does not.
        QString c = QStringLiteral("Select {D}.Anno, {D}.NumRif, {D}.RigDet, {D}.RigLiv, {D}.TipoRiga, {D}.Articolo,"
                                   " {D}.Qta, {D}.FatCon, {D}.ValUnitario, {D}.ValTotale, {D}.ValEuro, {D}.ValLire");
        if (livelli)
            c += QStringLiteral(", {L}.Livello1, {L}.Qta, {L}.FatCon, {L}.ValUnitario, {L}.ValTotale, {L}.ValEuro,"
                                " {L}.ValLire");
        c += QStringLiteral(", Articoli.ArtMag");
        if (sel.manuale)
            c += QStringLiteral(", {ED}.QtaDaEva");
        return c;
    };
    // The left joins keep a line without levels, as one row whose level fields are Null. With
    // picks the joins start from the pick table, but the condition on the line's Anno and NumRif
    // still drops a pick whose line is gone.
    if (livelli) {
        if (pbControllo) {
            s = colonneControllo();
        } else {
            s = QStringLiteral("Select {D}.*, {L}.*, Articoli.ArtMag, Articoli.PezziPerConf, TabIva.*");
            if (sel.manuale)
                s += QStringLiteral(",{ED}.*");
        }
        s += QStringLiteral(" from (");
        if (sel.manuale)
            s += QStringLiteral("(({ED} left join {D} on {ED}.Anno = {D}.Anno"
                                " and {ED}.NumRif = {D}.NumRif and {ED}.RigLiv = {D}.RigLiv)"
                                " left join {L} on {ED}.Anno = {L}.Anno "
                                " and {ED}.NumRif = {L}.NumRif  and {ED}.RigLiv = {L}.RigLiv "
                                " and {ED}.Livello1 = {L}.Livello1  and {ED}.Livello2 = {L}.Livello2) ");
        else
            s += QStringLiteral(" ({D} left join {L} on {D}.Anno = {L}.Anno "
                                " and {D}.NumRif = {L}.NumRif  and {D}.RigLiv = {L}.RigLiv) ");
    } else {
        if (pbControllo) {
            s = colonneControllo();
        } else {
            s = QStringLiteral("Select {D}.* , Articoli.ArtMag , Articoli.PezziPerConf, TabIva.*");
            if (sel.manuale)
                s += QStringLiteral(",{ED}.*");
        }
        s += QStringLiteral(" from(");
        if (sel.manuale)
            s += QStringLiteral(" ({ED} left join {D} on {ED}.Anno = {D}.Anno"
                                " and {ED}.NumRif = {D}.NumRif and {ED}.RigLiv = {D}.RigLiv)");
        else
            s += QStringLiteral(" {D}");
    }
    // Left joins again, so a line whose article or VAT code has no match, or is missing, still
    // comes through. The bracket closed after Articoli is the one opened with "from".
    s += QStringLiteral(" left join Articoli on {D}.Articolo = Articoli.Articolo)"
                        " left join TabIva on {D}.Iva = TabIva.Iva Where ");
    // Only `s` passes through tab(): the condition already holds values, and a mark inside an
    // article code would be replaced there.
    return tab(s, f) + cond + SqlOrdineDettRun(f, sel.manuale, livelli);
}

}  // namespace

namespace {

// The fixed parts of the rereads by key with the family's tables in place, built once for each
// family: the run rereads every line and level.
struct TestiRilettura {
    // Names without a final underscore are pieces of SQL, those of the keys ending just before a
    // value. Names with one are full column names, used to read the key from the lines' recordset
    // and, for the two levels, in the comparison as well.
    QString dSel, dNum, dRig, dAnno_, dNum_, dRig_;  // lines
    QString lSel, lNum, lRig, lRig_, l1_, l2_;        // levels
};

// Answers from the last family asked, then from the hash, and builds the texts only when both lack
// them. The reference is to the one static copy, which a call for another family overwrites, so a
// caller must not keep it across such a call. The statics are shared without a lock.
const TestiRilettura &testiRilettura(const FamigliaOrdini &f)
{
    // The family asked last, by its tables: a run asks for its own at every line and level.
    static QString ultimaDett, ultimaLiv;
    static TestiRilettura ultimi;
    if (!ultimaDett.isEmpty() && f.tabDett == ultimaDett && f.tabLiv == ultimaLiv)
        return ultimi;
    static QHash<QString, TestiRilettura> gia;
    // The two tables are enough as a key, because the texts contain no other mark than {D} and
    // {L}.
    const QString chiave = f.tabDett + QLatin1Char('|') + f.tabLiv;
    auto it = gia.constFind(chiave);
    if (it == gia.constEnd()) {
        const auto t = [&f](const char *p) { return tab(QLatin1String(p), f); };
        it = gia.insert(chiave, TestiRilettura{t("SELECT {D}.* From {D} WHERE {D}.Anno="), t(" AND {D}.NumRif="),
                                               t(" AND {D}.RigLiv="), t("{D}.Anno"), t("{D}.NumRif"), t("{D}.RigLiv"),
                                               t("SELECT {L}.* From {L} WHERE {L}.Anno="), t(" AND {L}.NumRif="),
                                               t(" AND {L}.RigLiv="), t("{L}.RigLiv"), t("{L}.Livello1"),
                                               t("{L}.Livello2")});
    }
    ultimaDett = f.tabDett;
    ultimaLiv = f.tabLiv;
    // A copy, so that the reference handed out does not depend on where the hash keeps its entries
    // when another family is added.
    ultimi = *it;
    return ultimi;
}

}  // namespace

namespace {

// The texts of the rereads with a "?" for each value of the key, built once for each family.
struct TestiRilettLegati {
    // The line's text is complete; that of the level stops after "AND ", because the comparison of
    // the two levels depends on whether their values are empty.
    QString dett, livPrefisso;
};

const TestiRilettLegati &testiRilettLegati(const FamigliaOrdini &f)
{
    static QHash<QString, TestiRilettLegati> gia;
    const QString chiave = f.tabDett + QLatin1Char('|') + f.tabLiv;
    auto it = gia.constFind(chiave);
    if (it == gia.constEnd()) {
        const auto t = [&f](const char *p) { return tab(QLatin1String(p), f); };
        it = gia.insert(chiave, TestiRilettLegati{t("SELECT {D}.* From {D} WHERE {D}.Anno=? AND {D}.NumRif=? AND {D}.RigLiv=?"),
                                                  t("SELECT {L}.* From {L} WHERE {L}.Anno=? AND {L}.NumRif=? AND {L}.RigLiv=? AND ")});
    }
    // This reference points into the hash, where adding another family may move the entry: it is
    // to be used or copied at once.
    return *it;
}

// A level's value compared as SqlUgualeTesto compares it: an empty one is an empty text or a Null.
void livelloLegato(QString &sql, ParametriSql &par, const QString &colonna, const Variant &valore)
{
    // Adds either a test without a parameter or one "?" with its value, so that marks and
    // parameters stay equal in number. The brackets hold the "or" together among the conditions
    // joined by AND.
    const Variant v = UtilLib.SqlPar(valore, 8);
    if (v.isNull()) {
        sql += QLatin1Char('(');
        sql += colonna;
        sql += QLatin1StringView(" IS NULL OR ");
        sql += colonna;
        sql += QLatin1StringView(" = '')");
        return;
    }
    // The literal's own text: without the characters a literal leaves out.
    par.push_back(Variant(UtilLibrary::TestoBenFormato(v.rawString())));
    sql += colonna;
    sql += QLatin1StringView(" = ?");
}

}  // namespace

QString ApriRilettDettRun(scDbRs &rs, const QString &psChiave, const QString &psRDet, const FamigliaOrdini &f)
{
    const TestiRilettura &t = testiRilettura(f);
    // The values must follow the order of the marks in the text: year, number, line. They are read
    // from the current row of psRDet, which has to be on the line wanted.
    ParametriSql par{UtilLib.SqlPar(rs.LeggiCampo(psRDet, t.dAnno_), 2), UtilLib.SqlPar(rs.LeggiCampo(psRDet, t.dNum_), 3),
                     UtilLib.SqlPar(rs.LeggiCampo(psRDet, t.dRig_), 3)};
    return rs.ApriRsPar(DbConn, gsNomeConn, psChiave, testiRilettLegati(f).dett, par);
}

QString ApriRilettLivRun(scDbRs &rs, const QString &psChiave, const QString &psRDet, const FamigliaOrdini &f)
{
    const TestiRilettura &t = testiRilettura(f);
    // The line's key is taken from the level table here, so the recordset must be one joined with
    // the levels. The narrow select of SqlDettControlloRun does not serve, as it has neither
    // {L}.RigLiv nor {L}.Livello2.
    ParametriSql par{UtilLib.SqlPar(rs.LeggiCampo(psRDet, t.dAnno_), 2), UtilLib.SqlPar(rs.LeggiCampo(psRDet, t.dNum_), 3),
                     UtilLib.SqlPar(rs.LeggiCampo(psRDet, t.lRig_), 3)};
    QString sql = testiRilettLegati(f).livPrefisso;
    // The two calls must stay in this order, as each may add a parameter. With Livello1 "42" and
    // an empty Livello2 the text ends in "Livello1 = ? AND (Livello2 IS NULL OR Livello2 = '')",
    // and `par` holds four values.
    livelloLegato(sql, par, t.l1_, rs.LeggiCampo(psRDet, t.l1_));
    sql += QLatin1StringView(" AND ");
    livelloLegato(sql, par, t.l2_, rs.LeggiCampo(psRDet, t.l2_));
    return rs.ApriRsPar(DbConn, gsNomeConn, psChiave, sql, par);
}

QString SqlRilettDettRun(scDbRs &rs, const QString &psRDet, const FamigliaOrdini &f)
{
    // Gives the same reread as ApriRilettDettRun, as a text with the key written in as literals,
    // for a caller that opens it itself.
    const TestiRilettura &t = testiRilettura(f);
    QString s;
    s.reserve(t.dSel.size() + 64);
    s += t.dSel;
    s += UtilLib.SqlVal(rs.LeggiCampo(psRDet, t.dAnno_), 2);
    s += t.dNum;
    s += UtilLib.SqlVal(rs.LeggiCampo(psRDet, t.dNum_), 3);
    s += t.dRig;
    s += UtilLib.SqlVal(rs.LeggiCampo(psRDet, t.dRig_), 3);
    return s;
}

QString SqlRilettLivRun(scDbRs &rs, const QString &psRDet, const FamigliaOrdini &f)
{
    const TestiRilettura &t = testiRilettura(f);
    QString s;
    s.reserve(t.lSel.size() + 160);
    s += t.lSel;
    s += UtilLib.SqlVal(rs.LeggiCampo(psRDet, t.dAnno_), 2);
    s += t.lNum;
    s += UtilLib.SqlVal(rs.LeggiCampo(psRDet, t.dNum_), 3);
    s += t.lRig;
    s += UtilLib.SqlVal(rs.LeggiCampo(psRDet, t.lRig_), 3);
    s += QLatin1StringView(" AND ");
    // SqlUgualeTesto takes the place of a plain "=", which would not find a level stored as Null;
    // livelloLegato does the same for the bound form, and the two must keep agreeing on what an
    // empty level matches.
    s += UtilLib.SqlUgualeTesto(t.l1_, rs.LeggiCampo(psRDet, t.l1_));
    s += QLatin1StringView(" AND ");
    s += UtilLib.SqlUgualeTesto(t.l2_, rs.LeggiCampo(psRDet, t.l2_));
    return s;
}
