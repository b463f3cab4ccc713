// Counter-sale fulfilment: each quote line staged as a stock-movement line (and its size
// levels as level rows) under the movement made for the quote, with the quote line's own
// update, one transaction per line and per level; then the movement posted, the quote's state
// set and the movement's lock released. Everything carries the movement's own year.
#include "commitments/com_lock.h"
#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "movements/salva_movimento.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"

namespace {

// The highest RigReg the movement's lines already have, staged or moved into the real table.
int32_t UltimoRigReg(int16_t anno, int32_t numReg)
{
    scDbRs rs;
    int32_t massimo = 0;
    for (const char *t : {"MovMagDettApp", "MovMagDett"}) {
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("Select RigReg from ") + QLatin1String(t) +
                                        QStringLiteral(" where Anno = ") + UtilLib.SqlVal(anno, 2) +
                                        QStringLiteral(" and NumReg = ") + UtilLib.SqlVal(numReg, 3) +
                                        QStringLiteral(" order by RigReg DESC"),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (!rs.RsVuoto(k))
            massimo = std::max(massimo, rs.LeggiCampo(k, QStringLiteral("RigReg")).toLong());
        rs.ChiudiRs(k);
    }
    return massimo;
}

}  // namespace

void scEvaPrev::EvadeDettCorrisp(bool &pbEsci, bool pbRipri)
{
    scDbRs &rs = recs();
    const bool livelliInUso = Uguale(Variant(msGesTaglie), "S");
    const bool aperto = Uguale(Variant(msPrevAperto), "S");
    const auto sel = [&](const char *campo) { return rs.LeggiCampo(msRPreDetCorr, QLatin1String(campo)); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) {
        return obEvasManule ? rs.LeggiCampo(msRPreDetCorr, QStringLiteral("PreVenEvaDett.") + QLatin1String(campo)) : Variant();
    };
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };

    try {
        if (!pbRipri) {
            DbConn.EseguiSql(gsNomeConn, PrepSqlDett(1, false).text());
            if (livelliInUso)
                DbConn.EseguiSql(gsNomeConn, PrepSqlDett(2, false).text());
            EvadiPreTesMov(pbEsci);
        }
        if (pbEsci)
            return;

        msFase = QStringLiteral("Evasione dettagli a corrispettivo");
        const QString sql = PrepSqlDett(0, pbRipri).text();
        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset");
        msRPreDetCorr = rs.ApriRs(DbConn, gsNomeConn, msRPreDetCorr, sql);
        // A recovery goes on numbering after the lines the interrupted pass staged.
        int32_t contaRighe = pbRipri ? UltimoRigReg(miAnnoRegMov, mlNumRegMov) : 0;
        if (!rs.RsVuoto(msRPreDetCorr)) {
            const int16_t numDec = tes("Monete.NumDec").toInteger();
            const int16_t numDecGest = tes("Monete.NumDecGest").toInteger();
            msMovDettApp = rs.ApriRs(DbConn, gsNomeConn, msMovDettApp,
                                     QStringLiteral("Select * from MovMagDettApp where Anno = -1"));
            if (livelliInUso)
                msMovLivApp = rs.ApriRs(DbConn, gsNomeConn, msMovLivApp,
                                        QStringLiteral("Select * from MovMagLivApp where Anno = -1"));
            while (!rs.FineRs(msRPreDetCorr) && !pbEsci) {
                msRPreDetCorrAgg = rs.ApriRs(DbConn, gsNomeConn, msRPreDetCorrAgg,
                                             PrepSqlRilettPreDett(msRPreDetCorr).text());
                const bool conLivelli = livelliInUso && !sel("PreVenLiv.Livello1").text().isEmpty();
                bool rigaMov = false;
                if (pbRipri && Uguale(sel("PreVenDett.FlagStato"), "B")) {
                    // Its movement line, if it got one, is staged already under this movement.
                    msMovDettApp = rs.ApriRs(
                        DbConn, gsNomeConn, msMovDettApp,
                        QStringLiteral("SELECT MovMagDettApp.* From MovMagDettApp WHERE MovMagDettApp.Anno=") +
                            UtilLib.SqlVal(miAnnoRegMov, 2) + QStringLiteral(" AND MovMagDettApp.NumReg=") +
                            UtilLib.SqlVal(mlNumRegMov, 3) + QStringLiteral(" AND MovMagDettApp.TipoProv=") +
                            UtilLib.SqlVal(QStringLiteral("P"), 8) + QStringLiteral(" AND MovMagDettApp.AnnoRifProv=") +
                            UtilLib.SqlVal(sel("PreVenDett.Anno"), 2) + QStringLiteral(" AND MovMagDettApp.NumRifProv=") +
                            UtilLib.SqlVal(sel("PreVenDett.NumRif"), 3) + QStringLiteral(" AND MovMagDettApp.RigaRifProv=") +
                            UtilLib.SqlVal(sel("PreVenDett.RigLiv"), 3) + QStringLiteral(" ORDER BY MovMagDettApp.RigLiv"));
                    rigaMov = !rs.RsVuoto(msMovDettApp);
                    if (rigaMov)
                        rs.UltimoRec(msMovDettApp);
                } else {
                    msFase = QStringLiteral("Evasione dettagli: Evasione dei dettagli a Corrispettivo");
                    const Currency residuo = sel("PreVenDett.Qta").toCurrency() - sel("PreVenDett.QtaEvasa").toCurrency();
                    const Currency evasa =
                        obEvasManule ? UtilLib.Minimo({Variant(residuo), eva("QtaDaEva")}).toCurrency() : residuo;
                    const double qtaRiga = sel("PreVenDett.Qta").toDouble();
                    const double daEvadere = obEvasManule ? eva("QtaDaEva").toDouble()
                                                          : qtaRiga - sel("PreVenDett.QtaEvasa").toDouble();
                    double fatCon = sel("PreVenDett.FatCon").toDouble();
                    if (!(fatCon > 0))
                        fatCon = 1;
                    rigaMov = Uguale(sel("PreVenDett.TipoRiga"), "A") && Uguale(sel("Articoli.ArtMag"), "S");
                    const int32_t primaConta = contaRighe;
                    try {
                        InTransazione([&] {
                            if (rigaMov) {
                                const QString &k = msMovDettApp;
                                contaRighe++;
                                rs.NuovoRec(k);
                                rs.ScriviCampo(k, QStringLiteral("Anno"), miAnnoRegMov);
                                rs.ScriviCampo(k, QStringLiteral("NumReg"), mlNumRegMov);
                                rs.ScriviCampo(k, QStringLiteral("RigReg"), contaRighe);
                                rs.ScriviCampo(k, QStringLiteral("RigLiv"), sel("PreVenDett.RigLiv"));
                                rs.ScriviCampo(k, QStringLiteral("RigDoc"), sel("PreVenDett.RigDet").toLong());
                                rs.ScriviCampo(k, QStringLiteral("Articolo"), sel("PreVenDett.Articolo"));
                                rs.ScriviCampo(k, QStringLiteral("UM"), sel("PreVenDett.UM"));
                                rs.ScriviCampo(k, QStringLiteral("FatCon"), fatCon);
                                Variant valore, lire, euro;
                                if (ConfrontaArrot(Variant(qtaRiga), Variant(daEvadere), Variant(-8)) == 0) {
                                    valore = sel("PreVenDett.ValTotale");
                                    lire = sel("PreVenDett.ValLire");
                                    euro = sel("PreVenDett.ValEuro");
                                } else {
                                    const double pct = CalcSconto(sel("PreVenDett.ScontoTot").text(), nullptr, 0.0, 6);
                                    valore = CalcLordoRiga(sel("PreVenDett.ValUnitario"), Variant(daEvadere), Variant(pct),
                                                           gbArrUnitIntermedio, numDecGest);
                                    valore = Variant(UtilLib.Arrotonda(valore, QStringLiteral("A"), 1, -double(numDec)));
                                    ConvValuta(valore, tes("PreVenTest.Cambio"), tes("Monete.Operatore").text(),
                                               tes("Monete.Moneta"), &lire, &euro, nullptr, true, true, true,
                                               Variant::missing(), Variant::missing(), Variant::missing(), false, false,
                                               QStringLiteral("E"), QStringLiteral("E"), false);
                                }
                                Variant unit, netto, lireNetto, euroNetto;
                                ScorporaRigaCorr(Variant(daEvadere), sel("TabIva.TipoIva").text(), sel("TabIva.Aliquota"),
                                                 tes("PreVenTest.PrezziIvati").text(), numDec, numDecGest,
                                                 sel("PreVenDett.ValUnitario"), valore, lire, euro, unit, netto,
                                                 lireNetto, euroNetto);
                                // A line with size levels gets its quantities and values as the
                                // sums of its levels, added level by level.
                                const Variant zero(0.0);
                                rs.ScriviCampo(k, QStringLiteral("Qta"), conLivelli ? zero : Variant(daEvadere));
                                rs.ScriviCampo(k, QStringLiteral("QtaAggMag"),
                                               conLivelli ? zero : Variant(daEvadere * fatCon));
                                rs.ScriviCampo(k, QStringLiteral("ValUnitario"), unit);
                                rs.ScriviCampo(k, QStringLiteral("ValTotale"), conLivelli ? zero : netto);
                                rs.ScriviCampo(k, QStringLiteral("ValLire"), conLivelli ? zero : lireNetto);
                                rs.ScriviCampo(k, QStringLiteral("ValEuro"), conLivelli ? zero : euroNetto);
                                rs.ScriviCampo(k, QStringLiteral("FlagStato"), QStringLiteral("0"));
                                rs.ScriviCampo(k, QStringLiteral("CopiaTaglia"), int16_t(0));
                                rs.ScriviCampo(k, QStringLiteral("TipoProv"), QStringLiteral("P"));
                                rs.ScriviCampo(k, QStringLiteral("AnnoRifProv"), sel("PreVenDett.Anno"));
                                rs.ScriviCampo(k, QStringLiteral("NumRifProv"), sel("PreVenDett.NumRif"));
                                rs.ScriviCampo(k, QStringLiteral("RigaRifProv"), sel("PreVenDett.RigLiv"));
                                rs.AggiornaRec(k);
                                rs.VaiUltModif(k);
                            }
                            const QString &kr = msRPreDetCorrAgg;
                            if ((Uguale(sel("PreVenDett.TipoRiga"), "A") || Uguale(sel("PreVenDett.TipoRiga"), "M")) &&
                                !aperto && !conLivelli) {
                                rs.ModificaRec(kr);
                                const Currency nuova = rs.LeggiCampo(kr, QStringLiteral("PreVenDett.QtaEvasa")).toCurrency() + evasa;
                                rs.ScriviCampo(kr, QStringLiteral("PreVenDett.QtaEvasa"), Variant(nuova));
                                const bool tutta = nuova >= rs.LeggiCampo(kr, QStringLiteral("PreVenDett.Qta")).toCurrency();
                                rs.ScriviCampo(kr, QStringLiteral("PreVenDett.StatoRiga"),
                                               tutta || Uguale(eva("ASaldo"), "S") ? QStringLiteral("E")
                                                                                                : QStringLiteral("P"));
                                rs.AggiornaRec(kr);
                            }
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
    ErroriIgnorati ignora;
    for (const QString *k : {&msRPreDetCorr, &msRPreDetCorrAgg, &msRPreLivAgg, &msMovDettApp, &msMovLivApp})
        ignora([&] { rs.ChiudiRs(*k); });
}

void scEvaPrev::LivelliCorrisp(bool rigaMov)
{
    scDbRs &rs = recs();
    const auto sel = [&](const char *campo) { return rs.LeggiCampo(msRPreDetCorr, QLatin1String(campo)); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) {
        return obEvasManule ? rs.LeggiCampo(msRPreDetCorr, QStringLiteral("PreVenEvaDett.") + QLatin1String(campo)) : Variant();
    };
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };
    const bool aperto = Uguale(Variant(msPrevAperto), "S");
    const int16_t numDec = tes("Monete.NumDec").toInteger();
    const int16_t numDecGest = tes("Monete.NumDecGest").toInteger();
    const bool netti = Uguale(tes("PreVenTest.PrezziIvati"), "S");

    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli fattura: Creazione livello");
    const int32_t chiave = sel("PreVenLiv.RigLiv").toLong();
    const Variant annoPre = sel("PreVenDett.Anno"), numPre = sel("PreVenDett.NumRif");
    // The staged movement line of this quote line: the level totals go into it and no other.
    const Variant rigaStaged = rigaMov ? rs.LeggiCampo(msMovDettApp, QStringLiteral("RigLiv")) : Variant();
    do {
        if (!Uguale(sel("PreVenLiv.FlagStato"), "D")) {
            const Currency residuo = sel("PreVenLiv.Qta").toCurrency() - sel("PreVenLiv.QtaEvasa").toCurrency();
            const Currency q = obEvasManule ? eva("QtaDaEva").toCurrency() : residuo;
            const Currency f =
                obEvasManule ? UtilLib.Minimo({Variant(residuo), eva("QtaDaEva")}).toCurrency() : q;
            double k = sel("PreVenLiv.FatCon").toDouble();
            if (!(k > 0))
                k = 1;
            const bool scorpora =
                netti && (Uguale(sel("TabIva.TipoIva"), "0") || Uguale(sel("TabIva.TipoIva"), "1"));
            const Variant aliquota = sel("TabIva.Aliquota");
            const auto netto = [&](const Variant &v, int dec) { return scorpora ? ScorporaIva(v, aliquota, dec) : v; };
            InTransazione([&] {
                Variant totale, lire, euro;
                ValoriParte(rs, msRPreDetCorr, QStringLiteral("PreVenLiv"), q, msRidPreTes, tes("PreVenTest.Cambio"),
                            numDec, numDecGest, totale, lire, euro);
                totale = netto(totale, numDec);
                lire = netto(lire, giNumDecLire);
                euro = netto(euro, giNumDecEuro);
                if (rigaMov) {
                    const QString &kl = msMovLivApp;
                    rs.NuovoRec(kl);
                    rs.ScriviCampo(kl, QStringLiteral("Anno"), miAnnoRegMov);
                    rs.ScriviCampo(kl, QStringLiteral("NumReg"), mlNumRegMov);
                    rs.ScriviCampo(kl, QStringLiteral("RigLiv"), sel("PreVenLiv.RigLiv"));
                    rs.ScriviCampo(kl, QStringLiteral("Livello1"), sel("PreVenLiv.Livello1"));
                    rs.ScriviCampo(kl, QStringLiteral("Livello2"), sel("PreVenLiv.Livello2"));
                    rs.ScriviCampo(kl, QStringLiteral("RigLivDoc"), sel("PreVenLiv.RigLiv"));
                    rs.ScriviCampo(kl, QStringLiteral("UM"), sel("PreVenLiv.UM"));
                    rs.ScriviCampo(kl, QStringLiteral("FatCon"), k);
                    rs.ScriviCampo(kl, QStringLiteral("Qta"), Variant(q));
                    rs.ScriviCampo(kl, QStringLiteral("QtaAggMag"), Variant(f.toDouble() * k));
                    rs.ScriviCampo(kl, QStringLiteral("ValUnitario"), netto(sel("PreVenLiv.ValUnitario"), numDecGest));
                    rs.ScriviCampo(kl, QStringLiteral("ValTotale"), totale);
                    rs.ScriviCampo(kl, QStringLiteral("ValLire"), lire);
                    rs.ScriviCampo(kl, QStringLiteral("ValEuro"), euro);
                    rs.ScriviCampo(kl, QStringLiteral("FlagStato"), QStringLiteral("0"));
                    rs.AggiornaRec(kl);
                    const auto somma = [&](const char *c, const Variant &v) {
                        return QLatin1String(c) + QStringLiteral(" = COALESCE(") + QLatin1String(c) +
                               QStringLiteral(", 0) + ") + UtilLib.SqlVal(Variant(v.toDouble()), 5);
                    };
                    DbConn.EseguiSql(gsNomeConn, QStringLiteral("update MovMagDettApp Set ") + somma("Qta", Variant(q)) +
                                                     QStringLiteral(", ") + somma("QtaAggMag", Variant(f.toDouble() * k)) +
                                                     QStringLiteral(", ") + somma("ValTotale", totale) + QStringLiteral(", ") +
                                                     somma("ValLire", lire) + QStringLiteral(", ") + somma("ValEuro", euro) +
                                                     QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(miAnnoRegMov, 2) +
                                                     QStringLiteral(" AND NumReg = ") + UtilLib.SqlVal(mlNumRegMov, 3) +
                                                     QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(rigaStaged, 3));
                }
                msRPreLivAgg = rs.ApriRs(DbConn, gsNomeConn, msRPreLivAgg, PrepSqlRilettPreDettLiv(msRPreDetCorr).text());
                rs.ModificaRec(msRPreLivAgg);
                if (!aperto) {
                    const Currency nuova = rs.LeggiCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.QtaEvasa")).toCurrency() + f;
                    rs.ScriviCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.QtaEvasa"), Variant(nuova));
                    const bool tutta = nuova >= rs.LeggiCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.Qta")).toCurrency();
                    rs.ScriviCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.StatoRiga"),
                                   tutta || Uguale(eva("ASaldo"), "S") ? QStringLiteral("E")
                                                                                    : QStringLiteral("P"));
                }
                // Also in an open-ended quote: the mark tells a recovery the level is staged.
                rs.ScriviCampo(msRPreLivAgg, QStringLiteral("PreVenLiv.FlagStato"), QStringLiteral("D"));
                rs.AggiornaRec(msRPreLivAgg);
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
    if (rs.FineRs(msRPreDetCorr))
        rs.UltimoRec(msRPreDetCorr);
    else
        rs.PrecedenteRec(msRPreDetCorr);
    InTransazione([&] {
        msRPreDetCorrAgg = rs.ApriRs(DbConn, gsNomeConn, msRPreDetCorrAgg, PrepSqlRilettPreDett(msRPreDetCorr).text());
        if (!aperto)
            ControllaDettaglioEvaso(msRPreDetCorrAgg, msRPreDetCorr, Currency{});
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

void scEvaPrev::PostaMovimento(int32_t contaRighe)
{
    scDbRs &rs = recs();
    if (contaRighe == 0) {
        // Nothing staged: the movement made for the quote goes, with its lock.
        QString docTes = msRidDocTes;
        CancellaTestMovMag(rs, msMovTes, msLocMov, docTes, false, QStringLiteral("NumMovim"), QStringLiteral("AnnoMovim"));
        return;
    }
    QString utente, gestione = QStringLiteral("M"), varie;
    bool nuovo = false;
    LockDati(QStringLiteral("3"), QString(), 0, 0, nuovo, true, msLocMov, QStringLiteral("Il movimento"), utente,
             gestione, varie);
    if (!AggiornaMovimento(miAnnoRegMov, mlNumRegMov, false, false, msLocMov, false))
        // The staged rows and the lock stay for a recovery to post them.
        throw VbError(0, QStringLiteral("Il movimento n. ") + QString::number(mlNumRegMov) + QStringLiteral(" anno ") +
                             QString::number(miAnnoRegMov) + QStringLiteral(" non è stato aggiornato"));

    // An open-ended quote stays open whatever was fulfilled.
    if (!Uguale(Variant(msPrevAperto), "S")) {
        QString stato = QStringLiteral("E");
        if (obEvasManule) {
            msRPreDetAperti = rs.ApriRs(
                DbConn, gsNomeConn, msRPreDetAperti,
                QStringLiteral("Select PreVenDett.* from PreVenDett Where PreVenDett.Anno = ") +
                    UtilLib.SqlVal(rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")), 2) +
                    QStringLiteral(" AND PreVenDett.NumRif = ") +
                    UtilLib.SqlVal(rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")), 3) +
                    QStringLiteral(" AND (PreVenDett.TipoRiga= ") + UtilLib.SqlVal(QStringLiteral("A"), 8) +
                    QStringLiteral(" OR PreVenDett.TipoRiga= ") + UtilLib.SqlVal(QStringLiteral("M"), 8) +
                    QStringLiteral(") AND (PreVenDett.StatoRiga<>") + UtilLib.SqlVal(QStringLiteral("E"), 8) +
                    QStringLiteral(" OR PreVenDett.StatoRiga is NULL)"));
            if (!rs.RsVuoto(msRPreDetAperti))
                stato = QStringLiteral("P");
            rs.ChiudiRs(msRPreDetAperti);
        }
        rs.ModificaRec(msRidPreTes);
        rs.ScriviCampo(msRidPreTes, QStringLiteral("PreVenTest.Stato"), stato);
        rs.AggiornaRec(msRidPreTes);
    }
    SbloccaDati(msLocMov, true);
}
