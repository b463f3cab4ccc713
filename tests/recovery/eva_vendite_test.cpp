// The sales window's steps for interrupted fulfilment runs, on what a real run leaves when it
// stops at a write (found by stopping it at each write in turn until the state sought shows),
// or, for a bare header, on rows written as the run writes them.
#include <functional>

#include "fulfilment/sales/run_completo.h"
#include "recovery/ambiente_ripristino.h"
#include "recovery/recupero_da_finestra.h"
#include "startup/avvio_globali.h"

namespace {

class EvaVendite : public AmbienteRipristino {
protected:
    std::unique_ptr<DatabaseProva> modello, copia;
    QString connOriginale, conn;

    void SetUp() override
    {
        AmbienteRipristino::SetUp();
        if (IsSkipped())
            return;
        run_completo::Impostazioni(menu);
        connOriginale = gsNomeConn;
        modello = std::make_unique<DatabaseProva>(GetParam());
        const QString c = DbConn.Apri(modello->nomeDb());
        gsNomeConn = c;  // the commitments are posted on the company connection
        run_completo::Anagrafiche(c);
        run_completo::Azienda(c);
        DbRs.ChiudiTutti();
        DbConn.Chiudi(c);
        gsNomeConn = connOriginale;
    }
    void TearDown() override
    {
        if (modello) {
            f.reset();
            chiudiCopia();
            gsNomeConn = connOriginale;
            AiutoLib = std::make_shared<AiutoLibreria>();
            modello.reset();
        }
        AmbienteRipristino::TearDown();
    }
    void chiudiCopia()
    {
        if (conn.isEmpty())
            return;
        if (goRsLock)
            goRsLock->ChiudiTutti();
        goRsLock.reset();
        AiutoLib.reset();
        DbConn.TogliGuasto(conn);
        DbRs.ChiudiTutti();
        DbConn.Chiudi(conn);
        conn.clear();
        copia.reset();
    }
    void apriCopia()
    {
        copia = DatabaseProva::copiaDi(*modello);
        conn = DbConn.Apri(copia->nomeDb());
        gsNomeConn = conn;
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    static void lancia(bool pbSoloASaldo)
    {
        scEvaOrdVen e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocOrd = QStringLiteral("OV");
        e.osTipoDocEva = QStringLiteral("BV");
        e.obSoloASaldo = pbSoloASaldo;
        e.LanciaEvasioneOrdVen(false);
    }
    long long quanti(const QString &sql) { return Conta(conn, sql); }
    // The run stopped by an error at its first write after which `cercato` holds (its last,
    // with pbDallaFine). Each try runs on a fresh copy, which on the server takes a second or
    // so: there the crash-and-recover test of the run covers these states.
    void interrompiQuando(bool pbSoloASaldo, const std::function<bool()> &cercato, bool pbDallaFine = false)
    {
        if (GetParam() != Motore::Sqlite)
            GTEST_SKIP() << "states sought write by write on the file engine only";
        long long scritture = 200;
        if (pbDallaFine) {
            apriCopia();
            const long long prima = DbConn.ScrittureContate(conn);
            lancia(pbSoloASaldo);
            scritture = DbConn.ScrittureContate(conn) - prima;
            chiudiCopia();
        }
        for (long long i = 1; i <= scritture; ++i) {
            const int n = int(pbDallaFine ? scritture + 1 - i : i);
            apriCopia();
            DbConn.ImpostaGuasto(conn, n);
            lancia(pbSoloASaldo);
            DbConn.TogliGuasto(conn);
            goRsLock.reset();
            if (cercato())
                return;
            chiudiCopia();
        }
        FAIL() << "state never reached";
    }
    // The row of the list whose lock is (kind, number).
    int rigaDi(const char *tipo, int numero)
    {
        for (int r = 0; r < griglia().rowCount(); ++r) {
            const CelleRiga c = f->celleRiga(r);
            if (testoUguale(c.value(ColonneElenco::Tipo), QLatin1String(tipo)) &&
                c.value(f->config().colNumero).toInt() == numero)
                return r;
        }
        return -1;
    }
    QStringList tabelle()
    {
        return {QString::number(quanti(QStringLiteral("SELECT COUNT(*) FROM DocDaElab"))),
                QString::number(quanti(QStringLiteral("SELECT COUNT(*) FROM AppoggioTemp")))};
    }
    // Everything recovered as a user does, then the run started again: the uninterrupted result.
    void recuperaTutto()
    {
        f.reset();
        EXPECT_EQ(RecuperaDaFinestra(Famiglia::Vendite).join(QLatin1Char('\n')).toStdString(), "")
            << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
        goRsLock.reset();
        lancia(false);
        goRsLock.reset();
        EXPECT_EQ(run_completo::Differenze(conn, false, false).join(QLatin1Char('\n')).toStdString(), "");
    }
    // The state of a run stopped when the first order's lines were to be taken: its document's
    // header complete ("1") and nothing written into it.
    void fermataAllePrimeRighe()
    {
        interrompiQuando(false, [this] {
            return quanti(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'D' AND Stato = '1'")) == 1 &&
                   quanti(QStringLiteral("SELECT COUNT(*) FROM DdtDett")) == 0;
        });
    }
};

TEST_P(EvaVendite, AResumeThatFailsKeepsEveryLockTheJournalAndTheParameters)
{
    fermataAllePrimeRighe();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QStringList locksPrima = locks();
    const QStringList tabellePrima = tabelle();
    ASSERT_EQ(tabellePrima.at(0), "1");
    apri(Famiglia::Vendite);
    const int righe = griglia().rowCount();
    const int r = rigaDi("O", 1);
    ASSERT_GE(r, 0);
    EXPECT_TRUE(f->celleRiga(r).value(ColonneElenco::TipoMov) == QLatin1String("D"));
    // The resume's first write fails: the lines are not taken.
    DbConn.ImpostaGuasto(conn, 1);
    elabora(r);
    DbConn.TogliGuasto(conn);
    EXPECT_EQ(locks(), locksPrima);
    EXPECT_EQ(tabelle(), tabellePrima);
    EXPECT_EQ(griglia().rowCount(), righe);
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM DdtDett")), 0);
    // Nothing was lost: a second try finishes the run.
    recuperaTutto();
}

// A recovery step, like a run, commits without waiting for the disk: everything it committed is
// on disk once the step ends, before the window says it ended, and commits wait again after it.
TEST_P(EvaVendite, ARecoveryStepsCommitsAreOnDiskWhenItEnds)
{
    fermataAllePrimeRighe();
    if (IsSkipped() || HasFatalFailure())
        return;
    const auto attende = [&] { return AttesaDiscoDelMotore(conn) == AttesaDiscoPredefinita(GetParam()); };
    const auto attese = [&] { return DbConn.connessione(conn)->atteseDisco(); };
    ASSERT_TRUE(attende());
    const long long prima = attese();
    long long atteseAllaFine = -1;
    msg->mentreMostra = [&](const QString &testo) {
        if (testo.startsWith(QStringLiteral("Elaborazione terminata")))
            atteseAllaFine = attese();
    };
    apri(Famiglia::Vendite);
    const int r = rigaDi("O", 1);
    ASSERT_GE(r, 0);
    elabora(r);
    msg->mentreMostra = nullptr;
    EXPECT_EQ(attese(), prima + 1) << "the step's commits waited each for the disk";
    EXPECT_EQ(atteseAllaFine, prima + 1) << "the end of the step was told before its commits were on disk";
    EXPECT_TRUE(attende());
    recuperaTutto();
}

// The wait for the disk at the end of a recovery step fails (the disk refuses the flush; the
// server is gone): the step reports it with its cause, its row stays listed and nothing says it
// ended. A later try finishes the run.
TEST_P(EvaVendite, AFailedWaitAtTheEndOfAStepIsReportedAndItsRowStays)
{
    fermataAllePrimeRighe();
    if (IsSkipped() || HasFatalFailure())
        return;
    apri(Famiglia::Vendite);
    const int righe = griglia().rowCount();
    ASSERT_GE(righe, 2);
    const int r = rigaDi("O", 1);
    ASSERT_GE(r, 0);
    const auto c = DbConn.connessione(conn);
    int tentate = 0;
    c->impostaPrimaDiAttendere([&] {
        ++tentate;
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("disk I/O error"), QStringLiteral("prova"));
    });
    msg->azzera();
    elabora(r);
    c->impostaPrimaDiAttendere({});
    EXPECT_GE(tentate, 1);
    const QString testi = msg->tuttiITesti().join(QLatin1Char('|'));
    EXPECT_TRUE(testi.contains(QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: disk I/O error")))
        << testi.toStdString();
    EXPECT_FALSE(msg->haMostrato(QStringLiteral("Elaborazione terminata"))) << testi.toStdString();
    EXPECT_EQ(griglia().rowCount(), righe) << "the step's row left the list";
    recuperaTutto();
}

TEST_P(EvaVendite, AnOrderWithoutDocumentLeavesTheRunsJournalAndParametersToItsOtherLocks)
{
    fermataAllePrimeRighe();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QStringList tabellePrima = tabelle();
    apri(Famiglia::Vendite);
    const int r = rigaDi("O", 2);
    ASSERT_GE(r, 0);
    EXPECT_TRUE(f->celleRiga(r).value(ColonneElenco::StatoMov).isEmpty());
    elabora(r);
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'O' AND NumReg = 2")), 0);
    // Order 1 and its document still need them.
    EXPECT_EQ(tabelle(), tabellePrima);
    recuperaTutto();
}

TEST_P(EvaVendite, ADocumentBeingClosedUnderItsOrderIsClosedAndReleased)
{
    // The run stopped while closing its last document; the lock of the document's order put
    // back, as a run stopped between that order's closing of its document and the release of
    // the order's lock leaves it.
    interrompiQuando(
        false,
        [this] { return quanti(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'D' AND Stato = '2'")) == 1; },
        true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const long long doc = quanti(QStringLiteral("SELECT MIN(NumReg) FROM LockGest WHERE Tipo = 'D' AND Stato = '2'"));
    const long long ordine =
        quanti(QStringLiteral("SELECT MAX(NumRifProv) FROM DdtDett WHERE NumRif = %1 AND TipoRiga = 'A'").arg(doc));
    DbConn.EseguiSql(conn, QStringLiteral("UPDATE LockGest SET PadreTipo = 'O', PadreAnno = 2024, PadreNumReg = %1 "
                                          "WHERE Tipo = 'D' AND NumReg = %2")
                               .arg(ordine)
                               .arg(doc));
    lock("O", 2024, int(ordine), "mario", "4", "3");
    apri(Famiglia::Vendite);
    const int r = rigaDi("O", int(ordine));
    ASSERT_GE(r, 0);
    EXPECT_EQ(f->celleRiga(r).value(ColonneElenco::StatoMov), QLatin1String("2"));
    elabora(r);
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'D' AND NumReg = %1").arg(doc)), 0);
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM DdtTest WHERE NumRif = %1 AND TotDocum > 0").arg(doc)), 1);
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM DocDaElab WHERE NumReg = %1").arg(doc)), 0);
    recuperaTutto();
}

TEST_P(EvaVendite, ASettleOnlyRunWithItsLinesClosedGoesOnFromTheOrdersState)
{
    // Stopped right after the closing of order 1's lines was committed ("6").
    interrompiQuando(true, [this] {
        return quanti(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'O' AND Stato = '6'")) == 1;
    });
    if (IsSkipped() || HasFatalFailure())
        return;
    // An order of another run of the user whose bare delivery-note header never got saved,
    // processed first: the document numbers it leaves in the window are not the settle-only
    // run's.
    lock("O", 2024, 9, "mario", "0", "3");
    lock("D", 2024, 77, "mario", "0", "3", "O", 2024, 9);
    apri(Famiglia::Vendite);
    elabora(rigaDi("O", 9));
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE NumReg IN (9, 77)")), 0);
    elabora(rigaDi("O", 1));
    EXPECT_FALSE(msg->haMostrato(QStringLiteral("Manca la testata")));
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'O' AND NumReg = 1")), 0);
    EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM OrdVenTest WHERE NumRif = 1 AND Stato = 'E'")), 1);
    EXPECT_EQ(RecuperaDaFinestra(Famiglia::Vendite).join(QLatin1Char('\n')).toStdString(), "");
    // Closed once: the commitments are those of the orders' lines as they stand.
    EXPECT_EQ(ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro).join(QLatin1Char('\n')).toStdString(),
              "");
    EXPECT_EQ(TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString(), "");
}

// A header the run saved without its lines (its lock says the run made it): removed with its
// charge rows, e-invoice stamp fields and journal row, whether its order's lock is still there
// or gone; one with a line stays whole, and so does one the run had joined (open before it), of
// which only the journal row goes. Either way the document's lock goes, and the run's other rows
// stay. Charge rows are where a run puts them with a header: the bank-charge and stamp-duty rows
// of a new invoice. A run gives a delivery note none with its header (its charges come after its
// lines), but a charge row under a bare header the run made can only be the run's: it goes too,
// and under a header that stays, it stays.
TEST_P(EvaVendite, ABareHeaderGoesWithItsChargeStampAndJournalRows)
{
    struct Caso {
        const char *tipo;  // "D" delivery note, "F" invoice
        bool conRiga, conOrdine;
        bool creata = true;  // made by the run; else joined
    };
    const Caso casi[] = {{"D", false, true},  {"F", false, true},        {"F", false, false},
                         {"D", true, true},   {"D", false, true, false}, {"F", false, false, false}};
    for (const Caso &c : casi) {
        apriCopia();
        const bool fattura = QLatin1String(c.tipo) == QLatin1String("F");
        const QString t = fattura ? QStringLiteral("Fat") : QStringLiteral("Ddt");
        for (const QString &s :
             {QStringLiteral("INSERT INTO %1Test (Anno, NumRif) VALUES (2024, 5)").arg(t),
              QStringLiteral("INSERT INTO DocDaElab (Utente, Programma, Anno, NumReg) VALUES ('mario', 'EvaOrdEvOr', 2024, 5)")})
            DbConn.EseguiSql(conn, s);
        for (const QString &s : {QStringLiteral("INSERT INTO %1Spese (Anno, NumRif, Riga, Spesa) VALUES (2024, 5, 1, 'INC')"),
                                 QStringLiteral("INSERT INTO %1Spese (Anno, NumRif, Riga, Spesa) VALUES (2024, 5, 2, 'BO')")})
            DbConn.EseguiSql(conn, s.arg(t));
        if (fattura)
            DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FatTestFe (Anno, NumRif, FENumeroBollo) VALUES (2024, 5, 'SI')"));
        if (c.conRiga)
            DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO %1Dett (Anno, NumRif, RigLiv, RigDet, TipoRiga) VALUES "
                                                  "(2024, 5, 1, 1, 'A')")
                                       .arg(t));
        if (c.conOrdine)
            lock("O", 2024, 1, "mario", "0", "3");
        lock(c.tipo, 2024, 5, "mario", "0", "3", "O", 2024, 1);
        if (c.creata)
            DbConn.EseguiSql(conn, QStringLiteral("UPDATE LockGest SET Varie = 'N;Esec:7' WHERE NumReg = 5"));
        // Another order of the run, still to recover, with its own document in the journal.
        lock("O", 2024, 8, "mario", "0", "3");
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO DocDaElab (Utente, Programma, Anno, NumReg) VALUES ('mario', "
                                              "'EvaOrdEvOr', 2024, 6)"));
        apri(Famiglia::Vendite);
        elabora(0);
        const long long resta = c.conRiga || !c.creata ? 1 : 0;
        const std::string caso = std::string(c.tipo) + (c.conRiga ? " with a line" : "") +
                                 (c.conOrdine ? " under its order" : " alone") + (c.creata ? "" : " joined");
        EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM %1Test").arg(t)), resta) << caso;
        EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM %1Spese").arg(t)), 2 * resta) << caso;
        EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM DocDaElab WHERE NumReg = 5")), c.conRiga ? 1 : 0) << caso;
        EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM DocDaElab WHERE NumReg = 6")), 1) << caso;
        if (fattura) {
            EXPECT_EQ(quanti(QStringLiteral("SELECT COUNT(*) FROM FatTestFe")), c.creata ? 0 : 1) << caso;
        }
        EXPECT_EQ(locks(), QStringList({QStringLiteral("O 2024 8 mario 0 3")})) << caso;
        f.reset();
        chiudiCopia();
    }
}

ORV_SU_OGNI_MOTORE(EvaVendite);

}  // namespace
