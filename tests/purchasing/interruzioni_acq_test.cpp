// A purchase-order fulfilment run interrupted at each of its writes (a failed write, the program
// ending, the connection dropping), then recovered order by order as the recovery window drives
// the engine: each order ends either untouched or received exactly once (its lines fulfilled,
// the ordered quantities released once, the stock loaded once, the supplier data written),
// with nothing left staged, locked or saved. A run of the orders' lines picked by hand is
// recovered through the window too, and launched again afterwards on whatever is still open.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include <QTableWidget>

#include "orderload/impegni_ricalcolati.h"

#include "recovery/recupero_da_finestra.h"
#include "support/interruzioni.h"
#include "support/scelta_aperti.h"

namespace {
namespace interruzioni_acq_test {

using namespace acq;

// One recovery step of each purchase-order lock the run left, with its goods-receipt lock when
// there is one; then the movement locks left without their order; then, once the user has no
// interrupted order, the saved parameters.
void RecuperaAcquisti(const QString &c)
{
    struct Lock {
        int16_t anno;
        int32_t num;
        QString utente;
    };
    QList<Lock> locks;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumReg, Utente FROM LockGest WHERE Tipo = 'A' "
                                                        "AND Gestione = '6' ORDER BY Anno, NumReg"))) {
        const QStringList p = r.split(QLatin1Char('|'));
        locks.append({int16_t(p[0].toInt()), p[1].toInt(), p[2]});
    }
    for (const Lock &l : locks) {
        const QStringList figlio = RigheQuery(
            c, QStringLiteral("SELECT Anno, NumReg FROM LockGest WHERE Tipo = 'M' AND PadreTipo = 'A' AND PadreAnno = %1 "
                              "AND PadreNumReg = %2")
                   .arg(l.anno)
                   .arg(l.num));
        int16_t annoMov = 0;
        int32_t numMov = 0;
        if (!figlio.isEmpty()) {
            const QStringList p = figlio.first().split(QLatin1Char('|'));
            annoMov = int16_t(p[0].toInt());
            numMov = p[1].toInt();
        }
        try {
            scEvaOrdAcq e;
            if (!e.LeggiComuniOK(true, Variant(l.utente)))
                continue;
            QString errori;
            e.RileggiDocEOrd(l.anno, l.num, 0, 0, errori, l.utente, annoMov, numMov);
            if (!errori.isEmpty())
                continue;
            bool esci = false;
            int16_t righe = 0;
            e.LeggiValTestOrd(esci);
            if (e.obSoloASaldo)
                e.EvadeDettSoloASaldo(esci);
            else
                e.EvadoAcqDett(esci, righe, true);
            e.PostEvasioneDett(righe, esci);
            e.FineEvasione(esci);
        } catch (const VbError &) {
            // The window reports it; the row stays listed.
        }
    }
    // A goods-receipt lock whose order lock is gone: its header goes when it has no lines.
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT m.Anno, m.NumReg FROM LockGest m WHERE m.Tipo = 'M' AND "
                                                        "m.Gestione = '6' AND NOT EXISTS (SELECT 1 FROM LockGest a WHERE "
                                                        "a.Tipo = m.PadreTipo AND a.Anno = m.PadreAnno AND "
                                                        "a.NumReg = m.PadreNumReg)"))) {
        const QStringList p = r.split(QLatin1Char('|'));
        const QString dove = QStringLiteral(" WHERE Anno = %1 AND NumReg = %2").arg(p[0], p[1]);
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM MovMagDett") + dove) == 0)
            DbConn.EseguiSql(c, QStringLiteral("DELETE FROM MovMagTes") + dove);
        DbConn.EseguiSql(c, QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'M' AND Anno = %1 AND NumReg = %2").arg(p[0], p[1]));
    }
    if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'A' AND Gestione = '6'")) == 0)
        DbConn.EseguiSql(c, QStringLiteral("DELETE FROM AppoggioTemp WHERE IdProgramma = 'scEvaOrdAcq'"));
}

// The recovery as a user does it: through the purchase-order window, row by row, answering
// its questions with their first button; nothing may stay listed.
void TuttoDallaFinestra(const QString &)
{
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Acquisti);
    EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString();
}

class InterruzioniAcq : public EvaAcqDb {
protected:
    // The run interrupted at its writes, each interruption followed by `recupera`; a run of
    // the lines picked by hand when `manuale`. `livello2` is the second level of the sized
    // article's order levels: "~ç~", or empty (an article of one size group, as orders store
    // it), or a colour of the article's second size group.
    void prova(const std::function<void(const QString &)> &recupera, bool manuale = false,
               const char *livello2 = "~ç~");
};

TEST_P(InterruzioniAcq, EachOrderIsReceivedOnceOrNotAtAll)
{
    prova([](const QString &c) { RecuperaAcquisti(c); });
}

// The same interruptions recovered as a user does.
TEST_P(InterruzioniAcq, EachOrderIsReceivedOnceOrNotAtAllWhenRecoveredThroughTheWindow) { prova(TuttoDallaFinestra); }

// The sized article of one size group with its orders' second level empty, and of two groups:
// recovered through the window, each size received once. One test each: at every point on the
// server each takes a good part of the time a test may have.
TEST_P(InterruzioniAcq, EachOrderWithSizesOfOneGroupIsReceivedOnceOrNotAtAllThroughTheWindow)
{
    prova(TuttoDallaFinestra, false, "");
}

TEST_P(InterruzioniAcq, EachOrderWithSizesOfTwoGroupsIsReceivedOnceOrNotAtAllThroughTheWindow)
{
    prova(TuttoDallaFinestra, false, "U");
}

// A run of the lines the user picked, recovered through the window; then the user picks what
// is still open and launches the run again.
TEST_P(InterruzioniAcq, EachPickedOrderIsReceivedOnceOrNotAtAllThroughTheWindowAndARunAgain)
{
    prova(
        [this](const QString &c) {
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Acquisti);
            EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString();
            if (rimaste.isEmpty() && ScegliAperti(c, menu.utente, FamigliaOrdAcq())) {
                scEvaOrdAcq e;
                parametri(e);
                e.obEvasManule = true;
                e.LanciaEvasioneAcqVen();
            }
        },
        true);
}

// A receipt of lines bought in packs of six, one with sizes, interrupted at its writes and
// recovered: the order is received once or not at all, the stock is loaded in pieces, and the
// quantities still on order (another order of the same article stays open) are what the
// recompute gives from the orders.
TEST_P(InterruzioniAcq, APackOrderIsReceivedOnceOrNotAtAllAndItsOrderedQuantitiesStayRight)
{
    OperazioneInterrompibile op;
    op.nome = "evasione ordini fornitori a confezioni";
    const CampiAcq pack = {{"UM", "CF"}, {"FatCon", 6.0}};
    op.fixture = [&](const QString &c) {
        ditta(c);
        ordine(c, 1);
        acq::riga(c, 1, 1, "A1", 10, 30, pack);
        acq::riga(c, 1, 2, "T1", 10, 30, pack);
        livello(c, 1, 2, "S", 4, 30, pack);
        livello(c, 1, 2, "M", 6, 30, pack);
        // Not in the run: what it keeps on order must keep its share of the values.
        ordine(c, 2);
        acq::riga(c, 2, 1, "A1", 5, 30, pack);
        acq::riga(c, 2, 2, "T1", 5, 30, pack);
        livello(c, 2, 2, "S", 5, 30, pack);
        ordinatoIniziale(c);
    };
    messaggi.mentreMostra = [this](const QString &t) {
        if (t.contains(QStringLiteral(" in uso da ")))
            messaggi.rispondi({2});
    };
    op.esegui = [this](const QString &c, const QString &) {
        aiuto(c, &menu);
        scEvaOrdAcq e;
        parametri(e);
        e.olNumRifA = 1;
        e.LanciaEvasioneAcqVen();
    };
    op.recupera = [this](const QString &c, const QString &) {
        aiuto(c, &menu);
        RecuperaAcquisti(c);
    };
    op.pulisci = [] { goRsLock.reset(); };
    op.invarianti = [](const QString &c, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        const bool fatto = RigheQuery(c, QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = 1")).value(0) ==
                           QLatin1String("E");
        const QString righe = fatto ? QStringLiteral("QtaEvasa = Qta AND StatoRiga = 'E' AND FlagStato = '0'")
                                    : QStringLiteral("QtaEvasa = 0 AND FlagStato = '0'");
        for (const char *t : {"OrdAcqDett", "OrdAcqLiv"})
            if (const auto n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NumRif = 1 AND NOT (%2)")
                                            .arg(QLatin1String(t), righe)))
                rotti << QStringLiteral("%1 righe di %2 %3").arg(n).arg(QLatin1String(t), fatto ? "non evase una volta" : "toccate");
        // The stock loaded in pieces: 10 packs of A1, 4 and 6 packs of the sizes.
        QStringList attesi, letti;
        if (fatto)
            for (const char *r : {"A1|~ç~|60", "T1|M|36", "T1|S|24"})
                attesi << QString::fromUtf8(r);
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Articolo, Livello1, QtaCarico FROM ArticoliProg "
                                                            "WHERE QtaCarico <> 0 ORDER BY Articolo, Livello1"))) {
            QStringList p = r.split(QLatin1Char('|'));
            p.last() = QString::number(UtilLib.ValDbl(Variant(p.last())));
            letti << p.join(QLatin1Char('|'));
        }
        if (letti != attesi)
            rotti << QStringLiteral("carichi %1 invece di %2").arg(letti.join(QLatin1Char(' ')), attesi.join(QLatin1Char(' ')));
        const ImpegniConfrontati r = ConfrontaConRicalcolo(c, 2024, true);
        if (r.esito != 0 || r.postati != r.ricalcolati)
            rotti << QStringLiteral("ordinato %1 invece di %2")
                         .arg(r.postati.join(QStringLiteral("; ")), r.ricalcolati.join(QStringLiteral("; ")));
        return rotti;
    };
    const EsitoInterruzioni e = ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita},
                                                  GetParam() == Motore::Postgres ? 4 : 12, true);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 10) << e.riepilogo().toStdString();
}

// Order 1 has two open lines of A1 (10 and 4); the user's only pick closes line 2 with nothing
// to receive. The run left alone stages it with no quantity, closes it and releases its 4 from
// the ordered quantities. Stopped at each write and recovered through the window (and, when the
// window finds nothing to take up, run again), every table ends as that run leaves it: the line
// closed and no longer taken by a run.
TEST_P(InterruzioniAcq, ASettleOnlyPickOfAnOrderWithOpenLinesEndsAsTheUninterruptedRun)
{
    const auto lancia = [this] {
        scEvaOrdAcq e;
        parametri(e);
        e.obEvasManule = true;
        e.LanciaEvasioneAcqVen();
    };
    OperazioneInterrompibile op;
    op.nome = "evasione di un ordine fornitore con la sola chiusura di una riga";
    op.fixture = [this](const QString &c) {
        ditta(c);
        ordine(c, 1);
        acq::riga(c, 1, 1, "A1", 10, 5);
        acq::riga(c, 1, 2, "A1", 4, 5);
        ordinatoIniziale(c);
        ScegliSoloRiga(c, menu.utente, FamigliaOrdAcq(), 1, 2, 0, true);
    };
    messaggi.mentreMostra = [this](const QString &t) {
        if (t.contains(QStringLiteral(" in uso da ")))
            messaggi.rispondi({2});
    };
    op.esegui = [this, lancia](const QString &c, const QString &) {
        aiuto(c, &menu);
        lancia();
    };
    op.recupera = [this, lancia](const QString &c, const QString &) {
        aiuto(c, &menu);
        goRsLock.reset();
        const QStringList rimaste = RecuperaDaFinestra(Famiglia::Acquisti);
        goRsLock.reset();
        // The pick still stands: a run stopped before it took the line is started again. A line
        // taken (marked) by the run is the recovery's to finish, never a new run's.
        if (rimaste.isEmpty() && Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqDett WHERE NumRif = 1 AND RigLiv = 2 "
                                                         "AND (StatoRiga = 'E' OR FlagStato IN ('4', 'B'))")) == 0) {
            lancia();
            goRsLock.reset();
        }
    };
    op.pulisci = [] { goRsLock.reset(); };
    const auto comeIntera = ComeLaRunIntera();
    op.invarianti = [comeIntera](const QString &c, const QString &cartella) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        rotti << ProgressiviDiversiDaRiferimento(c, true, 2024, 0, 2);
        const QStringList righe = RigheQuery(c, QStringLiteral("SELECT RigLiv, QtaEvasa, StatoRiga, FlagStato FROM OrdAcqDett "
                                                               "WHERE NumRif = 1 ORDER BY RigLiv"));
        QStringList lette;
        for (const QString &r : righe) {
            QStringList p = r.split(QLatin1Char('|'));
            p[1] = QString::number(UtilLib.ValDbl(Variant(p[1])));
            lette << p.join(QLatin1Char('|'));
        }
        if (lette != QStringList{QStringLiteral("1|0||0"), QStringLiteral("2|0|E|0")})
            rotti << QStringLiteral("righe dell'ordine %1").arg(lette.join(QLatin1Char(' ')));
        rotti << comeIntera(c, cartella);
        return rotti;
    };
    const EsitoInterruzioni e = ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita,
                                                                   ModoInterruzione::Caduta},
                                                  GetParam() == Motore::Postgres ? 12 : 0);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 10) << e.riepilogo().toStdString();
}

void InterruzioniAcq::prova(const std::function<void(const QString &)> &recupera, bool manuale, const char *livello2)
{
    OperazioneInterrompibile op;
    op.nome = "evasione ordini fornitori";
    op.fixture = [this, manuale, livello2](const QString &c) {
        ditta(c);
        // An order of the year before, with a line, a line with sizes and a non-stock line.
        ordine(c, 1, {{"Anno", int16_t(2023)}});
        acq::riga(c, 1, 1, "A1", 10, 5, {{"Anno", int16_t(2023)}});
        acq::riga(c, 1, 2, "T1", 10, 10, {{"Anno", int16_t(2023)}});
        livello(c, 1, 2, "S", 4, 10, {{"Anno", int16_t(2023)}});
        livello(c, 1, 2, "M", 6, 10, {{"Anno", int16_t(2023)}});
        acq::riga(c, 1, 3, "N1", 2, 3, {{"Anno", int16_t(2023)}});
        // A stock line after the sized one: the receipt numbers it on after the sizes' line.
        acq::riga(c, 1, 4, "A1", 3, 5, {{"Anno", int16_t(2023)}});
        // An order of the working year, from another supplier, with a line received in part before.
        inserisci(c, "PianoConti", {{"Gruppo", "04"}, {"Mastro", "01"}, {"Conto", "0002"}, {"Descrizione", "Altro"}});
        ordine(c, 2, {{"ContoFor", "0002"}});
        acq::riga(c, 2, 1, "A1", 10, 5, {{"QtaEvasa", 4.0}, {"StatoRiga", "P"}, {"ScontoTot", "10"}});
        acq::riga(c, 2, 2, "T1", 4, 10);
        livello(c, 2, 2, "S", 2, 10);
        livello(c, 2, 2, "M", 2, 10);
        if (QLatin1String(livello2) != QLatin1String("~ç~")) {
            // An empty text goes in through a literal as Null, which the key refuses: it is
            // written as it is stored afterwards.
            DbConn.EseguiSql(c, QStringLiteral("UPDATE OrdAcqLiv SET Livello2 = '%1'").arg(QLatin1String(livello2)));
            if (*livello2)
                DbConn.EseguiSql(c, QStringLiteral("UPDATE Articoli SET LivGruppo2 = 'CO' WHERE Articolo = 'T1'"));
        }
        ordinatoIniziale(c);
        if (manuale)
            ScegliAperti(c, menu.utente, FamigliaOrdAcq());
    };
    // Whoever is asked to try a lock again after it failed gives up (a dropped connection fails
    // every attempt).
    messaggi.mentreMostra = [this](const QString &t) {
        if (t.contains(QStringLiteral(" in uso da ")))
            messaggi.rispondi({2});
    };
    op.esegui = [this, manuale](const QString &c, const QString &) {
        aiuto(c, &menu);
        scEvaOrdAcq e;
        parametri(e);
        e.obEvasManule = manuale;
        e.LanciaEvasioneAcqVen();
    };
    op.recupera = [this, &recupera](const QString &c, const QString &) {
        aiuto(c, &menu);
        recupera(c);
    };
    op.pulisci = [] { goRsLock.reset(); };
    op.invarianti = [](const QString &c, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        rotti << ProgressiviDiversiDaRiferimento(c, true, 2024, 0, 2);
        struct Ordine {
            int anno, num;
            double qtaMov, qtaLiv, caricoA1, caricoS, caricoM;
            const char *inizio;  // the lines' fulfilled quantities when untouched
            const char *fornitore;
            // The receipt's lines as the uninterrupted run numbers them: RigReg|RigLiv|Articolo|Qta.
            const char *righeMov;
        };
        const Ordine ordini[] = {{2023, 1, 23, 10, 13, 4, 6, "0|0|0|0", "0001", "1|1|A1|10 2|2|T1|10 3|4|A1|3"},
                                 {2024, 2, 10, 4, 6, 2, 2, "4|0", "0002", "1|1|A1|6 2|2|T1|4"}};
        double caricoA1 = 0, caricoS = 0, caricoM = 0;
        for (const Ordine &o : ordini) {
            const QString chi = QStringLiteral(" WHERE Anno = %1 AND NumRif = %2").arg(o.anno).arg(o.num);
            const QString dallOrdine = QStringLiteral(" WHERE TipoProv = 'A' AND AnnoRifProv = %1 AND NumRifProv = %2")
                                           .arg(o.anno)
                                           .arg(o.num);
            const bool fatto = RigheQuery(c, QStringLiteral("SELECT Stato FROM OrdAcqTes") + chi).value(0) == QLatin1String("E");
            const auto conta = [&](const QString &sql) { return Conta(c, QStringLiteral("SELECT COUNT(*) FROM ") + sql); };
            const QString nome = QStringLiteral("ordine %1: ").arg(o.num);
            // The supplier data of the order: its stock article and the two sizes.
            const long long artFor = Conta(c, QStringLiteral("SELECT COUNT(*) FROM ArticoliFor WHERE ContoFor = '%1' AND "
                                                             "Articolo IN ('A1', 'T1')")
                                                  .arg(QLatin1String(o.fornitore)));
            if (artFor != (fatto ? 3 : 0))
                rotti << nome + QStringLiteral("%1 righe fornitore-articolo").arg(artFor);
            if (fatto) {
                caricoA1 += o.caricoA1;
                caricoS += o.caricoS;
                caricoM += o.caricoM;
                if (const auto n = conta(QStringLiteral("OrdAcqDett") + chi +
                                         QStringLiteral(" AND NOT (QtaEvasa = Qta AND StatoRiga = 'E' AND FlagStato = '0')")))
                    rotti << nome + QStringLiteral("%1 righe non evase una volta").arg(n);
                if (const auto n = conta(QStringLiteral("OrdAcqLiv") + chi +
                                         QStringLiteral(" AND NOT (QtaEvasa = Qta AND StatoRiga = 'E' AND FlagStato = '0')")))
                    rotti << nome + QStringLiteral("%1 livelli non evasi una volta").arg(n);
                const QStringList mov = RigheQuery(c, QStringLiteral("SELECT COUNT(DISTINCT NumReg), SUM(Qta) FROM MovMagDett") +
                                                          dallOrdine);
                if (mov.value(0).split(QLatin1Char('|')).value(0) != QLatin1String("1") ||
                    UtilLib.ValDbl(Variant(mov.value(0).split(QLatin1Char('|')).value(1))) != o.qtaMov)
                    rotti << nome + QStringLiteral("movimento %1 invece di 1|%2").arg(mov.value(0)).arg(o.qtaMov);
                const double liv = UtilLib.ValDbl(Variant(
                    RigheQuery(c, QStringLiteral("SELECT SUM(l.Qta) FROM MovMagLiv l INNER JOIN MovMagDett d ON d.Anno = "
                                                 "l.Anno AND d.NumReg = l.NumReg AND d.RigLiv = l.RigLiv") +
                                      QStringLiteral(" WHERE d.TipoProv = 'A' AND d.AnnoRifProv = %1 AND d.NumRifProv = %2")
                                          .arg(o.anno)
                                          .arg(o.num))
                        .value(0)));
                if (liv != o.qtaLiv)
                    rotti << nome + QStringLiteral("livelli ricevuti %1 invece di %2").arg(liv).arg(o.qtaLiv);
                QStringList righeMov;
                for (const QString &r : RigheQuery(c, QStringLiteral("SELECT RigReg, RigLiv, Articolo, Qta FROM MovMagDett") +
                                                          dallOrdine + QStringLiteral(" ORDER BY RigReg"))) {
                    QStringList p = r.split(QLatin1Char('|'));
                    p.last() = QString::number(UtilLib.ValDbl(Variant(p.last())));
                    righeMov << p.join(QLatin1Char('|'));
                }
                if (righeMov.join(QLatin1Char(' ')) != QLatin1String(o.righeMov))
                    rotti << nome + QStringLiteral("righe del carico %1 invece di %2")
                                        .arg(righeMov.join(QLatin1Char(' ')), QLatin1String(o.righeMov));
            } else {
                const QString evase = RigheQuery(c, QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett") + chi +
                                                        QStringLiteral(" ORDER BY RigLiv"))
                                          .join(QLatin1Char('|'));
                QStringList attese;
                for (const QString &q : QString::fromLatin1(o.inizio).split(QLatin1Char('|')))
                    attese << q;
                QStringList lette;
                for (const QString &q : evase.split(QLatin1Char('|')))
                    lette << QString::number(UtilLib.ValDbl(Variant(q)));
                if (lette != attese)
                    rotti << nome + QStringLiteral("non evaso ma righe %1").arg(lette.join(QLatin1Char('|')));
                if (const auto n = conta(QStringLiteral("OrdAcqLiv") + chi + QStringLiteral(" AND QtaEvasa <> 0")))
                    rotti << nome + QStringLiteral("non evaso ma %1 livelli toccati").arg(n);
                if (const auto n = conta(QStringLiteral("MovMagDett") + dallOrdine))
                    rotti << nome + QStringLiteral("non evaso ma %1 righe di movimento").arg(n);
                if (const auto n = conta(QStringLiteral("OrdAcqDett") + chi + QStringLiteral(" AND FlagStato <> '0'")))
                    rotti << nome + QStringLiteral("non evaso ma %1 righe prese").arg(n);
            }
        }
        const auto carico = [&](const char *art, const char *l1) {
            return UtilLib.ValDbl(Variant(
                RigheQuery(c, QStringLiteral("SELECT SUM(QtaCarico) FROM ArticoliProg WHERE Articolo = '%1' AND Livello1 = '%2'")
                                  .arg(QLatin1String(art), QString::fromUtf8(l1)))
                    .value(0)));
        };
        if (carico("A1", "~ç~") != caricoA1 || carico("T1", "S") != caricoS || carico("T1", "M") != caricoM)
            rotti << QStringLiteral("carichi %1 %2 %3 invece di %4 %5 %6")
                         .arg(carico("A1", "~ç~"))
                         .arg(carico("T1", "S"))
                         .arg(carico("T1", "M"))
                         .arg(caricoA1)
                         .arg(caricoS)
                         .arg(caricoM);
        if (const auto n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM MovMagTes t WHERE NOT EXISTS (SELECT 1 FROM "
                                                   "MovMagDett d WHERE d.Anno = t.Anno AND d.NumReg = t.NumReg)")))
            rotti << QStringLiteral("%1 testate di movimento vuote").arg(n);
        return rotti;
    };
    // The run has well over a hundred writes: the everyday suite tries 12 of them on SQLite and
    // 6 on PostgreSQL (where every run builds the company again; 4 for the hand-picked run),
    // spread over the whole run (ORV_INTERRUZIONI_TUTTE asks for every one).
    // With sizes of one or two groups the server tries 4 points, the file engine also fails
    // the writes in turn (the everyday sample of them, every one with ORV_INTERRUZIONI_TUTTE).
    const bool taglie = QLatin1String(livello2) != QLatin1String("~ç~");
    // With two size groups the recovery is itself interrupted once, then run again.
    if (taglie && *livello2)
        op.interrompiRecupero = 12;
    EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta},
                          GetParam() == Motore::Postgres ? (manuale || taglie ? 4 : 6) : 12, true);
    if (taglie && GetParam() == Motore::Sqlite)
        e.violazioni << ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore}).violazioni;
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 60) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(InterruzioniAcq);

}  // namespace interruzioni_acq_test
}  // namespace
