// A company that stopped managing sizes with size-level rows left on its open orders: a line
// counts as a line in the order's posting, the recompute and every run, whatever its article's
// size group, and its level rows count for nothing, so every piece is committed once and nothing
// stays committed once everything is fulfilled.
#include "commitments/impegni.h"
#include "orderload/impegni_ricalcolati.h"
#include "run_interrotto.h"

namespace {
namespace senza_taglie_test {

using run_interrotto::ApriAiuto;

// Order 1 line 1: ART 10 at 5.00 in sizes 41 (6) and 42 (4); order 2 line 1: ART 4 at 10.00 in
// 41 (2) and 42 (2); order 3 line 1: ART2 1 at 100.00 in S/U (1). The sizes were managed when the
// orders were written; the company then stopped managing them.
class SenzaTaglie : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        ApriAiuto(nome);
        run_completo::Anagrafiche(nome);
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        const QString prima = gsNomeConn;
        gsNomeConn = nome;
        run_completo::Azienda(nome, true);
        gsNomeConn = prima;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
    }
    // The articles lose their size groups too.
    void senzaGruppi() { esegui(QStringLiteral("UPDATE Articoli SET LivGruppo1 = NULL, LivGruppo2 = NULL")); }
    QStringList righe(const QString &sql, const QStringList &campi) { return run_completo::Righe(nome, sql, campi); }
    // The committed quantity and Euro value of ART and ART2 in 2024, by size.
    QStringList impegnate()
    {
        return righe(QStringLiteral("SELECT * FROM ArticoliProg WHERE Anno = 2024 AND (QtaImpCli <> 0 OR ValImpCli <> 0) "
                                    "ORDER BY Articolo, Livello1"),
                     {"Articolo", "Livello1", "QtaImpCli", "ValImpCli"});
    }
    // The commitments as the user's recompute gives them, before the runs.
    void ricalcola() { ASSERT_EQ(ConfrontaConRicalcolo(nome, 2024).esito, 0); }
    void comeIlRicalcolo(const char *dopo)
    {
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024);
        EXPECT_EQ(r.esito, 0) << dopo;
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString())
            << dopo;
    }
    std::unique_ptr<scEvaOrdVen> lancia(bool manuale, int soloOrdine = 0)
    {
        auto e = std::make_unique<scEvaOrdVen>();
        e->oiAnno = 2024;
        e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e->osFattDocOrd = QStringLiteral("OV");
        e->osTipoDocEva = QStringLiteral("BV");
        e->obEvasManule = manuale;
        e->olNumRifDa = soloOrdine;
        e->olNumRifA = soloOrdine;
        e->LanciaEvasioneOrdVen(false);
        return e;
    }
    // mario's pick of order `ordine`'s line for `qta` (a line: no size).
    void scegli(int ordine, double qta, const char *aSaldo)
    {
        for (const char *t : {"OrdVenEvaTest", "OrdVenEvaDett", "OrdVenEvaSpese"})
            esegui(QStringLiteral("DELETE FROM %1 WHERE Utente = 'mario'").arg(QLatin1String(t)));
        esegui(QStringLiteral("INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, %1, 'S')")
                   .arg(ordine));
        esegui(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                              "QtaDaEva, ASaldo) VALUES ('mario', 2024, %1, 1, '', '', 'S', %2, '%3')")
                   .arg(ordine)
                   .arg(qta)
                   .arg(QLatin1String(aSaldo)));
    }
    // What the delivery notes hold of each order, line by line, and how many level rows.
    QStringList consegnato()
    {
        return righe(QStringLiteral("SELECT NumRifProv, SUM(Qta) AS Q FROM DdtDett WHERE TipoRiga = 'A' GROUP BY NumRifProv "
                                    "ORDER BY NumRifProv"),
                     {"NumRifProv", "Q"});
    }
};

// The order's own posting (as its save posts it: level rows, then lines) counts each line once,
// on the article's row without sizes, whether the article kept its size group or lost it: ART
// 10 + 4 = 14 at 50.00 + 40.00, ART2 1 at 100.00, as the recompute gives them.
TEST_P(SenzaTaglie, TheOrdersPostingCountsEachLineOnceAsTheRecompute)
{
    for (const bool gruppi : {true, false}) {
        SCOPED_TRACE(gruppi ? "size groups kept" : "size groups cleared");
        if (!gruppi)
            senzaGruppi();
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        const QString prima = gsNomeConn;
        gsNomeConn = nome;
        for (int num : {1, 2, 3}) {
            scDbRs rs;
            QString tes;
            for (const char *tipo : {"L", "D"}) {
                QString righeImp;
                int16_t errore = -2;
                EXPECT_EQ(AggiornaImpegni(2024, num, rs, QLatin1String(tipo), false, tes, righeImp, false,
                                          QStringLiteral("0"), errore),
                          0);
            }
            rs.ChiudiTutti();
        }
        gsNomeConn = prima;
        EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|14|90", "ART2|~ç~|1|100"}));
        comeIlRicalcolo("the posting");
    }
}

// The articles keep their size group. Order 1's line picked by hand for 1: the run delivers it
// from the line (no size), which keeps 9 of 10 open: ART 9 + 4 = 13 committed at 45.00 + 40.00,
// and so says the recompute, though the line's sizes were never touched. The automatic run of
// order 1 then delivers the 9 left and closes the line (ART 4 at 40.00, order 2's); the
// automatic run of the rest leaves nothing committed.
TEST_P(SenzaTaglie, APickOfALineIsCountedAsTheLineByTheRecompute)
{
    ricalcola();
    EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|14|90", "ART2|~ç~|1|100"}));
    scegli(1, 1, "N");
    auto e = lancia(true);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 1"), {"QtaEvasa", "StatoRiga"}),
              QStringList{"1|P"});
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenLiv WHERE NumRif = 1 ORDER BY Livello1"), {"Livello1", "QtaEvasa"}),
              (QStringList{"41|0", "42|0"}));
    EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|13|85", "ART2|~ç~|1|100"}));
    comeIlRicalcolo("the pick by hand");

    e = lancia(false, 1);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 1"), {"QtaEvasa", "StatoRiga"}),
              QStringList{"10|E"});
    EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|4|40", "ART2|~ç~|1|100"}));
    comeIlRicalcolo("the automatic run of order 1");

    e = lancia(false);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(consegnato(), (QStringList{"1|10", "2|4", "3|1"}));
    EXPECT_EQ(impegnate(), QStringList{});
    comeIlRicalcolo("the automatic run of the rest");
}

// Size 42 of order 2 closed "E" by hand, its line left open. Without sizes the size means
// nothing: the line commits its 4 at 40.00 and the automatic run of order 2 delivers and
// releases the 4, leaving order 1's 10 at 50.00, as the recompute says; never a negative
// commitment from a release of more than was posted.
TEST_P(SenzaTaglie, ASizeClosedByHandIsNoPartOfTheLinesCommitment)
{
    esegui(QStringLiteral("UPDATE OrdVenLiv SET StatoRiga = 'E' WHERE NumRif = 2 AND Livello1 = '42'"));
    ricalcola();
    EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|14|90", "ART2|~ç~|1|100"}));
    auto e = lancia(false, 2);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(consegnato(), QStringList{"2|4"});
    EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|10|50", "ART2|~ç~|1|100"}));
    comeIlRicalcolo("the automatic run of order 2");
}

// The articles' size groups cleared: the lines commit 14 of ART (not their sizes besides), and
// once every order is delivered nothing stays committed.
TEST_P(SenzaTaglie, WithoutSizeGroupsNothingStaysCommittedOnceAllIsDelivered)
{
    senzaGruppi();
    ricalcola();
    EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|14|90", "ART2|~ç~|1|100"}));
    scegli(2, 1, "N");
    auto e = lancia(true);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(impegnate(), (QStringList{"ART|~ç~|13|80", "ART2|~ç~|1|100"}));
    comeIlRicalcolo("the pick by hand");
    e = lancia(false);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(consegnato(), (QStringList{"1|10", "2|4", "3|1"}));
    EXPECT_EQ(impegnate(), QStringList{});
    comeIlRicalcolo("the automatic run");
}

ORV_SU_OGNI_MOTORE(SenzaTaglie);

}  // namespace senza_taglie_test
}  // namespace
