/*
 * Posts the rows of an order to the commitments, or takes them off, one at a time through
 * AggRigaOrdinato. AggiornaImpegni and DisaggiornaImpegni open the order header, read the
 * bill-of-materials causal from it, then build for each row a list of steps, from the start of a
 * transaction to the move to the next row, and hand it to EseguiRigaConRiprova. As the transaction
 * covers one row, a run stopped halfway keeps the rows already committed. ImpegniRigheAperte posts
 * directly, without steps, transactions or progress. The queries are shared by these paths, the
 * progress object and the error display by all runs.
 */
#include "commitments/impegni.h"

#include "commitments/errore_ord.h"
#include "commitments/ordinato.h"
#include "commitments/riprova_riga.h"
#include "common/contesto.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "startup/avvio_globali.h"
#include "startup/frm_in_elab.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

std::unique_ptr<AvanzElab> goInElabOrd;

AvanzElab &CreaInElabOrd()
{
    // Made at the first call and then reused: both drivers report through this one object, and
    // avviaAvanzamento starts it again for each run.
    if (!goInElabOrd)
        goInElabOrd = std::make_unique<AvanzElab>();
    return *goInElabOrd;
}

namespace {

// The bill-of-materials causal's warehouse comes from the causal's second row in the header
// query; it gets a label of its own, as the order's causal has a column of the same name.
const QString kMagCompDiBa = QStringLiteral("MagScaricoCompDiBa");

DisplayErrAgg &displayErr()
{
    // A local static is built at the first call, so impostaGestoreErrAggOrd can be called during
    // start-up without depending on the order in which globals are built.
    static DisplayErrAgg d;
    return d;
}

// Any text other than "D" or "d", the empty one included, counts as a level row; the choices of
// table and query below follow from this test.
bool dettaglio(const QString &tipoRiga) { return tipoRiga.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0; }

QString descrTipoRiga(const QString &tipoRiga)
{
    return dettaglio(tipoRiga) ? QStringLiteral("Righe di dettaglio") : QStringLiteral("Righe dei livelli");
}

// What one driver call shares between its rows.
struct Corsa {
    // References, not copies: the drivers build this object before they open the rows, and the key
    // they then write must be seen here by the posting step and by the error display. The caller's
    // piErrore is likewise read and changed in place.
    scDbRs &rs;
    QString &chiaveTes;
    QString &chiaveRighe;
    QString tipoRiga;
    bool avanzFrm;
    int16_t &piErrore;
    QString etichetta;
    QString titoloErrore;
    QString cauDiBa, magComp;
};

void avviaAvanzamento(const Corsa &c, long totale, const QString &titolo)
{
    AvanzElab &a = CreaInElabOrd();
    if (c.avanzFrm)
        a.AvviaConFrm(FrmInElab::istanza(), totale, c.etichetta, 0, true, true, 16, titolo, 2, true);
    else
        a.Avvia(totale, c.etichetta, 0, true, true, 16, titolo, 2, true);
}

RiprovaRiga regole(Corsa &c, bool modificatiDopoIncremento)
{
    RiprovaRiga r;
    r.avanz = &CreaInElabOrd();
    r.etichetta = c.etichetta;
    r.modificatiDopoIncremento = modificatiDopoIncremento;
    // The caller's piErrore decides what happens. With -2 the error number is stored in it and the
    // answer is true, with no window; with 0 the error window shows the row and the answer is
    // false; with another value the answer is false and nothing is shown. The function keeps a
    // reference to the Corsa, which must therefore outlive the rules returned here.
    r.altroErrore = [&c](const VbError &e) {
        const long numero = UtilLib.NumErrore(e.numero());
        if (c.piErrore == -2) {
            c.piErrore = int16_t(numero);
            return true;
        }
        if (c.piErrore == 0)
            MostraErrAggOrd(QStringLiteral("Errore (") + QString::number(numero) + QStringLiteral(") ") +
                                e.descrizione(),
                            c.titoloErrore, c.rs, c.chiaveTes, c.chiaveRighe, dettaglio(c.tipoRiga) ? gsTabDett : gsTabLiv);
        return false;
    };
    return r;
}

void leggiCausali(Corsa &c)
{
    // The header stays on the same order for the whole run, so these two values are read once
    // before the rows and passed along with each of them.
    c.cauDiBa = c.rs.LeggiCampo(c.chiaveTes, QStringLiteral("MagCausali.MagCausaleDiBa")).text();
    c.magComp = c.rs.LeggiCampo(c.chiaveTes, kMagCompDiBa).text();
}

void postaRiga(Corsa &c, const QString &modo, bool tabReali, const QString &tabRiga)
{
    // A row whose Articolo is Null posts nothing, but its remaining steps still run: it is marked,
    // moved or deleted like the others.
    if (!c.rs.LeggiCampoNull(c.chiaveRighe, tabRiga + QStringLiteral(".Articolo")).isNull())
        AggRigaOrdinato(modo, tabReali, c.rs, c.chiaveTes, c.chiaveRighe, c.tipoRiga, c.cauDiBa, c.magComp, -1);
}

// The copy of a staging row into the real table failed: the call ends with this number.
struct CopiaFallita {
    long numero;
};

void chiudiSenzaErrori(scDbRs &rs, const QString &k)
{
    // Used for clean-up after a run: an error raised by the close must not replace the result the
    // driver is about to return.
    ErroriIgnorati e;
    e([&] { rs.ChiudiRs(k); });
}

// The last steps of a row kept where it is, after its posting: the row gets its FlagStato, the
// transaction is committed, and the run goes on to the next row.
void passiInPosto(std::vector<std::function<void()>> &passi, scDbRs &rs, const QString &chiave,
                  const QString &flagStato)
{
    // FlagStato is written in the same transaction as the posting, so a row cannot be committed as
    // marked without its commitments, or the reverse. The move to the next row comes after the
    // commit, since it changes no data. The steps hold references to the arguments, so the caller
    // must pass objects that live until the steps have run, not temporaries.
    passi.push_back([&] { rs.ModificaRec(chiave); });
    passi.push_back([&] { rs.ScriviCampo(chiave, QStringLiteral("FlagStato"), flagStato); });
    passi.push_back([&] { rs.AggiornaRec(chiave); });
    passi.push_back([] { ConfermaTrans(); });
    passi.push_back([&] { rs.ProssimoRec(chiave); });
}

}  // namespace

void impostaGestoreErrAggOrd(GestoreErrAggOrd gestore) { displayErr().imposta(std::move(gestore)); }

void MostraErrAggOrd(const Variant &pvTesto, const Variant &pvTitolo, scDbRs &poRs, const QString &psRsTes,
                     const QString &pvRsRighe, const QString &psTabRighe)
{
    DatiErrAggOrd d;
    d.titolo = pvTitolo.text();
    d.messaggio = pvTesto.text();
    const auto tes = [&](const char *campo) { return poRs.LeggiCampo(psRsTes, QString::fromLatin1(campo)); };
    const auto riga = [&](const char *campo) {
        return poRs.LeggiCampo(pvRsRighe, psTabRighe + QLatin1Char('.') + QString::fromLatin1(campo));
    };
    // The index is the window's field number divided by ten: campi[12], for example, is field 120,
    // captioned "Importo", and takes the row's ValTotale. The indexes skipped here are the fields
    // that stay empty.
    d.campi[1] = tes("NumRif").text();
    d.campi[2] = tes("DataRif").text();
    // Without an account the customer is shown by company name; otherwise by group, ledger and
    // account, each followed by a slash, as in "1/20/305/".
    d.campi[3] = UtilLib.ValVuoto(tes("ContoCli"))
                     ? tes("RagSocCli").text()
                     : tes("GruppoCli").text() + QLatin1Char('/') + tes("MastroCli").text() + QLatin1Char('/') +
                           tes("ContoCli").text() + QLatin1Char('/');
    d.campi[6] = tes("Listino").text();
    d.campi[7] = tes("Moneta").text();
    d.campi[8] = ImportoErrAgg(tes("Cambio"));
    d.campi[9] = riga("Articolo").text();
    d.campi[10] = QtaErrAgg(riga("Qta"));
    d.campi[12] = ImportoErrAgg(riga("ValTotale"));
    d.campi[14] = ImportoErrAgg(riga("ValLire"));
    d.campi[15] = ImportoErrAgg(riga("ValEuro"));
    displayErr().mostra(d);
}

namespace {

// The order header with its document type, its causal and its bill-of-materials causal's
// warehouse; year and number bound as "?".
QString sqlTestOrd()
{
    // MagCausali is joined twice, the second time under an alias, to reach the causal named by the
    // first one's MagCausaleDiBa. The joins are all left joins, so an order without a document
    // type or causal still gives its header row, with those columns Null. Callers must bind the
    // year first and the number second.
    const QString &t = gsTabTes;
    return QStringLiteral("Select ") + t +
                        QStringLiteral(".*,FattDocumenti.*,MagCausali.*, MagCausaliDiba.MagScaricoComp AS ") +
                        kMagCompDiBa + QStringLiteral(" FROM (((") + t + QStringLiteral(" LEFT JOIN FattDocumenti ON ") +
                        t + QStringLiteral(".FattDocumento = FattDocumenti.FattDocumento)") +
                        QStringLiteral(" LEFT JOIN MagCausali") +
                        QStringLiteral(" ON FattDocumenti.MagCausale = MagCausali.MagCausale)") +
                        QStringLiteral(" LEFT JOIN MagCausali as MagCausaliDiba") +
                        QStringLiteral(" ON MagCausaliDiba.MagCausale = MagCausali.MagCausaleDiBa)") +
                        QStringLiteral(" Where ") + t + QStringLiteral(".Anno = ? And ") + t +
                        QStringLiteral(".NumRif = ?");
}

}  // namespace

int32_t ApriTestOrd(int16_t piAnno, int32_t plNumRif, scDbRs &poRs, QString &psRsTes)
{
    // A key already filled is taken as the header of this order and is not checked against the
    // year and number, so a caller moving to another order must empty it first. The drivers do not
    // close the header: it stays open under the caller's key.
    if (!psRsTes.trimmed().isEmpty())
        return 0;
    const QString sql = sqlTestOrd();
    try {
        psRsTes = poRs.ApriRsPar(DbConn, gsNomeConn, QString(), sql,
                                 {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)}, TipoRs::Modificabile);
    } catch (const VbError &e) {
        // The user has been told by the time the number is returned, so the drivers just pass it
        // on. The key stays empty, and a later call tries the opening again.
        MsgErrfrm(e.descrizione(), int32_t(UtilLib.NumErrore(e.numero())));
        return int32_t(UtilLib.NumErrore(e.numero()));
    }
    return 0;
}

namespace {

// The rows' query with its keys written as literals, or as "?" whose values go to par.
QString sqlRigheOrd(int16_t piAnno, int32_t plNumRif, const QString &psTipoRiga, const QString &psTabDett,
                    const QString &psTabLiv, const Variant &pvFlagStato, ParametriSql *par)
{
    // Without par each value is written into the text as a literal; with par it is added to the
    // list and a "?" takes its place. One builder for both forms keeps the literal and the
    // prepared query from drifting apart.
    const auto valore = [&](const Variant &v, int tipo) {
        if (!par)
            return UtilLib.SqlVal(v, tipo);
        par->push_back(UtilLib.SqlPar(v, tipo));
        return QStringLiteral("?");
    };
    const QString &d = psTabDett;
    const QString &l = psTabLiv;
    const QString colonne = QStringLiteral(", Articoli.LivGruppo1, Articoli.ArtMag, Articoli.FlagLivLis, Articoli.DistBase") +
                            QStringLiteral(", Tabiva.Aliquota");
    QString sql;
    if (dettaglio(psTipoRiga)) {
        sql = QStringLiteral("Select ") + d + QStringLiteral(".*") + colonne + QStringLiteral(" from ") +
              QStringLiteral("(") + d + QStringLiteral(" Left Join Articoli") + QStringLiteral(" ON (") + d +
              QStringLiteral(".Articolo = Articoli.Articolo))");
    } else {
        // Level rows are reached through the detail rows with the same year, number and RigLiv,
        // which supply the article. A level without a detail row is therefore not returned, and
        // the conditions further down can name the detail table for both kinds of row.
        sql = QStringLiteral("Select ") + l + QStringLiteral(".*, ") + d + QStringLiteral(".Articolo") + colonne +
              QStringLiteral(" from ") + QStringLiteral(" ((") + l + QStringLiteral(" Inner Join ") + d +
              QStringLiteral(" ON (") + d + QStringLiteral(".NumRif = ") + l + QStringLiteral(".NumRif)") +
              QStringLiteral(" AND (") + d + QStringLiteral(".Anno = ") + l + QStringLiteral(".Anno)") +
              QStringLiteral(" AND (") + d + QStringLiteral(".RigLiv = ") + l + QStringLiteral(".RigLiv)") +
              QStringLiteral(") Left Join Articoli") + QStringLiteral(" ON (") + d +
              QStringLiteral(".Articolo = Articoli.Articolo))");
    }
    sql += QStringLiteral(" Left Join Tabiva") + QStringLiteral(" ON ") + d + QStringLiteral(".Iva = TabIva.Iva") +
           QStringLiteral(" Where ") + d + QStringLiteral(".Anno = ");
    // One value at a time: the values go to par in the order of their "?".
    sql += valore(piAnno, 2) + QStringLiteral(" AND ") + d + QStringLiteral(".NumRif = ");
    sql += valore(plNumRif, 3);
    // Only a missing argument leaves the filter out. The state tested is the detail row's, for
    // levels too: with "I", a level is returned when its detail row is marked "I".
    if (!pvFlagStato.isMissing())
        sql += QStringLiteral(" AND ") + d + QStringLiteral(".FlagStato = ") + valore(pvFlagStato, 8);
    return sql;
}

// The rows of an order, opened editable with their keys bound (one prepared query for every order).
QString apriRigheOrd(scDbRs &rs, int16_t anno, int32_t numRif, const QString &tipoRiga, const QString &tabDett,
                     const QString &tabLiv, const Variant &flagStato = Variant::missing())
{
    ParametriSql par;
    const QString sql = sqlRigheOrd(anno, numRif, tipoRiga, tabDett, tabLiv, flagStato, &par);
    return rs.ApriRsPar(DbConn, gsNomeConn, QString(), sql, par, TipoRs::Modificabile);
}

}  // namespace

QString PrepSqlRigheOrd(int16_t piAnno, int32_t plNumRif, const QString &psTipoRiga, const QString &psTabDett,
                        const QString &psTabLiv, const Variant &pvFlagStato)
{
    // The text ends inside its Where clause, and ImpegniRigheAperte relies on that to append more
    // AND conditions; an Order By added at the end would break it.
    return sqlRigheOrd(piAnno, plNumRif, psTipoRiga, psTabDett, psTabLiv, pvFlagStato, nullptr);
}

QString PrepSqlVuoto(const QString &psTipoRiga, const QString &psTabDett, const QString &psTabLiv)
{
    // Year -1 is there to match no order: the result has the real table's columns and no rows, and
    // AggiornaImpegni uses it as the target for copied staging rows.
    const QString &x = dettaglio(psTipoRiga) ? psTabDett : psTabLiv;
    return QStringLiteral("Select ") + x + QStringLiteral(".* from ") + x + QStringLiteral(" Where ") + x +
           QStringLiteral(".Anno = -1");
}

// Posts the rows with mode "A" and returns 0, or the number of the error that ended the run. With
// pbDaApp the rows come from the staging tables, and each one is posted, copied to the real table
// and deleted from staging in one transaction. Otherwise they are posted where they are and
// receive psFlagStato.
int32_t AggiornaImpegni(int16_t piAnno, int32_t plNumRif, scDbRs &poRs, const QString &psTipoRiga, bool pbAvanzFrm,
                        QString &psRsTes, QString &psRsRighe, bool pbDaApp, const QString &psFlagStato,
                        int16_t &piErrore, bool pbSoloI)
{
    if (const int32_t n = ApriTestOrd(piAnno, plNumRif, poRs, psRsTes); n > 0)
        return n;
    // Every row posted reads the same company parameters.
    comune::ParametriFissati parametri;
    Corsa c{poRs, psRsTes, psRsRighe, psTipoRiga, pbAvanzFrm, piErrore,
            QStringLiteral("Aggiornamento Impegni in corso: ") + descrTipoRiga(psTipoRiga),
            QStringLiteral("Errore durante l'Aggiornamento"), {}, {}};
    const QString tabRiga = dettaglio(psTipoRiga) ? (pbDaApp ? gsTabDettApp : gsTabDett)
                                                  : (pbDaApp ? gsTabLivApp : gsTabLiv);
    bool righeNostre = false;
    QString chiaveCopia;
    int32_t esito = 0;
    try {
        leggiCausali(c);
        if (psRsRighe.trimmed().isEmpty()) {
            // pbSoloI, which limits the run to rows marked "I", counts only here: it has no effect
            // on staging rows or on a recordset the caller has already opened.
            psRsRighe = pbDaApp ? apriRigheOrd(poRs, piAnno, plNumRif, psTipoRiga, gsTabDettApp, gsTabLivApp)
                        : pbSoloI
                            ? apriRigheOrd(poRs, piAnno, plNumRif, psTipoRiga, gsTabDett, gsTabLiv, QStringLiteral("I"))
                            : apriRigheOrd(poRs, piAnno, plNumRif, psTipoRiga, gsTabDett, gsTabLiv);
            // Only rows opened here are closed at the end and their key emptied. A recordset
            // passed in by the caller is taken from its first row, wherever it stood, and is left
            // open.
            righeNostre = true;
        } else {
            poRs.PrimoRec(psRsRighe);
        }
        chiaveCopia = poRs.ApriRs(DbConn, gsNomeConn, QString(), PrepSqlVuoto(psTipoRiga, gsTabDett, gsTabLiv), false,
                                  int32_t(TipoRs::Modificabile));
        const long totale = poRs.ContaRec(psRsRighe);
        avviaAvanzamento(c, totale, QStringLiteral(" Aggiornamento Ordini"));
        const RiprovaRiga r = regole(c, false);
        while (!poRs.FineRs(psRsRighe)) {
            // Staging rows disappear as they are handled, so the position comes from how many are
            // left: with 5 rows at the start and 3 remaining, 5 - 3 + 1 = 3, the third. Rows kept
            // in place use their own position, counted from 0.
            const long posizione = pbDaApp ? totale - poRs.ContaRec(psRsRighe) + 1 : poRs.PosizioneRec(psRsRighe) + 1;
            // The run's own text back (a retry may have changed it) with the position: one refresh.
            CreaInElabOrd().Avanza(posizione, Variant(c.etichetta), true);
            std::vector<std::function<void()>> passi{[] { IniziaTrans(); },
                                                     [&] { postaRiga(c, QStringLiteral("A"), !pbDaApp, tabRiga); }};
            if (pbDaApp) {
                // The copy must come before the delete, which removes its source, and both before
                // the commit: a failure between them then cannot leave the row in both tables or
                // in neither.
                passi.push_back([&] {
                    const int32_t v = poRs.TrasfRec(psRsRighe, chiaveCopia, true, true, false);
                    if (v != 0) {
                        // The transaction opened by the first step is undone before leaving, and
                        // an error in the rollback is ignored so that the copy's own number is the
                        // one reported. That number is unpacked from the result: -3122 gives
                        // -(-3122 + 100) = 3022.
                        ErroriIgnorati e;
                        e([] { AnnullaTrans(); });
                        throw CopiaFallita{UtilLib.NumErrore(-(v + 100))};
                    }
                });
                passi.push_back([&] { poRs.CancellaRec(psRsRighe); });
                passi.push_back([] { ConfermaTrans(); });
                passi.push_back([&] {
                    // The handled row is gone, so the next one to post is whichever is now first.
                    // With no rows left there is nowhere to move, and the loop's test ends the
                    // run.
                    if (!poRs.RsVuoto(psRsRighe))
                        poRs.PrimoRec(psRsRighe);
                });
            } else {
                passiInPosto(passi, poRs, psRsRighe, psFlagStato);
            }
            // The first row that ends with a number stops the run: if the fourth fails, the first
            // three stay committed and the rest are not attempted.
            if (const long n = EseguiRigaConRiprova(passi, r); n != 0) {
                esito = int32_t(n);
                break;
            }
        }
    } catch (const CopiaFallita &f) {
        msgCom(QStringLiteral("Errore ") + QString::number(f.numero) +
                   QStringLiteral(" nel trasferimento dati dall'archivio di appoggio") + QStringLiteral("\r\n") +
                   QStringLiteral("Verificare il problema ed usare il programma di ripristino"),
               QStringLiteral("&Ok"));
        esito = int32_t(f.numero);
    } catch (const VbError &e) {
        // Outside a row's attempt (opening, counting, the test for the end, the progress): the
        // call ends here rather than going round on a recordset that keeps failing.
        MsgErrfrm(e.descrizione(), int32_t(UtilLib.NumErrore(e.numero())));
        esito = int32_t(UtilLib.NumErrore(e.numero()));
    }
    // Reached after success and after either caught failure, so the recordsets opened here are
    // closed in each of these cases.
    if (righeNostre) {
        chiudiSenzaErrori(poRs, psRsRighe);
        psRsRighe.clear();
    }
    if (!chiaveCopia.isEmpty())
        chiudiSenzaErrori(poRs, chiaveCopia);
    if (pbAvanzFrm) {
        ErroriIgnorati e;
        e([] { CreaInElabOrd().Termina(true); });
    }
    return esito;
}

// Takes the rows off with mode "D", then deletes them (pbCancella) or keeps them with psFlagStato.
// It works on the real tables only. Unlike AggiornaImpegni it opens the rows each time, replacing
// the key passed in, and leaves them open under the new key for the caller.
int32_t DisaggiornaImpegni(int16_t piAnno, int32_t plNumRif, scDbRs &poRs, QString &psRsRighe,
                           const QString &psTipoRiga, bool pbAvanzFrm, QString &psRsTes, bool pbCancella,
                           const QString &psFlagStato, int16_t &piErrore)
{
    if (const int32_t n = ApriTestOrd(piAnno, plNumRif, poRs, psRsTes); n > 0)
        return n;
    comune::ParametriFissati parametri;  // every row taken off reads the same parameters
    Corsa c{poRs, psRsTes, psRsRighe, psTipoRiga, pbAvanzFrm, piErrore,
            QStringLiteral("Disaggiornamento impegni in corso: ") + descrTipoRiga(psTipoRiga),
            QStringLiteral("Errore durante il Disaggiornamento"), {}, {}};
    const QString tabRiga = dettaglio(psTipoRiga) ? gsTabDett : gsTabLiv;
    int32_t esito = 0;
    try {
        leggiCausali(c);
        psRsRighe = apriRigheOrd(poRs, piAnno, plNumRif, psTipoRiga, gsTabDett, gsTabLiv);
        const long totale = poRs.ContaRec(psRsRighe);
        avviaAvanzamento(c, totale, QStringLiteral(" Disaggiornamento Impegni"));
        const RiprovaRiga r = regole(c, true);
        long ricordata = -1;  // once a delete did not shrink the rows, where to go on from
        bool fine = false;
        while (!fine && !poRs.FineRs(psRsRighe)) {
            const long posizione =
                pbCancella ? totale - poRs.ContaRec(psRsRighe) + 1 : poRs.PosizioneRec(psRsRighe) + 1;
            // The run's own text back (a retry may have changed it) with the position: one refresh.
            CreaInElabOrd().Avanza(posizione, Variant(c.etichetta), true);
            long contoPrima = 0, posPrima = 0;
            // The posting reads its values from the current row, so it has to run before the step
            // that deletes that row.
            std::vector<std::function<void()>> passi{[] { IniziaTrans(); },
                                                     [&] { postaRiga(c, QStringLiteral("D"), !pbCancella, tabRiga); }};
            if (pbCancella) {
                passi.push_back([&] {
                    contoPrima = poRs.ContaRec(psRsRighe);
                    posPrima = poRs.PosizioneRec(psRsRighe);
                    poRs.CancellaRec(psRsRighe);
                });
                passi.push_back([&] {
                    if (poRs.ContaRec(psRsRighe) >= contoPrima && ricordata < 0)
                        ricordata = posPrima;
                });
                passi.push_back([] { ConfermaTrans(); });
                passi.push_back([&] {
                    if (ricordata < 0) {
                        if (poRs.ContaRec(psRsRighe) > 0)
                            poRs.PrimoRec(psRsRighe);
                    } else if (ricordata == contoPrima - 1) {
                        fine = true;
                    } else {
                        poRs.VaiPosizione(psRsRighe, int32_t(ricordata + 1));
                    }
                });
            } else {
                passiInPosto(passi, poRs, psRsRighe, psFlagStato);
            }
            if (const long n = EseguiRigaConRiprova(passi, r); n != 0) {
                esito = int32_t(n);
                break;
            }
        }
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(UtilLib.NumErrore(e.numero())));
        esito = int32_t(UtilLib.NumErrore(e.numero()));
    }
    if (pbAvanzFrm) {
        ErroriIgnorati e;
        e([] { CreaInElabOrd().Termina(true); });
    }
    return esito;
}

CausaleDistinta CausaleDistintaOrdine(int16_t piAnno, int32_t plNumRif)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sqlTestOrd(),
                                   {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)}, TipoRs::SolaLettura);
    CausaleDistinta c;
    // For an order that does not exist the result is returned as constructed, without an error.
    if (!rs.RsVuoto(k)) {
        c.causale = rs.LeggiCampo(k, QStringLiteral("MagCausali.MagCausaleDiBa")).text();
        c.magazzino = rs.LeggiCampo(k, kMagCompDiBa).text();
    }
    rs.ChiudiRs(k);
    return c;
}

// Posts the order's open rows, levels and details, in the given mode, reading them without
// changing them. It starts no transaction and catches no error: a caller that needs all the rows
// or none must hold a transaction around the call and undo it when an error comes out.
void ImpegniRigheAperte(const QString &psModo, int16_t piAnno, int32_t plNumRif, int32_t plRigLiv)
{
    scDbRs rs;
    struct Chiusura {
        scDbRs &rs;
        ~Chiusura()
        {
            // Runs on each way out, the early return and an exception included. Errors are
            // swallowed because one leaving a destructor during unwinding would end the program.
            // Declared after rs, this object is destroyed first, while the recordsets still exist.
            ErroriIgnorati e;
            e([this] { rs.ChiudiTutti(); });
        }
    } chiusura{rs};
    const QString kTes = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sqlTestOrd(),
                                      {UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3)}, TipoRs::SolaLettura);
    if (rs.RsVuoto(kTes))
        return;
    // Supplier rows never explode a bill of materials, as the recompute posts them.
    const bool fornitori = gsTipoDoc.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
    const QString cauDiBa = fornitori ? QString() : rs.LeggiCampo(kTes, QStringLiteral("MagCausali.MagCausaleDiBa")).text();
    const QString magComp = fornitori ? QString() : rs.LeggiCampo(kTes, kMagCompDiBa).text();
    // The filter built below needs both its Null test and its parentheses. In SQL a Null StatoRiga
    // compared with <> is not true, so such rows would be lost without the test; without the
    // parentheses the OR would let in rows of other orders.
    const QString &d = gsTabDett;
    // The rows the recompute counts: a fulfilled line counts nothing, nor do its levels.
    QString filtro = QStringLiteral(" AND (") + d + QStringLiteral(".StatoRiga <> ") +
                     UtilLib.SqlVal(Variant(QStringLiteral("E")), 8) + QStringLiteral(" OR ") + d +
                     QStringLiteral(".StatoRiga is NULL)");
    // Zero or less means the whole order; 12 keeps the detail rows whose RigLiv is 12 and the
    // levels joined to them.
    if (plRigLiv > 0)
        filtro += QStringLiteral(" AND ") + d + QStringLiteral(".RigLiv = ") + UtilLib.SqlVal(plRigLiv, 3);
    for (const QString &tipo : {QStringLiteral("L"), QStringLiteral("D")}) {
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    PrepSqlRigheOrd(piAnno, plNumRif, tipo, gsTabDett, gsTabLiv) + filtro, Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
        // Both queries return the detail table's Articolo, so one test skips the rows without an
        // article for either kind.
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            if (!rs.LeggiCampoNull(k, d + QStringLiteral(".Articolo")).isNull())
                AggRigaOrdinato(psModo, true, rs, kTes, k, tipo, cauDiBa, magComp, -1);
        rs.ChiudiRs(k);
    }
}
