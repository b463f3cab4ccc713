// The creation run: its object, its error list, the purchase parameters and the quote-line
// selection, and the loop that judges each row and buys it from its supplier.
#include "purchasing/crea_acq.h"

#include "commitments/com_lock.h"
#include "fulfilment/frame/errori_run.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A parameter that is not stored reads as an empty text, so callers need no separate test for it.
QString parametro(const QString &chiave) { return menuClient().LeggiParam(chiave, Variant(QString())).text(); }

}  // namespace

scCreaAcq::scCreaAcq() = default;

scCreaAcq::~scCreaAcq()
{
    // A purchase order left locked by a failed run keeps its lock row for the recovery; only
    // the recordset holding it is let go.
    if (!msLocTesAcq.isEmpty() && goRsLock) {
        // An exception escaping a destructor would end the program, so a failure to close is
        // ignored.
        ErroriIgnorati ignora;
        ignora([&] { goRsLock->ChiudiRs(msLocTesAcq); });
    }
}

// Created at first use and then shared by the whole run: the msR... keys name recordsets inside
// this one object and mean nothing in another.
scDbRs &scCreaAcq::recs()
{
    if (!mgRecs)
        mgRecs = std::make_unique<scDbRs>();
    return *mgRecs;
}

// The user set for the run goes before the menu's user. The pick selection is filtered by this
// name, so it must be the user the picks were stored under.
QString scCreaAcq::utente() const { return osUtenteRun.isEmpty() ? menuClient().Utente() : osUtenteRun; }

// Adds the error with the phase in msFase, so that must be set before each step. obConflitto is
// overwritten every time and tells only about the latest error. The run is not stopped here; that
// is up to the caller, through obEsci.
void scCreaAcq::AggiungiErroreCreaz(long plNumero, const QString &psTesto)
{
    obConflitto = ErroreDiConflitto(UtilLib.NumErrore(plNumero));
    AccodaErroreRun(osErrori, oiNumErrori, plNumero, psTesto, msFase, QStringLiteral(" di CreaAcq"));
}

// Loads the parameters and the purchase table, closes interrupted purchases when asked, then goes
// through the quote rows in supplier order, buying where needed. The methods it calls report a
// stop through obEsci, which is why it is tested after nearly each of them. Errors end up in
// osErrori and are not thrown to the caller when they are a VbError.
void scCreaAcq::LanciaCreaz()
{
    if (oiCreAcq == 0)
        return;
    // The order being filled and its supplier. They carry over from row to row, so consecutive
    // rows of one supplier land in the same order.
    bool ordineAperto = false;
    QString gruppo, mastro, conto;
    try {
        msGruppoIvaAcq = parametro(QStringLiteral("CauCon.GruppoIvaAcq"));
        msMastroIvaAcq = parametro(QStringLiteral("CauCon.MastroIvaAcq"));
        msContoIvaAcq = parametro(QStringLiteral("CauCon.ContoIvaAcq"));
        mdDivPezziConf = UtilLib.ValDbl(LeggiPersonal(QStringLiteral("Articoli"), QStringLiteral("DivPezziConf"),
                                                      Variant(QStringLiteral("1"))));
        msTabTesta = QStringLiteral("OrdAcqTes");
        msTabDett = QStringLiteral("OrdAcqDett");
        msTabLiv = QStringLiteral("OrdAcqLiv");
        msTabSpese = QStringLiteral("OrdAcqSpese");
        msTipoLockAcq = QStringLiteral("A");

        msRTabAcq = recs().ApriRs(
            DbConn, gsNomeConn, msRTabAcq,
            QStringLiteral("SELECT TabAcq.*, Vettori.*, FattDocumenti.*, FattDocListini.*"
                           " , TabAcqListini.*,MagCausali.*"
                           " FROM (((("
                           " TabAcq LEFT JOIN Vettori"
                           " ON TabAcq.Vettore = Vettori.Vettore)"
                           " LEFT JOIN FattDocumenti"
                           " ON TabAcq.AcqDocOrd = FattDocumenti.FattDocumento)"
                           " LEFT JOIN Listini AS FattDocListini"
                           " ON FattDocumenti.Listino = FattDocListini.Listino)"
                           " LEFT JOIN Listini AS TabAcqListini"
                           " ON TabAcq.ListAcq = TabAcqListini.Listino)"
                           " LEFT JOIN MagCausali "
                           " ON MagCausali.MagCausale = FattDocumenti.MagCausale"));
        if (recs().RsVuoto(msRTabAcq)) {
            // The message is recorded first because the throw of 0 only jumps to the closing of
            // the recordsets; its handler adds nothing.
            AggiungiErroreCreaz(0, QStringLiteral("Manca la tabella acquisti"));
            throw 0;
        }
        miAnnoAcq = UtilLib.ValInt(parametro(QStringLiteral("Mag.AnnoCorr")));
        mtDataCreaz = gtDataMenu;
        // Reduced to exactly "S" or "N", so later tests can compare directly; an unset parameter
        // becomes "N".
        msGesTaglie = uguali(parametro(QStringLiteral("Mag.GesTaglie")), QStringLiteral("S")) ? QStringLiteral("S")
                                                                                             : QStringLiteral("N");

        // Done before the quote rows are read, so purchases left by an interrupted run are closed
        // before new ones are begun.
        if (obRipri) {
            msFase = QStringLiteral("Chiusura degli acquisti interrotti");
            chiudiAcqRimasti();
            if (obEsci)
                throw 0;
        }

        msFase = QStringLiteral("Lettura righe di preventivo");
        // Gives one row for each level of a line, or a single row for a line without levels: three
        // sizes make three rows. The inner joins drop lines whose article is not found or whose
        // usual supplier is not in PianoConti, so these are not bought.
        QString sql = QStringLiteral(
            "SELECT "
            " PreVenDett.*,PreVenTest.MagazzProv,PreVenTest.FattDocumento, PreVenLiv.*,Listini.*,Pagamenti.Sconto"
            " ,Articoli.ScortaMinima ,Articoli.PezziPerConf,Articoli.ArtMag,Articoli.FlagLivLis"
            " ,Articoli.ArtUM,Articoli.ArtUMVen,Articoli.FatConVen,Articoli.ArtUMAcq"
            " ,Articoli.FatConAcq,Articoli.GruppoMerAcq,Articoli.MastroMerAcq,Articoli.ContoMerAcq"
            " ,PianoConti.Gruppo,PianoConti.Mastro,PianoConti.Conto"
            " ,PianoConti.Listino,PianoConti.Pagamento,PianoConti.Iva"
            " ,PianoConti.Banca,PianoConti.IvaSosp,PianoConti.Sconto"
            " ,PianoConti.Resa,PianoConti.Vettore"
            " ,TabIva.TipoIva, TabIva.Aliquota");
        if (obEvasManule)
            sql += QStringLiteral(" ,PreVenEvaDett.QtaDaEva");
        sql += QStringLiteral(" FROM ");
        // Opens the bracket closed just before the extra join on PreVenEvaDett; both depend on
        // obEvasManule and must stay paired.
        if (obEvasManule)
            sql += QStringLiteral("(");
        sql += QStringLiteral(" (((((("
                              " PreVenDett"
                              " LEFT JOIN PreVenLiv"
                              " ON PreVenDett.Anno = PreVenLiv.Anno"
                              " AND PreVenDett.NumRif = PreVenLiv.NumRif"
                              " AND PreVenDett.RigLiv = PreVenLiv.RigLiv)"
                              " INNER JOIN Articoli"
                              " ON Articoli.Articolo = PreVenDett.Articolo)"
                              " INNER JOIN PianoConti"
                              " ON Articoli.GruppoForAb = PianoConti.Gruppo"
                              " AND Articoli.MastroForAb = PianoConti.Mastro"
                              " AND Articoli.ContoForAb = PianoConti.Conto)"
                              " LEFT JOIN Listini"
                              " ON Listini.Listino = PianoConti.Listino)"
                              " LEFT JOIN Pagamenti"
                              " ON Pagamenti.Pagamento = PianoConti.Pagamento)"
                              " LEFT JOIN PreVenTest"
                              " ON PreVenTest.Anno = PreVenDett.Anno"
                              " And PreVenTest.NumRif = PreVenDett.NumRif)"
                              " LEFT JOIN TabIva"
                              " ON TabIva.Iva = PreVenDett.Iva");
        // Only the run's user's picks, by the line key the selection is kept under: another
        // user's selection of the same quote must neither give quantities nor double the rows.
        if (obEvasManule)
            sql += QStringLiteral(" )LEFT JOIN PreVenEvaDett"
                                  " ON PreVenEvaDett.Anno = PreVenDett.Anno"
                                  " And PreVenEvaDett.NumRif = PreVenDett.NumRif"
                                  " And PreVenEvaDett.RigLiv = PreVenDett.RigLiv"
                                  " And PreVenEvaDett.Utente = ") +
                   UtilLib.SqlVal(utente(), 8);
        sql += QStringLiteral(" Where PreVenDett.Anno = ") + UtilLib.SqlVal(oiAnnoPrev, 2) +
               QStringLiteral(" And PreVenDett.NumRif = ") + UtilLib.SqlVal(olNumRifPrev, 3) +
               QStringLiteral(" And PreVenDett.FlagStato = ") + UtilLib.SqlVal(QStringLiteral("N"), 8);
        // A line with levels but no matching pick has NULL on the pick side, so the comparison
        // fails and the row drops out. A line without levels passes through the IS NULL branches.
        if (obEvasManule)
            sql += QStringLiteral(" And (PreVenEvaDett.Livello1 = PreVenLiv.Livello1 OR PreVenLiv.Livello1 IS NULL)"
                                  " And (PreVenEvaDett.Livello2 = PreVenLiv.Livello2 OR PreVenLiv.Livello2 IS NULL)");
        // Lines with the same display order in their keys' order, lines with none first: the
        // purchase orders are made in the same order on every engine.
        sql += DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("PianoConti.Gruppo"), QStringLiteral("PianoConti.Mastro"),
                                                QStringLiteral("PianoConti.Conto"), QStringLiteral("PreVenDett.RigDet"),
                                                QStringLiteral("PreVenDett.RigLiv"), QStringLiteral("PreVenLiv.Livello1"),
                                                QStringLiteral("PreVenLiv.Livello2")});
        // The supplier's three keys lead the sort, and the loop relies on it: it sees a new
        // supplier only by comparing with the previous row, so unsorted rows would close and
        // reopen orders again and again.
        msRPreDet = recs().ApriRs(DbConn, gsNomeConn, msRPreDet, sql);

        while (!recs().RsVuoto(msRPreDet) && !recs().FineRs(msRPreDet) && !obEsci) {
            double dispon = 0, scortaMin = 0;
            CalcDispArt(dispon);
            if (!obEsci)
                LeggiScortaMin(scortaMin);
            if (obEsci)
                break;
            // Mode 1 buys every row. Mode 2 buys below the minimum stock: with a minimum of 5, an
            // availability of 4 buys and one of 5 does not. Any other mode buys only when
            // availability is negative.
            const bool compra = oiCreAcq == 1 || (oiCreAcq == 2 ? dispon < scortaMin : dispon < 0);
            if (compra) {
                LeggiArtFor();
                if (obEsci)
                    break;
                const QString g = recs().LeggiCampo(msRPreDet, QStringLiteral("PianoConti.Gruppo")).text();
                const QString m = recs().LeggiCampo(msRPreDet, QStringLiteral("PianoConti.Mastro")).text();
                const QString c = recs().LeggiCampo(msRPreDet, QStringLiteral("PianoConti.Conto")).text();
                // The test on ordineAperto covers the first row bought, when there is no earlier
                // supplier to compare with.
                if (!uguali(g, gruppo) || !uguali(m, mastro) || !uguali(c, conto) || !ordineAperto) {
                    if (ordineAperto) {
                        msFase = QStringLiteral("Chiusura dell' acquisto");
                        ChiudiAcq();
                        // Cleared before obEsci is tested, so an order already handed to ChiudiAcq
                        // is not closed a second time.
                        ordineAperto = false;
                        if (obEsci)
                            break;
                    }
                    gruppo = g;
                    mastro = m;
                    conto = c;
                    CercaCreaTestAcq();
                    if (obEsci)
                        break;
                }
                // Set only once the header step has gone through without a stop; from here on the
                // order has to be closed by a change of supplier or by the end of the rows.
                ordineAperto = true;
                int16_t rigaCreata = 0;
                CreaDettAcq(rigaCreata, dispon, scortaMin);
                if (obEsci)
                    break;
            }
            // These belong to the article of the current row and are opened again for the next
            // one. A break skips this, and the closing after the try block takes care of them.
            recs().ChiudiRs(msRArtProg);
            recs().ChiudiRs(msRArtFor);
            if (oiCreAcq == 2)
                recs().ChiudiRs(msRArtScorte);
            recs().ProssimoRec(msRPreDet);
        }
        // The last order has no later supplier to trigger its closing, so it is closed here,
        // unless the run was stopped.
        if (ordineAperto && !obEsci)
            ChiudiAcq();
        if (!obEsci)
            togliAcqSenzaRighe();
    } catch (const VbError &e) {
        // Besides recording the error, obEsci is raised so that the caller can tell the run did
        // not finish. The order in progress is not closed on this path.
        AggiungiErroreCreaz(e.numero(), e.descrizione());
        obEsci = true;
    } catch (int) {
    }
    ErroriIgnorati ignora;
    // Reached after a normal end, a break or either handler. Each close is guarded separately, so
    // one failing does not leave the others open.
    for (QString *k : {&msRPreDet, &msRArtProg, &msRArtScorte, &msRArtFor, &msRAcqTes, &msRTabAcq})
        ignora([&] { recs().ChiudiRs(*k); });
}
