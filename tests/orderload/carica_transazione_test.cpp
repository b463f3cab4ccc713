// An order's rows and its save from staging go in one transaction: a failure inside the save
// leaves nothing of it committed, nothing is shown and no event runs while the transaction is
// open, an order whose save meets another run's work is saved again whole, and two runs loading
// orders of the same articles at once both load everything, with the commitments right.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "fixture_ordini.h"
#include "impegni_ricalcolati.h"
#include "maintenance/riferimento_ordinato.h"
#include "platform/db/connessione.h"
#include "support/interruzioni.h"

namespace {

class CaricaTransazioneTest : public DbOrdini {
protected:
    void SetUp() override
    {
        DbOrdini::SetUp();
        // Sizes managed: the level rows are posted on their own levels, as the recompute counts them.
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    }
    QStringList descrizioni()
    {
        return RigheQuery(nome, QStringLiteral("SELECT Descrizione FROM OrdVenTest ORDER BY NumRif"));
    }
    // A PostgreSQL trigger on the commitment rows that answers as a row another transaction
    // holds: the first `volte` writes (all of them with -1).
    void righeImpegniInUso(int volte)
    {
        esegui(QStringLiteral("CREATE SEQUENCE prova_conflitti"));
        esegui(QStringLiteral("CREATE FUNCTION in_uso() RETURNS trigger AS $$ BEGIN IF %1 THEN RAISE EXCEPTION "
                              "'riga in uso' USING ERRCODE = '55P03'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                   .arg(volte < 0 ? QStringLiteral("nextval('prova_conflitti') > 0")
                                  : QStringLiteral("nextval('prova_conflitti') <= %1").arg(volte)));
        esegui(QStringLiteral("CREATE TRIGGER in_uso BEFORE INSERT OR UPDATE ON ArticoliProg FOR EACH ROW EXECUTE "
                              "FUNCTION in_uso()"));
    }
};

// The second order's second level cannot go into the real levels table: its first level had
// already been moved, with its commitment posted. When the user hears of it, none of that is in
// the database any more (the header and its lock at its first stage, as the header's own
// transaction left them); then the order is removed, and the first order stays whole.
TEST_P(CaricaTransazioneTest, AFailureInsideTheSaveLeavesNothingOfItCommittedWhenItIsShown)
{
    if (GetParam() == Motore::Sqlite) {
        esegui(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON OrdVenLiv WHEN NEW.NumRif = 2 AND "
                              "NEW.Livello1 = 'M' BEGIN SELECT RAISE(ABORT, 'livello rifiutato'); END"));
    } else {
        esegui(QStringLiteral("CREATE FUNCTION rifiuta() RETURNS trigger AS $$ BEGIN IF NEW.NumRif = 2 AND "
                              "NEW.Livello1 = 'M' THEN RAISE EXCEPTION 'livello rifiutato'; END IF; RETURN NEW; END "
                              "$$ LANGUAGE plpgsql"));
        esegui(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON OrdVenLiv FOR EACH ROW EXECUTE FUNCTION "
                              "rifiuta()"));
    }
    const QString f = file(QStringLiteral("due.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));

    // What another user sees at each message, and whether a transaction was open then.
    const QString altro = db->apri();
    struct AlMessaggio {
        QString testo;
        int livello;
        QStringList stato;
    };
    std::vector<AlMessaggio> visti;
    impostaGestoreMsg([&](const RichiestaMsg &r) {
        visti.push_back({r.testo, DbConn.LivelloTransazione(nome),
                         RigheQuery(altro, QStringLiteral(
                                               "SELECT (SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 2) || '/' || "
                                               "(SELECT COUNT(*) FROM OrdVenLiv WHERE NumRif = 2) || '/' || "
                                               "(SELECT COUNT(*) FROM OrdVenDettApp) || '/' || "
                                               "(SELECT COUNT(*) FROM OrdVenLivApp) || '/' || "
                                               "(SELECT COUNT(*) FROM OrdVenSpese WHERE NumRif = 2) || '/' || "
                                               "(SELECT Stato FROM LockGest WHERE Tipo = 'O' AND NumReg = 2)"))});
        return 1;
    });
    EXPECT_FALSE(c().EseguiLista(f));
    ASSERT_FALSE(visti.empty());
    // Lines, levels, staged lines, staged levels, charges of the order; its lock's stage.
    EXPECT_EQ(visti.front().stato, QStringList{QStringLiteral("0/0/0/0/0/0")}) << visti.front().testo.toStdString();
    for (const AlMessaggio &m : visti)
        EXPECT_EQ(m.livello, 0) << "shown inside the transaction: " << m.testo.toStdString();
    EXPECT_TRUE(visti.back().testo.startsWith(QStringLiteral("Caricamento interrotto")));

    EXPECT_EQ(descrizioni(), QStringList({"uno"}));
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 2);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 2);
    nienteInSospeso();
    impegniGiusti();
    EXPECT_TRUE(QFileInfo::exists(f));
}

// The window lets events run while records are read; none runs while an order's transaction is
// open (a click there could start other work on the connection, and the transaction would stay
// open for as long as the window is busy).
TEST_P(CaricaTransazioneTest, NoEventRunsWhileAnOrdersTransactionIsOpen)
{
    const QString f = file(QStringLiteral("eventi.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    c().Eventi = [] { QCoreApplication::processEvents(); };
    int volte = 0, livelloMassimo = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++volte;
        livelloMassimo = std::max(livelloMassimo, DbConn.LivelloTransazione(nome));
    });
    timer.start();
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    timer.stop();
    EXPECT_GT(volte, 0);
    EXPECT_EQ(livelloMassimo, 0);
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
}

// Each order is committed on its own and found again when the file is loaded again, so the
// load's commits do not wait for the disk: the engine's setting changes for the load pass only,
// and everything is waited for before the file is renamed as loaded, and before the user hears
// of an interrupted load; afterwards every commit waits again.
TEST_P(CaricaTransazioneTest, TheLoadsCommitsAreOnDiskBeforeTheFileIsRenamedOrTheUserIsTold)
{
    const bool sqlite = GetParam() == Motore::Sqlite;
    const auto attende = [&] { return AttesaDiscoDelMotore(nome) == AttesaDiscoPredefinita(GetParam()); };
    const auto attese = [&] { return DbConn.connessione(nome)->atteseDisco(); };
    ASSERT_TRUE(attende());

    // A file loaded whole: while records are read the commits do not wait; when the file has its
    // new name they have been waited for, and they wait again.
    const QString f = file(QStringLiteral("tre.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")) +
                            OrdineProva(QStringLiteral("tre")));
    c().Eventi = [] { QCoreApplication::processEvents(); };
    int nonAttesi = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!attende())
            ++nonAttesi;
    });
    timer.start();
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    timer.stop();
    EXPECT_GT(nonAttesi, 0);
    EXPECT_EQ(attese(), 1);
    EXPECT_TRUE(attende());
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due", "tre"}));

    // A load stopped by a failure: its orders were waited for before the user is told which
    // were inserted.
    c().Eventi = nullptr;
    if (sqlite)
        esegui(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON OrdVenLiv WHEN NEW.Livello1 = 'M' AND "
                              "(SELECT COUNT(*) FROM OrdVenTest) > 4 BEGIN SELECT RAISE(ABORT, 'no'); END"));
    else {
        esegui(QStringLiteral("CREATE FUNCTION rifiuta() RETURNS trigger AS $$ BEGIN IF NEW.Livello1 = 'M' AND "
                              "(SELECT COUNT(*) FROM OrdVenTest) > 4 THEN RAISE EXCEPTION 'no'; END IF; RETURN NEW; "
                              "END $$ LANGUAGE plpgsql"));
        esegui(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON OrdVenLiv FOR EACH ROW EXECUTE FUNCTION "
                              "rifiuta()"));
    }
    const QString g = file(QStringLiteral("altri.ord"));
    ScriviFileOrdini(g, OrdineProva(QStringLiteral("quattro")) + OrdineProva(QStringLiteral("cinque")) +
                            OrdineProva(QStringLiteral("sei")));
    long long atteseAlMessaggio = -1;
    impostaGestoreMsg([&](const RichiestaMsg &r) {
        if (r.testo.startsWith(QStringLiteral("Caricamento interrotto")))
            atteseAlMessaggio = attese();
        return 1;
    });
    EXPECT_FALSE(c().EseguiLista(g));
    EXPECT_EQ(atteseAlMessaggio, 2);
    EXPECT_TRUE(attende());
    EXPECT_TRUE(QFileInfo::exists(g));
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due", "tre", "quattro"}));
}

// The wait for the disk before the file is renamed as loaded fails (the disk refuses the flush;
// the server is gone): the user is told the orders may not have been written, with the cause,
// the file keeps its name, and loading it again later loads each order once.
TEST_P(CaricaTransazioneTest, AFailedWaitBeforeTheRenameIsToldAndTheFileIsLoadedAgainLater)
{
    const QString f = file(QStringLiteral("due.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    const auto conn = DbConn.connessione(nome);
    int tentate = 0;
    conn->impostaPrimaDiAttendere([&] {
        ++tentate;
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("disk I/O error"), QStringLiteral("prova"));
    });
    EXPECT_FALSE(c().EseguiLista(f));
    conn->impostaPrimaDiAttendere({});
    EXPECT_GE(tentate, 1);
    const QString testi = messaggi.tuttiITesti().join(QLatin1Char('|'));
    EXPECT_TRUE(testi.contains(QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: disk I/O error")))
        << testi.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f)) << "renamed as loaded";

    carica.reset();
    goRsLock.reset();
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
    nienteInSospeso();
    impegniGiusti();
}

// The save meets commitment rows another transaction holds (a lock that timed out, or a
// deadlock the server broke): the order's transaction is rolled back whole and the save run
// again; the user hears nothing of the attempts that failed. Row conflicts inside a save can
// only happen on a server: on SQLite the save's transaction holds the database from its start.
TEST_P(CaricaTransazioneTest, ASaveThatMeetsAnotherRunsRowsIsRunAgainWhole)
{
    if (GetParam() == Motore::Sqlite)
        GTEST_SKIP() << "a SQLite write transaction holds the whole database from its start";
    righeImpegniInUso(3);
    const QString f = file(QStringLiteral("conflitto.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty()) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 2);
    nienteInSospeso();
    impegniGiusti();
}

// The rows stay held: after its attempts the order fails the way any failed save does (the
// error shown, then the order removed and the run stopped), and the file can be loaded again
// once the rows are free.
TEST_P(CaricaTransazioneTest, ASaveThatKeepsMeetingHeldRowsFailsWholeAfterItsAttempts)
{
    if (GetParam() == Motore::Sqlite)
        GTEST_SKIP() << "a SQLite write transaction holds the whole database from its start";
    righeImpegniInUso(-1);
    const QString f = file(QStringLiteral("bloccato.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")));
    EXPECT_FALSE(c().EseguiLista(f));
    // The error of the last attempt, then the order's removal.
    const QStringList testi = messaggi.tuttiITesti();
    ASSERT_EQ(testi.size(), 2) << testi.join('|').toStdString();
    EXPECT_TRUE(testi[0].contains(QStringLiteral("3260"))) << testi[0].toStdString();
    EXPECT_TRUE(testi[1].startsWith(QStringLiteral("Caricamento interrotto\r\nUltimo movimento in elaborazione "
                                                   "cancellato")));
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 0);
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile")), 0);
    nienteInSospeso();
    EXPECT_EQ(valore(QStringLiteral("SELECT nextval('prova_conflitti') AS n"), "n").toLong(),
              ScritturaOrdine::MaxTentativiSalvataggio + 1)
        << "each attempt met the held rows once";

    esegui(QStringLiteral("DROP TRIGGER in_uso ON ArticoliProg"));
    messaggi.azzera();
    carica.reset();
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    EXPECT_EQ(descrizioni(), QStringList({"uno"}));
    nienteInSospeso();
    impegniGiusti();
}

constexpr int OrdiniPerFileTransazione = 12;

// Two programs load a file each at the same time, every order of both on the same articles and
// levels (the same commitment rows): every order of both files goes in once, nothing stays
// locked or staged, and the commitments equal a recompute.
TEST_P(CaricaTransazioneTest, TwoRunsLoadingOrdersOfTheSameArticlesAtOnceLoadEverything)
{
    QStringList file;
    for (const char *lettera : {"a", "b"}) {
        QStringList righe;
        for (int i = 1; i <= OrdiniPerFileTransazione; ++i)
            righe << OrdineProva(QStringLiteral("%1%2").arg(QLatin1String(lettera)).arg(i), QString::number(i));
        file << this->file(QStringLiteral("%1.ord").arg(QLatin1String(lettera)));
        ScriviFileOrdini(file.back(), righe);
    }
    std::vector<std::unique_ptr<QProcess>> figli;
    for (const QString &f : file) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_CARICA_FIGLIO_DB"), db->nomeDb());
        env.insert(QStringLiteral("ORV_CARICA_FIGLIO_FILE"), f);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CaricaConcorrenteFiglio.*")});
        figli.push_back(std::move(p));
    }
    for (auto &p : figli) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString uscita = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        EXPECT_TRUE(uscita.contains(QStringLiteral("[  PASSED  ] 1 test"))) << uscita.toStdString();
    }
    QStringList attese;
    for (const char *lettera : {"a", "b"})
        for (int i = 1; i <= OrdiniPerFileTransazione; ++i)
            attese << QStringLiteral("%1%2").arg(QLatin1String(lettera)).arg(i);
    attese.sort();
    QStringList caricate = descrizioni();
    caricate.sort();
    EXPECT_EQ(caricate, attese);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4 * OrdiniPerFileTransazione);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 4 * OrdiniPerFileTransazione);
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 2 * OrdiniPerFileTransazione);
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile")), 2 * OrdiniPerFileTransazione);
    nienteInSospeso();
    EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
    impegniGiusti();
    for (const QString &f : file)
        EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral(".old"))) << f.toStdString();
}

// The program of the test above: loads the file it is given into the database it is given, as
// the order-loading window would; any message shown is a failure.
TEST(CaricaConcorrenteFiglio, CaricaIlFileIndicato)
{
    const QString nomeDb = qEnvironmentVariable("ORV_CARICA_FIGLIO_DB");
    if (nomeDb.isEmpty())
        GTEST_SKIP() << "run by TwoRunsLoadingOrdersOfTheSameArticlesAtOnceLoadEverything";
    QStringList testi;
    EXPECT_TRUE(CaricaComeAltroProgramma(nomeDb, qEnvironmentVariable("ORV_CARICA_FIGLIO_FILE"), true, testi));
    EXPECT_TRUE(testi.isEmpty()) << testi.join('|').toStdString();
}

ORV_CARICAMENTO_SU_OGNI_MOTORE(CaricaTransazioneTest);

}  // namespace
