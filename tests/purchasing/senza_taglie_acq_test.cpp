// A company that stopped managing sizes with size-level rows left on an open purchase order: the
// line is on order as a line in the recompute and in every receipt, whatever its article's size
// group, and its level rows count for nothing, so what is on order is what is left to receive.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "orderload/impegni_ricalcolati.h"

namespace {
namespace senza_taglie_acq_test {

class SenzaTaglieAcq : public EvaAcqDb {
protected:
    // What T1 has on order in 2024, by size: quantity, Lira and Euro values.
    QStringList ordinato()
    {
        QStringList r = RigheQuery(nome, QStringLiteral("SELECT Livello1 || '|' || CAST(QtaOrdFor AS INTEGER) || '|' || "
                                                        "CAST(ValOrdForLire AS INTEGER) || '|' || CAST(ValOrdFor AS "
                                                        "INTEGER) FROM ArticoliProg WHERE Anno = 2024 AND Articolo = 'T1' "
                                                        "AND (QtaOrdFor <> 0 OR ValOrdFor <> 0)"));
        r.sort();
        return r;
    }
    void comeIlRicalcolo(const char *dopo)
    {
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024, true);
        EXPECT_EQ(r.esito, 0) << dopo;
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString())
            << dopo;
    }
};

// Order 1 line 1: T1 10 at 10.00 in sizes S (4) and M (6), written while sizes were managed; the
// company then stops managing them, T1 keeping its size group or losing it. The recompute puts
// the line's 10 on order (100.00, L. 200,000) on T1's row without sizes. The line received by
// hand for 1 leaves 9 (90.00, L. 180,000), the sizes untouched. Size M then closed "E" by hand
// means nothing to the line: the automatic run receives the 9 left and releases them, and
// nothing stays on order. After every step what is on order is what the recompute gives.
TEST_P(SenzaTaglieAcq, ALineIsOnOrderAsALineWhateverItsSizes)
{
    for (const bool gruppo : {true, false}) {
        SCOPED_TRACE(gruppo ? "size group kept" : "size group cleared");
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "OrdAcqEvaTest", "OrdAcqEvaDett", "ArticoliProg",
                              "MovMagTes", "MovMagDett", "MovMagLiv"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
        esegui(gruppo ? QStringLiteral("UPDATE Articoli SET LivGruppo1 = 'TG' WHERE Articolo = 'T1'")
                      : QStringLiteral("UPDATE Articoli SET LivGruppo1 = NULL WHERE Articolo = 'T1'"));
        acq::ordine(nome, 1);
        acq::riga(nome, 1, 1, "T1", 10, 10);
        acq::livello(nome, 1, 1, "S", 4, 10);
        acq::livello(nome, 1, 1, "M", 6, 10);
        ASSERT_EQ(ConfrontaConRicalcolo(nome, 2024, true).esito, 0);
        EXPECT_EQ(ordinato(), QStringList{QStringLiteral("~ç~|10|200000|100")});

        acq::inserisci(nome, "OrdAcqEvaTest",
                       {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
        acq::inserisci(nome, "OrdAcqEvaDett",
                       {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
                        {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 1.0}, {"ASaldo", "N"}});
        run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett WHERE NumRif = 1")), 1);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(QtaEvasa) FROM OrdAcqLiv WHERE NumRif = 1")), 0);
        EXPECT_EQ(ordinato(), QStringList{QStringLiteral("~ç~|9|180000|90")});
        comeIlRicalcolo("the receipt by hand");

        esegui(QStringLiteral("UPDATE OrdAcqLiv SET StatoRiga = 'E' WHERE Livello1 = 'M'"));
        comeIlRicalcolo("a size closed by hand");
        esegui(QStringLiteral("DELETE FROM OrdAcqEvaTest"));
        esegui(QStringLiteral("DELETE FROM OrdAcqEvaDett"));
        run();
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett WHERE NumRif = 1")), 10);
        EXPECT_EQ(val(QStringLiteral("SELECT StatoRiga FROM OrdAcqDett WHERE NumRif = 1")).text(), QStringLiteral("E"));
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(Qta) FROM MovMagDett WHERE Articolo = 'T1'")), 10);
        EXPECT_EQ(ordinato(), QStringList{});
        comeIlRicalcolo("the automatic run");
    }
}

ORV_SU_OGNI_MOTORE(SenzaTaglieAcq);

}  // namespace senza_taglie_acq_test
}  // namespace
