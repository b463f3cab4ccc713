// The crash harness itself, on a small operation of its own: a staging row written first, then
// the real rows in a transaction, then the staging row removed. Its recovery finishes or undoes
// what an interruption left; a recovery that does nothing must be caught by the invariants.
#include <gtest/gtest.h>

#include "platform/db/dbconn.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"

namespace {

OperazioneInterrompibile Trasferimento(bool conRecupero)
{
    OperazioneInterrompibile op;
    op.nome = "trasferimento";
    op.fixture = [](const QString &c) {
        DbConn.EseguiSql(c, QStringLiteral("CREATE TABLE Origine (Id INTEGER PRIMARY KEY, Valore INTEGER)"));
        DbConn.EseguiSql(c, QStringLiteral("CREATE TABLE Destinazione (Id INTEGER PRIMARY KEY, Valore INTEGER)"));
        DbConn.EseguiSql(c, QStringLiteral("CREATE TABLE MovimentoApp (Id INTEGER PRIMARY KEY)"));
        for (int i = 1; i <= 3; ++i)
            DbConn.EseguiSql(c, QStringLiteral("INSERT INTO Origine (Id, Valore) VALUES (%1, %2)").arg(i).arg(i * 10));
    };
    op.esegui = [](const QString &c, const QString &) {
        DbConn.EseguiSql(c, QStringLiteral("INSERT INTO MovimentoApp (Id) VALUES (1)"));
        DbConn.IniziaTransazione(c);
        try {
            DbConn.EseguiSql(c, QStringLiteral("INSERT INTO Destinazione SELECT * FROM Origine"));
            DbConn.EseguiSql(c, QStringLiteral("DELETE FROM Origine"));
            DbConn.ConfermaTransazione(c);
        } catch (...) {
            DbConn.AnnullaTransazione(c);
            throw;
        }
        DbConn.EseguiSql(c, QStringLiteral("DELETE FROM MovimentoApp"));
    };
    if (conRecupero)
        op.recupera = [](const QString &c, const QString &) {
            // The transfer is one unit: whatever happened, the staging row only has to go.
            DbConn.EseguiSql(c, QStringLiteral("DELETE FROM MovimentoApp"));
        };
    op.invarianti = [](const QString &c, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        const long long o = Conta(c, QStringLiteral("SELECT COUNT(*) FROM Origine"));
        const long long d = Conta(c, QStringLiteral("SELECT COUNT(*) FROM Destinazione"));
        if (o + d != 3 || (o != 0 && d != 0))
            rotti << QStringLiteral("righe a metà: %1 in origine, %2 in destinazione").arg(o).arg(d);
        return rotti;
    };
    return op;
}

// Two pictures of rows differ by each row's count: a row doubled on one side is a difference, even
// when the other side doubles another one instead.
TEST(RigheDiverse, ComparesEachRowWithItsCount)
{
    const struct {
        const char *cosa;
        QStringList ora, prima, diverse;
    } casi[] = {
        {"the same rows in another order", {"a", "b", "a"}, {"a", "a", "b"}, {}},
        {"a row doubled", {"a", "a", "b"}, {"a", "b"}, {"+a"}},
        {"a row missing", {"a"}, {"a", "b"}, {"-b"}},
        {"one row doubled on each side", {"a", "a", "b"}, {"a", "b", "b"}, {"+a", "-b"}},
        {"a row three times against once", {"x", "x", "x"}, {"x"}, {"+x", "+x"}},
    };
    for (const auto &c : casi)
        EXPECT_EQ(RigheDiverse(c.ora, c.prima), c.diverse) << c.cosa;
}

// ORV_INTERRUZIONI_TUTTE as a test sets it (empty: not set), given back as it was when the
// test ends.
class TutteLeInterruzioni {
public:
    explicit TutteLeInterruzioni(const char *valore)
        : m_prima(qgetenv("ORV_INTERRUZIONI_TUTTE")), m_era(qEnvironmentVariableIsSet("ORV_INTERRUZIONI_TUTTE"))
    {
        if (*valore)
            qputenv("ORV_INTERRUZIONI_TUTTE", valore);
        else
            qunsetenv("ORV_INTERRUZIONI_TUTTE");
    }
    ~TutteLeInterruzioni()
    {
        if (m_era)
            qputenv("ORV_INTERRUZIONI_TUTTE", m_prima);
        else
            qunsetenv("ORV_INTERRUZIONI_TUTTE");
    }
    TutteLeInterruzioni(const TutteLeInterruzioni &) = delete;
    TutteLeInterruzioni &operator=(const TutteLeInterruzioni &) = delete;

private:
    QByteArray m_prima;
    bool m_era;
};

std::vector<int> DaA(int primo, int ultimo)
{
    std::vector<int> v;
    for (int n = primo; n <= ultimo; ++n)
        v.push_back(n);
    return v;
}

// The sample of an operation's writes, worked out by hand: the first and the last write; then,
// up to half the sample, the end of the run (the last commit, the write before it and the last
// writes; without commits, the last writes) and the commits before, each with the write before
// it, evenly from the last back, a sixth of the sample at most; the rest in the middle of equal
// stretches (of about twice as many where some middles were taken). Every write when they are no
// more than asked.
TEST(PuntiDaProvare, ASampleSpreadOverTheRunWithItsEndAndItsCommits)
{
    const struct {
        const char *cosa;
        long long scritture;
        int massimo;
        std::vector<int> commit;
        std::vector<int> attesi;
    } casi[] = {
        {"fewer writes than asked", 5, 12, {4}, DaA(1, 5)},
        {"as many as asked", 12, 12, {}, DaA(1, 12)},
        {"no commit known", 100, 12, {}, {1, 7, 19, 31, 44, 56, 69, 81, 93, 98, 99, 100}},
        {"a commit every ten writes", 60, 12, {10, 20, 30, 40, 50, 60}, {1, 5, 13, 22, 30, 38, 47, 49, 50, 55, 59, 60}},
        {"a small sample", 40, 6, {20, 35}, {1, 7, 20, 33, 35, 40}},
        {"middles falling on writes taken",
         30,
         24,
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 24, 26, 27, 28, 29, 30}},
    };
    for (const auto &c : casi)
        EXPECT_EQ(PuntiDaProvare(c.scritture, c.massimo, c.commit), c.attesi) << c.cosa;
}

// ORV_INTERRUZIONI_TUTTE asks for every write on both engines, or on the one it names.
TEST(TutteLeScritture, OnBothEnginesOrOnTheOneNamed)
{
    const struct {
        const char *valore;
        bool sqlite, postgres;
    } casi[] = {{"", false, false}, {"1", true, true}, {"sqlite", true, false}, {"Postgres", false, true}};
    for (const auto &c : casi) {
        const TutteLeInterruzioni tutte(c.valore);
        EXPECT_EQ(TutteLeScritture(Motore::Sqlite), c.sqlite) << c.valore;
        EXPECT_EQ(TutteLeScritture(Motore::Postgres), c.postgres) << c.valore;
    }
}

class InterruzioniTest : public ::testing::TestWithParam<Motore> {};

TEST_P(InterruzioniTest, EveryWriteTriedAndTheRecoveryChecked)
{
    if (!DatabaseProva::disponibile(GetParam()))
        GTEST_SKIP();
    const EsitoInterruzioni e = ProvaInterruzioni(Trasferimento(true), GetParam());
    EXPECT_EQ(e.scritture, 5) << "insert, insert, delete, commit, delete";
    EXPECT_EQ(e.puntiProvati.size(), 5u);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
}

TEST_P(InterruzioniTest, ARecoveryThatLeavesStagingRowsIsReported)
{
    if (!DatabaseProva::disponibile(GetParam()))
        GTEST_SKIP();
    const EsitoInterruzioni e = ProvaInterruzioni(Trasferimento(false), GetParam(), {ModoInterruzione::Uscita});
    EXPECT_TRUE(e.riepilogo().contains(QStringLiteral("righe rimaste in MovimentoApp"), Qt::CaseInsensitive)) << e.riepilogo().toStdString();
    EXPECT_FALSE(e.riepilogo().contains(QStringLiteral("righe a metà"))) << "the transaction is one unit";
}

// An operation of ten transactions of five rows each: 60 writes, a commit every sixth. Everyday
// runs try the sample of them, the commits found by the harness itself; ORV_INTERRUZIONI_TUTTE
// tries every one. The output names the writes tried.
OperazioneInterrompibile Blocchi()
{
    OperazioneInterrompibile op;
    op.nome = "blocchi";
    op.fixture = [](const QString &c) {
        DbConn.EseguiSql(c, QStringLiteral("CREATE TABLE Righe (Id INTEGER PRIMARY KEY)"));
    };
    op.esegui = [](const QString &c, const QString &) {
        for (int b = 0; b < 10; ++b) {
            DbConn.IniziaTransazione(c);
            try {
                for (int r = 1; r <= 5; ++r)
                    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO Righe (Id) VALUES (%1)").arg(b * 5 + r));
                DbConn.ConfermaTransazione(c);
            } catch (...) {
                DbConn.AnnullaTransazione(c);
                throw;
            }
        }
    };
    op.invarianti = [](const QString &c, const QString &) {
        QStringList rotti;
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM Righe")) % 5 != 0)
            rotti << QStringLiteral("un blocco a metà");
        return rotti;
    };
    return op;
}

TEST_P(InterruzioniTest, ASampleOfTheWritesWithTheCommitsEverydayAndEveryWriteWhenAsked)
{
    if (!DatabaseProva::disponibile(GetParam()))
        GTEST_SKIP();
    std::vector<int> commit;
    for (int n = 6; n <= 60; n += 6)
        commit.push_back(n);
    const int massimo = GetParam() == Motore::Sqlite ? PuntiSqliteCampione : 12;
    {
        const TutteLeInterruzioni tutte("");
        const EsitoInterruzioni e = ProvaInterruzioni(Blocchi(), GetParam(), {ModoInterruzione::Errore});
        EXPECT_EQ(e.scritture, 60);
        EXPECT_EQ(e.puntiProvati, PuntiDaProvare(60, massimo, commit)) << e.riepilogo().toStdString();
        EXPECT_TRUE(e.campione);
        EXPECT_TRUE(e.riepilogo().contains(QStringLiteral("un campione"))) << e.riepilogo().toStdString();
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    }
    // Every write when asked for on this engine; the sample still when asked for on the other.
    if (GetParam() == Motore::Sqlite) {
        const TutteLeInterruzioni tutte("sqlite");
        const EsitoInterruzioni e = ProvaInterruzioni(Blocchi(), GetParam(), {ModoInterruzione::Errore});
        EXPECT_EQ(e.puntiProvati, DaA(1, 60));
        EXPECT_FALSE(e.campione);
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    } else {
        const TutteLeInterruzioni tutte("sqlite");
        EXPECT_EQ(ProvaInterruzioni(Blocchi(), GetParam(), {ModoInterruzione::Errore}).puntiProvati,
                  PuntiDaProvare(60, massimo, commit));
    }
}

// Invariants compare query rows as text: two unnamed aggregates of one row must each keep their
// own value, though PostgreSQL gives them the same column name.
TEST_P(InterruzioniTest, AQueryRowKeepsEveryColumnEvenWhenTwoShareAName)
{
    if (!DatabaseProva::disponibile(GetParam()))
        GTEST_SKIP();
    DatabaseProva db(GetParam());
    const QString c = db.apri();
    DbConn.EseguiSql(c, QStringLiteral("CREATE TABLE Righe (Qta INTEGER, Val INTEGER)"));
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO Righe (Qta, Val) VALUES (2, 30)"));
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO Righe (Qta, Val) VALUES (4, 16)"));
    EXPECT_EQ(RigheQuery(c, QStringLiteral("SELECT SUM(Qta), SUM(Val) FROM Righe")), QStringList{QStringLiteral("6|46")});
    DbConn.Chiudi(c);
}

ORV_SU_OGNI_MOTORE(InterruzioniTest);

}  // namespace
