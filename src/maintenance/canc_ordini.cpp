/*
 * Builds the SQL that finds, checks and deletes orders and quotes, and runs the deletion as one
 * transaction. A family entry supplies the document tables, so the same code serves purchases,
 * sales and quotes. FiltroCancellazione turns the ranges into a Where text on the header, which
 * CancellaOrdini splices into its four DELETE statements; both must be given the same family and
 * years. SqlOrfani ignores the ranges: its caller opens the query and may hand the recordset to
 * StampaOrfani.
 */
#include "maintenance/canc_ordini.h"

#include "commitments/com_lock.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/ui/stampante.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

// The table is built on the first call and lasts until the program ends, so references to its
// entries stay valid. An entry's position is its public index.
const std::array<FamigliaOrdini, 3> &famiglie()
{
    static const std::array<FamigliaOrdini, 3> f{{
        {QStringLiteral("OrdAcqTes"), QStringLiteral("OrdAcqDett"), QStringLiteral("OrdAcqLiv"),
         QStringLiteral("OrdAcqSpese"), QStringLiteral("A"), QStringLiteral("degli ordini di acquisto"),
         QStringLiteral("Ci sono degli Ordini in elaborazione")},
        {QStringLiteral("OrdVenTest"), QStringLiteral("OrdVenDett"), QStringLiteral("OrdVenLiv"),
         QStringLiteral("OrdVenSpese"), QStringLiteral("O"), QStringLiteral("degli ordini di vendita"),
         QStringLiteral("Ci sono degli Ordini in elaborazione")},
        {QStringLiteral("PreVenTest"), QStringLiteral("PreVenDett"), QStringLiteral("PreVenLiv"),
         QStringLiteral("PreVenSpese"), QStringLiteral("P"), QStringLiteral("dei preventivi"),
         QStringLiteral("Ci sono dei Preventivi in elaborazione")},
    }};
    return f;
}

bool pieno(const QString &testo) { return !testo.trimmed().isEmpty(); }

// One bound of a range: " and <header>.<column> >=" (or "<=") and the value's literal.
void aggiungiLimite(QString &sql, const QString &testata, const QString &colonna, const char *operatore,
                    const QString &valore, int tipo)
{
    // A blank bound adds nothing and leaves that side of the range open.
    if (!pieno(valore))
        return;
    sql += QStringLiteral(" and ") + testata + QLatin1Char('.') + colonna + QLatin1Char(' ') +
           QLatin1String(operatore) + QLatin1Char(' ') + UtilLib.SqlVal(Variant(valore.trimmed()), tipo);
}

// The condition that ties a row of a table to its header by year and number.
QString legameTestata(const FamigliaOrdini &f, const QString &tabella)
{
    // Has no leading or trailing keyword, because it serves both as a join's ON condition and
    // after an AND.
    return f.testata + QStringLiteral(".NumRif = ") + tabella + QStringLiteral(".NumRif AND ") + f.testata +
           QStringLiteral(".Anno = ") + tabella + QStringLiteral(".Anno");
}

struct ImpaginazioneOrfani {
    QString titolo;
    QString terzaIntestazione;
    QString terzaColonna;  // column of the checked table printed third
};

ImpaginazioneOrfani impaginazione(const FamigliaOrdini &f, ControlloOrfani c)
{
    switch (c) {
    case ControlloOrfani::DettagliSenzaTestata:
        return {QStringLiteral("Elenco dei dettagli ") + f.testoTipo + QStringLiteral(" senza Testata"),
                QStringLiteral("Cod. articolo"), f.dettaglio + QStringLiteral(".Articolo")};
    case ControlloOrfani::SpeseSenzaTestata:
        // A charge row has no article: what identifies it in its order is its charge code, and
        // the column is headed as such.
        return {QStringLiteral("Elenco delle spese senza Testata"), QStringLiteral("Cod. spesa"),
                f.spese + QStringLiteral(".Spesa")};
    case ControlloOrfani::LivelliSenzaDettaglio:
        return {QStringLiteral("Elenco delle righe di Livelli ") + f.testoTipo +
                    QStringLiteral(" senza il Dettaglio corrispondente"),
                QStringLiteral("Rig. Liv."), f.livelli + QStringLiteral(".RigLiv")};
    }
    return {};
}

// Must name the table that SqlOrfani puts in %1 for the same check: StampaOrfani reads the fields
// as that table's .Anno and .NumRif.
QString tabellaControllata(const FamigliaOrdini &f, ControlloOrfani c)
{
    switch (c) {
    case ControlloOrfani::DettagliSenzaTestata:
        return f.dettaglio;
    case ControlloOrfani::SpeseSenzaTestata:
        return f.spese;
    case ControlloOrfani::LivelliSenzaDettaglio:
        return f.livelli;
    }
    return {};
}

void intestazioni(Stampante &p, const ImpaginazioneOrfani &imp)
{
    // Scale and font are set again with the headings after a page change. The stops at 20 and 40
    // must match those of the rows in StampaOrfani.
    p.ScalaMillimetri();
    p.ImpostaDimFont(10);
    p.Stampa(imp.titolo);
    p.Stampa(QStringLiteral("Anno"), false);
    p.ImpostaCurrentX(20);
    p.Stampa(QStringLiteral("N. Rif."), false);
    p.ImpostaCurrentX(40);
    p.Stampa(imp.terzaIntestazione);
}

QString testoCampo(scDbRs &rs, const QString &chiave, const QString &campo)
{
    return rs.LeggiCampo(chiave, campo).toString();
}

}  // namespace

// at() throws std::out_of_range outside 0 to 2; a negative index becomes a huge size_t and is
// refused too.
const FamigliaOrdini &famigliaOrdini(int indice) { return famiglie().at(std::size_t(indice)); }

// The two year conditions are written even when all else is blank, so the Where has a condition
// after it and later parts can simply be appended with an and. With only numRifDa filled and
// soloEvasi false, the text holds three conditions: first year, last year and NumRif >=.
QString FiltroCancellazione(const FamigliaOrdini &f, const RangeCancellazione &r)
{
    const QString &t = f.testata;
    QString sql = QStringLiteral(" Where ") + t + QStringLiteral(".Anno >= ") + UtilLib.SqlVal(Variant(r.annoDa), 2) +
                  QStringLiteral(" and ") + t + QStringLiteral(".Anno <= ") + UtilLib.SqlVal(Variant(r.annoA), 2);
    aggiungiLimite(sql, t, QStringLiteral("DataRif"), ">=", r.dataRifDa, 7);
    aggiungiLimite(sql, t, QStringLiteral("DataRif"), "<=", r.dataRifA, 7);
    aggiungiLimite(sql, t, QStringLiteral("NumRif"), ">=", r.numRifDa, 3);
    aggiungiLimite(sql, t, QStringLiteral("NumRif"), "<=", r.numRifA, 3);
    aggiungiLimite(sql, t, QStringLiteral("DataDoc"), ">=", r.dataDocDa, 7);
    aggiungiLimite(sql, t, QStringLiteral("DataDoc"), "<=", r.dataDocA, 7);
    aggiungiLimite(sql, t, QStringLiteral("NumDoc"), ">=", r.numDocDa, 3);
    aggiungiLimite(sql, t, QStringLiteral("NumDoc"), "<=", r.numDocA, 3);
    if (r.soloEvasi)
        sql += QStringLiteral(" and ") + t + QStringLiteral(".Stato = ") + UtilLib.SqlVal(Variant(QStringLiteral("E")), 8);
    return sql;
}

// The LEFT JOIN fills the parent's columns with NULL where none matches. Anno is part of the join,
// so a matched parent cannot have it NULL: a line of order 15 of 2023 comes back only if header 15
// of 2023 is missing. Rows of every year are searched.
QString SqlOrfani(const FamigliaOrdini &f, ControlloOrfani c)
{
    switch (c) {
    case ControlloOrfani::DettagliSenzaTestata:
        return QStringLiteral("SELECT %1.* FROM %1 LEFT JOIN %2 ON (%1.NumRif = %2.NumRif) AND (%1.Anno = %2.Anno) "
                              "WHERE %2.Anno IS NULL")
            .arg(f.dettaglio, f.testata);
    case ControlloOrfani::SpeseSenzaTestata:
        return QStringLiteral("SELECT %1.* FROM %1 LEFT JOIN %2 ON (%1.NumRif = %2.NumRif) AND (%1.Anno = %2.Anno) "
                              "WHERE %2.Anno IS NULL")
            .arg(f.spese, f.testata);
    case ControlloOrfani::LivelliSenzaDettaglio:
        return QStringLiteral("SELECT %1.* FROM %1 LEFT JOIN %2 ON (%1.RigLiv = %2.RigLiv) AND (%1.NumRif = %2.NumRif) "
                              "AND (%1.Anno = %2.Anno) WHERE %2.Anno IS NULL ORDER BY %1.Anno, %1.NumRif, %1.RigLiv")
            .arg(f.livelli, f.dettaglio);
    }
    return {};
}

QString DomandaOrfani(ControlloOrfani c)
{
    switch (c) {
    case ControlloOrfani::DettagliSenzaTestata:
        return QStringLiteral("Ci sono dei dettagli senza Testata");
    case ControlloOrfani::SpeseSenzaTestata:
        return QStringLiteral("Ci sono delle spese senza Testata");
    case ControlloOrfani::LivelliSenzaDettaglio:
        return QStringLiteral("Ci sono delle righe di Livelli  senza il Dettaglio corrispondente");
    }
    return {};
}

void StampaOrfani(const FamigliaOrdini &f, ControlloOrfani c, scDbRs &rs, const QString &chiave)
{
    Stampante &p = Stampante::sistema();
    const ImpaginazioneOrfani imp = impaginazione(f, c);
    const QString tabella = tabellaControllata(f, c);
    try {
        intestazioni(p, imp);
        while (!rs.FineRs(chiave)) {
            // Room for two text lines is required before a row is printed. With a printable height
            // of 280 and a text height of 4, a row at 272 still fits (280 is not above 280), while
            // one at 273 starts a new page.
            if (p.CurrentY() + 2 * p.AltezzaTesto(QStringLiteral("WW")) > p.AltezzaStampabile()) {
                p.NuovaPagina();
                intestazioni(p, imp);
            }
            p.Stampa(testoCampo(rs, chiave, tabella + QStringLiteral(".Anno")), false);
            p.ImpostaCurrentX(20);
            p.Stampa(testoCampo(rs, chiave, tabella + QStringLiteral(".NumRif")), false);
            p.ImpostaCurrentX(40);
            p.Stampa(testoCampo(rs, chiave, imp.terzaColonna));
            rs.ProssimoRec(chiave);
        }
        p.FineDocumento();
    } catch (...) {
        // Half a list must not stay queued for the next document.
        p.Annulla();
        throw;
    }
}

int16_t AnnoConLock(const FamigliaOrdini &f, int16_t annoDa, int16_t annoA)
{
    // The counter is an int so that it can pass an annoA of 32767 without overflow. If annoDa is
    // after annoA, no year is tested and the answer is 0.
    for (int anno = annoDa; anno <= annoA; ++anno)
        if (EsisteLockTipo(int16_t(anno), f.tipoLock))
            return int16_t(anno);
    return 0;
}

bool CancellaOrdini(const FamigliaOrdini &f, const QString &filtro, int16_t annoDa, int16_t annoA)
{
    // In the levels statement %4 is the ON condition and %5 the filter, whose own Where closes it;
    // the AND after it ties the subquery to the row being deleted. The join needs the line to
    // exist, so a level without its line is not touched here.
    const QString &t = f.testata;
    // Every statement chooses its rows through the header, so levels go before their lines and
    // the headers last; each is written as a DELETE with EXISTS, which both engines run.
    const QString livelli = QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 INNER JOIN %3 ON %4 %5 "
                                           "AND %3.RigLiv = %1.RigLiv AND %3.NumRif = %1.NumRif AND %3.Anno = %1.Anno)")
                                .arg(f.livelli, t, f.dettaglio, legameTestata(f, f.dettaglio), filtro);
    const QString dettagli = QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 %3 AND %4)")
                                 .arg(f.dettaglio, t, filtro, legameTestata(f, f.dettaglio));
    const QString spese = QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 %3 AND %4)")
                              .arg(f.spese, t, filtro, legameTestata(f, f.spese));
    const QString testate = QStringLiteral("DELETE FROM %1 %2").arg(t, filtro);

    DbConn.IniziaTransazione(gsNomeConn);
    try {
        // A run that takes its lock from now on waits for this transaction to end.
        DbConn.BloccaScritture(gsNomeConn, QStringLiteral("LockGest"));
        // This test must follow BloccaScritture: made earlier, a run could take its lock between
        // the test and the first DELETE. The rollback on refusal also ends the hold on LockGest.
        if (AnnoConLock(f, annoDa, annoA) != 0) {
            DbConn.AnnullaTransazione(gsNomeConn);
            return false;
        }
        for (const QString &sql : {livelli, dettagli, spese, testate})
            DbConn.EseguiSql(gsNomeConn, sql);
        DbConn.ConfermaTransazione(gsNomeConn);
        return true;
    } catch (...) {
        // The rollback goes through ErroriIgnorati so that the error rethrown below is the one
        // that stopped the deletion, not one from the rollback.
        ErroriIgnorati err;
        err([] { DbConn.AnnullaTransazione(gsNomeConn); });
        throw;
    }
}
