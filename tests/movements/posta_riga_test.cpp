// Posting one movement row to stock progressives, costs and price lists, and its undo.
#include <gtest/gtest.h>

#include "fixture_mov.h"

namespace {

// The tests share the fixture but no rows: each one makes the causals, headers and articles it
// posts, apart from A1.
class PostaRiga : public FixtureMov {};
ORV_SU_OGNI_MOTORE(PostaRiga);

const VbDate kMarzo = VbDate::fromYmd(2024, 3, 1);

// Loads and unloads in each sense: the columns they move, the last dates (also on a row the
// posting creates) and the stock change.
TEST_P(PostaRiga, LoadsAndUnloadsMoveTheirColumnsAndDates)
{
    // Expected amounts for one causal; the two flags say which last date must be filled after
    // posting.
    struct Caso {
        const char *nome;
        QString carScar, segno, prov, dest;
        double qtaCarico, qtaScarico, valCarico, valScarico;
        bool dataCarico, dataScarico;
    };
    // CarScar picks the columns and Segno only their sign, so an unload with minus gives -10 in
    // QtaScarico and not 10 in QtaCarico.
    const Caso casi[] = {
        {"load", "C", "+", "F", "M", 10, 0, 50, 0, true, false},
        {"load minus", "C", "-", "F", "M", -10, 0, -50, 0, true, false},
        {"unload", "S", "+", "M", "F", 0, 10, 0, 50, false, true},
        {"unload minus", "S", "-", "M", "F", 0, -10, 0, -50, false, true},
    };
    int num = 0;
    for (const Caso &c : casi) {
        ++num;
        // An article for each case means that every posting starts without a progressive row and
        // has to create it.
        const QString art = QStringLiteral("ART%1").arg(num);
        articolo(art);
        Causale cau{QStringLiteral("C%1").arg(num), c.carScar, c.segno};
        cau.prov = c.prov;
        cau.dest = c.dest;
        causale(cau);
        testata(num, cau.codice, kMarzo);
        RigaMov r;
        r.articolo = art;
        rigaApp(num, r);
        posta(num, QStringLiteral("A"), true);
        // The header goes from M1 to M2, so a causal with Prov "M" moves M1 and the others move
        // M2.
        const QString mag = c.prov == QLatin1String("M") ? QStringLiteral("M1") : QStringLiteral("M2");
        SCOPED_TRACE(c.nome);
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), mag, art), c.qtaCarico);
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaScarico"), mag, art), c.qtaScarico);
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("ValCarico"), mag, art), c.valCarico);
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("ValScarico"), mag, art), c.valScarico);
        // The staged row holds 96814 Lire for 50 Euro; dividing by 50 keeps only the sign, so a
        // load with minus expects -96814.
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("ValCaricoLire"), mag, art), c.valCarico ? c.valCarico / 50 * 96814 : 0);
        // A new progressive row takes the movement's date as its first last date.
        EXPECT_EQ(UtilLib.ValVuoto(progVal(QStringLiteral("DataUltCarico"), mag, art), 7), !c.dataCarico);
        // The two sides are compared as booleans: the date must be empty exactly when the case
        // does not expect one, which also catches a load that sets the unload date.
        EXPECT_EQ(UtilLib.ValVuoto(progVal(QStringLiteral("DataUltScarico"), mag, art), 7), !c.dataScarico);
    }
}

// Only a stock article posts; an article whose stock flag is Null is posted all the same.
TEST_P(PostaRiga, ArticlesPostByTheirStockFlagAndANullFlagDoesNotStopTheRow)
{
    // artMag is the stored flag, where nullptr and an empty text are two different cases with
    // opposite results.
    struct Caso {
        const char *nome;
        const char *artMag;  // nullptr: Null
        double qtaCarico;
    };
    const Caso casi[] = {
        {"stock", "S", 10},
        {"stock, lower case", "s", 10},
        {"flag never set", nullptr, 10},
        {"not a stock article", "N", 0},
        {"empty flag", "", 0},
    };
    causale(Causale{QStringLiteral("CA")});
    int num = 0;
    for (const Caso &c : casi) {
        ++num;
        const QString art = QStringLiteral("ART%1").arg(num);
        articolo(art);
        // articolo stores 'S', so the flag is overwritten here. NULL goes in as a keyword without
        // quotes, to keep it apart from the empty text.
        esegui(QStringLiteral("UPDATE Articoli SET ArtMag = ")
               + (c.artMag ? QStringLiteral("'%1'").arg(QLatin1String(c.artMag)) : QStringLiteral("NULL"))
               + QStringLiteral(" WHERE Articolo = ") + UtilLib.SqlVal(Variant(art), 8));
        testata(num, QStringLiteral("CA"), kMarzo);
        RigaMov r;
        r.articolo = art;
        rigaApp(num, r);
        posta(num, QStringLiteral("A"), true);
        // The default causal goes from "F" to "M", so the load lands in the destination warehouse
        // M2.
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), art), c.qtaCarico) << c.nome;
    }
}

TEST_P(PostaRiga, TransferUnloadsTheOriginAndLoadsTheDestination)
{
    // With "M" at both ends a single unload row moves two warehouses.
    Causale cau{QStringLiteral("TR"), QStringLiteral("S"), QStringLiteral("+")};
    cau.prov = cau.dest = QStringLiteral("M");
    causale(cau);
    testata(1, QStringLiteral("TR"), kMarzo);
    rigaApp(1, RigaMov{});
    posta(1, QStringLiteral("A"), true);
    // The 10 pieces leave M1 as an unload and enter M2 as a load. The zero checks make sure that
    // neither warehouse gets both columns.
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaScarico"), QStringLiteral("M1")), 10);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M1")), 0);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), 10);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaScarico"), QStringLiteral("M2")), 0);
}

TEST_P(PostaRiga, AlternativeProgressiveOfACausalThatMovesNoStock)
{
    // CarScar "N" keeps the row out of loads and unloads, and QualeProgr "2" sends its quantity to
    // ProgrQta2.
    Causale cau{QStringLiteral("N2"), QStringLiteral("N"), QStringLiteral("+")};
    cau.qualeProgr = QStringLiteral("2");
    cau.prov = QStringLiteral("M");
    cau.dest = QStringLiteral("F");
    causale(cau);
    testata(1, QStringLiteral("N2"), kMarzo);
    rigaApp(1, RigaMov{});
    posta(1, QStringLiteral("A"), true);
    // The sign is plus, but M1 is the origin, so the 10 pieces count as -10.
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("ProgrQta2")), -10);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico")) + prog(QStringLiteral("QtaScarico")), 0);
    // The posting made a progressive row for M1, yet the last load date must stay empty because
    // nothing was loaded.
    EXPECT_TRUE(UtilLib.ValVuoto(progVal(QStringLiteral("DataUltCarico")), 7));
}

// Unloads valued at cost: average load cost (falling back on the initial unit value), weighted
// average and last cost; the unit cost is written into the row and the undo takes it back.
TEST_P(PostaRiga, UnloadsValuedAtCost)
{
    // The first four numbers are the costs stored before posting; unitario is the unit cost the
    // unload must pick from them.
    struct Caso {
        QString valorizz;
        double medioPond, costoUlt, qtaMedioC, valMedioC;
        double unitario;
    };
    // "C" divides the value of the loads by their quantity, 24 / 8 = 3, and with no quantity falls
    // back on the initial stock, 10 / 4 = 2.5. "P" takes the weighted average and "U" the last
    // cost as they are.
    const Caso casi[] = {
        {"C", 0, 0, 0, 0, 2.5},   // no load average yet: initial 10 over 4
        {"C", 0, 0, 8, 24, 3},    // 24 over 8
        {"P", 3.25, 0, 0, 0, 3.25},
        {"U", 0, 4.5, 0, 0, 4.5},
    };
    int num = 0;
    for (const Caso &c : casi) {
        ++num;
        const QString art = QStringLiteral("V%1").arg(num);
        articolo(art);
        // The initial stock of 4 pieces for 10 is the same in each case, but only the first one
        // needs it.
        esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaIniziale, "
                              "ValIniziale) VALUES (2024, 'M1', '%1', '~ç~', '~ç~', 4, 10)").arg(art));
        esegui(QStringLiteral("INSERT INTO ArticoliCosti (Anno, Articolo, Livello1, Livello2, MedioPonderale, CostoUltimo, "
                              "QtaMedioC, ValMedioC) VALUES (2024, '%1', '~ç~', '~ç~', %2, %3, %4, %5)")
                   .arg(art)
                   .arg(c.medioPond)
                   .arg(c.costoUlt)
                   .arg(c.qtaMedioC)
                   .arg(c.valMedioC));
        Causale cau{QStringLiteral("S%1").arg(num), QStringLiteral("S"), QStringLiteral("+")};
        cau.prov = QStringLiteral("M");
        cau.dest = QStringLiteral("F");
        cau.valorizz = c.valorizz;
        // These flags default to "S"; with "N" the case rests on the costs stored above.
        cau.aggMedioPon = cau.aggCostoUlt = cau.aggMedioCar = QStringLiteral("N");
        causale(cau);
        testata(num, cau.codice, kMarzo);
        RigaMov r;
        r.articolo = art;
        r.qta = 2;
        rigaApp(num, r);
        posta(num, QStringLiteral("A"), true);
        SCOPED_TRACE(c.valorizz.toStdString() + " " + std::to_string(num));
        // Two pieces at the unit cost found, so 3.25 gives 6.5. The row's own value of 50 plays no
        // part in ValScaUC.
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("ValScaUC"), QStringLiteral("M1"), art), c.unitario * 2);
        // Read before sposta, which empties the staging table. ValScarico holds the cost of one
        // piece, not of the whole row.
        EXPECT_DOUBLE_EQ(UtilLib.ValDbl(valore(QStringLiteral("Select ValScarico from MovMagDettApp Where NumReg = %1").arg(num))),
                         c.unitario);
        sposta(num);
        // The undo reads the unit cost from the moved row, so it takes back exactly what the
        // posting added.
        posta(num, QStringLiteral("D"), false);
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("ValScaUC"), QStringLiteral("M1"), art), 0);
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaScarico"), QStringLiteral("M1"), art), 0);
    }
}

// Weighted average: each load re-weighs the stock of the year; another year has its own row.
TEST_P(PostaRiga, WeightedAverageLastAndHighestCostAcrossYears)
{
    causale(Causale{QStringLiteral("CA")});
    // medio, ultimo and piu are the costs expected after this load and those before it, so the
    // order of the cases matters.
    struct Caso {
        int numReg, anno;
        VbDate data;
        double qta, unitario;
        double medio, ultimo, piu;
    };
    // The average follows the running totals: 20 / 10 = 2, then 60 / 20 = 3, then 180 / 40 = 4.5.
    // The third load is dated February, before the April one, so the last cost stays 4 while the
    // highest rises to 6.
    const Caso casi[] = {
        {1, 2024, VbDate::fromYmd(2024, 3, 1), 10, 2, 2, 2, 2},
        {2, 2024, VbDate::fromYmd(2024, 4, 1), 10, 4, 3, 4, 4},
        // Registered before the last cost's date: the last cost stays, the highest does not.
        {3, 2024, VbDate::fromYmd(2024, 2, 1), 20, 6, 4.5, 4, 6},
        // A load of the next year starts its own costs.
        {4, 2025, VbDate::fromYmd(2025, 1, 10), 5, 8, 8, 8, 8},
    };
    for (const Caso &c : casi) {
        testata(c.numReg, QStringLiteral("CA"), c.data, 0, c.anno);
        RigaMov r;
        r.qta = c.qta;
        r.valUnit = c.unitario;
        // The total has to follow the quantity and unit cost, since rigaApp stores both values as
        // given.
        r.valEuro = c.qta * c.unitario;
        rigaApp(c.numReg, r, c.anno);
        posta(c.numReg, QStringLiteral("A"), true, QStringLiteral("D"), c.anno);
        SCOPED_TRACE(c.numReg);
        EXPECT_DOUBLE_EQ(costo(QStringLiteral("MedioPonderale"), QStringLiteral("A1"), c.anno), c.medio);
        EXPECT_DOUBLE_EQ(costo(QStringLiteral("CostoUltimo"), QStringLiteral("A1"), c.anno), c.ultimo);
        EXPECT_DOUBLE_EQ(costo(QStringLiteral("CostoPiu"), QStringLiteral("A1"), c.anno), c.piu);
    }
    // The 2024 totals add up its three loads: 10 + 10 + 20 pieces, and 20 + 40 + 120 Euro.
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaAcquisti"), QStringLiteral("A1"), 2024), 40);
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaMedioC"), QStringLiteral("A1"), 2024), 40);
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("ValMedioC"), QStringLiteral("A1"), 2024), 180);
    // Only the 5 pieces of the 2025 load: nothing is carried over from 2024.
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaAcquisti"), QStringLiteral("A1"), 2025), 5);
}

// Posting a movement and undoing it brings every quantity and value of the progressives and
// costs back (the undo marks the weighted average as no longer to be trusted).
TEST_P(PostaRiga, PostingThenUndoingLeavesProgressivesAndCostsAsTheyWere)
{
    // Starting from filled rows shows that the undo returns to earlier amounts and not merely to
    // zero.
    esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaIniziale, ValIniziale, "
                          "ValInizialeLire, QtaCarico, ValCarico) VALUES (2024, 'M2', 'A1', '~ç~', '~ç~', 3, 6, 11618, 5, 20)"));
    // The costs agree with the progressives: 3 + 5 = 8 pieces and 6 + 20 = 26 Euro, an average of
    // 3.25.
    esegui(QStringLiteral("INSERT INTO ArticoliCosti (Anno, Articolo, Livello1, Livello2, QtaAcquisti, ValAcquisti, "
                          "QtaMedioC, ValMedioC, MedioPonderale) VALUES (2024, 'A1', '~ç~', '~ç~', 5, 20, 8, 26, 3.25)"));
    Causale carico{QStringLiteral("CA")};
    // TipoMov "V" makes this causal an initial stock, which writes other columns than the plain
    // load.
    Causale iniziale{QStringLiteral("IN"), QStringLiteral("C"), QStringLiteral("+"), QStringLiteral("V")};
    causale(carico);
    causale(iniziale);
    const QStringList colProg = {"QtaIniziale", "ValIniziale", "ValInizialeLire", "QtaCarico", "ValCarico", "ValCaricoLire",
                                 "QtaScarico", "ValScarico", "ValScaUC", "ProgrQta1"};
    const QStringList colCosti = {"QtaAcquisti", "ValAcquisti", "ValAcquistiLire", "QtaVenduto", "QtaMedioC", "ValMedioC",
                                  "ValMedioCLire"};
    // A snapshot of the amounts as text, to compare them all at once. QString::number keeps six
    // significant digits, so tiny rounding differences do not count. Dates and the validity flag
    // are left out because the undo need not restore them.
    const auto foto = [&] {
        QStringList v;
        for (const QString &c : colProg)
            v << QString::number(prog(c, QStringLiteral("M2")));
        for (const QString &c : colCosti)
            v << QString::number(costo(c));
        return v;
    };
    const QStringList prima = foto();
    int num = 0;
    // Each causal is posted and undone in turn, so the second one also starts from the rows the
    // first undo left.
    for (const QString &cau : {QStringLiteral("CA"), QStringLiteral("IN")}) {
        ++num;
        testata(num, cau, kMarzo);
        rigaApp(num, RigaMov{});
        posta(num, QStringLiteral("A"), true);
        // Makes sure that the posting changed something; otherwise the comparison after the undo
        // would prove nothing.
        EXPECT_NE(foto(), prima) << cau.toStdString();
        sposta(num);
        posta(num, QStringLiteral("D"), false);
        EXPECT_EQ(foto(), prima) << cau.toStdString();
    }
    // The amounts are back, but the average is still marked "N" after the undo.
    EXPECT_EQ(costoVal(QStringLiteral("CMPValido")).text(), QStringLiteral("N"));
}

// Initial stock replaces the one before; its undo puts back what it replaced.
TEST_P(PostaRiga, InitialStockUndoPutsBackWhatItReplaced)
{
    // TipoMov "V" makes each movement set the initial stock of M2.
    causale(Causale{QStringLiteral("IN"), QStringLiteral("C"), QStringLiteral("+"), QStringLiteral("V")});
    testata(1, QStringLiteral("IN"), kMarzo);
    RigaMov r;
    r.qta = 5;
    rigaApp(1, r);
    posta(1, QStringLiteral("A"), true);
    // The first movement goes to the real tables before the second is posted, as it would be after
    // a save.
    sposta(1);
    testata(2, QStringLiteral("IN"), kMarzo);
    r.qta = 7;
    rigaApp(2, r);
    posta(2, QStringLiteral("A"), true);
    sposta(2);
    // 7 and not 12: the second initial stock takes the place of the first.
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaIniziale"), QStringLiteral("M2")), 7);
    // The undo goes from the last movement to the first, 7 to 5 to 0, because each one gives back
    // the amount it found when it was posted.
    posta(2, QStringLiteral("D"), false);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaIniziale"), QStringLiteral("M2")), 5);
    posta(1, QStringLiteral("D"), false);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaIniziale"), QStringLiteral("M2")), 0);
    // The initial stock also entered the quantity of the average, which has to return to zero with
    // it.
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaMedioC")), 0);
}

// An initial stock over an average taken at another unit cost marks the average untrusted; at
// the same unit cost (in Euro, per unit) the average stays valid.
TEST_P(PostaRiga, InitialStockChecksTheAverageInOneCurrencyPerUnit)
{
    causale(Causale{QStringLiteral("IN"), QStringLiteral("C"), QStringLiteral("+"), QStringLiteral("V")});
    // medio is the stored average and valido the flag expected after posting.
    struct Caso {
        const char *art;
        double medio;
        const char *valido;
    };
    // The stored initial stock costs 10 / 4 = 2.5 per piece. U1 has that same average and stays
    // unmarked; U2 has 3 and is marked "N".
    const Caso casi[] = {{"U1", 2.5, ""}, {"U2", 3, "N"}};
    int num = 0;
    for (const Caso &c : casi) {
        ++num;
        articolo(QString::fromLatin1(c.art));
        esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaIniziale, "
                              "ValIniziale, ValInizialeLire) VALUES (2024, 'M2', '%1', '~ç~', '~ç~', 4, 10, 19363)")
                   .arg(QString::fromLatin1(c.art)));
        // The Lira average is 4841 in both cases, 2.5 * 1936.27 rounded, so the cases differ only
        // in the Euro average.
        esegui(QStringLiteral("INSERT INTO ArticoliCosti (Anno, Articolo, Livello1, Livello2, MedioPonderale, "
                              "MedioPonderaleLire) VALUES (2024, '%1', '~ç~', '~ç~', %2, 4841)")
                   .arg(QString::fromLatin1(c.art))
                   .arg(c.medio));
        testata(num, QStringLiteral("IN"), kMarzo);
        RigaMov r;
        r.articolo = QString::fromLatin1(c.art);
        // The posted row costs 50 / 10 = 5 per piece in both cases, so it cannot be what sets them
        // apart.
        rigaApp(num, r);
        posta(num, QStringLiteral("A"), true);
        EXPECT_EQ(costoVal(QStringLiteral("CMPValido"), r.articolo).text(), QString::fromLatin1(c.valido)) << c.art;
    }
}

// Without size-level management a level row is looked up and created under no level, so a
// second posting finds the row the first one made.
TEST_P(PostaRiga, LevelRowsWithoutLevelManagementPostToOneRow)
{
    // The article has levels but their management is off, which is the combination under test.
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
    articolo(QStringLiteral("T1"), QStringLiteral("TG"), QStringLiteral("2"));
    causale(Causale{QStringLiteral("CA")});
    for (int num = 1; num <= 2; ++num) {
        testata(num, QStringLiteral("CA"), kMarzo);
        RigaMov r;
        r.articolo = QStringLiteral("T1");
        rigaApp(num, r);
        livelloApp(num, 1, QStringLiteral("S"), QStringLiteral("ROSSO"), 4, 20);
        // Both kinds of row are posted, levels first, to show that the detail row does not add its
        // quantity a second time.
        posta(num, QStringLiteral("A"), true, QStringLiteral("L"));
        posta(num, QStringLiteral("A"), true, QStringLiteral("D"));
    }
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArticoliProg Where Articolo = 'T1'")).toLong(), 1);
    // 4 + 4 from the level rows, under the default no-level key. The detail rows hold 10 each, so
    // 28 would mean that they were posted too.
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1")), 8);
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArticoliCosti Where Articolo = 'T1'")).toLong(), 1);
}

TEST_P(PostaRiga, LevelRowsWithLevelManagementKeepTheirLevels)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    articolo(QStringLiteral("T1"), QStringLiteral("TG"), QStringLiteral("1"));
    causale(Causale{QStringLiteral("CA")});
    testata(1, QStringLiteral("CA"), kMarzo);
    RigaMov r;
    r.articolo = QStringLiteral("T1");
    rigaApp(1, r);
    // Both levels belong to detail row 1 and split its 10 pieces, at 5 and 6 Euro each.
    livelloApp(1, 1, QStringLiteral("S"), QStringLiteral("ROSSO"), 4, 20);
    livelloApp(1, 1, QStringLiteral("M"), QStringLiteral("ROSSO"), 6, 36);
    posta(1, QStringLiteral("A"), true, QStringLiteral("L"));
    posta(1, QStringLiteral("A"), true, QStringLiteral("D"));  // the detail row of a variant posts nothing
    // Progressives are kept by both levels, so size and second level are both needed to find the
    // row.
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("S"),
                          QStringLiteral("ROSSO")),
                     4);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("M"),
                          QStringLiteral("ROSSO")),
                     6);
    // Costs distinguish the first level only.
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaAcquisti"), QStringLiteral("T1"), 2024, QStringLiteral("S")), 4);
    // 36 / 6 = 6, the cost of size M alone; averaged over both sizes it would be 5.6.
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("MedioPonderale"), QStringLiteral("T1"), 2024, QStringLiteral("M")), 6);
}

// Levels as the rest of the suite stores them: a level row " M", whatever its second level
// (empty, blanks), loads the progressive row kept as " M" and never the row "M"; its cost
// row is found and made under " M" too; levels of blanks alone are no level.
TEST_P(PostaRiga, ALevelIsPostedAsReadAndBlanksAloneAreNoLevel)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    articolo(QStringLiteral("T1"), QStringLiteral("TG"), QStringLiteral("2"));
    causale(Causale{QStringLiteral("CA")});
    // The two rows start from 1 and 100, so the final quantities tell which of them a level row
    // was added to.
    for (const char *l1 : {" M", "M"})
        esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaCarico) "
                              "VALUES (2024, 'M2', 'T1', '%1', '~ç~', %2)")
                   .arg(QLatin1String(l1))
                   .arg(*l1 == ' ' ? 1 : 100));
    struct Caso {
        const char *l1, *l2;  // l2 nullptr: an empty text
        double qta;
    };
    // The first three cases must all reach the row " M", and the last one, with only blanks, the
    // row without levels.
    const Caso casi[] = {{" M", nullptr, 2}, {" M", "   ", 3}, {" M", " ", 4}, {"   ", "   ", 5}};
    int num = 0;
    for (const Caso &c : casi) {
        ++num;
        testata(num, QStringLiteral("CA"), kMarzo);
        RigaMov r;
        r.articolo = QStringLiteral("T1");
        r.qta = c.qta;
        rigaApp(num, r);
        // The "-" only fills the column until the UPDATE below sets an empty text with a plain
        // literal, so the case does not depend on how SqlVal writes an empty string.
        livelloApp(num, 1, QLatin1String(c.l1), QLatin1String(c.l2 ? c.l2 : "-"), c.qta, 10 * c.qta);
        if (!c.l2)
            esegui(QStringLiteral("UPDATE MovMagLivApp SET Livello2 = '' WHERE NumReg = %1").arg(num));
        posta(num, QStringLiteral("A"), true, QStringLiteral("L"));
        posta(num, QStringLiteral("A"), true, QStringLiteral("D"));
    }
    // 1 already there plus 2 + 3 + 4; the row "M" must keep its 100.
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral(" M")),
                     10);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("M")),
                     100);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1")), 5);
    // The rows " M", "M" and the one without levels: different blanks in the second level must not
    // make further rows.
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArticoliProg Where Articolo = 'T1'")).toLong(), 3);
    // 2 + 3 + 4 with no starting quantity, since only progressives were inserted above.
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaAcquisti"), QStringLiteral("T1"), 2024, QStringLiteral(" M")), 9);
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaAcquisti"), QStringLiteral("T1"), 2024), 5);
    // No cost row for "M", because no level row was posted under it.
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArticoliCosti Where Articolo = 'T1'")).toLong(), 2);
}

// A plain test without the fixture, so it needs no database but has to set the decimals of the
// result itself.
TEST(QuotaSpese, SharesOfTheHeaderExpenses)
{
    giNumDecGestEuro = 4;
    // quota is the share for one piece, not for the whole row.
    struct Caso {
        const char *base;
        double importo, totale;
        const char *modo;
        double qta, valore, costo, quota;
    };
    // By quantity, 100 over 50 pieces gives 2 each. By value, a row of 200 out of 1000 takes 20 of
    // the 100, and over 4 pieces that is 5. As a percentage, 10 % of the cost 7.5 is 0.75. A zero
    // quantity, total or amount gives 0, and so does any base other than "Q" or "V" tried here.
    const Caso casi[] = {
        {"Q", 100, 50, "V", 10, 999, 1, 2},
        {"V", 100, 1000, "V", 4, 200, 1, 5},
        {"V", 10, 1, "P", 3, 1, 7.5, 0.75},
        {"q", 10, 1, "p", 3, 1, 7.5, 0.75},
        {"Q", -10, 1, "V", 3, 1, 7.5, 0.75},   // a negative sum is a percentage
        {"Q", -10, 20, "P", 5, 1, 7.5, 0.5},   // and a negative percentage a sum
        {"Q", 100, 50, "V", 0, 1, 1, 0},
        {"Q", 100, 0, "V", 10, 1, 1, 0},
        {"Q", 0, 50, "V", 10, 1, 1, 0},
        {"N", 100, 50, "V", 10, 1, 1, 0},
        {"", 100, 50, "V", 10, 1, 1, 0},
    };
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(QuotaSpese(QString::fromLatin1(c.base), c.importo, c.totale, QString::fromLatin1(c.modo), c.qta,
                                    c.valore, c.costo),
                         c.quota)
            << c.base << " " << c.importo << " " << c.modo;
}

// With expenses on the header the Euro last cost carries the row's share, the Lira one not.
TEST_P(PostaRiga, LastCostCarriesTheExpenseShare)
{
    Causale cau{QStringLiteral("CA")};
    // "Q" shares the expenses by quantity, so posta passes the staged total of 10 pieces as the
    // base.
    cau.ripartSpese = QStringLiteral("Q");
    causale(cau);
    testata(1, QStringLiteral("CA"), kMarzo, 20);
    rigaApp(1, RigaMov{});
    posta(1, QStringLiteral("A"), true);
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("CostoUltimo")), 7);  // 5 + 20 over 10 units
    // 5 * 1936.27 = 9681.35, rounded to 9681; with the share of 2 included it would be about
    // 13554.
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("CostoUltimoLire")), 9681);
}

}  // namespace
