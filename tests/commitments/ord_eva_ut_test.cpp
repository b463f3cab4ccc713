// Commitment updates of single fulfilment lines and the net amounts of a line.
#include <vector>

#include "commitments/ord_eva_ut.h"
#include "fixture_ordini.h"
#include "platform/errors.h"
#include "support/errore_vb.h"

namespace {

class ImpegniRiga : public Ordini {
protected:
    // One line of an article at warehouse "01": quantity, fulfilled after and before this
    // movement, this movement, Euro value, settled flag.
    void posta(bool togli, const QString &art, double qta, double evasa, double prec, double ora, double euro,
               const QString &aSaldo = QStringLiteral("N"), bool crea = false, bool fornitori = false,
               const QString &l1 = {}, const QString &l2 = {}, const QString &cauDiBa = {})
    {
        AggProgrImpegni(togli, 2024, QStringLiteral("01"), art, l1, l2, qta, evasa, prec, ora, euro, 0.0, aSaldo,
                        false, QStringLiteral("2"), 22.0, QStringLiteral("N"), QStringLiteral("S"),
                        QStringLiteral("S"), cauDiBa, QStringLiteral("COMP"), fornitori, crea);
    }
};
ORV_SU_OGNI_MOTORE(ImpegniRiga);

const QString kNo = QStringLiteral("~ç~");

}  // namespace

// A line of 10 worth 100 of the working year (2024), 4 fulfilled before and 3 now, taken off the
// rows of its year up to the working year; the values always move with the quantity, so a row that
// ends at or below zero keeps what the open rows are worth. The rows after the working year are
// left alone, whatever they hold: the order posting never carried the line there.
TEST_P(ImpegniRiga, TogliereUnaRigaDalSuoAnnoAllAnnoDiLavoro)
{
    struct Caso {
        const char *nome, *aSaldo;
        double q2024, v2024;
    } casi[] = {
        {"non a saldo: si toglie il movimento", "N", 7, 70},
        {"a saldo: si toglie tutto il residuo", "S", 4, 40},
    };
    for (const Caso &c : casi) {
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        progressivo(2023, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, 8, 80);
        progressivo(2024, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, 10, 100);
        progressivo(2025, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, 5, 50);
        progressivo(2026, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, 0, 7);
        posta(true, QStringLiteral("VITE"), 10, 7, 4, 3, 100, QLatin1String(c.aSaldo));
        const auto q = [&](int anno, const char *col = "QtaImpCli") {
            return impegnato(anno, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, col);
        };
        EXPECT_DOUBLE_EQ(q(2024), c.q2024) << c.nome;
        EXPECT_DOUBLE_EQ(q(2024, "ValImpCli"), c.v2024) << c.nome;
        EXPECT_DOUBLE_EQ(q(2025), 5) << c.nome << ": a year after the working year is left alone";
        EXPECT_DOUBLE_EQ(q(2025, "ValImpCli"), 50) << c.nome;
        EXPECT_DOUBLE_EQ(q(2026), 0) << c.nome;
        EXPECT_DOUBLE_EQ(q(2026, "ValImpCli"), 7) << c.nome;
        EXPECT_DOUBLE_EQ(q(2023), 8) << c.nome << ": earlier years are not touched";
    }
}

// The working year is 2024 and orders of 2025 are in: the rows of 2025 (and 2026) hold what the
// orders of 2025 posted, those of 2024 what the orders of 2024 posted. A line moves the years the
// posting of its order moved: a line of 2024 its own year up to the working year, a line of 2025
// its own year and every later one, whatever they hold; a kit's components the same way, and a
// size level's row the same way. Adding (a line made from a quote) creates the row of the line's
// year when none of those years is there.
TEST_P(ImpegniRiga, UnaRigaMuoveGliAnniCheLaRegistrazioneDelSuoOrdineHaMosso)
{
    struct Riga {
        int anno;
        bool togli;
        const char *art, *l1;
        double qta, prec, ora, euro;
        const char *aSaldo = "N";
        bool chiusaPrima = false;
    };
    struct Atteso {
        const char *mag, *art, *l1;
        int anno;
        double qta;
    };
    struct Caso {
        const char *nome;
        Riga riga;
        std::vector<Atteso> attesi;
        bool senzaIl2024 = false;  // VITE has no row of 2024
    };
    // Before each case: VITE 10 worth 100 in 2024, 5 worth 50 in 2025 and 2026; KIT 4 in 2024 and
    // 2 in 2025, its components C1, C2, C3 10 in 2024 and 5 in 2025 (2, 2 x 0.333 x 12 = 7.992 and
    // 3 of them for a kit at three decimals); MAGLIA in size M 6 in 2024 and 3 in 2025.
    const Caso casi[] = {
        {"a line of 2024 in part", {2024, true, "VITE", "", 10, 4, 3, 100},
         {{"01", "VITE", "", 2024, 7}, {"01", "VITE", "", 2025, 5}, {"01", "VITE", "", 2026, 5}}},
        {"a line of 2024 settled", {2024, true, "VITE", "", 10, 4, 3, 100, "S"},
         {{"01", "VITE", "", 2024, 4}, {"01", "VITE", "", 2025, 5}, {"01", "VITE", "", 2026, 5}}},
        {"a line of 2025 in part", {2025, true, "VITE", "", 10, 4, 3, 100},
         {{"01", "VITE", "", 2024, 10}, {"01", "VITE", "", 2025, 2}, {"01", "VITE", "", 2026, 2}}},
        {"a line of 2024 made from a quote", {2024, false, "VITE", "", 5, 0, 5, 50},
         {{"01", "VITE", "", 2024, 15}, {"01", "VITE", "", 2025, 5}, {"01", "VITE", "", 2026, 5}}},
        {"a line of 2024 made from a quote, the article with rows after the working year only",
         {2024, false, "VITE", "", 5, 0, 5, 50},
         {{"01", "VITE", "", 2024, 5}, {"01", "VITE", "", 2025, 5}, {"01", "VITE", "", 2026, 5}},
         true},
        {"a line of 2024 closed by hand, picked for part: its remainder of 1 put back",
         {2024, true, "VITE", "", 4, 1, 2, 40, "N", true},
         {{"01", "VITE", "", 2024, 11}, {"01", "VITE", "", 2025, 5}, {"01", "VITE", "", 2026, 5}}},
        {"a kit of 2024, 2 of 4 with 1 before",
         {2024, true, "KIT", "", 4, 1, 2, 0},
         {{"01", "KIT", "", 2024, 2}, {"01", "KIT", "", 2025, 2}, {"COMP", "C1", "", 2024, 6},
          {"COMP", "C2", "", 2024, 10 - 7.992}, {"COMP", "C3", "", 2024, 4}, {"COMP", "C1", "", 2025, 5},
          {"COMP", "C2", "", 2025, 5}, {"COMP", "C3", "", 2025, 5}}},
        {"a kit of 2025, 2 of 4 with 1 before",
         {2025, true, "KIT", "", 4, 1, 2, 0},
         {{"01", "KIT", "", 2024, 4}, {"01", "KIT", "", 2025, 0}, {"COMP", "C1", "", 2024, 10},
          {"COMP", "C2", "", 2024, 10}, {"COMP", "C3", "", 2024, 10}, {"COMP", "C1", "", 2025, 1},
          {"COMP", "C2", "", 2025, 5 - 7.992}, {"COMP", "C3", "", 2025, -1}}},
        {"a kit of 2024 made from a quote, 2",
         {2024, false, "KIT", "", 2, 0, 2, 0},
         {{"01", "KIT", "", 2024, 6}, {"01", "KIT", "", 2025, 2}, {"COMP", "C1", "", 2024, 14},
          {"COMP", "C2", "", 2024, 10 + 7.992}, {"COMP", "C3", "", 2024, 16}, {"COMP", "C1", "", 2025, 5},
          {"COMP", "C2", "", 2025, 5}, {"COMP", "C3", "", 2025, 5}}},
        {"a size level of 2024", {2024, true, "MAGLIA", "M", 6, 0, 2, 0},
         {{"01", "MAGLIA", "M", 2024, 4}, {"01", "MAGLIA", "M", 2025, 3}}},
        {"a size level of 2025", {2025, true, "MAGLIA", "M", 6, 0, 2, 0},
         {{"01", "MAGLIA", "M", 2024, 6}, {"01", "MAGLIA", "M", 2025, 1}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        if (!c.senzaIl2024)
            progressivo(2024, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, 10, 100);
        progressivo(2025, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, 5, 50);
        progressivo(2026, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, 5, 50);
        progressivo(2024, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, 4);
        progressivo(2025, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, 2);
        for (const char *comp : {"C1", "C2", "C3"}) {
            progressivo(2024, QStringLiteral("COMP"), QLatin1String(comp), kNo, kNo, 10);
            progressivo(2025, QStringLiteral("COMP"), QLatin1String(comp), kNo, kNo, 5);
        }
        progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"), kNo, 6);
        progressivo(2025, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"), kNo, 3);
        const Riga &r = c.riga;
        AggProgrImpegni(r.togli, int16_t(r.anno), QStringLiteral("01"), QLatin1String(r.art), QLatin1String(r.l1), {},
                        r.qta, r.prec + r.ora, r.prec, r.ora, r.euro, 0.0, QLatin1String(r.aSaldo), false,
                        QStringLiteral("2"), 22.0, QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("S"),
                        QStringLiteral("DIBA"), QStringLiteral("COMP"), false, !r.togli, Variant(), r.chiusaPrima);
        for (const Atteso &a : c.attesi)
            EXPECT_NEAR(impegnato(a.anno, QLatin1String(a.mag), QLatin1String(a.art), *a.l1 ? QLatin1String(a.l1) : kNo),
                        a.qta, 1e-9)
                << a.art << " " << a.l1 << " " << a.anno;
        if (QLatin1String(r.art) == QLatin1String("VITE")) {
            // The values move with the quantity on the same rows.
            const auto valore = [&](int anno) {
                return impegnato(anno, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, "ValImpCli");
            };
            for (const Atteso &a : c.attesi)
                EXPECT_NEAR(valore(a.anno), a.qta * 10, 1e-9) << a.anno;
        }
    }
}

// A return line of 2023 of -6 worth -120 (a kit KIT of components C1 x2, C2 x3.996 and C3 x3),
// -2 taken back: +2 worth 40 (and C1 +4, C2 +7.992, C3 +6) on the rows of 2023 and of the working
// year 2024 whatever they hold, as the order posting put the line on both and the recompute
// rebuilds the working year from every open row; 2025, after the working year and at or below
// zero, is left alone.
TEST_P(ImpegniRiga, UnaRigaDellAnnoPrimaMuoveLAnnoDiLavoroAncheSottoZero)
{
    progressivo(2023, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, -4, -60);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, -1, 60);
    progressivo(2025, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, 0, 7);
    for (const char *comp : {"C1", "C2", "C3"}) {
        progressivo(2024, QStringLiteral("COMP"), QLatin1String(comp), kNo, kNo, -10);
        progressivo(2025, QStringLiteral("COMP"), QLatin1String(comp), kNo, kNo, -1);
    }
    AggProgrImpegni(true, 2023, QStringLiteral("01"), QStringLiteral("KIT"), {}, {}, -6.0, -2.0, 0.0, -2.0, -120.0, 0.0,
                    QStringLiteral("N"), false, QStringLiteral("2"), 22.0, QStringLiteral("N"), QStringLiteral("S"),
                    QStringLiteral("S"), QStringLiteral("DIBA"), QStringLiteral("COMP"), false, false);
    const auto v = [&](int anno, const char *art, const char *col = "QtaImpCli") {
        return impegnato(anno, QLatin1String(art)[0] == QLatin1Char('C') ? QStringLiteral("COMP") : QStringLiteral("01"),
                         QLatin1String(art), kNo, kNo, col);
    };
    EXPECT_DOUBLE_EQ(v(2023, "KIT"), -2);
    EXPECT_DOUBLE_EQ(v(2023, "KIT", "ValImpCli"), -20);
    EXPECT_DOUBLE_EQ(v(2024, "KIT"), 1);
    EXPECT_DOUBLE_EQ(v(2024, "KIT", "ValImpCli"), 100);
    EXPECT_DOUBLE_EQ(v(2025, "KIT"), 0);
    EXPECT_DOUBLE_EQ(v(2025, "KIT", "ValImpCli"), 7);
    EXPECT_NEAR(v(2024, "C1"), -6, 1e-9);
    EXPECT_NEAR(v(2024, "C2"), -10 + 7.992, 1e-9);
    EXPECT_NEAR(v(2024, "C3"), -4, 1e-9);
    for (const char *comp : {"C1", "C2", "C3"})
        EXPECT_DOUBLE_EQ(v(2025, comp), -1) << comp;
}

TEST_P(ImpegniRiga, AggiungereCreaLaRigaSoloSeNessunaCorrisponde)
{
    posta(false, QStringLiteral("C1"), 5, 0, 0, 5, 50, QStringLiteral("N"), true);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("C1")), 5);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("C1"), kNo, kNo, "ValImpCli"), 50);

    // A row of the year after the working year only: the line of the working year never reaches
    // it (the order posting would not), and its own year's row is made.
    progressivo(2025, QStringLiteral("01"), QStringLiteral("C3"), kNo, kNo, 1);
    posta(false, QStringLiteral("C3"), 5, 0, 0, 5, 50, QStringLiteral("N"), true);
    EXPECT_DOUBLE_EQ(impegnato(2025, QStringLiteral("01"), QStringLiteral("C3")), 1);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("C3")), 5);

    // Without the creation flag nothing is created.
    posta(false, QStringLiteral("VITE"), 5, 0, 0, 5, 50);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'VITE'")), 0);

    // A line without a quantity that still moves some: no value to share out, and no error.
    posta(false, QStringLiteral("C1"), 0, 0, 0, 2, 50);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("C1")), 7);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("C1"), kNo, kNo, "ValImpCli"), 50);
}

TEST_P(ImpegniRiga, LivelliFornitoriEArticoliNonDiMagazzino)
{
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"), kNo, 1);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), kNo, kNo, 1);
    posta(false, QStringLiteral("MAGLIA"), 2, 0, 0, 2, 0, QStringLiteral("N"), false, false, QStringLiteral("M"), {});
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"), kNo), 3);
    // An empty first level with a second one set: the pair as the order posting and the
    // recompute store it, each level on its own.
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), kNo, QStringLiteral("R"), 1);
    posta(false, QStringLiteral("MAGLIA"), 4, 0, 0, 4, 0, QStringLiteral("N"), false, false, {}, QStringLiteral("R"));
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), kNo, QStringLiteral("R")), 5);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA")), 1);

    // Supplier orders post their own columns and never explode the bill.
    progressivo(2024, QStringLiteral("COMP"), QStringLiteral("C1"), kNo, kNo, 10);
    posta(false, QStringLiteral("KIT"), 3, 0, 0, 3, 30, QStringLiteral("N"), true, true, {}, {}, QStringLiteral("DIBA"));
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, "QtaOrdFor"), 3);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, "QtaImpCli"), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1")), 10);

    AggProgrImpegni(false, 2024, QStringLiteral("01"), QStringLiteral("SERVIZIO"), {}, {}, 1.0, 0.0, 0.0, 1.0, 1.0,
                    0.0, QStringLiteral("N"), false, QStringLiteral("2"), 22.0, QStringLiteral("N"),
                    QStringLiteral("N"), QStringLiteral("S"), {}, {}, false, true);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'SERVIZIO'")), 0);

    // An empty stock flag (a code the article master lacks) is no "N": the posting of the
    // order's rows and the recompute count such a row, and its fulfilment takes off its share.
    progressivo(2024, QStringLiteral("01"), QStringLiteral("ZZ"), kNo, kNo, 5);
    AggProgrImpegni(true, 2024, QStringLiteral("01"), QStringLiteral("ZZ"), {}, {}, 5.0, 0.0, 0.0, 2.0, 0.0, 0.0,
                    QStringLiteral("N"), false, QStringLiteral("2"), 22.0, QStringLiteral("N"), QString(),
                    QStringLiteral("S"), {}, {}, false, false);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("ZZ")), 3);
}

TEST_P(ImpegniRiga, DistintaDelleRigheEvase)
{
    for (const char *c : {"C1", "C2", "C3"})
        progressivo(2024, QStringLiteral("COMP"), QLatin1String(c), kNo, kNo, 10);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, 3);
    // 4 kits, 1 fulfilled before, 2 now: each component loses its share of the 2 kits.
    posta(true, QStringLiteral("KIT"), 4, 3, 1, 2, 0, QStringLiteral("N"), false, false, {}, {}, QStringLiteral("DIBA"));
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1")), 6);
    EXPECT_NEAR(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C2")), 10 - 7.992, 1e-9);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C3")), 4);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'SUB'")), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("KIT")), 1);
}

// The components move with what the line's movement moves, from the fulfilled quantity before it
// and the quantity of the movement, whatever fulfilled quantity the caller read (an engine reads
// it before the movement); each on its row without levels, never on its size rows, which hold
// only what its own order lines commit. A component with size rows alone gets its row without
// levels when the line is put back (closed by hand, picked again for part).
TEST_P(ImpegniRiga, IComponentiSeguonoIlMovimentoSullaRigaSenzaLivelli)
{
    progressivo(2024, QStringLiteral("COMP"), QStringLiteral("C1"), kNo, kNo, 10);
    progressivo(2024, QStringLiteral("COMP"), QStringLiteral("C1"), QStringLiteral("40"), kNo, 0);
    progressivo(2024, QStringLiteral("COMP"), QStringLiteral("C1"), QStringLiteral("41"), kNo, 5);
    progressivo(2024, QStringLiteral("COMP"), QStringLiteral("C2"), kNo, kNo, 10);
    progressivo(2024, QStringLiteral("COMP"), QStringLiteral("C3"), QStringLiteral("40"), kNo, 0);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, 3);
    // 4 kits, 1 fulfilled before, the caller's reading of the fulfilled quantity also 1, 2 now.
    posta(true, QStringLiteral("KIT"), 4, 1, 1, 2, 0, QStringLiteral("N"), false, false, {}, {}, QStringLiteral("DIBA"));
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("KIT")), 1);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1")), 6);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1"), QStringLiteral("40")), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1"), QStringLiteral("41")), 5);
    EXPECT_NEAR(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C2")), 10 - 7.992, 1e-9);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C3"), QStringLiteral("40")), 0);
    EXPECT_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C3")), -1);

    // The same line closed by hand with 3 fulfilled, picked again for nothing more: 1 kit put back.
    AggProgrImpegni(true, 2024, QStringLiteral("01"), QStringLiteral("KIT"), {}, {}, 4.0, 3.0, 3.0, 0.0, 0.0, 0.0,
                    QStringLiteral("N"), false, QStringLiteral("2"), 22.0, QStringLiteral("N"), QStringLiteral("S"),
                    QStringLiteral("S"), QStringLiteral("DIBA"), QStringLiteral("COMP"), false, false, Variant(), true);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1")), 8);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1"), QStringLiteral("40")), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1"), QStringLiteral("41")), 5);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C3")), 3);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C3"), QStringLiteral("40")), 0);
}

// A line of 4 kits closed by hand with 1 fulfilled committed nothing, its components neither.
// Picked for 2 it is open again with 1 kit left, which it commits with its components (2, 3.996
// and 3 of them for a kit); picked "a saldo", or for the 3 left, it stays closed and moves nothing.
TEST_P(ImpegniRiga, UnaRigaChiusaAManoRipresaInParteRimetteIlResiduo)
{
    struct Caso {
        double ora;
        const char *aSaldo;
        double kit, c1, c2, c3;
    };
    const Caso casi[] = {{2, "N", 4, 12, 13.996, 13}, {2, "S", 3, 10, 10, 10}, {3, "N", 3, 10, 10, 10}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.ora << " " << c.aSaldo);
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        for (const char *comp : {"C1", "C2", "C3"})
            progressivo(2024, QStringLiteral("COMP"), QLatin1String(comp), kNo, kNo, 10);
        progressivo(2024, QStringLiteral("01"), QStringLiteral("KIT"), kNo, kNo, 3);
        AggProgrImpegni(true, 2024, QStringLiteral("01"), QStringLiteral("KIT"), {}, {}, 4.0, 1.0, 1.0, c.ora, 0.0,
                        0.0, QLatin1String(c.aSaldo), false, QStringLiteral("2"), 22.0, QStringLiteral("N"),
                        QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("DIBA"), QStringLiteral("COMP"), false,
                        false, Variant(), true);
        EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("KIT")), c.kit);
        EXPECT_NEAR(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1")), c.c1, 1e-9);
        EXPECT_NEAR(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C2")), c.c2, 1e-9);
        EXPECT_NEAR(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C3")), c.c3, 1e-9);
    }
}

TEST_P(ImpegniRiga, UnaDistintaGuastaFaFallireLaRiga)
{
    for (const char *s : {"INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('ANELLO1', 'PZ', 'S', '1')",
                          "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('ANELLO2', 'PZ', 'S', '2')",
                          "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('ANELLO1', 'ANELLO2', 'PZ', 1)",
                          "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('ANELLO2', 'ANELLO1', 'PZ', 1)",
                          "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('ORFANO', 'PZ', 'S', '1')",
                          "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('ORFANO', 'SPARITO', 'CF', 1)"})
        esegui(QString::fromUtf8(s));
    struct Caso {
        const char *articolo, *nelMessaggio;
    } casi[] = {{"ANELLO1", "ANELLO1"}, {"ORFANO", "SPARITO"}};
    for (const Caso &c : casi) {
        QString messaggio;
        try {
            posta(false, QLatin1String(c.articolo), 1, 1, 0, 1, 0, QStringLiteral("N"), true, false, {}, {},
                  QStringLiteral("DIBA"));
        } catch (const VbError &e) {
            messaggio = e.descrizione();
        }
        EXPECT_TRUE(messaggio.contains(QLatin1String(c.nelMessaggio))) << c.articolo << ": " << messaggio.toStdString();
    }
}

// Levels as the rest of the suite stores them: a line's level " M" moves the progressive row kept
// as " M", never the row "M", whether its second level is empty or blanks; a level of blanks
// alone is no level; a pair not yet there is created as read. Taken off the same way.
TEST_P(ImpegniRiga, ILivelliSonoQuelliLettiSoloIBianchiNonSonoUnLivello)
{
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral(" M"), kNo, 1);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"), kNo, 100);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), kNo, kNo, 10);
    struct Caso {
        const char *l1, *l2;
        double qta;
    };
    const Caso casi[] = {{" M", "", 2}, {" M", "   ", 3}, {"   ", "", 4}, {"  ", "  ", 5}, {" M", " R", 6}};
    const auto ordinati = [this] {
        QStringList r = progressivi();
        r.sort();
        return r;
    };
    for (const Caso &c : casi)
        posta(false, QStringLiteral("MAGLIA"), c.qta, 0, 0, c.qta, 0, QStringLiteral("N"), true, false,
              QLatin1String(c.l1), QLatin1String(c.l2));
    EXPECT_EQ(ordinati(), QStringList({QStringLiteral("2024|01|MAGLIA| M| R|6|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA| M|~ç~|6|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|M|~ç~|100|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|~ç~|~ç~|19|0|0|0|0")}));
    for (const Caso &c : casi)
        posta(true, QStringLiteral("MAGLIA"), c.qta, c.qta, 0, c.qta, 0, QStringLiteral("N"), false, false,
              QLatin1String(c.l1), QLatin1String(c.l2));
    EXPECT_EQ(ordinati(), QStringList({QStringLiteral("2024|01|MAGLIA| M| R|0|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA| M|~ç~|1|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|M|~ç~|100|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|~ç~|~ç~|10|0|0|0|0")}));
}

// A line of 3 at 100000 Lire and 51.65 Euro taken off one piece at a time: each movement takes
// what was committed for the remainder before it less what stays committed for the remainder
// after it, each rounded to its currency as the recompute rounds the remainder's share. So the
// progressive always holds what the recompute gives, to the last digit, also with prices that
// include VAT (the remainder's share taken out of VAT, as the recompute does).
TEST_P(ImpegniRiga, LeQuoteTolteSommanoCiOCheIlRicalcoloDaAlResiduo)
{
    struct Caso {
        const char *nome, *prezziIvati;
        double resta[4][2];  // Lire, Euro committed after 0, 1, 2 and 3 pieces taken
    } casi[] = {
        {"prezzi senza IVA", "N", {{100000, 51.65}, {66667, 34.43}, {33333, 17.22}, {0, 0}}},
        // ScorporaIva of the remainder's share at 22 %: 100000 -> 81967, 66667 -> 54645, 33333 -> 27322.
        {"prezzi con IVA", "S", {{81967, 42.34}, {54645, 28.22}, {27322, 14.11}, {0, 0}}},
    };
    for (const Caso &c : casi) {
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                              "ValImpCliLire, ValImpCli) VALUES (2024, '01', 'VITE', '~ç~', '~ç~', 3, %1, %2)")
                   .arg(c.resta[0][0])
                   .arg(c.resta[0][1]));
        for (int presi = 1; presi <= 3; ++presi) {
            AggProgrImpegni(true, 2024, QStringLiteral("01"), QStringLiteral("VITE"), {}, {}, 3.0, double(presi),
                            double(presi - 1), 1.0, 51.65, 100000.0, QStringLiteral("N"), false, QStringLiteral("0"),
                            22.0, QLatin1String(c.prezziIvati), QStringLiteral("S"), QStringLiteral("S"), {}, {}, false,
                            false);
            const auto v = [&](const char *col) {
                return impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, col);
            };
            EXPECT_DOUBLE_EQ(v("QtaImpCli"), 3 - presi) << c.nome << " " << presi;
            EXPECT_NEAR(v("ValImpCliLire"), c.resta[presi][0], 1e-6) << c.nome << " " << presi;
            EXPECT_NEAR(v("ValImpCli"), c.resta[presi][1], 1e-6) << c.nome << " " << presi;
        }
    }
}

// On a server a progressive is summed exactly as the edit of a row sums it in Currency: a
// quantity near 10^15 loses no unit, a value beyond 10^11 keeps its fourth decimal.
TEST_P(ImpegniRiga, UnProgressivoGrandeSommatoSenzaPerdereCifre)
{
    esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                          "ValImpCliLire, ValImpCli) VALUES (2024, '01', 'VITE', '~ç~', '~ç~', 1000000000000050, 0, "
                          "123456789012.3456)"));
    const auto v = [&](const char *col) { return impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE"), kNo, kNo, col); };
    // The whole line taken off: 45 pieces and 0.0001 Euro.
    posta(true, QStringLiteral("VITE"), 45, 45, 0, 45, 0.0001);
    EXPECT_EQ(v("QtaImpCli"), 1000000000000005.0);
    EXPECT_NEAR(v("ValImpCli"), 123456789012.3455, 0.00002);
    // The same through the order posting's sum over a range of years.
    SommaAiProgressivi(2024, 2024, Variant(QStringLiteral("01")), Variant(QStringLiteral("VITE")), Variant(kNo),
                       Variant(kNo), ColonneProgressivo::clienti(), Currency::fromDouble(45), Currency{},
                       Currency::fromDouble(0.0003), {});
    EXPECT_EQ(v("QtaImpCli"), 1000000000000050.0);
    EXPECT_NEAR(v("ValImpCli"), 123456789012.3458, 0.00002);
}

TEST(ScorporaRigaCorr, ImportiNettiEValoreUnitario)
{
    giNumDecLire = 0;
    giNumDecEuro = 2;
    struct Caso {
        const char *nome;
        double qta;
        const char *tipoIva, *ivati;
        double importo, unit, netto, lire, euro;
    } casi[] = {
        {"iva separata", 3, "1", "S", 122, 33.333, 100, 100000, 100},
        {"tipo iva senza scorporo", 3, "2", "S", 10, 3.333, 10, 122000, 122},
        {"prezzi netti", 3, "0", "N", 10, 3.333, 10, 122000, 122},
        {"quantità zero", 0, "0", "S", 122, 100, 100, 100000, 100},
    };
    for (const Caso &c : casi) {
        Variant unit, netto, lire, euro;
        ScorporaRigaCorr(c.qta, QLatin1String(c.tipoIva), 22.0, QLatin1String(c.ivati), 2, 3, Variant(), c.importo,
                         122000.0, 122.0, unit, netto, lire, euro);
        EXPECT_NEAR(unit.toDouble(), c.unit, 1e-9) << c.nome;
        EXPECT_NEAR(netto.toDouble(), c.netto, 1e-9) << c.nome;
        EXPECT_NEAR(lire.toDouble(), c.lire, 1e-9) << c.nome;
        EXPECT_NEAR(euro.toDouble(), c.euro, 1e-9) << c.nome;
    }
}
