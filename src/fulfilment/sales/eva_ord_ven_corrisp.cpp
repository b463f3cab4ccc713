// The counter sale of a sales order: each stock line staged as a line of the movement made for
// the order (its size levels as level rows), together with the order line's fulfilled quantity,
// state, released commitment and progress mark, one transaction per line and per level; then
// the movement posted, the order's state set and the movement's lock released.
//
// A recovery numbers its staged lines after those already there, takes a line left at "B" from
// its staged line and adds nothing twice: each level carries its share of the line's totals and
// fulfilled quantity in its own transaction, and the line's closing is one more.
#include "commitments/com_lock.h"
#include "commitments/ord_eva_ut.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/in_transazione.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/sales/eva_ord_ven_righe.h"
#include "programma/globals.h"

namespace {

bool uguali(const Variant &a, const char *b) { return a.text().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

MovimentoCorrisp scEvaOrdVen::movimento() const
{
    MovimentoCorrisp m;
    m.famiglia = &FamigliaOrdVen();
    m.kTes = msROrdTes;
    m.anno = miAnnoMov;
    m.numReg = mlNumRegMov;
    m.kMovTes = msRMovTes;
    m.kLocMov = msLocMov;
    return m;
}

void scEvaOrdVen::EvadeDettCorrisp(bool &pbEsci, bool pbRipri)
{
    scDbRs &rs = recs();
    const QString &s = msROrdDettCorr;
    const bool livelliInUso = uguali(Variant(msGesTaglie), "S");
    const bool aperto = !uguali(Variant(msOrdAperto), "N");
    const auto riga = [&](const char *c) { return rs.LeggiCampo(s, QLatin1String(c)); };
    const auto sel = [&](const char *c) { return Selezione(rs, s, obEvasManule, c); };
    const auto tes = [&](const char *c) { return rs.LeggiCampo(msROrdTes, QLatin1String(c)); };
    try {
        if (!pbRipri) {
            prendiRighe();
            EvadiOrdTesMov(pbEsci);
        } else {
            liberaRigheNonScelte(mlNumRegMov);
        }
        if (pbEsci)
            return;

        msFase = QStringLiteral("Evasione dettagli a corrispettivo");
        const QString sql = PrepSqlDett(0, pbRipri).text();
        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset");
        msROrdDettCorr = rs.ApriRs(DbConn, gsNomeConn, msROrdDettCorr, sql);
        // A recovery goes on numbering after the lines the interrupted pass staged, and counts
        // them: what they staged is posted even when no line is left to take.
        int32_t contaRighe = pbRipri ? UltimoRigRegMov(miAnnoMov, mlNumRegMov) : 0;
        if (!rs.RsVuoto(s)) {
            msRMovDettApp = rs.ApriRs(DbConn, gsNomeConn, msRMovDettApp,
                                      QStringLiteral("Select * from MovMagDettApp where Anno = -1"));
            if (livelliInUso)
                msRMovLivApp = rs.ApriRs(DbConn, gsNomeConn, msRMovLivApp,
                                         QStringLiteral("Select * from MovMagLivApp where Anno = -1"));
            while (!rs.FineRs(s) && !pbEsci) {
                msROrdDettRilCorr = ApriRilettDettRun(rs, msROrdDettRilCorr, s, FamigliaOrdVen());
                const bool conLivelli = livelliInUso && !riga("OrdVenLiv.Livello1").text().isEmpty();
                bool rigaMov = false;
                if (pbRipri && uguali(riga("OrdVenDett.FlagStato"), "B")) {
                    // Its staged line, if it got one, is there already under this movement.
                    rigaMov = RiapriRigaMov(rs, msRMovDettApp, s, movimento());
                } else {
                    msFase = QStringLiteral("Evasione dettagli: Evasione dei dettagli a Corrispettivo");
                    const double residuo =
                        QtaAperta(riga("OrdVenDett.Qta").toDouble(), riga("OrdVenDett.QtaEvasa").toDouble());
                    // A line with nothing left (its levels, when it has them) sells nothing: no
                    // staged line; its bookkeeping closes it.
                    const bool senzaResto = rigaSenzaResto(s);
                    const double daEvadere = senzaResto ? 0 : obEvasManule ? sel("QtaDaEva").toDouble() : residuo;
                    const double presa = obEvasManule && !senzaResto
                                             ? QtaPresa(riga("OrdVenDett.Qta"), Variant(residuo), sel("QtaDaEva")).toDouble()
                                             : residuo;
                    const bool valorizzata = uguali(riga("OrdVenDett.TipoRiga"), "A") || uguali(riga("OrdVenDett.TipoRiga"), "M");
                    rigaMov = uguali(riga("OrdVenDett.TipoRiga"), "A") && uguali(riga("Articoli.ArtMag"), "S") &&
                              !senzaResto;
                    const int32_t primaConta = contaRighe;
                    try {
                        InTransazione([&] {
                            if (rigaMov)
                                StageRigaMov(rs, msRMovDettApp, s, movimento(), ++contaRighe, daEvadere, conLivelli);
                            const QString &r = msROrdDettRilCorr;
                            if (valorizzata && !aperto && !conLivelli) {
                                const double prima = rs.LeggiCampo(r, QStringLiteral("OrdVenDett.QtaEvasa")).toDouble();
                                const bool chiusaPrima =
                                    uguali(rs.LeggiCampo(r, QStringLiteral("OrdVenDett.StatoRiga")), "E");
                                const double dopo =
                                    QtaEvasaDiPartenza(rs.LeggiCampo(r, QStringLiteral("OrdVenDett.Qta")).toDouble(), prima) +
                                    presa;
                                rs.ModificaRec(r);
                                rs.ScriviCampo(r, QStringLiteral("OrdVenDett.QtaEvasa"), dopo);
                                rs.ScriviCampo(r, QStringLiteral("OrdVenDett.StatoRiga"),
                                               StatoDopoPresa(uguali(sel("ASaldo"), "S"),
                                                              rs.LeggiCampo(r, QStringLiteral("OrdVenDett.Qta")).toDouble(), dopo));
                                rs.AggiornaRec(r);
                                // Counted in stock units through the line's factor, as the order
                                // posting and the recompute count the line; a line closed before
                                // this movement (picked again) releases nothing, and commits the
                                // remainder it leaves open.
                                AggProgrImpegni(true, riga("OrdVenDett.Anno").toInteger(),
                                                tes("OrdVenTest.MagazzProv").text(),
                                                riga("OrdVenDett.Articolo").text(), QString(), QString(),
                                                riga("OrdVenDett.Qta"), riga("OrdVenDett.QtaEvasa"),
                                                Variant(prima), Variant(presa), riga("OrdVenDett.ValEuro"),
                                                riga("OrdVenDett.ValLire"),
                                                sel("ASaldo").text(), false, riga("TabIva.TipoIva").text(),
                                                riga("TabIva.Aliquota"), tes("OrdVenTest.PrezziIvati").text(),
                                                riga("Articoli.ArtMag").text(), msCarScar, msMagCausaleDiBa,
                                                msMagScaricoComp, false, false, riga("OrdVenDett.FatCon"), chiusaPrima);
                            }
                            rs.ModificaRec(r);
                            rs.ScriviCampo(r, QStringLiteral("OrdVenDett.FlagStato"),
                                           conLivelli ? QStringLiteral("B") : QStringLiteral("0"));
                            rs.AggiornaRec(r);
                        });
                    } catch (...) {
                        contaRighe = primaConta;
                        throw;
                    }
                }
                if (conLivelli)
                    livelliCorrisp(rigaMov);
                rs.ProssimoRec(s);
            }
        }
        if (!pbEsci)
            fineCorrisp(contaRighe);
    } catch (const VbError &e) {
        AggiungiErroreOrd(UtilLib.NumErrore(e.numero()), e.descrizione());
        pbEsci = true;
    } catch (const std::exception &e) {
        AggiungiErroreOrd(440, QString::fromUtf8(e.what()));
        pbEsci = true;
    }
    msFase = QStringLiteral("Evasione dettagli A CORRISPETTIVO: Chiusura recordset");
    ErroriIgnorati ignora;
    for (QString *k : {&msROrdDettCorr, &msROrdDettRilCorr, &msROrdLivRil, &msRMovDettApp, &msRMovLivApp})
        ignora([&] {
            if (!k->isEmpty())
                rs.ChiudiRs(*k);
        });
}

void scEvaOrdVen::livelliCorrisp(bool rigaMov)
{
    scDbRs &rs = recs();
    const QString &s = msROrdDettCorr;
    const auto riga = [&](const char *c) { return rs.LeggiCampo(s, QLatin1String(c)); };
    const auto sel = [&](const char *c) { return Selezione(rs, s, obEvasManule, c); };
    const bool aperto = !uguali(Variant(msOrdAperto), "N");
    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli fattura: Creazione livello");
    const int32_t chiave = riga("OrdVenLiv.RigLiv").toLong();
    const Variant anno = riga("OrdVenDett.Anno"), num = riga("OrdVenDett.NumRif");
    // The staged line of this order line: the level totals go into it and no other.
    const Variant rigaStaged = rigaMov ? rs.LeggiCampo(msRMovDettApp, QStringLiteral("RigLiv")) : Variant();
    do {
        // A level at "D" was staged, with its share of the line, before an interruption. A level
        // closed before this run (picked by hand "a saldo") has nothing left for an automatic run.
        const bool chiuso = !obEvasManule && uguali(riga("OrdVenLiv.StatoRiga"), "E");
        if (!uguali(riga("OrdVenLiv.FlagStato"), "D") && !chiuso) {
            const double qta = riga("OrdVenLiv.Qta").toDouble();
            const double residuo = QtaAperta(qta, riga("OrdVenLiv.QtaEvasa").toDouble());
            // A level with nothing left sells nothing: no staged level row; its bookkeeping
            // closes it.
            const bool senzaResto = !aperto && NullaDaEvadere(qta, riga("OrdVenLiv.QtaEvasa").toDouble());
            const double q = senzaResto ? 0 : obEvasManule ? sel("QtaDaEva").toDouble() : residuo;
            const double presa = obEvasManule && !senzaResto
                                     ? QtaPresa(riga("OrdVenLiv.Qta"), Variant(residuo), sel("QtaDaEva")).toDouble()
                                     : residuo;
            InTransazione([&] {
                if (rigaMov && !senzaResto)
                    StageLivelloMov(rs, msRMovLivApp, s, movimento(), Currency::fromDouble(q), rigaStaged);
                const QString &l = msROrdLivRil;
                msROrdLivRil = ApriRilettLivRun(rs, msROrdLivRil, s, FamigliaOrdVen());
                const double prima = rs.LeggiCampo(l, QStringLiteral("QtaEvasa")).toDouble();
                const bool chiusoPrima = uguali(rs.LeggiCampo(l, QStringLiteral("StatoRiga")), "E");
                const double dopo = QtaEvasaDiPartenza(rs.LeggiCampo(l, QStringLiteral("Qta")).toDouble(), prima) + presa;
                rs.ModificaRec(l);
                if (!aperto) {
                    rs.ScriviCampo(l, QStringLiteral("QtaEvasa"), dopo);
                    rs.ScriviCampo(l, QStringLiteral("StatoRiga"),
                                   StatoDopoPresa(uguali(sel("ASaldo"), "S"), rs.LeggiCampo(l, QStringLiteral("Qta")).toDouble(), dopo));
                }
                // Also in an open-ended order: the mark tells a recovery the level is staged.
                rs.ScriviCampo(l, QStringLiteral("FlagStato"), QStringLiteral("D"));
                rs.AggiornaRec(l);
                if (aperto)
                    return;
                DbConn.EseguiSql(gsNomeConn, QStringLiteral("update OrdVenDett Set QtaEvasa = COALESCE(QtaEvasa, 0) + ") +
                                                 UtilLib.SqlVal(Variant(presa), 5) + QStringLiteral(" WHERE Anno = ") +
                                                 UtilLib.SqlVal(anno, 2) + QStringLiteral(" AND NumRif = ") +
                                                 UtilLib.SqlVal(num, 3) + QStringLiteral(" AND RigLiv = ") +
                                                 UtilLib.SqlVal(chiave, 3));
                // Counted in stock units through the level's factor, as the order posting and the
                // recompute count the level; a level closed before this movement (picked again)
                // releases nothing, and commits the remainder it leaves open.
                AggProgrImpegni(true, anno.toInteger(),
                                rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.MagazzProv")).text(),
                                riga("OrdVenDett.Articolo").text(), riga("OrdVenLiv.Livello1").text(),
                                riga("OrdVenLiv.Livello2").text(), riga("OrdVenLiv.Qta"),
                                riga("OrdVenLiv.QtaEvasa"), Variant(prima), Variant(presa),
                                riga("OrdVenLiv.ValEuro"), riga("OrdVenLiv.ValLire"),
                                sel("ASaldo").text(), false, riga("TabIva.TipoIva").text(), riga("TabIva.Aliquota"),
                                rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.PrezziIvati")).text(),
                                riga("Articoli.ArtMag").text(), msCarScar, msMagCausaleDiBa, msMagScaricoComp, false,
                                false, riga("OrdVenLiv.FatCon"), chiusoPrima);
            });
        }
        rs.ProssimoRec(s);
    } while (!rs.FineRs(s) && riga("OrdVenLiv.RigLiv").toLong() == chiave);
    if (rs.FineRs(s))
        rs.UltimoRec(s);
    else
        rs.PrecedenteRec(s);

    // The closing of the line, whole or not at all: its fulfilled quantity grew with its levels.
    InTransazione([&] {
        msROrdDettRilCorr = ApriRilettDettRun(rs, msROrdDettRilCorr, s, FamigliaOrdVen());
        if (!aperto)
            ControllaDettaglioEvaso(msROrdDettRilCorr, s, 0.0);
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("update OrdVenLiv Set FlagStato = ") +
                                         UtilLib.SqlVal(QStringLiteral("0"), 8) + QStringLiteral(" WHERE OrdVenLiv.Anno=") +
                                         UtilLib.SqlVal(anno, 2) + QStringLiteral(" AND OrdVenLiv.NumRif=") +
                                         UtilLib.SqlVal(num, 3) + QStringLiteral(" AND OrdVenLiv.RigLiv=") +
                                         UtilLib.SqlVal(chiave, 3));
        rs.ModificaRec(msROrdDettRilCorr);
        rs.ScriviCampo(msROrdDettRilCorr, QStringLiteral("OrdVenDett.FlagStato"), QStringLiteral("0"));
        rs.AggiornaRec(msROrdDettRilCorr);
    });
}

void scEvaOrdVen::fineCorrisp(int32_t contaRighe)
{
    scDbRs &rs = recs();
    if (contaRighe == 0) {
        // Nothing staged: the movement made for the order goes, with its lock.
        CancellaTestMovMag(rs, msRMovTes, msLocMov, msRDocTes, false, QStringLiteral("NumMovim"),
                           QStringLiteral("AnnoMovim"));
        return;
    }
    MovimentoCorrisp m = movimento();
    // The order's state follows its open lines in every run, as after a document: a run limited
    // to some articles leaves the others open, and an order marked fulfilled would never be taken
    // by a later run for them. An open-ended order keeps its state, as after a document.
    ConcludiCorrisp(rs, m, !uguali(Variant(msOrdAperto), "N"), true);
    msLocMov = m.kLocMov;
}
