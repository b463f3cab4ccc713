// The purchase-order window's steps for interrupted purchase-order runs, driven as the window
// drives them: a goods-receipt lock left without its order's lock is finished when its rows are
// still staged, and its empty header goes otherwise; an order's run is resumed through the
// engine and releases everything it held.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "recovery/elabora_riga.h"
#include "support/interruzioni.h"

using namespace acq;

namespace {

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

ORV_SU_OGNI_MOTORE(RipristinoAcq);

}  // namespace
