// Two users receiving hand-picked purchase orders that they share, each in a process of its own,
// released together again and again: whoever comes second to an order is told it is in use and
// waits ("Riprova"), and then receives what is left of it and no more; each try leaves what the
// two leave taking turns.
#include <gtest/gtest.h>

#include <QThread>

#include <iostream>

#include "eva_acq_prova.h"
#include "fulfilment/frame/documenti_run.h"
#include "platform/db/connessione.h"
#include "support/interruzioni.h"
#include "support/turni_insieme.h"
#include "fulfilment/sales/record_cambiato.h"
#include "recovery/recupero_da_finestra.h"
#include "recovery/scenario_costi_ripostati.h"

namespace {
namespace concorrenza_acq_test {

class ConcorrenzaAcquisti : public EvaAcqDb {
protected:
    // The question a run asks about an order another user's run holds.
    static bool inUso(const QString &testo)
    {
        return testo.startsWith(QStringLiteral("Acquisti n.rif ")) && testo.contains(QStringLiteral(" in uso da "));
    }

    // One user's run on the user's own connection, of the user's picks or automatic; the messages
    // a run may show are its end, an order in use (answered "Riprova", or "Esci" when the user
    // gives up) and an order found fulfilled; any other is an anomaly. Each "Riprova" waits a
    // moment, as a user would: the other run is not raced for the processors.
    void riceve(const QString &conn, RapportoUtente &r, bool manuale = true, bool esce = false)
    {
        goRsLock.reset();
        acq::aiuto(conn, &menu);
        messaggi.mentreMostra = [esce, this](const QString &t) {
            if (!inUso(t))
                return;
            if (esce)
                messaggi.rispondi({2});
            else
                QThread::msleep(2);
        };
        scEvaOrdAcq e;
        acq::parametri(e);
        e.obEvasManule = manuale;
        e.LanciaEvasioneAcqVen();
        if (!e.msErrori.isEmpty())
            r.anomalie << e.msErrori;
        r.operazioni = 1;
        for (const QString &t : messaggi.tuttiITesti()) {
            if (inUso(t))
                ++r.riprove;
            else if (t != QStringLiteral("Elaborazione terminata") && !t.endsWith(QStringLiteral(" Già evaso. ")))
                r.anomalie << QStringLiteral("messaggio: ") + t;
        }
    }

    // The company's orders as the fixture made them, with nothing received, locked or staged.
    void ordiniDaCapo()
    {
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "ArticoliProg", "MovMagTes", "MovMagDett",
                              "MovMagLiv", "MovMagDettApp", "MovMagLivApp", "ArticoliFor", "ArticoliCosti", "LockGest",
                              "AppoggioTemp", "DocDaElab"})
            DbConn.EseguiSql(nome, QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ordini();
        messaggi.azzera();
    }

    // Orders 1 to 3 of 10 pieces of A1 each, from one supplier (the runs share the article's
    // ordered progressive and the supplier's article data); order 3 has a second line of T1 in
    // two sizes. The picks ("user|order|quantity" on line 1), then the test's run of them.
    void ordini()
    {
        for (int32_t n : {1, 2, 3}) {
            acq::ordine(nome, n);
            acq::riga(nome, n, 1, "A1", 10, 5);
        }
        acq::riga(nome, 3, 2, "T1", 6, 4);
        acq::livello(nome, 3, 2, "S", 2, 4);
        acq::livello(nome, 3, 2, "M", 4, 4);
        acq::ordinatoIniziale(nome);
    }
    void scelta(const char *utente, int32_t n, double qta)
    {
        acq::inserisci(nome, "OrdAcqEvaTest", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", "S"}});
        acq::inserisci(nome, "OrdAcqEvaDett",
                       {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"RigLiv", int32_t(1)},
                        {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", "N"}});
    }
    void prova(const char *titolo, const UtenteInsieme &primo, const UtenteInsieme &secondo, bool secondoRinuncia = false)
    {
        AiutoLib.reset();
        DbConn.Chiudi(nome);
        EsitoATurni esito = ProvaATurni(*db, primo, secondo, ProveInsieme(3), RicevutoDiversoDaEvaso, secondoRinuncia);
        nome = db->apri();
        gsNomeConn = nome;
        acq::aiuto(nome, &menu);
        esito.stampa(titolo, GetParam());
        EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "");
    }
    static QStringList RicevutoDiversoDaEvaso(const QString &conn);
};
ORV_SU_OGNI_MOTORE(ConcorrenzaAcquisti);

// An order line received beyond its quantity, or counted as received beyond what its goods
// receipts hold ("order|line|qta|received|in receipts": a receipt carries the quantity picked,
// which may be above what was left to receive, and the line counts what was left); and the
// ordered quantities differ from the recompute.
QStringList ConcorrenzaAcquisti::RicevutoDiversoDaEvaso(const QString &conn)
{
    const QString ricevuto = QStringLiteral(
        "(SELECT SUM(x.Qta) FROM MovMagDett x WHERE x.TipoProv = 'A' AND x.AnnoRifProv = d.Anno AND x.NumRifProv = d.NumRif "
        "AND x.RigaRifProv = d.RigLiv)");
    QStringList rotti;
    for (const QString &r :
         RigheQuery(conn, QStringLiteral("SELECT d.NumRif, d.RigLiv, d.Qta, d.QtaEvasa, %1 FROM OrdAcqDett d WHERE d.QtaEvasa > "
                                         "d.Qta + 0.0001 OR d.QtaEvasa > COALESCE(%1, 0) + 0.0001")
                              .arg(ricevuto)))
        rotti << QStringLiteral("riga d'ordine (numero|riga|qta|evasa|ricevuta): ") + r;
    return rotti << ProgressiviDiversiDaRiferimento(conn, true, 2024, 0, 2);
}

// Orders 1 and 2 of 10 pieces each. anna receives 10 of order 1 and 4 of order 2, bruno 6 of
// order 2 and 5 of order 1, none closing a line short: anna then bruno leaves order 1 received
// whole by anna (bruno's run stops at it, found fulfilled) and order 2 at 4; bruno then anna
// leaves both received whole, anna's receipt counting the 5 and the 4 left.
TEST_P(ConcorrenzaAcquisti, HandPicksSharingOrdersAtOnceEndAsTakingTurns)
{
    for (int32_t n : {1, 2}) {
        acq::ordine(nome, n);
        acq::riga(nome, n, 1, "A1", 10, 5);
    }
    acq::ordinatoIniziale(nome);
    scelta("anna", 1, 10);
    scelta("anna", 2, 4);
    scelta("bruno", 2, 6);
    scelta("bruno", 1, 5);
    const auto aMano = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r); };
    prova("ricevimenti a mano insieme", {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), aMano});
}

// anna picks orders 1 (whole) and 2 (4 of 10), bruno 2 (8 of 10) and 3: whoever comes second
// to order 2 waits for it while the other's run may be receiving order 1 or 3, on the same
// article's progressive and supplier data. Taking turns, the second receipt of order 2 carries
// what was picked (above what was left when both picks add up beyond the order) and the line
// counts what was left, 10 at most. Then bruno gives up ("Esci") where he meets anna's run: he
// receives nothing, or receives all he picked before her, as taking turns.
TEST_P(ConcorrenzaAcquisti, HandPicksOverlappingInPartAtOnceEndAsTakingTurns)
{
    ordini();
    scelta("anna", 1, 10);
    scelta("anna", 2, 4);
    scelta("bruno", 2, 8);
    scelta("bruno", 3, 10);
    const auto aMano = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r); };
    const auto esce = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r, true, true); };
    prova("ricevimenti a mano sovrapposti in parte", {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), aMano});
    prova("ricevimenti a mano, bruno esce", {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), esce}, true);
}

// anna's picks of orders 1 (whole) and 2 (4 of 10) against bruno's automatic run of every order.
// When bruno's run waits for order 1 and anna's receives it whole meanwhile, his run leaves it
// out and receives the rest, as it would have run after hers; when his run holds the orders
// first, anna's run finds order 1 received and stops, as it does after his. Then bruno's run gives
// up where it meets anna's.
TEST_P(ConcorrenzaAcquisti, HandAgainstAutomaticAtOnceEndAsTakingTurns)
{
    ordini();
    scelta("anna", 1, 10);
    scelta("anna", 2, 4);
    const auto aMano = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r); };
    const auto automatico = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r, false); };
    const auto esce = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r, false, true); };
    prova("ricevimento a mano e run automatica", {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), automatico});
    prova("ricevimento a mano e run automatica che esce", {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), esce},
          true);
}

// mario receives orders 1 (10 of A1 at 5) and 3 (10 at 11), luigi order 2 (a return of 5 at 7),
// all from one supplier. At once their runs may go: mario's order 1, then luigi's order 2 (mario
// let order 1 go and luigi's run holds no other), then mario's order 3. That leaves the article's
// weighted average at 9 (10 at 5; 5 back; (5 x 5 + 10 x 11) / 15), where mario's run then luigi's
// leaves 8 and luigi's then mario's 10.67, and the supplier's data at order 3's, which only
// luigi's-then-mario's leaves: a merge of the two runs' writes, every other table as mario's run
// then luigi's. Costs that no merge of the postings leaves are no turn at all.
TEST_P(ConcorrenzaAcquisti, RunsThatWentByTurnsOfOrdersAreATurnWithTheirCostsMerged)
{
    for (int32_t n : {1, 2, 3})
        acq::ordine(nome, n);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    acq::riga(nome, 2, 1, "A1", -5, 7);
    acq::riga(nome, 3, 1, "A1", 10, 11);
    acq::ordinatoIniziale(nome);
    scelta("mario", 1, 10);
    scelta("mario", 3, 10);
    scelta("luigi", 2, -5);
    const auto aMano = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r); };
    const UtenteInsieme mario{QStringLiteral("mario"), aMano}, luigi{QStringLiteral("luigi"), aMano};
    AiutoLib.reset();
    DbConn.Chiudi(nome);
    TurniAttesi turni(*db, mario, luigi, nullptr, false);
    turni.ripostaCosti(costi_ripostati::CostiDaUnaFusione);

    // The runs by turns of orders, on a copy: mario's run of order 1, luigi's, then mario's of
    // order 3 (each pick of mario's put aside while the other order is received, and put back:
    // a run leaves its picks as they were).
    const std::unique_ptr<DatabaseProva> fusa = DatabaseProva::copiaDi(*db);
    const QString conn = fusa->apri();
    gsNomeConn = conn;
    QStringList foto;
    {
        const auto scegli = [&](int32_t n, double qta, bool si) {
            for (const char *t : {"OrdAcqEvaTest", "OrdAcqEvaDett"})
                DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM %1 WHERE Utente = 'mario' AND NumRif = %2")
                                           .arg(QLatin1String(t))
                                           .arg(n));
            if (!si)
                return;
            acq::inserisci(conn, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", "S"}});
            acq::inserisci(conn, "OrdAcqEvaDett",
                           {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"RigLiv", int32_t(1)},
                            {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", "N"}});
        };
        RapportoUtente r;
        scegli(3, 10, false);
        menu.utente = QStringLiteral("mario");
        riceve(conn, r);
        menu.utente = QStringLiteral("luigi");
        riceve(conn, r);
        scegli(1, 10, false);
        scegli(3, 10, true);
        menu.utente = QStringLiteral("mario");
        riceve(conn, r);
        scegli(1, 10, true);
        EXPECT_EQ(r.anomalie.join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(RigheQuery(conn, QStringLiteral("SELECT MedioPonderale FROM ArticoliCosti")), QStringList{QStringLiteral("9")});
        foto = FotoTabelle(conn);
        AiutoLib.reset();
        DbConn.Chiudi(conn);
    }
    QString differenza;
    EXPECT_EQ(turni.quale(foto, differenza), TurniAttesi::Turno::PrimoPoi) << differenza.toStdString();
    EXPECT_TRUE(turni.intrecciato);
    // The average of no merge.
    QStringList altra = foto;
    for (QString &r : altra)
        if (r.startsWith(QStringLiteral("2024|A1|~ç~|~ç~|")))
            r = r.section(QLatin1Char('|'), 0, 4) + QStringLiteral("|9,5|") + r.section(QLatin1Char('|'), 6);
    ASSERT_NE(altra, foto);
    EXPECT_EQ(turni.quale(altra, differenza), TurniAttesi::Turno::Nessuno);
    EXPECT_FALSE(turni.intrecciato);
    EXPECT_EQ(turni.anomalie.join(QLatin1Char('\n')).toStdString(), "");

    nome = db->apri();
    gsNomeConn = nome;
    acq::aiuto(nome, &menu);
}

// anna receives order 1 and bruno order 2, eight lines of A1 each from one supplier: their runs
// share no order, so neither waits, and each line of either writes the article's ordered
// progressive and the supplier's data for it at the same moment as the other's. A row changed
// under a line by the other run is read again and the line done again: both receive their order
// whole, and nothing is left for a recovery.
TEST_P(ConcorrenzaAcquisti, RunsOnOtherOrdersOfOneArticleAtOnceEndAsTakingTurns)
{
    for (int32_t n : {1, 2}) {
        acq::ordine(nome, n);
        acq::inserisci(nome, "OrdAcqEvaTest",
                       {{"Utente", n == 1 ? "anna" : "bruno"}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", "S"}});
        for (int32_t r = 1; r <= 8; ++r) {
            acq::riga(nome, n, r, "A1", 10, 5);
            acq::inserisci(nome, "OrdAcqEvaDett",
                           {{"Utente", n == 1 ? "anna" : "bruno"}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"RigLiv", r},
                            {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 10.0}, {"ASaldo", "N"}});
        }
    }
    acq::ordinatoIniziale(nome);
    const auto aMano = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r); };
    prova("ricevimenti di altri ordini di un articolo", {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), aMano});
}

// A row changed by another user (3197) at each write of an automatic run of orders 1 to 3 in turn
// (every one with ORV_INTERRUZIONI_TUTTE, else a sample of them spread over the run),
// receiving them (the goods-receipt header, the order lines, the posting) or closing them
// without goods: the order's work is taken up again from a fresh read and the run ends as it does
// untouched. A run whose lock pass meets it gives back every lock it took and ends having done
// nothing, the error listed. Never a stop that leaves locks, saved parameters or staged rows for
// the recovery.
TEST_P(ConcorrenzaAcquisti, ARowChangedUnderARunIsDoneAgainOrEndsItsWorkCleanly)
{
    const auto azienda = [this] { ordiniDaCapo(); };
    const auto esito = [this] {
        return RigheQuery(nome, QStringLiteral("SELECT NumRifProv, RigaRifProv, Qta FROM MovMagDett ORDER BY 1, 2")) +
               RigheQuery(nome, QStringLiteral("SELECT NumRif, RigLiv, QtaEvasa, StatoRiga FROM OrdAcqDett ORDER BY 1, 2")) +
               RigheQuery(nome, QStringLiteral("SELECT NumRif, Livello1, QtaEvasa, StatoRiga FROM OrdAcqLiv ORDER BY 1, 2")) +
               RigheQuery(nome, QStringLiteral("SELECT NumRif, Stato FROM OrdAcqTes ORDER BY 1")) +
               RigheQuery(nome, QStringLiteral("SELECT Anno, Magazzino, Articolo, Livello1, QtaOrdFor FROM ArticoliProg "
                                               "ORDER BY 1, 2, 3, 4"));
    };
    for (const bool soloASaldo : {false, true}) {
        SCOPED_TRACE(soloASaldo ? "chiusura senza merce" : "ricevimento");
        const auto lancia = [&] { run([&](scEvaOrdAcq &e) { e.obSoloASaldo = soloASaldo; }); };
        azienda();
        const QStringList iniziale = esito();
        long long scritture = 0;
        const std::vector<int> commit = ContaScrittureECommit(nome, lancia, scritture);
        const QStringList atteso = esito();
        ASSERT_EQ(errori.toStdString(), "");
        ASSERT_NE(atteso, iniziale);
        int riprese = 0;
        // Every write with ORV_INTERRUZIONI_TUTTE, else the sample the crash tests take.
        const std::vector<int> punti = PuntiDaProvare(scritture, PuntiDaProvareSu(GetParam(), 12), commit);
        DiciPuntiProvati(soloASaldo ? "chiusura senza merce" : "ricevimento", GetParam(), scritture, punti);
        for (const int n : punti) {
            SCOPED_TRACE(n);
            azienda();
            DbConn.ImpostaGuasto(nome, n, TipoGuasto::Errore, ErrNum::RowChanged);
            lancia();
            DbConn.TogliGuasto(nome);
            goRsLock.reset();
            const QStringList lavoro = TabelleCoordinamentoNonVuote(nome);
            EXPECT_EQ(ordinatoDiverso().join(QLatin1Char('\n')).toStdString(), "");
            // A run refused at its start, its saved parameters not all written, is no run and
            // leaves nothing of them.
            if (messaggi.haMostrato(QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni"))) {
                EXPECT_EQ(lavoro.join(QLatin1Char('\n')).toStdString(), "");
                EXPECT_EQ(esito(), iniziale);
                continue;
            }
            EXPECT_EQ(lavoro.join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_FALSE(messaggi.haMostrato(MsgElaborazioniInterrotte())) << errori.toStdString();
            EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
                << messaggi.tuttiITesti().join('|').toStdString();
            EXPECT_EQ(errori.toStdString(), "");
            EXPECT_EQ(esito(), atteso);
            ++riprese;
        }
        std::cout << "[ cifre ] " << (soloASaldo ? "a saldo" : "ricevimento") << ": scritture " << scritture
                  << ", riprese " << riprese << std::endl;
        EXPECT_GT(riprese, 0);
    }
}

// A write of a lock that fails for a cause of its own (the connection's call failed, as a server's
// duplicate key also arrives), with nobody else holding anything, is no record in use: the run
// names no holder, takes the lock again at once and ends as untouched; a receipt and a
// settle-only closing, each lock write failing in turn.
TEST_P(ConcorrenzaAcquisti, ALockWriteThatFailsWithNobodyHoldingItNamesNoHolder)
{
    for (const bool soloASaldo : {false, true}) {
        SCOPED_TRACE(soloASaldo ? "chiusura senza merce" : "ricevimento");
        const auto lancia = [&] { run([&](scEvaOrdAcq &e) { e.obSoloASaldo = soloASaldo; }); };
        ordiniDaCapo();
        const auto tracciate = record_cambiato::Scritture(nome);
        lancia();
        DbConn.ImpostaTraccia(nome, {});
        ASSERT_EQ(errori.toStdString(), "");
        const QStringList scritture = *tracciate;
        int provate = 0;
        for (int n = 1; n <= scritture.size(); ++n) {
            const QString &s = scritture[n - 1];
            const bool presa = s.startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive);
            if (!s.contains(QStringLiteral("LockGest"), Qt::CaseInsensitive) ||
                !(presa || s.startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive)))
                continue;
            ++provate;
            SCOPED_TRACE(std::to_string(n) + ": " + s.toStdString());
            ordiniDaCapo();
            messaggi.azzera();
            DbConn.ImpostaGuasto(nome, n, TipoGuasto::Errore, ErrNum::ServerCallFailed);
            lancia();
            DbConn.TogliGuasto(nome);
            goRsLock.reset();
            const QStringList testi = messaggi.tuttiITesti();
            for (const QString &t : testi + QStringList{errori})
                EXPECT_FALSE(t.contains(QStringLiteral("in uso"), Qt::CaseInsensitive)) << t.toStdString();
            if (presa) {
                EXPECT_EQ(errori.toStdString(), "") << testi.join(QLatin1Char('|')).toStdString();
            }
        }
        EXPECT_GT(provate, 1);
    }
}

// Another user's change meets order 2 of an automatic run at its first try and at each of the ten
// take-ups (the same write, named by what it writes and what comes before it). With nothing of
// the order committed (its goods-receipt header not made), the run lets it go and lists it, and
// ends as the run of orders 1 and 3 alone does: order 2 untouched, its lock and the run's staged
// rows gone, "Elaborazione terminata". With its receipt's header committed, the run stops for the
// recovery; after it, the user's next run receives what is left, and all ends as the run
// untouched does. When the run waited for anna's lock on order 2 before taking it, the entry of
// the order let go names her; a wait for her lock on order 1 names nobody for order 2.
TEST_P(ConcorrenzaAcquisti, AnOrderChangedUnderEveryTryIsLetGoOnlyWhenNothingOfItIsWritten)
{
    const auto azienda = [this] {
        ordiniDaCapo();
        goRsLock.reset();
    };
    // Each order's receipt rows and lines, order by order ("order|...").
    const auto esito = [this] {
        return RigheQuery(nome, QStringLiteral("SELECT 'mov ' || NumRifProv || '|' || RigaRifProv || '|' || Qta FROM "
                                               "MovMagDett ORDER BY 1")) +
               RigheQuery(nome, QStringLiteral("SELECT 'dett ' || NumRif || '|' || RigLiv || '|' || QtaEvasa || '|' || "
                                               "COALESCE(StatoRiga, '') || '|' || COALESCE(FlagStato, '') FROM OrdAcqDett "
                                               "ORDER BY 1")) +
               RigheQuery(nome, QStringLiteral("SELECT 'liv ' || NumRif || '|' || Livello1 || '|' || QtaEvasa || '|' || "
                                               "COALESCE(StatoRiga, '') FROM OrdAcqLiv ORDER BY 1")) +
               RigheQuery(nome, QStringLiteral("SELECT 'tes ' || NumRif || '|' || COALESCE(Stato, '') FROM OrdAcqTes "
                                               "ORDER BY 1"));
    };
    const auto dellOrdine2 = [](const QStringList &righe, bool si) {
        QStringList out;
        for (const QString &r : righe)
            if (QRegularExpression(QStringLiteral("^\\w+ 2\\|")).match(r).hasMatch() == si)
                out << r;
        return out;
    };
    azienda();
    const QStringList iniziale = esito();
    const auto scritture = record_cambiato::Scritture(nome);
    run();
    DbConn.ImpostaTraccia(nome, {});
    ASSERT_EQ(errori.toStdString(), "");
    const QStringList atteso = esito();
    struct Caso {
        const char *scrittura;  // the write that fails, the first from order 2's receipt header on
        int volte;              // how many times: every try of the order's work meets it
        bool lasciato;          // let go, else stopped for the recovery
        int32_t diAnna = 0;     // the order anna holds when the run starts, waited for (0: none)
    };
    // The receipt's header is tried ten times before the order's work stops; the lines are taken
    // up ten times after the first stop.
    for (const Caso &c : {Caso{"INSERT MovMagTes", 10, true}, Caso{"UPDATE OrdAcqDett", 11, false},
                          Caso{"INSERT MovMagTes", 10, true, 2}, Caso{"INSERT MovMagTes", 10, true, 1}}) {
        SCOPED_TRACE(std::string(c.scrittura) + (c.diAnna ? ", anna tiene " + std::to_string(c.diAnna) : ""));
        const int turno = record_cambiato::Turno(*scritture, QLatin1String(c.scrittura), QStringLiteral("INSERT MovMagTes"), 2);
        ASSERT_GT(turno, 0);
        azienda();
        messaggi.mentreMostra = nullptr;
        if (c.diAnna)
            record_cambiato::AltroUtenteTiene(nome, messaggi, QStringLiteral("A"), c.diAnna, QStringLiteral("anna"));
        const auto colpite = record_cambiato::ConflittoRipetuto(nome, QLatin1String(c.scrittura), turno, c.volte);
        run();
        DbConn.ImpostaTraccia(nome, {});
        DbConn.TogliGuasto(nome);
        goRsLock.reset();
        const std::string testi = messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(*colpite, c.volte) << errori.toStdString();
        EXPECT_EQ(messaggi.haMostrato(QStringLiteral(" in uso da anna")), c.diAnna != 0);
        if (c.lasciato) {
            // Only the order the run waited on anna for names her; the step follows the text.
            EXPECT_TRUE(errori.contains(
                QStringLiteral("Acquisti n.rif 2 anno 2024 non evaso: modificato da un altro utente durante l'evasione") +
                (c.diAnna == 2 ? QStringLiteral(" (in uso da anna)") : QString()) + QStringLiteral(" in ")))
                << errori.toStdString();
            EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata"))) << testi;
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
            const QStringList ora = esito();
            EXPECT_EQ(dellOrdine2(ora, true).join(QLatin1Char('\n')).toStdString(),
                      dellOrdine2(iniziale, true).join(QLatin1Char('\n')).toStdString());
            EXPECT_EQ(dellOrdine2(ora, false).join(QLatin1Char('\n')).toStdString(),
                      dellOrdine2(atteso, false).join(QLatin1Char('\n')).toStdString());
        } else {
            EXPECT_FALSE(errori.isEmpty());
            EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata"))) << testi;
            EXPECT_FALSE(TabelleCoordinamentoNonVuote(nome).isEmpty());
            messaggi.azzera();
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Acquisti).join(QLatin1Char('\n')).toStdString(), "");
            goRsLock.reset();
            // What the recovery left to receive, and order 3, never begun, are the user's next
            // run's.
            run();
            goRsLock.reset();
            EXPECT_EQ(errori.toStdString(), "");
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(esito().join(QLatin1Char('\n')).toStdString(), atteso.join(QLatin1Char('\n')).toStdString())
                << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(ordinatoDiverso().join(QLatin1Char('\n')).toStdString(), "");
    }
    messaggi.mentreMostra = nullptr;
}

// A closing without goods of every order, order 2 with a second line in two sizes, met by another
// user's change at each write of order 2's closing in turn, at its first try and at each of the
// ten take-ups. Each line closes whole on its own (its sizes, itself and the ordered remainders
// they release), so the run lets the order go: listed, the lines it closed closed and the others
// untouched, the header's state as they give it, its lock gone, nothing left for the recovery,
// the ordered quantities as the recompute gives them, "Elaborazione terminata". The user's next
// run closes what is left, and every table ends as the run untouched leaves it.
TEST_P(ConcorrenzaAcquisti, AClosingChangedUnderEveryTryIsLetGoWithItsLinesWhole)
{
    const auto azienda = [this] {
        ordiniDaCapo();
        acq::riga(nome, 2, 2, "T1", 6, 4);
        acq::livello(nome, 2, 2, "S", 2, 4);
        acq::livello(nome, 2, 2, "M", 4, 4);
        acq::ordinatoIniziale(nome);
        goRsLock.reset();
    };
    const auto lancia = [this] { run([](scEvaOrdAcq &e) { e.obSoloASaldo = true; }); };
    // Order 2's lines, each with its sizes: "line|received|state|size state,...".
    const auto righe2 = [this] {
        return RigheQuery(nome, QStringLiteral("SELECT d.RigLiv || '|' || d.QtaEvasa || '|' || COALESCE(d.StatoRiga, '') || "
                                               "'|' || COALESCE((SELECT MIN(COALESCE(l.StatoRiga, '')) || ',' || "
                                               "MAX(COALESCE(l.StatoRiga, '')) FROM OrdAcqLiv l WHERE l.Anno = d.Anno AND "
                                               "l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv), '') FROM OrdAcqDett d WHERE "
                                               "d.NumRif = 2 ORDER BY d.RigLiv"));
    };
    const auto stato2 = [this] {
        return RigheQuery(nome, QStringLiteral("SELECT COALESCE(Stato, '') FROM OrdAcqTes WHERE NumRif = 2")).value(0);
    };
    azienda();
    const QStringList prima2 = righe2();
    const auto scritture = record_cambiato::Scritture(nome);
    lancia();
    DbConn.ImpostaTraccia(nome, {});
    ASSERT_EQ(errori.toStdString(), "");
    goRsLock.reset();
    const QStringList intera = FotoTabelle(nome);
    const QStringList dopo2 = righe2();
    ASSERT_EQ(dopo2.size(), 2);
    const auto punti = record_cambiato::PuntiDelSecondoOrdine(*scritture);
    ASSERT_GE(punti.size(), 3) << scritture->join(QLatin1Char('\n')).toStdString();
    int lasciati = 0;
    for (const auto &[scrittura, turno] : punti) {
        SCOPED_TRACE(scrittura.toStdString() + " " + std::to_string(turno));
        azienda();
        const auto colpite = record_cambiato::ConflittoRipetuto(nome, scrittura, turno, 11);
        lancia();
        DbConn.ImpostaTraccia(nome, {});
        DbConn.TogliGuasto(nome);
        goRsLock.reset();
        // A write that the take-up makes another way (the lock's release by its key) lets it
        // finish the order: the run ends as untouched. Otherwise the order is let go.
        const bool lasciato = !errori.isEmpty();
        lasciati += lasciato;
        if (lasciato) {
            EXPECT_EQ(*colpite, 11) << errori.toStdString();
            // The entry says what was done: the lines closed, or the order not fulfilled.
            const QStringList ora2 = righe2();
            EXPECT_TRUE(errori.contains(
                record_cambiato::AttesoChiusuraLasciata(QStringLiteral("Acquisti n.rif 2 anno 2024"), ora2, prima2)))
                << errori.toStdString() << ora2.join(QLatin1Char(' ')).toStdString();
            if (ora2 != prima2) {
                EXPECT_FALSE(errori.contains(QStringLiteral("Acquisti n.rif 2 anno 2024 non evaso"))) << errori.toStdString();
            }
            EXPECT_EQ(record_cambiato::ChiusuraNonIntera(ora2, prima2, dopo2, stato2()).join('\n').toStdString(), "");
        }
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
            << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ordinatoDiverso().join(QLatin1Char('\n')).toStdString(), "");
        messaggi.azzera();
        EXPECT_EQ(RecuperaDaFinestra(Famiglia::Acquisti).join(QLatin1Char('\n')).toStdString(), "");
        goRsLock.reset();
        messaggi.azzera();
        lancia();
        goRsLock.reset();
        EXPECT_EQ(errori.toStdString(), "");
        EXPECT_EQ(RigheDiverse(FotoTabelle(nome), intera).join(QLatin1Char('\n')).toStdString(), "");
    }
    std::cout << "[ cifre ] punti " << punti.size() << ", lasciati " << lasciati << std::endl;
    EXPECT_GT(lasciati, 0);
}

}  // namespace concorrenza_acq_test
}  // namespace
