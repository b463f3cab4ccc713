// The frame of a purchase-order fulfilment run: its saved parameters, its statements on the
// company schema, the locks of the lock pass and whose they are, and the recovery of an order
// interrupted in its line step.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "fulfilment/frame/documenti_run.h"
#include "support/interruzioni.h"

namespace {
namespace run_acq_test {

using namespace acq;

class RunAcq : public EvaAcqDb {
protected:
    // The recovery step of the purchase window on the order and its movement.
    void recupera(int32_t n, int32_t numMov)
    {
        scEvaOrdAcq e;
        ASSERT_TRUE(e.LeggiComuniOK(true, Variant(QStringLiteral("mario"))));
        QString err;
        e.RileggiDocEOrd(2024, n, 0, 0, err, QStringLiteral("mario"), 2024, numMov);
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
        bool esci = false;
        int16_t righe = 0;
        e.LeggiValTestOrd(esci);
        e.EvadoAcqDett(esci, righe, true);
        e.PostEvasioneDett(righe, esci);
        e.FineEvasione(esci);
        errori = e.msErrori;
    }
};

// The parameters of a run are saved under its user's name and come back in a recovery step,
// exchange rates included; a recovery step for a user with nothing saved gets the defaults.
TEST_P(RunAcq, TheRunParametersComeBackInARecoveryStep)
{
    scEvaOrdAcq a;
    parametri(a);
    a.obEvasManule = true;
    a.obSoloASaldo = true;
    a.osMoneta = QStringLiteral("USD");
    a.osCliDa = QStringLiteral("04-01-0001");
    a.osArticoloA = QStringLiteral("Z9");
    a.ovDataRifDa = Variant(VbDate::fromYmd(2024, 1, 1));
    a.olNumRifA = 99;
    a.olNumDocDa = 3;
    a.osInDesc = QStringLiteral("ROSSI");
    a.osSpeseCostoUltimo = QStringLiteral("12,5");
    for (const char *m : {"USD", "GBP", "CHF"})
        a.ogCambi.Aggiungi(QLatin1String(m), true, Variant(1.5));
    ASSERT_TRUE(a.LeggiComuniOK(false));
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp WHERE Utente = 'mario' AND IdProgramma = 'scEvaOrdAcq'")), 25 + 6);
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp WHERE IdCampo = 'ogCambiVal003'")), 1);

    menu.utente = QStringLiteral("luigi");
    scEvaOrdAcq b;
    ASSERT_TRUE(b.LeggiComuniOK(true, Variant(QStringLiteral("mario"))));
    EXPECT_EQ(b.UtenteRun(), QStringLiteral("mario"));
    EXPECT_EQ(b.oiAnno, 2024);
    EXPECT_TRUE(b.obEvasManule);
    EXPECT_TRUE(b.obSoloASaldo);
    EXPECT_EQ(b.otDataEvasione, VbDate::fromYmd(2024, 5, 2));
    EXPECT_EQ(b.osFattDocAcq, QStringLiteral("BF"));
    EXPECT_EQ(b.osCauCarMer, QStringLiteral("CA"));
    EXPECT_EQ(b.osMoneta, QStringLiteral("USD"));
    EXPECT_EQ(b.osCliDa, QStringLiteral("04-01-0001"));
    EXPECT_EQ(b.osArticoloA, QStringLiteral("Z9"));
    EXPECT_EQ(b.ovDataRifDa.toDate(), VbDate::fromYmd(2024, 1, 1));
    EXPECT_EQ(b.olNumRifA, 99);
    EXPECT_EQ(b.olNumDocDa, 3);
    EXPECT_EQ(b.osInDesc, QStringLiteral("ROSSI"));
    EXPECT_EQ(b.osDocEvaNum, QStringLiteral("77"));
    EXPECT_EQ(b.ovDocEvaDat.toDate(), VbDate::fromYmd(2024, 5, 1));
    EXPECT_EQ(b.osSpeseCostoUltimo, QStringLiteral("12,5"));
    EXPECT_EQ(b.osMagCauProv, QStringLiteral("F"));
    EXPECT_EQ(b.ogCambi.Conta(), 3);
    EXPECT_DOUBLE_EQ(b.ogCambi.Valore(QStringLiteral("CHF")).toDouble(), 1.5);

    scEvaOrdAcq vuoto;
    ASSERT_TRUE(vuoto.LeggiComuniOK(true, Variant(QStringLiteral("anna"))));
    EXPECT_EQ(vuoto.oiAnno, 0);
    EXPECT_EQ(vuoto.otDataEvasione, VbDate::fromYmd(100, 1, 1));
    EXPECT_FALSE(vuoto.obEvasManule);
    EXPECT_EQ(vuoto.ogCambi.Conta(), 0);
}

// A run with nothing to receive leaves no saved parameters. Rows left behind all the same (a
// run stopped before its end) do not refuse the next run; while an order of the user's is still
// interrupted they are kept, and the new run is refused naming the keys it could not write.
TEST_P(RunAcq, ALeftoverSaveRefusesANewRunOnlyWhileAnOrderIsInterrupted)
{
    const auto avanzi = [] {
        scEvaOrdAcq e;
        acq::parametri(e);
        ASSERT_EQ(e.CreaAppoggioTemp(), 0);
    };
    run([](scEvaOrdAcq &e) { e.otDataEvasione = VbDate::fromYmd(2024, 1, 1); });
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Non ci sono Acquisti nell'intervallo")));
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 0);
    avanzi();
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    ordinatoIniziale(nome);
    messaggi.azzera();
    run();
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 1) << messaggi.testi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 0);

    avanzi();
    lock("A", 7, "mario");
    messaggi.azzera();
    scEvaOrdAcq e;
    parametri(e);
    EXPECT_FALSE(e.LeggiComuniOK(false));
    EXPECT_TRUE(messaggi.haMostrato(
        QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni - Campi: OiAnno ObEvasManule")));
}

// An order whose lock another user holds is asked about, in a hand-picked run too, and left
// alone when the user gives up: not received, its lock row kept.
TEST_P(RunAcq, AnotherUsersLockIsReportedAndRespected)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    ordinatoIniziale(nome);
    lock("A", 1, "luigi");
    inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    inserisci(nome, "OrdAcqEvaDett",
              {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
               {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 10.0}, {"ASaldo", "N"}});
    messaggi.rispondi({2});  // "Esci"
    run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Acquisti n.rif 1 anno 2024 in uso da luigi")));
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_TRUE(esisteLock("A", 1));
    EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett")), 0);
    EXPECT_TRUE(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text().isEmpty());
}

// A stop in the lock pass releases exactly the locks the run took: the lock the run took on an
// order before one found already fulfilled, and that order's, go; another user's stays. The
// user's own lock of an interrupted order refuses the run before it takes any, and stays.
TEST_P(RunAcq, AStopInTheLockPassReleasesOnlyTheLocksTheRunTook)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    ordine(nome, 2, {{"Stato", "E"}});
    acq::riga(nome, 2, 1, "A1", 10, 5);
    lock("A", 1, "mario");
    for (int32_t n : {1, 2})
        inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", "S"}});
    messaggi.rispondi({2});  // "Esci" to a lock question a regression would ask
    run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
    EXPECT_TRUE(messaggi.haMostrato(MsgElaborazioniInterrotte()));
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral(" in uso da ")));
    EXPECT_TRUE(esisteLock("A", 1)) << "the interrupted order's lock is not this run's";
    EXPECT_FALSE(esisteLock("A", 2));
    esegui(QStringLiteral("DELETE FROM LockGest"));
    messaggi.azzera();
    run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Acq n.rif 2 anno 2024 Già evaso. ")));
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);

    // Range selection: order 2 is held by luigi and the user gives up: the lock this run took
    // on order 1 is released, luigi's stays, nothing is received.
    esegui(QStringLiteral("DELETE FROM LockGest"));
    esegui(QStringLiteral("UPDATE OrdAcqTes SET Stato = NULL"));
    ordine(nome, 3);
    acq::riga(nome, 3, 1, "A1", 10, 5);
    lock("A", 2, "luigi");
    messaggi.azzera();
    messaggi.rispondi({2});
    run();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Acquisti n.rif 2 anno 2024 in uso da luigi")));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumReg, Utente FROM LockGest")), QStringList{QStringLiteral("2|luigi")});
    EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 0);
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 0);
}

// Order 2 is held by luigi's run when mario's range run wants it; luigi's run fulfils it while
// mario is asked, and mario answers "Riprova": his run takes the order, finds it fulfilled as it
// is now (not as the selection read it), leaves it out and gives its lock back, and receives
// order 1, as a range run started after luigi's would have.
TEST_P(RunAcq, ARunThatWaitedForAnOrderJudgesItAsItIsNow)
{
    for (int32_t n : {1, 2}) {
        ordine(nome, n);
        acq::riga(nome, n, 1, "A1", 10, 5);
    }
    lock("A", 2, "luigi");
    messaggi.mentreMostra = [this](const QString &testo) {
        if (!testo.contains(QStringLiteral(" in uso da luigi")))
            return;
        esegui(QStringLiteral("UPDATE OrdAcqTes SET Stato = 'E' WHERE NumRif = 2"));
        esegui(QStringLiteral("DELETE FROM LockGest WHERE NumReg = 2"));
    };
    messaggi.rispondi({1});
    run();
    messaggi.mentreMostra = nullptr;
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Acquisti n.rif 2 anno 2024 in uso da luigi")));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Acq n.rif 2 anno 2024 Già evaso. ")));
    EXPECT_EQ(errori.toStdString(), "");
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRifProv, Qta FROM MovMagDett")), QStringList{"1|10"});
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, Stato FROM OrdAcqTes ORDER BY NumRif")),
              (QStringList{"1|E", "2|E"}));
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 0);
}

// A recovery numbers its rows after those staged before the interruption, and posts them even
// when it stages nothing itself; the order then gets its state.
TEST_P(RunAcq, ARecoveryPostsTheRowsStagedBeforeTheInterruption)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    acq::riga(nome, 1, 2, "A1", 4, 5, {{"FlagStato", "4"}});
    acq::riga(nome, 1, 3, "N1", 2, 3, {{"FlagStato", "4"}});
    ordinatoIniziale(nome);
    interrotto(1, 1);
    staged(1, 1, 1, 1, 10);
    recupera(1, 1);
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, RigReg FROM MovMagDett ORDER BY RigLiv")),
              QStringList({QStringLiteral("1|1"), QStringLiteral("2|2")}));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Inserito movimento Anno: 2024 Numero: 1")));
    EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 0);

    // Only a non-stock line left to do: the row staged before is still posted.
    esegui(QStringLiteral("DELETE FROM MovMagDett"));
    esegui(QStringLiteral("DELETE FROM MovMagTes"));
    esegui(QStringLiteral("UPDATE OrdAcqTes SET Stato = NULL"));
    esegui(QStringLiteral("UPDATE OrdAcqDett SET FlagStato = '4', QtaEvasa = 0, StatoRiga = NULL WHERE RigLiv = 3"));
    interrotto(1, 2);
    staged(2, 1, 2, 1, 4);
    recupera(1, 2);
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("MovMagDett WHERE NumReg = 2")), 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagTes WHERE NumReg = 2")), 1);
    EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
    EXPECT_EQ(conta(QStringLiteral("LockGest")) + conta(QStringLiteral("MovMagDettApp")), 0);

    // Every line done and the movement posted before the interruption: the order still gets
    // its state.
    esegui(QStringLiteral("UPDATE OrdAcqTes SET Stato = NULL"));
    lock("A", 1, "mario");
    lock("M", 2, "mario", {{"PadreTipo", "A"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}});
    recupera(1, 2);
    EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
}

// Every statement of the engine runs on the company schema of both engines, and the selections
// pick the orders and lines they describe.
TEST_P(RunAcq, TheStatementsRunOnTheSchemaAndSelectWhatTheySay)
{
    ordine(nome, 1, {{"Descrizione", "ROSSI forniture"}, {"DataDoc", VbDate::fromYmd(2024, 2, 1)}, {"NumDoc", int32_t(5)}});
    acq::riga(nome, 1, 1, "A100", 10, 5);
    ordine(nome, 2, {{"Interno", Variant()}});
    ordine(nome, 3, {{"GruppoFor", Variant()}, {"MastroFor", Variant()}, {"ContoFor", Variant()}});
    ordine(nome, 4, {{"DataRif", VbDate::fromYmd(2024, 12, 1)}});
    ordine(nome, 5, {{"Stato", "E"}});
    struct Caso {
        const char *nome;
        std::function<void(scEvaOrdAcq &)> filtro;
        QStringList ordini;
    };
    const Caso casi[] = {
        {"ranges", [](scEvaOrdAcq &) {}, {QStringLiteral("1")}},
        {"any supplier", [](scEvaOrdAcq &e) { e.osMagCauProv = QStringLiteral("C"); }, {QStringLiteral("1"), QStringLiteral("3")}},
        {"all filters",
         [](scEvaOrdAcq &e) {
             e.osMoneta = QStringLiteral("Euro");
             e.osCliDa = QStringLiteral("04-01-0001");
             e.osCliA = QStringLiteral("040100019");
             e.osArticoloDa = QStringLiteral("A100");
             e.ovDataRifDa = Variant(VbDate::fromYmd(2024, 1, 1));
             e.olNumRifDa = 1;
             e.olNumRifA = 9;
             e.ovDataDocDa = Variant(VbDate::fromYmd(2024, 1, 1));
             e.ovDataDocA = Variant(VbDate::fromYmd(2024, 3, 1));
             e.olNumDocDa = 1;
             e.olNumDocA = 9;
             e.osInDesc = QStringLiteral("ROSSI");
         },
         {QStringLiteral("1")}},
        {"article after the lines", [](scEvaOrdAcq &e) { e.osArticoloDa = QStringLiteral("B"); }, {}},
        {"another description", [](scEvaOrdAcq &e) { e.osInDesc = QStringLiteral("VERDI"); }, {}},
    };
    for (const Caso &c : casi) {
        scEvaOrdAcq e;
        parametri(e);
        c.filtro(e);
        ASSERT_TRUE(e.LeggiComuniOK(false));
        QStringList letti;
        for (const QString &r : RigheQuery(nome, e.PrepSqlSelAcq(false, 0, 0).text() + e.PrepSqlOrder().text()))
            letti << r.split(QLatin1Char('|')).value(1);
        letti.sort();
        EXPECT_EQ(letti, c.ordini) << c.nome;
        bool esci = false;
        e.FineEvasione(esci);
    }
    // The line statements of every form, on order 1 read as a recovery step reads it. Order 1
    // gets a closed line 2, line 3 in sizes S and M and line 4 that nobody picked; order 2 an open
    // line of its own. mario picked line 1 and size S, luigi size M; mario's selection holds order
    // 1 (order 2 is not selected, order 3 is luigi's).
    acq::riga(nome, 1, 2, "A1", 5, 5, {{"StatoRiga", "E"}});
    acq::riga(nome, 1, 3, "T1", 10, 10);
    livello(nome, 1, 3, "S", 4, 10);
    livello(nome, 1, 3, "M", 6, 10);
    acq::riga(nome, 1, 4, "A1", 2, 5);
    acq::riga(nome, 2, 1, "A1", 3, 5);
    const auto selezione = [&](const char *utente, int32_t n, const char *selez) {
        inserisci(nome, "OrdAcqEvaTest", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", selez}});
    };
    selezione("mario", 1, "S");
    selezione("mario", 2, "N");
    selezione("luigi", 3, "S");
    const auto scelta = [&](const char *utente, int32_t rig, const char *l1, double qta) {
        inserisci(nome, "OrdAcqEvaDett",
                  {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig}, {"Livello1", l1},
                   {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", "N"}});
    };
    scelta("mario", 1, "~ç~", 3);
    scelta("mario", 3, "S", 2);
    scelta("luigi", 3, "M", 5);
    // A line query's rows: "RigLiv", or "RigLiv/Livello1" with sizes (empty for a line without).
    const auto righe = [&](const QString &sql, bool taglie) {
        QStringList r;
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            QString t = rs.LeggiCampo(k, QStringLiteral("OrdAcqDett.RigLiv")).text();
            if (taglie)
                t += QLatin1Char('/') + rs.LeggiCampo(k, QStringLiteral("OrdAcqLiv.Livello1")).text();
            r << t;
        }
        rs.ChiudiRs(k);
        return r;
    };
    const auto segnate = [&](const char *sql) { return RigheQuery(nome, QString::fromLatin1(sql)); };
    struct CasoRighe {
        bool manuale;
        bool taglie;
        QStringList daEvadere;       // the line query of a run
        QStringList righeSegnate;    // order 1's lines the marking takes
        QStringList livelliSegnati;  // order 1's sizes the marking takes
        QStringList daRiprendere;    // the line query of a recovery, after the marking
    };
    const CasoRighe casiRighe[] = {
        {false, true, {"1/", "3/M", "3/S", "4/"}, {"1", "3", "4"}, {"M", "S"}, {"1/", "3/M", "3/S", "4/"}},
        {false, false, {"1", "3", "4"}, {"1", "3", "4"}, {}, {"1", "3", "4"}},
        {true, true, {"1/", "3/S"}, {"1", "3"}, {"S"}, {"1/", "3/S"}},
        {true, false, {"1", "3"}, {"1", "3"}, {}, {"1", "3"}},
    };
    for (const CasoRighe &c : casiRighe) {
        SCOPED_TRACE(std::string(c.manuale ? "manual" : "automatic") + (c.taglie ? ", sizes" : ", no sizes"));
        esegui(QStringLiteral("UPDATE OrdAcqDett SET FlagStato = '0'"));
        esegui(QStringLiteral("UPDATE OrdAcqLiv SET FlagStato = '0'"));
        imposta(QStringLiteral("Mag.GesTaglie"), QLatin1String(c.taglie ? "S" : "N"));
        scEvaOrdAcq e;
        ASSERT_TRUE(e.LeggiComuniOK(true, Variant(QStringLiteral("mario"))));
        e.obEvasManule = c.manuale;
        QString err;
        e.RileggiDocEOrd(2024, 1, 0, 0, err, QStringLiteral("mario"), 0, 0);
        ASSERT_TRUE(err.isEmpty());
        EXPECT_EQ(righe(e.PrepSqlDett(0, false).text(), c.taglie), c.daEvadere);
        esegui(e.PrepSqlDett(1, false).text());
        if (c.taglie)
            esegui(e.PrepSqlDett(2, false).text());
        EXPECT_EQ(segnate("SELECT RigLiv FROM OrdAcqDett WHERE NumRif = 1 AND FlagStato = '4' ORDER BY RigLiv"),
                  c.righeSegnate);
        EXPECT_EQ(segnate("SELECT Livello1 FROM OrdAcqLiv WHERE FlagStato = '4' ORDER BY Livello1"), c.livelliSegnati);
        EXPECT_EQ(conta(QStringLiteral("OrdAcqDett WHERE NumRif <> 1 AND FlagStato = '4'")), 0)
            << "another order's line";
        EXPECT_EQ(righe(e.PrepSqlDett(0, true).text(), c.taglie), c.daRiprendere);
        QStringList selezionati;
        for (const QString &r : RigheQuery(nome, e.PrepSqlSelAcq(true, 0, 0).text()))
            selezionati << r.split(QLatin1Char('|')).value(1);
        EXPECT_EQ(selezionati, QStringList{QStringLiteral("1")}) << "the orders of mario's selection";
    }
}

// Parameters no order or receipt can have, codes that do not exist and a selection that finds
// nothing: the run ends before it writes anything, and leaves no receipt, lock or saved
// parameter, not a row changed.
TEST_P(RunAcq, ARunRefusedOrWithNothingToReceiveWritesNothing)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    ordinatoIniziale(nome);
    struct Caso {
        const char *nome;
        std::function<void(scEvaOrdAcq &)> parametri;
        const char *messaggio;
        const char *ditta = nullptr;  // a change of the company's codes first, and its undoing
        const char *ripristino = nullptr;
    };
    const Caso casi[] = {
        {"year 32767", [](scEvaOrdAcq &e) { e.oiAnno = 32767; }, "Anno dei documenti non valido: 32767"},
        {"year -1", [](scEvaOrdAcq &e) { e.oiAnno = -1; }, "Anno dei documenti non valido: -1"},
        {"year 0", [](scEvaOrdAcq &e) { e.oiAnno = 0; }, "Anno dei documenti non valido: 0"},
        {"date 31/12/9999", [](scEvaOrdAcq &e) { e.otDataEvasione = VbDate::fromYmd(9999, 12, 31); },
         "La data di stampa è successiva all' esercizio"},
        {"supplier's document of 31/12/9999",
         [](scEvaOrdAcq &e) { e.ovDocEvaDat = Variant(VbDate::fromYmd(9999, 12, 31)); },
         "Data del documento non valida: 31/12/9999"},
        {"negative first number", [](scEvaOrdAcq &e) { e.olNumRifDa = -1; },
         "Limite dei numeri di riferimento non valido: -1"},
        {"negative last document number", [](scEvaOrdAcq &e) { e.olNumDocA = -4; },
         "Limite dei numeri documento non valido: -4"},
        {"a load causal that does not exist", [](scEvaOrdAcq &e) { e.osCauCarMer = QStringLiteral("ZZ"); },
         "causale di magazzino ZZ non trovata"},
        {"no load causal", [](scEvaOrdAcq &e) { e.osCauCarMer.clear(); },
         "Manca la causale di magazzino del carico merce"},
        {"a document type that does not exist", [](scEvaOrdAcq &e) { e.osFattDocAcq = QStringLiteral("XX"); },
         "tipo documento XX non trovato"},
        {"the document type's causal does not exist", [](scEvaOrdAcq &) {}, "causale di magazzino QQ non trovata",
         "UPDATE FattDocumenti SET MagCausale = 'QQ' WHERE FattDocumento = 'BF'",
         "UPDATE FattDocumenti SET MagCausale = 'CA' WHERE FattDocumento = 'BF'"},
        {"a currency that does not exist", [](scEvaOrdAcq &e) { e.osMoneta = QStringLiteral("XYZ"); },
         "moneta XYZ non trovata"},
        {"a supplier that does not exist",
         [](scEvaOrdAcq &e) {
             e.osCliDa = QStringLiteral("09-09-0009");
             e.osCliA = QStringLiteral("09090009");
         },
         "fornitore 09-09-0009 non trovato"},
        {"no order in the range", [](scEvaOrdAcq &e) { e.olNumRifDa = 5; }, "Non ci sono Acquisti nell'intervallo"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.ditta)
            esegui(QLatin1String(c.ditta));
        const QStringList prima = FotoTabelle(nome);
        messaggi.azzera();
        run(c.parametri);
        EXPECT_EQ(messaggi.testi().join(QLatin1Char('\n')).toStdString(), c.messaggio);
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_EQ(FotoTabelle(nome), prima);
        if (c.ripristino)
            esegui(QLatin1String(c.ripristino));
    }
}

ORV_SU_OGNI_MOTORE(RunAcq);

}  // namespace run_acq_test
}  // namespace
