// The size levels of a quote line into level rows of its document line. Each level is one
// transaction: its document level row, its share of the document line's totals, the quote
// level's fulfilled quantity, state and flag "D", its share of the quote line's fulfilled
// quantity and, for a sales order, its commitment. A level found at "D" is therefore done in
// full and is passed over. The line's completion (state, flags "0") is one more transaction.
#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"

void scEvaPrev::LivelliDocumento(RigaPre &r)
{
    scDbRs &rs = recs();
    Recordset &righe = rs.rs(msRidPreDett);
    const auto sel = [&](const char *campo) { return r.colonne.campo(righe, campo); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) { return obEvasManule ? r.colonneScelta.campo(righe, campo) : Variant(); };
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };
    const bool aperto = Uguale(Variant(msPrevAperto), "S");
    const bool ordine = Uguale(Variant(osDocEvaTipo), "O");
    const QString zero = UtilLib.SqlVal(QStringLiteral("0"), 8);

    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli documento: Creazione livello");
    const int32_t rigLivPre = sel("PreVenLiv.RigLiv").toLong();
    const Variant annoPre = sel("PreVenDett.Anno"), numPre = sel("PreVenDett.NumRif");
    const Variant cambioDoc = rs.LeggiCampo(msRidDocTes, msTabTes + QStringLiteral(".Cambio"));
    // A whole level's stored Lira and Euro values are at the quote's rate: at another rate of the
    // document they are converted again, as the levels taken in part and the lines are.
    const bool cambioDiverso = ConfrontaArrot(cambioDoc, tes("PreVenTest.Cambio"), Variant(-8)) != 0;
    // The parts of each level's statements that stay the same for all the levels of the line:
    // each level adds its own amounts.
    const QString sommaDoc = QStringLiteral("update ") + msTabDett + QStringLiteral(" Set Qta = COALESCE(Qta, 0) + ");
    static const QString sommaValTotale = QStringLiteral(", ValTotale = COALESCE(ValTotale, 0) + ");
    static const QString sommaValLire = QStringLiteral(", ValLire = COALESCE(ValLire, 0) + ");
    static const QString sommaValEuro = QStringLiteral(", ValEuro = COALESCE(ValEuro, 0) + ");
    static const QString sommaQtaProv = QStringLiteral(", QtaProv = COALESCE(QtaProv, 0) + ");
    const QString doveDoc = QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" AND NumRif = ") +
                            UtilLib.SqlVal(r.numDoc, 3) + QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(r.rigLiv, 3);
    const QString dovePre = QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(annoPre, 2) + QStringLiteral(" AND NumRif = ") +
                            UtilLib.SqlVal(numPre, 3) + QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(rigLivPre, 3);

    do {
        const PresaLivelloPre presa = PresaLivello(sel("PreVenLiv.Qta"), sel("PreVenLiv.QtaEvasa"),
                                                   sel("PreVenLiv.StatoRiga"), eva("QtaDaEva"), obEvasManule, aperto);
        if (!Uguale(sel("PreVenLiv.FlagStato"), "D") && !presa.chiuso) {
            // A level with nothing left gets no document level row.
            const bool senzaResto = presa.senzaResto;
            const Currency q = presa.q, f = presa.f;
            const bool aSaldo = Uguale(eva("ASaldo"), "S");
            InTransazione([&] {
                Variant totale, lire, euro;
                ValoriParte(rs, msRidPreDett, QStringLiteral("PreVenLiv"), q, msRidPreTes, cambioDoc, r.numDec,
                            r.numDecGest, totale, lire, euro);
                if (cambioDiverso)
                    ConvValuta(totale, cambioDoc, tes("Monete.Operatore").text(), tes("Monete.Moneta"), &lire, &euro,
                               nullptr, true, true, true, Variant::missing(), Variant::missing(), Variant::missing(),
                               false, false, QStringLiteral("E"), QStringLiteral("E"), false);
                bool conRigaLiv = false;
                if (r.conRigaDoc) {
                    // Only a hand-picked level closed with nothing to fulfil goes without a document
                    // level row: its quantity is compared, rounded, only then.
                    if (!senzaResto &&
                        (!obEvasManule || !aSaldo || ConfrontaArrot(Variant(q), Variant(0), Variant(-8)) != 0)) {
                        conRigaLiv = true;
                        const QString &k = msRidDocLiv;
                        rs.NuovoRec(k);
                        rs.ScriviCampo(k, QStringLiteral("Anno"), oiAnno);
                        rs.ScriviCampo(k, QStringLiteral("NumRif"), r.numDoc);
                        rs.ScriviCampo(k, QStringLiteral("RigLiv"), r.rigLiv);
                        rs.ScriviCampo(k, QStringLiteral("Livello1"), sel("PreVenLiv.Livello1"));
                        rs.ScriviCampo(k, QStringLiteral("Livello2"), sel("PreVenLiv.Livello2"));
                        rs.ScriviCampo(k, QStringLiteral("RigLivOrig"), sel("PreVenLiv.RigLiv"));
                        rs.ScriviCampo(k, QStringLiteral("UM"), sel("PreVenLiv.UM"));
                        rs.ScriviCampo(k, QStringLiteral("FatCon"), sel("PreVenLiv.FatCon"));
                        rs.ScriviCampo(k, QStringLiteral("Qta"), Variant(q));
                        rs.ScriviCampo(k, QStringLiteral("ValUnitario"), sel("PreVenLiv.ValUnitario"));
                        rs.ScriviCampo(k, QStringLiteral("ValTotale"), totale);
                        rs.ScriviCampo(k, QStringLiteral("FlagStato"), QStringLiteral("0"));
                        rs.ScriviCampo(k, QStringLiteral("ValLire"), lire);
                        rs.ScriviCampo(k, QStringLiteral("ValEuro"), euro);
                        if (!ordine)
                            rs.ScriviCampo(k, QStringLiteral("QtaProv"), Variant(f));
                        rs.AggiornaRec(k);
                    }
                    QString sql = sommaDoc;
                    sql += UtilLib.SqlVal(Variant(Variant(q).toDouble()), 5);
                    sql += sommaValTotale;
                    sql += UtilLib.SqlVal(Variant(totale.toDouble()), 5);
                    sql += sommaValLire;
                    sql += UtilLib.SqlVal(Variant(lire.toDouble()), 5);
                    sql += sommaValEuro;
                    sql += UtilLib.SqlVal(Variant(euro.toDouble()), 5);
                    if (!ordine) {
                        sql += sommaQtaProv;
                        sql += UtilLib.SqlVal(Variant(f.toDouble()), 5);
                    }
                    sql += doveDoc;
                    DbConn.EseguiSql(gsNomeConn, sql);
                }
                msRidPreLivRil = ApriRilettLivRun(rs, msRidPreLivRil, msRidPreDett, FamigliaPrev());
                const Currency primaEvasa = rs.LeggiCampo(msRidPreLivRil, QStringLiteral("PreVenLiv.QtaEvasa")).toCurrency();
                rs.ModificaRec(msRidPreLivRil);
                if (!aperto) {
                    const Currency qtaLiv = rs.LeggiCampo(msRidPreLivRil, QStringLiteral("PreVenLiv.Qta")).toCurrency();
                    const Currency nuova = QtaEvasaDiPartenza(qtaLiv, primaEvasa) + f;
                    rs.ScriviCampo(msRidPreLivRil, QStringLiteral("PreVenLiv.QtaEvasa"), Variant(nuova));
                    const bool evasa = QtaRaggiunta(qtaLiv, nuova);
                    rs.ScriviCampo(msRidPreLivRil, QStringLiteral("PreVenLiv.StatoRiga"),
                                   evasa || aSaldo ? QStringLiteral("E") : QStringLiteral("P"));
                }
                // The flag moves also in an open-ended quote: it tells a recovery that the
                // level's document row is written.
                rs.ScriviCampo(msRidPreLivRil, QStringLiteral("PreVenLiv.FlagStato"), QStringLiteral("D"));
                rs.AggiornaRec(msRidPreLivRil);
                if (!aperto) {
                    QString sql = QStringLiteral("update PreVenDett Set QtaEvasa = COALESCE(QtaEvasa, 0) + ");
                    sql += UtilLib.SqlVal(Variant(f.toDouble()), 5);
                    sql += dovePre;
                    DbConn.EseguiSql(gsNomeConn, sql);
                }
                // The new order commits what its level row holds: the level row's quantity,
                // counted through the factor the level row is given, and values as written, as the
                // recompute takes them from the order. A share of the quote level's values would
                // be priced otherwise, and rounded otherwise. From the new order's year, as the
                // line's. An order made from an open-ended quote commits its levels too.
                if (ordine) {
                    const Currency qtaOrdine = conRigaLiv ? q : Currency{};
                    AggProgrImpegni(false, oiAnno, tes("PreVenTest.MagazzProv").text(),
                                    sel("PreVenDett.Articolo").text(), sel("PreVenLiv.Livello1").text(),
                                    sel("PreVenLiv.Livello2").text(), Variant(qtaOrdine), sel("PreVenLiv.QtaEvasa"),
                                    Variant(primaEvasa), Variant(qtaOrdine), conRigaLiv ? euro : Variant(Currency{}),
                                    conRigaLiv ? lire : Variant(Currency{}), eva("ASaldo").text(), false,
                                    sel("TabIva.TipoIva").text(), sel("TabIva.Aliquota"),
                                    tes("PreVenTest.PrezziIvati").text(), sel("Articoli.ArtMag").text(), msCarScar,
                                    QString(), QString(), false, true, sel("PreVenLiv.FatCon"));
                }
            });
        }
        rs.ProssimoRec(msRidPreDett);
    } while (!rs.FineRs(msRidPreDett) && sel("PreVenLiv.RigLiv").toLong() == rigLivPre);
    if (rs.FineRs(msRidPreDett))
        rs.UltimoRec(msRidPreDett);
    else
        rs.PrecedenteRec(msRidPreDett);

    InTransazione([&] {
        // The line is read again: its fulfilled quantity grew with each level. Its quantity, state
        // and mark "0" go in one write of the row as just read.
        msRidPreDettRil = ApriRilettDettRun(rs, msRidPreDettRil, msRidPreDett, FamigliaPrev());
        ControllaDettaglioEvaso(msRidPreDettRil, msRidPreDett, Currency{}, QStringLiteral("0"));
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("update PreVenLiv Set FlagStato = ") + zero +
                                         QStringLiteral(" WHERE PreVenLiv.Anno=") + UtilLib.SqlVal(annoPre, 2) +
                                         QStringLiteral(" AND PreVenLiv.NumRif=") + UtilLib.SqlVal(numPre, 3) +
                                         QStringLiteral(" AND PreVenLiv.RigLiv=") + UtilLib.SqlVal(rigLivPre, 3));
    });
}
