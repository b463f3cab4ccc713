// A hand-picked goods receipt of "mario" (order 1: line 1 A1 5 of 20, line 2 A1 10 of 50, line 3
// T1 in sizes S 1 of 4 and M 2 of 6; line 4 and size L not picked) stopped at each of its writes.
//
// While it awaits its recovery, mario's next purchase run (an automatic receipt of order 2) is
// refused as a sales or quote run is, and writes nothing: the saved parameters stay the picked
// run's, and the recovery through the window then ends every table as the picked run and the
// automatic run left alone leave them.
//
// When mario picks something else instead (order 2) before recovering, the run's picks are gone:
// the recovery receives only what the run had staged, never what the new picks name, and gives
// back the lines it never reached, telling which; every line of order 1 ends either as the picked
// run leaves it or as it was before, and mario's next run, of the new picks, goes ahead.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "eva_acq_prova.h"
#include "fulfilment/frame/documenti_run.h"
#include "orderload/impegni_ricalcolati.h"
#include "recovery/recupero_da_finestra.h"
#include "support/interruzioni.h"
#include "support/scelta_aperti.h"

namespace {
namespace scelta_sostituita_acq_test {

// A pick of mario: order 1, line, size ("~ç~" none), quantity to receive.
struct Scelta {
    int32_t rigLiv;
    const char *livello;
    double qta;
};

void Scegli(const QString &c, const QList<Scelta> &scelte)
{
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM OrdAcqEvaDett WHERE Utente = 'mario'"));
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM OrdAcqEvaTest WHERE Utente = 'mario'"));
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO OrdAcqEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, 1, 'S')"));
    for (const Scelta &s : scelte)
        acq::inserisci(c, "OrdAcqEvaDett",
                       {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", s.rigLiv},
                        {"Livello1", s.livello}, {"Livello2", "~ç~"}, {"Selez", "S"}, {"QtaDaEva", s.qta},
                        {"ASaldo", "N"}});
}

const QList<Scelta> kTutte = {{1, "~ç~", 5}, {2, "~ç~", 10}, {3, "S", 1}, {3, "M", 2}};

void Fixture(const QString &c, const QList<Scelta> &scelte)
{
    acq::ditta(c);
    acq::ordine(c, 1);
    acq::riga(c, 1, 1, "A1", 20, 5);
    acq::riga(c, 1, 2, "A1", 50, 3);
    acq::riga(c, 1, 3, "T1", 12, 10);
    acq::livello(c, 1, 3, "S", 4, 10);
    acq::livello(c, 1, 3, "M", 6, 10);
    acq::livello(c, 1, 3, "L", 2, 10);
    acq::riga(c, 1, 4, "A1", 10, 5);
    acq::ordine(c, 2);
    acq::riga(c, 2, 1, "A1", 7, 5);
    acq::ordinatoIniziale(c);
    Scegli(c, scelte);
}

// Whether the run said it met an error (its flag or its error list).
bool Lancia(bool manuale, int32_t soloOrdine = 0)
{
    scEvaOrdAcq e;
    acq::parametri(e);
    e.obEvasManule = manuale;
    e.olNumRifDa = e.olNumRifA = soloOrdine;
    e.LanciaEvasioneAcqVen();
    goRsLock.reset();
    return e.obErrore || e.miNumErrori > 0;
}

long long RicevimentiInSospeso(const QString &c)
{
    return Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'M' AND Gestione = '6'"));
}

QString Num(const QString &v) { return QString::number(UtilLib.ValDbl(Variant(v))); }

// Order 1 after the recovery: each line and size either received as the picked run receives it,
// or untouched; what the order says it received is what the receipts hold; nothing still taken.
QStringList Ordine1(const QString &c, const QList<Scelta> &scelte)
{
    QStringList rotti;
    const auto scelto = [&](int32_t rig, const QString &liv) {
        for (const Scelta &s : scelte)
            if (s.rigLiv == rig && liv == QString::fromUtf8(s.livello))
                return s.qta;
        return 0.0;
    };
    bool ricevuto = false;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT RigLiv, QtaEvasa, COALESCE(StatoRiga, '-'), FlagStato, "
                                                        "(SELECT COALESCE(SUM(m.Qta), 0) FROM MovMagDett m WHERE "
                                                        "m.TipoProv = 'A' AND m.NumRifProv = 1 AND m.RigaRifProv = "
                                                        "d.RigLiv) FROM OrdAcqDett d WHERE NumRif = 1 ORDER BY RigLiv"))) {
        const QStringList p = r.split(QLatin1Char('|'));
        const int32_t rig = p[0].toInt();
        const double evasa = UtilLib.ValDbl(Variant(p[1]));
        // The line in sizes counts what its sizes received (each of them checked below): the
        // sizes the run staged, when the others were given back.
        const double attesa =
            rig == 3 ? UtilLib.ValDbl(Variant(RigheQuery(c, QStringLiteral("SELECT SUM(QtaEvasa) FROM OrdAcqLiv WHERE "
                                                                           "NumRif = 1 AND RigLiv = 3"))
                                                  .value(0)))
                     : scelto(rig, QStringLiteral("~ç~"));
        if (rig == 3 ? evasa != attesa : evasa != 0 && evasa != attesa)
            rotti << QStringLiteral("riga %1 evasa %2 invece di 0 o %3").arg(rig).arg(evasa).arg(attesa);
        if (UtilLib.ValDbl(Variant(p[4])) != evasa)
            rotti << QStringLiteral("riga %1: evasa %2, ricevuta %3").arg(rig).arg(evasa).arg(Num(p[4]));
        const QString stato = evasa == 0 ? QStringLiteral("-") : QStringLiteral("P");
        if (p[2] != stato || p[3] != QLatin1String("0"))
            rotti << QStringLiteral("riga %1 stato %2 segno %3").arg(rig).arg(p[2], p[3]);
        ricevuto = ricevuto || evasa != 0;
    }
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT l.Livello1, l.QtaEvasa, COALESCE(l.StatoRiga, '-'), "
                                                        "l.FlagStato, (SELECT COALESCE(SUM(m.Qta), 0) FROM MovMagLiv m "
                                                        "INNER JOIN MovMagDett d ON d.Anno = m.Anno AND d.NumReg = "
                                                        "m.NumReg AND d.RigLiv = m.RigLiv WHERE d.TipoProv = 'A' AND "
                                                        "d.NumRifProv = 1 AND d.RigaRifProv = 3 AND m.Livello1 = "
                                                        "l.Livello1) FROM OrdAcqLiv l WHERE l.NumRif = 1 ORDER BY "
                                                        "l.Livello1"))) {
        const QStringList p = r.split(QLatin1Char('|'));
        const double evasa = UtilLib.ValDbl(Variant(p[1]));
        const double attesa = scelto(3, p[0]);
        if (evasa != 0 && evasa != attesa)
            rotti << QStringLiteral("taglia %1 evasa %2 invece di 0 o %3").arg(p[0]).arg(evasa).arg(attesa);
        if (UtilLib.ValDbl(Variant(p[4])) != evasa)
            rotti << QStringLiteral("taglia %1: evasa %2, ricevuta %3").arg(p[0]).arg(evasa).arg(Num(p[4]));
        if (p[2] != (evasa == 0 ? QStringLiteral("-") : QStringLiteral("P")) || p[3] != QLatin1String("0"))
            rotti << QStringLiteral("taglia %1 stato %2 segno %3").arg(p[0], p[2], p[3]);
    }
    // Line 4 and size L were never picked: the order stays open for them.
    const QString stato = RigheQuery(c, QStringLiteral("SELECT COALESCE(Stato, '-') FROM OrdAcqTes WHERE NumRif = 1")).value(0);
    if (stato != (ricevuto ? QStringLiteral("P") : QStringLiteral("-")))
        rotti << QStringLiteral("ordine 1 stato %1").arg(stato);
    if (const auto n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM MovMagTes t WHERE NOT EXISTS (SELECT 1 FROM MovMagDett "
                                               "d WHERE d.Anno = t.Anno AND d.NumReg = t.NumReg)")))
        rotti << QStringLiteral("%1 testate di movimento vuote").arg(n);
    return rotti;
}

// Order 2, picked by mario instead, received whole once.
QStringList Ordine2Ricevuto(const QString &c)
{
    QStringList rotti;
    const QString due = RigheQuery(c, QStringLiteral("SELECT QtaEvasa, StatoRiga FROM OrdAcqDett WHERE NumRif = 2")).value(0);
    if (Num(due.section(QLatin1Char('|'), 0, 0)) != QLatin1String("7") || due.section(QLatin1Char('|'), 1) != QLatin1String("E"))
        rotti << QStringLiteral("ordine 2 riga %1 invece di 7|E").arg(due);
    if (const auto n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM MovMagDett WHERE TipoProv = 'A' AND NumRifProv = 2")); n != 1)
        rotti << QStringLiteral("ordine 2 ricevuto in %1 righe di movimento").arg(n);
    return rotti;
}

// The lines a recovery must give back, before it runs: those still taken ("4"), and those with
// sizes whose row was staged and none of whose sizes was ("B").
QStringList DaRestituire(const QString &c)
{
    return RigheQuery(c, QStringLiteral("SELECT RigDet FROM OrdAcqDett d WHERE NumRif = 1 AND (FlagStato = '4' OR "
                                        "(FlagStato = 'B' AND NOT EXISTS (SELECT 1 FROM OrdAcqLiv l WHERE l.NumRif = 1 "
                                        "AND l.RigLiv = d.RigLiv AND l.FlagStato = 'D'))) ORDER BY RigDet"));
}

QString Messaggio(const QStringList &righe)
{
    return righe.size() == 1 ? QStringLiteral("Ordine n.rif 1 anno 2024: la riga %1 non è più tra quelle scelte").arg(righe[0])
                             : QStringLiteral("Ordine n.rif 1 anno 2024: le righe %1 non sono più tra quelle scelte")
                                   .arg(righe.join(QStringLiteral(", ")));
}

class SceltaSostituitaAcq : public EvaAcqDb {
protected:
    OperazioneInterrompibile base(const char *nome, const QList<Scelta> &scelte)
    {
        OperazioneInterrompibile op;
        op.nome = nome;
        op.fixture = [scelte](const QString &c) { Fixture(c, scelte); };
        messaggi.mentreMostra = [this](const QString &t) {
            if (t.contains(QStringLiteral(" in uso da ")))
                messaggi.rispondi({2});
        };
        op.esegui = [this](const QString &c, const QString &) {
            acq::aiuto(c, &menu);
            Lancia(true);
        };
        op.pulisci = [] { goRsLock.reset(); };
        return op;
    }

    // The picked receipt interrupted; mario's automatic receipt of order 2 before its recovery
    // is refused and writes nothing; recovered through the window (and, when the run had taken
    // nothing yet, launched again), then the automatic receipt again: every table as the two
    // runs left alone leave them.
    OperazioneInterrompibile rifiutata()
    {
        OperazioneInterrompibile op = base("ricevimento scelto, poi un ricevimento automatico", kTutte);
        auto rotti = std::make_shared<QStringList>();
        op.recupera = [this, rotti](const QString &c, const QString &) {
            acq::aiuto(c, &menu);
            goRsLock.reset();
            if (RicevimentiInSospeso(c) > 0) {
                const QStringList prima = FotoTabelle(c);
                messaggi.azzera();
                Lancia(false, 2);
                if (!messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")))
                    *rotti << QStringLiteral("la run automatica non è stata rifiutata");
                if (const QStringList d = RigheDiverse(FotoTabelle(c), prima); !d.isEmpty())
                    *rotti << QStringLiteral("la run rifiutata ha scritto: ") + d.mid(0, 6).join(QLatin1Char(' '));
            }
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Acquisti);
            goRsLock.reset();
            if (!rimaste.isEmpty())
                *rotti << QStringLiteral("righe rimaste: ") + rimaste.join(QLatin1Char(' '));
            // Stopped before it took anything of order 1: the picks still stand for a run again.
            if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqDett WHERE NumRif = 1 AND (QtaEvasa <> 0 OR "
                                        "FlagStato <> '0')")) == 0)
                Lancia(true);
            Lancia(false, 2);
        };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [rotti, comeIntera](const QString &c, const QString &cartella) {
            QStringList r = *rotti;
            rotti->clear();
            r << TabelleCoordinamentoNonVuote(c);
            r << ProgressiviDiversiDaRiferimento(c, true, 2024, 0, 2);
            r << comeIntera(c, cartella);
            return r;
        };
        return op;
    }

    // What every operation here leaves: what its recovery step found wrong, no coordination rows,
    // ordered quantities as the recompute makes them, order 1 as the picks leave it or untouched,
    // order 2 received once.
    static std::function<QStringList(const QString &, const QString &)>
    invarianti(std::shared_ptr<QStringList> rotti, QList<Scelta> scelte)
    {
        return [rotti, scelte](const QString &c, const QString &) {
            QStringList r = *rotti;
            rotti->clear();
            r << TabelleCoordinamentoNonVuote(c);
            r << ProgressiviDiversiDaRiferimento(c, true, 2024, 0, 2);
            r << Ordine1(c, scelte);
            r << Ordine2Ricevuto(c);
            return r;
        };
    }

    // The picked receipt interrupted; mario picks order 2 instead and runs his new picks before
    // any recovery: the run is either refused, writing nothing and saying it failed, or it
    // receives order 2 whole; never neither. Then the recovery through the window, and the new
    // picks again when they were refused: order 1 ends as in the other case, order 2 received once.
    OperazioneInterrompibile primaDelRipristino()
    {
        OperazioneInterrompibile op = base("ricevimento scelto, scelte sostituite e lanciate prima del ripristino", kTutte);
        auto rotti = std::make_shared<QStringList>();
        op.recupera = [this, rotti](const QString &c, const QString &) {
            acq::aiuto(c, &menu);
            goRsLock.reset();
            ScegliSoloRiga(c, QStringLiteral("mario"), FamigliaOrdAcq(), 2, 1, 7, false);
            const QStringList prima = FotoTabelle(c);
            messaggi.azzera();
            const bool errori = Lancia(true);
            const bool rifiutata = messaggi.haMostrato(MsgElaborazioniInterrotte());
            const bool ricevuto =
                Num(RigheQuery(c, QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett WHERE NumRif = 2")).value(0)) ==
                QLatin1String("7");
            const QString detto = messaggi.tuttiITesti().join(QStringLiteral(" / "));
            if (rifiutata) {
                if (const QStringList d = RigheDiverse(FotoTabelle(c), prima); !d.isEmpty())
                    *rotti << QStringLiteral("la run rifiutata ha scritto: ") + d.mid(0, 6).join(QLatin1Char(' '));
                if (!errori)
                    *rotti << QStringLiteral("la run rifiutata non dice di aver fallito");
            } else if (!ricevuto) {
                *rotti << QStringLiteral("la run delle nuove scelte né rifiutata né eseguita: ") + detto;
                if (!errori)
                    *rotti << QStringLiteral("la run fallita riporta 0 errori");
            } else if (errori || detto.contains(QStringLiteral("Errore"))) {
                *rotti << QStringLiteral("la run eseguita riporta errori: ") + detto;
            }
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Acquisti);
            goRsLock.reset();
            if (!rimaste.isEmpty())
                *rotti << QStringLiteral("righe rimaste: ") + rimaste.join(QLatin1Char(' '));
            if (!ricevuto) {
                messaggi.azzera();
                Lancia(true);
                if (messaggi.haMostrato(MsgElaborazioniInterrotte()))
                    *rotti << QStringLiteral("la run delle nuove scelte è stata rifiutata dopo il ripristino");
            }
        };
        op.invarianti = invarianti(rotti, kTutte);
        return op;
    }

    // The picked receipt interrupted; mario picks order 2 instead and recovers through the
    // window, then runs his new picks.
    OperazioneInterrompibile sostituita(const char *nome, const QList<Scelta> &scelte)
    {
        OperazioneInterrompibile op = base(nome, scelte);
        auto rotti = std::make_shared<QStringList>();
        op.recupera = [this, rotti](const QString &c, const QString &) {
            acq::aiuto(c, &menu);
            goRsLock.reset();
            ScegliSoloRiga(c, QStringLiteral("mario"), FamigliaOrdAcq(), 2, 1, 7, false);
            // Only a receipt left behind is the window's; a run that took nothing of order 1 left
            // nothing to give back.
            const QStringList restituire = RicevimentiInSospeso(c) > 0 ? DaRestituire(c) : QStringList();
            messaggi.azzera();
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Acquisti);
            goRsLock.reset();
            if (!rimaste.isEmpty())
                *rotti << QStringLiteral("righe rimaste: ") + rimaste.join(QLatin1Char(' '));
            if (!restituire.isEmpty() && !messaggi.haMostrato(Messaggio(restituire)))
                *rotti << QStringLiteral("manca \"%1\" tra: %2")
                              .arg(Messaggio(restituire), messaggi.tuttiITesti().join(QStringLiteral(" / ")));
            messaggi.azzera();
            Lancia(true);
            if (messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")))
                *rotti << QStringLiteral("la run delle nuove scelte è stata rifiutata");
        };
        op.invarianti = invarianti(rotti, scelte);
        return op;
    }
};

// On the file engine the writes fail in turn (the everyday sample of them, every one with
// ORV_INTERRUZIONI_TUTTE), and the process ends at a smaller sample; on the server a sample of
// each.
EsitoInterruzioni ProvaOgniScrittura(const OperazioneInterrompibile &op, Motore motore, int puntiServer)
{
    if (motore != Motore::Sqlite)
        return ProvaInterruzioni(op, motore, {ModoInterruzione::Errore, ModoInterruzione::Uscita}, puntiServer);
    EsitoInterruzioni e = ProvaInterruzioni(op, motore, {ModoInterruzione::Errore});
    e.violazioni << ProvaInterruzioni(op, motore, {ModoInterruzione::Uscita}, 12, true).violazioni;
    return e;
}

TEST_P(SceltaSostituitaAcq, ARunOfTheUserWhileAPickedReceiptAwaitsItsRecoveryIsRefusedAndTheRecoveryEndsAsTheRunsAlone)
{
    const EsitoInterruzioni e = ProvaOgniScrittura(rifiutata(), GetParam(), 8);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 40) << e.riepilogo().toStdString();
}

// The user's next run, of other picks, at every write of the interrupted one: refused or done.
TEST_P(SceltaSostituitaAcq, ARunOfOtherPicksBeforeTheRecoveryIsRefusedOrGoesAheadAtEveryWrite)
{
    // The file engine's sample of writes, both ways: the process ended at a write leaves what an
    // error handled by the run does not (the order's lock alone, with the saved parameters).
    // On the server the everyday sample, the process ended (every write of both with
    // ORV_INTERRUZIONI_TUTTE).
    const OperazioneInterrompibile op = primaDelRipristino();
    EsitoInterruzioni e;
    if (GetParam() == Motore::Sqlite) {
        e = ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita});
    } else {
        e = ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Uscita}, 12);
        e.violazioni << ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore}, 8).violazioni;
    }
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 40) << e.riepilogo().toStdString();
}

// Several lines given back (or received as staged), with the message naming them.
TEST_P(SceltaSostituitaAcq, APickedReceiptWhosePicksWereReplacedReceivesOnlyWhatItStagedAndGivesBackTheRest)
{
    const EsitoInterruzioni e = ProvaOgniScrittura(sostituita("ricevimento scelto, scelte sostituite", kTutte), GetParam(), 8);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 40) << e.riepilogo().toStdString();
}

// One line picked, in sizes: the message names it alone.
TEST_P(SceltaSostituitaAcq, APickedReceiptOfOneLineWhosePicksWereReplacedGivesItBackAndSaysSo)
{
    const EsitoInterruzioni e = ProvaInterruzioni(
        sostituita("ricevimento di una riga scelta, scelte sostituite", {{3, "S", 1}, {3, "M", 2}}), GetParam(),
        {ModoInterruzione::Errore}, GetParam() == Motore::Postgres ? 4 : 0);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 30) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(SceltaSostituitaAcq);

}  // namespace scelta_sostituita_acq_test
}  // namespace
