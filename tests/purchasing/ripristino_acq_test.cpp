// The purchase-order window's steps for interrupted purchase-order runs, driven as the window
// drives them: a goods-receipt lock left without its order's lock is finished when its rows are
// still staged, and its empty header goes otherwise; an order's run is resumed through the
// engine and releases everything it held.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "recovery/elabora_riga.h"
#include "support/interruzioni.h"

namespace {
namespace ripristino_acq_test {

using namespace acq;

class RipristinoAcq : public EvaAcqDb {
protected:
};

// A receipt lock whose order lock is gone: rows still staged are posted through the engine (the
// header is not deleted under them), also the rest of a posting that stopped after its first
// row; a header with nothing written or staged goes; a header with posted rows stays, and when
// the posting was whole but the order's state was not yet written, the state is written. The
// lock, and the run's parameters with it, are released each time.
TEST_P(RipristinoAcq, AReceiptLeftWithoutItsOrdersLockIsFinishedOrRemovedAsItStands)
{
    struct Caso {
        const char *nome;
        bool staged, posted;
        long testate, righe;
        bool evasa = false;  // the order line was updated with the posted row
    };
    for (const Caso &c : {Caso{"staged", true, false, 1, 1}, Caso{"empty", false, false, 0, 0},
                          Caso{"posted", false, true, 1, 1}, Caso{"posted in part", true, true, 1, 2},
                          Caso{"posted whole, state not yet written", false, true, 1, 1, true}}) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "MovMagTes", "MovMagDett", "MovMagDettApp", "LockGest",
                              "AppoggioTemp"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ordine(nome, 1);
        // A staged row's line was updated with it.
        acq::riga(nome, 1, 1, "A1", 4, 5);
        // Posted in part: the first line's row was posted, the second line's is still staged.
        const bool inParte = c.staged && c.posted;
        if (inParte)
            acq::riga(nome, 1, 2, "A1", 4, 5);
        if (c.staged || c.evasa)
            esegui(QStringLiteral("UPDATE OrdAcqDett SET QtaEvasa = 4, StatoRiga = 'E'"));
        interrotto(1, 1, false);
        if (c.staged)
            staged(1, 1, inParte ? 2 : 1, inParte ? 2 : 1, 4);
        if (c.posted)
            esegui(QStringLiteral("INSERT INTO MovMagDett (Anno, NumReg, RigLiv, RigReg, Articolo, Qta) "
                                  "VALUES (2024, 1, 1, 1, 'A1', 4)"));
        EXPECT_EQ(ElaboraRigaDi(Famiglia::Acquisti, 1), EsitoElabora::Eseguito);
        EXPECT_EQ(conta(QStringLiteral("MovMagTes")), c.testate);
        EXPECT_EQ(conta(QStringLiteral("MovMagDett")), c.righe);
        EXPECT_EQ(conta(QStringLiteral("MovMagDettApp")), 0);
        EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
        EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 0);
        if (c.staged || c.evasa) {
            EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
        }
        messaggi.azzera();
    }
}

// An order interrupted in its line step, as the list shows it with its receipt lock: the staged
// row is posted, the remaining line received, the order fulfilled, nothing left held or saved.
TEST_P(RipristinoAcq, AnOrderInterruptedInItsLinesIsReceivedAndReleased)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    acq::riga(nome, 1, 2, "A1", 4, 5, {{"FlagStato", "4"}});
    ordinatoIniziale(nome);
    interrotto(1, 1, true);
    staged(1, 1, 1, 1, 10);
    EXPECT_EQ(ElaboraRigaDi(Famiglia::Acquisti, 1), EsitoElabora::Eseguito);
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, RigReg FROM MovMagDett ORDER BY RigLiv")),
              QStringList({QStringLiteral("1|1"), QStringLiteral("2|2")}));
    EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
    EXPECT_EQ(conta(QStringLiteral("LockGest")) + conta(QStringLiteral("MovMagDettApp")) +
                  conta(QStringLiteral("AppoggioTemp")),
              0);
}

// A resume that does not go through releases nothing: the order's lock, the receipt's lock, the
// staged row and the run's parameters stay, and the row stays listed. The resume fails at its
// first write whose failure it cannot pass over. A second try, the fault gone, receives the
// order once.
TEST_P(RipristinoAcq, AResumeThatStopsReleasesNothingAndASecondTryFinishesIt)
{
    const auto interrottoNelleRighe = [this] {
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "MovMagTes", "MovMagDett", "MovMagDettApp", "MovMagLiv",
                              "MovMagLivApp", "LockGest", "AppoggioTemp", "DocDaElab", "ArticoliFor"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ordine(nome, 1);
        acq::riga(nome, 1, 1, "A1", 10, 5, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
        acq::riga(nome, 1, 2, "A1", 4, 5, {{"FlagStato", "4"}});
        ordinatoIniziale(nome);
        interrotto(1, 1, true);
        staged(1, 1, 1, 1, 10);
    };
    EsitoElabora esito = EsitoElabora::Eseguito;
    long long parametri = 0;
    for (int guasto = 1; guasto <= 30 && esito == EsitoElabora::Eseguito; ++guasto) {
        interrottoNelleRighe();
        parametri = conta(QStringLiteral("AppoggioTemp"));
        DbConn.ImpostaGuasto(nome, guasto);
        esito = ElaboraRigaDi(Famiglia::Acquisti, 1);
        DbConn.TogliGuasto(nome);
        goRsLock.reset();
        messaggi.azzera();
    }
    ASSERT_NE(esito, EsitoElabora::Eseguito);
    EXPECT_TRUE(esisteLock("A", 1));
    EXPECT_TRUE(esisteLock("M", 1));
    EXPECT_GT(parametri, 0);
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), parametri);
    EXPECT_EQ(conta(QStringLiteral("MovMagDettApp")), 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 0);
    EXPECT_TRUE(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text().isEmpty());

    EXPECT_EQ(ElaboraRigaDi(Famiglia::Acquisti, 1), EsitoElabora::Eseguito);
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, RigReg FROM MovMagDett ORDER BY RigLiv")),
              QStringList({QStringLiteral("1|1"), QStringLiteral("2|2")}));
    EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("LockGest")) + conta(QStringLiteral("MovMagDettApp")) +
                  conta(QStringLiteral("AppoggioTemp")),
              0);
}

// A settle-only run whose closing was committed (the order's lock at "6") goes on from the
// order's state: no line is closed again and no remainder released again. The user's picks as
// they stand now hold one line more than the closing took; that line stays open and ordered.
TEST_P(RipristinoAcq, ASettleOnlyRunWhoseClosingWasCommittedGoesOnFromTheOrdersState)
{
    ordine(nome, 1);
    // Line 1 closed by the run, its remainder of 6 released: only line 2 is still ordered.
    acq::riga(nome, 1, 1, "A1", 10, 5, {{"QtaEvasa", 4.0}, {"StatoRiga", "E"}});
    acq::riga(nome, 1, 2, "A1", 8, 5);
    ordinatoIniziale(nome);
    inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    for (const int32_t rig : {1, 2})
        inserisci(nome, "OrdAcqEvaDett",
                  {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig},
                   {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 0.0}, {"ASaldo", "S"}});
    lock("A", 1, "mario", {{"Stato", "6"}});
    {
        scEvaOrdAcq e;
        acq::parametri(e);
        e.obSoloASaldo = true;
        e.obEvasManule = true;
        ASSERT_EQ(e.CreaAppoggioTemp(), 0);
    }
    EXPECT_EQ(ElaboraRigaDi(Famiglia::Acquisti, 1), EsitoElabora::Eseguito);
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv || ' ' || CAST(QtaEvasa AS INTEGER) || ' ' || "
                                              "COALESCE(StatoRiga, '-') FROM OrdAcqDett ORDER BY RigLiv")),
              QStringList({QStringLiteral("1 4 E"), QStringLiteral("2 0 -")}));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(QtaOrdFor) FROM ArticoliProg WHERE Articolo = 'A1'")), 8);
    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("LockGest")) + conta(QStringLiteral("AppoggioTemp")), 0);
}

// A settle-only run stopped before it reached an order whose supplier is not in the chart of
// accounts: the recovery does not close the order's lines either. The order is listed and left
// as the run leaves it; its lock and the run's parameters are given back.
TEST_P(RipristinoAcq, ASettleOnlyRecoveryLeavesAnOrderWithoutItsSupplierAsItWas)
{
    ordine(nome, 1, {{"ContoFor", "0077"}});
    acq::riga(nome, 1, 1, "A1", 10, 5);
    ordinatoIniziale(nome);
    lock("A", 1, "mario", {{"Stato", "0"}});
    {
        scEvaOrdAcq e;
        acq::parametri(e);
        e.obSoloASaldo = true;
        ASSERT_EQ(e.CreaAppoggioTemp(), 0);
    }
    const auto ordine1 = [&] {
        return RigheQuery(nome, QStringLiteral("SELECT * FROM OrdAcqDett")) +
               RigheQuery(nome, QStringLiteral("SELECT * FROM OrdAcqTes"));
    };
    const QStringList prima = ordine1();
    messaggi.azzera();
    EXPECT_EQ(ElaboraRigaDi(Famiglia::Acquisti, 1), EsitoElabora::Eseguito);
    EXPECT_TRUE(messaggi.testi().join(QLatin1Char('\n')).contains(QStringLiteral(
        "Acquisti n.rif 1 anno 2024: fornitore 04-01-0077 non trovato nel piano dei conti, ordine non evaso")))
        << messaggi.testi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ordine1(), prima);
    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("LockGest")) + conta(QStringLiteral("AppoggioTemp")), 0);
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
}

ORV_SU_OGNI_MOTORE(RipristinoAcq);

}  // namespace ripristino_acq_test
}  // namespace
