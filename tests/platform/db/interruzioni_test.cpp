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
