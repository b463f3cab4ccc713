// Footer runs with payment discount, charges, their spreading over the VAT keys, withholding,
// contribution and stamp duty.
#include "piede_prova.h"

#include "common/importi.h"

namespace {

using PiedeSpese = PiedeDb;

TEST_P(PiedeSpese, PaymentDiscountPerLevel)
{
    // 2 % of 1000.00 is 20.00; an account of 333.33 gets 333.33 less 326.66 = 6.67.
    testata("Fat", 1, {{"ScontoPag", "2"}});
    // The two lines share a VAT key but not an account, and their odd cents make the rounding of
    // each part visible.
    riga("Fat", 1, 1, "22", 1, 333.33, 333.33, {{"ContoVen", "0001"}});
    riga("Fat", 1, 2, "22", 1, 666.67, 666.67, {{"ContoVen", "0002"}, {"CentroDiCosto", "X"}});
    riga("Fat", 1, 3, "10", 1, 50, 50, {{"Omaggio", "I"}});  // gift only: its key gets no discount
    auto p = calcola("Fat", 1);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_TRUE(p->obApplScontoPag);
    const scIva &k = p->ogIve.ogIva(QStringLiteral("22"));
    EXPECT_EQ(k.odScoPagam, eur(20));
    // The last argument selects which amount is read. With true the account is asked for as a
    // whole, with false only the part of the given cost centre; the single line on 04010002
    // carries centre X, so both questions below answer 13.33.
    EXPECT_EQ(k.odCP(QStringLiteral("04010001"), true, {}, {}, &ImportiIva::odScoPagam), eur(6.67));
    EXPECT_EQ(k.odCP(QStringLiteral("04010002"), true, {}, {}, &ImportiIva::odScoPagam), eur(13.33));
    EXPECT_EQ(k.odCP(QStringLiteral("04010002"), false, QStringLiteral("X"), {}, &ImportiIva::odScoPagam), eur(13.33));
    // The taxable amount is already net of the discount, 1000.00 less 20.00, while odBaseScoPagam
    // keeps the amount before it.
    EXPECT_EQ(k.odImpon, eur(980));
    EXPECT_EQ(k.odBaseScoPagam, eur(1000));
    EXPECT_EQ(k.odTotScoPagam, eur(20));
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("10")).odScoPagamOmaggio, Currency{});

    // Already inside the line prices: nothing is discounted.
    testata("Fat", 2, {{"ScontoPag", "2"}, {"ScoPagSuDett", "S"}});
    riga("Fat", 2, 1, "22", 1, 1000, 1000);
    // Assigning to p destroys the first engine, so k, which was taken from it, must not be read
    // from here on.
    p = calcola("Fat", 2);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_FALSE(p->obApplScontoPag);
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odImpon, eur(1000));
}

// A charge is entered net of VAT, but with VAT-inclusive prices its discount is taken on the gross
// amount: 3 % of 122.00 is 3.66, against 3 % of 100.00, 3.00, with net prices.
TEST_P(PiedeSpese, DiscountOfChargesWithAndWithoutVat)
{
    // The charge code itself must be marked as subject to the payment discount.
    codiceSpesa("IMB", {{"TipoAddebito", "I"}, {"SoggScontoPagam", "S"}});
    const struct {
        const char *prezziIvati;
        double sconto;
    } casi[] = {{"S", 3.66}, {"N", 3.00}};
    int32_t n = 10;
    for (const auto &c : casi) {
        testata("Fat", ++n, {{"ScontoPag", "3"}, {"PrezziIvati", c.prezziIvati}});
        riga("Fat", n, 1, "22", 1, 100, 100);
        spesa("Fat", n, 1, "IMB", "22", {{"Importo", 100.0}});
        auto p = calcola("Fat", n);
        ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
        EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odScoPagamSpese, eur(c.sconto)) << c.prezziIvati;
    }
    // With the discount already on the lines, the charge enters net of it.
    testata("Fat", 20, {{"ScontoPag", "2"}, {"ScoPagSuDett", "S"}});
    riga("Fat", 20, 1, "22", 1, 100, 100);
    spesa("Fat", 20, 1, "IMB", "22", {{"Importo", 100.0}});
    auto p = calcola("Fat", 20);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    // The charge of 100.00 less 2 % is 98.00, and the footer total and the VAT key must agree on
    // it.
    EXPECT_EQ(p->odTotSpese, eur(98));
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odSValSpese, eur(98));
}

// Bounds work differently by kind of charge. For a fixed charge they are compared with the goods
// value and decide whether it applies at all; for a percentage they limit the resulting amount. A
// bound of zero means there is none.
TEST_P(PiedeSpese, ChargesWithinTheirBounds)
{
    codiceSpesa("TRA", {{"TipoAddebito", "I"}, {"RifStampa", "T"}});
    codiceSpesa("INC", {{"TipoAddebito", "I"}, {"RifStampa", "T"}});
    codiceSpesa("PER", {{"TipoAddebito", "P"}});
    codiceSpesa("PES", {{"TipoAddebito", "S"}});
    // The base is the value of the only goods line. In the fixed cases the expected amount leaves
    // out the 1.50 of the second charge.
    struct Caso {
        const char *nome;
        double base;
        double minimo, massimo;
        double atteso;
    };
    // The bounds themselves are included. A lower bound alone lets the charge apply up to it, so
    // 500.00 pays and 500.01 does not; an upper bound alone lets it apply from it upwards, so
    // 500.00 pays and 499.99 does not. With both, the base must lie between them.
    const Caso fissi[] = {
        {"lower only, at it", 500.00, 500, 0, 10},  {"lower only, below", 300.00, 500, 0, 10},
        {"lower only, above", 500.01, 500, 0, 0},   {"upper only, at it", 500.00, 0, 500, 10},
        {"upper only, above", 800.00, 0, 500, 10},  {"upper only, below", 499.99, 0, 500, 0},
        {"both, inside", 600.00, 500, 800, 10},     {"both, outside", 800.01, 500, 800, 0},
    };
    int32_t n = 30;
    for (const Caso &c : fissi) {
        testata("Fat", ++n);
        riga("Fat", n, 1, "22", 1, c.base, c.base);
        spesa("Fat", n, 1, "TRA", "22", {{"Importo", 10.0}, {"ImportoMin", c.minimo}, {"ImportoMax", c.massimo}});
        // This second charge has no bounds, so a case where the first does not apply must still
        // total 1.50 and not zero.
        spesa("Fat", n, 2, "INC", "22", {{"Importo", 1.5}});
        auto p = calcola("Fat", n);
        ASSERT_TRUE(p->obRiuscito()) << c.nome << p->osErrori.toStdString();
        EXPECT_EQ(p->odTotSpese, eur(c.atteso + 1.5)) << c.nome;
        // Codes sharing a print reference sum into one entry; a charge that does not apply still
        // has its account.
        EXPECT_EQ(p->ogSpese.ValoreImporto(QStringLiteral("T")), eur(c.atteso + 1.5)) << c.nome;
        EXPECT_TRUE(p->ogIve.ogIva(QStringLiteral("22")).obCPEsiste(QStringLiteral("0405TRA"))) << c.nome;
    }
    // 10 % of 1000.00 is 100.00. The cap of 80.00 lowers it, but the floor is applied after the
    // cap, so a floor of 120.00 wins over a cap of 80.00.
    const Caso percentuali[] = {{"10 % capped", 1000, 0, 80, 80}, {"10 % floored above the cap", 1000, 120, 80, 120},
                                {"10 % free", 1000, 0, 0, 100}};
    // The counter runs on from the fixed cases, because all these documents are in the same tables
    // and need different numbers.
    for (const Caso &c : percentuali) {
        testata("Fat", ++n);
        riga("Fat", n, 1, "22", 1, c.base, c.base);
        spesa("Fat", n, 7, "PER", "22", {{"Percentuale", 10.0}, {"ImportoMin", c.minimo}, {"ImportoMax", c.massimo}});
        auto p = calcola("Fat", n);
        ASSERT_TRUE(p->obRiuscito()) << c.nome << p->osErrori.toStdString();
        EXPECT_EQ(p->odTotSpese, eur(c.atteso)) << c.nome;
        // Percentage charges are filed here under their row number, 7, and not under the print
        // reference used by ogSpese.
        EXPECT_EQ(p->ogSpesePerc.ValoreImporto(QStringLiteral("7")), eur(c.atteso)) << c.nome;
    }
    // By weight on a delivery note: 12.5 x 0.40; a stamp row is never a charge.
    codiceSpesa("BOL", {{"TipoAddebito", "T"}});
    testata("Ddt", 1, {{"Peso", 12.5}});
    riga("Ddt", 1, 1, "22", 1, 100, 100);
    spesa("Ddt", 1, 1, "PES", "22", {{"Importo", 0.4}});
    spesa("Ddt", 1, 2, "BOL", "22", {{"Importo", 2.0}, {"TipoAddebito", "T"}});
    auto p = calcola("Ddt", 1);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_EQ(p->odTotSpese, eur(5));
    // 100.00 of goods and 5.00 by weight make 105.00, and 22 % on that is 23.10. The 2.00 of the
    // stamp row is in neither figure.
    EXPECT_EQ(p->odTotFattura, eur(128.1));
}

// With AddebitoIva at R a charge follows the VAT of the goods: it is first gathered on a key of
// its own, ChiaveDaRipartire, then divided over the goods' keys in proportion to their value.
TEST_P(PiedeSpese, ChargesSpreadOverTheVatKeys)
{
    codiceSpesa("TRA", {{"TipoAddebito", "I"}, {"AddebitoIva", "R"}});
    // 8.00 over 100.00 at 22 % and 300.00 at 10 %: 25 % and 75 %.
    testata("Fat", 40);
    riga("Fat", 40, 1, "22", 1, 100, 100);
    riga("Fat", 40, 2, "10", 1, 300, 300);
    spesa("Fat", 40, 1, "TRA", "22", {{"Importo", 8.0}});
    auto p = calcola("Fat", 40);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    // Once the charges are divided, their provisional key must be gone, or the amounts would be
    // counted twice.
    EXPECT_FALSE(p->ogIve.obEsiste(ChiaveDaRipartire));
    const scIva &k22 = p->ogIve.ogIva(QStringLiteral("22"));
    const scIva &k10 = p->ogIve.ogIva(QStringLiteral("10"));
    EXPECT_EQ(k22.odIncid, eur(25));
    EXPECT_EQ(k10.odIncid, eur(75));
    EXPECT_EQ(k22.odSpeseRipart, eur(2));
    // The charge row names VAT code 22, yet 6.00 of it ends under 10: the code on the row does not
    // decide where a spread charge goes.
    EXPECT_EQ(k10.odSpeseRipart, eur(6));
    EXPECT_EQ(k22.odCP(QStringLiteral("0405TRA"), false, {}, {}, &ImportiIva::odSValSpese), eur(2));
    EXPECT_EQ(k10.odCP(QStringLiteral("0405TRA"), true, {}, {}, &ImportiIva::odSValSpese), eur(6));
    EXPECT_EQ(k22.odImpon, eur(102));
    EXPECT_EQ(k10.odImpon, eur(306));
    // 22 % of 102.00 and 10 % of 306.00, each key with its share of the charge included.
    EXPECT_EQ(p->odTotIva, eur(22.44 + 30.6));
    EXPECT_FALSE(p->obFattEsente);

    // Three equal keys: 33.333, 33.333 and 33.334; the shares add up to the 8.00 exactly.
    testata("Fat", 41);
    riga("Fat", 41, 1, "22", 1, 100, 100);
    riga("Fat", 41, 2, "10", 1, 100, 100);
    riga("Fat", 41, 3, "4", 1, 100, 100);
    spesa("Fat", 41, 1, "TRA", "22", {{"Importo", 8.0}});
    p = calcola("Fat", 41);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    // Percentages are kept to three decimals, and the last key takes what is missing to 100.
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odIncid, eur(33.333));
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("10")).odIncid, eur(33.333));
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("4")).odIncid, eur(33.334));
    // The shares are added up both by key and by account, since each level is rounded and must
    // reach the full charge without losing a cent.
    Currency somma, sommaConto;
    for (const char *k : {"22", "10", "4"}) {
        somma = somma + p->ogIve.ogIva(QString::fromLatin1(k)).odSpeseRipart;
        sommaConto = sommaConto + p->ogIve.ogIva(QString::fromLatin1(k)).odCP(QStringLiteral("0405TRA"), true, {}, {},
                                                                               &ImportiIva::odSValSpese);
    }
    EXPECT_EQ(somma, eur(8));
    EXPECT_EQ(sommaConto, eur(8));
    // The first two keys get 33.333 % of 8.00, rounded to 2.67 each. The last gets the remainder,
    // 2.66; rounding its own 33.334 % would give 2.67 and a sum of 8.01.
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("4")).odSpeseRipart, eur(2.66));
    EXPECT_EQ(p->odTotImponibile, eur(308));

    // A non-exempt key and an exempt one: the non-exempt key takes everything.
    testata("Fat", 42);
    riga("Fat", 42, 1, "22", 1, 100, 100);
    riga("Fat", 42, 2, "E", 1, 100, 100);
    spesa("Fat", 42, 1, "TRA", "22", {{"Importo", 8.0}});
    p = calcola("Fat", 42);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    // The exempt key has the same value but no weight in the division, so 22 gets 100 % and the
    // exempt amount stays at 100.00.
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odIncid, eur(100));
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odImpon, eur(108));
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("E")).odImpon, eur(100));
}

// In each case the division has no ordinary non-exempt base to work on. The 8.00 must still be
// found in the charges and in the invoice total, and the run must succeed.
TEST_P(PiedeSpese, SpreadEdgeCasesKeepTheCharges)
{
    codiceSpesa("TRA", {{"TipoAddebito", "I"}, {"AddebitoIva", "R"}});
    struct Caso {
        const char *nome;
        const char *prezziIvati;
        const char *codIva;  // of the only line; nullptr: a description line only
        double valore;
        double fattura;
        bool esente;
    };
    // Charges left on their own key bear no VAT, so the first total is 8.00 and the document
    // counts as exempt. With a zero line at 22 % the key takes the 8.00 and its VAT, 9.76.
    const Caso casi[] = {
        // Nothing to spread over: the charges stay on their own key instead of a run-time error.
        {"only the charges to spread", "N", nullptr, 0, 8, true},
        // A zero taxable total must not divide by zero: the key takes the whole.
        {"zero taxable total", "N", "22", 0, 9.76, false},
        // Wholly exempt with VAT-inclusive prices: the charges still reach the exempt key.
        {"exempt, VAT-inclusive prices", "S", "E", 100, 108, true},
        {"exempt, net prices", "N", "E", 100, 108, true},
    };
    int32_t n = 50;
    for (const Caso &c : casi) {
        testata("Fat", ++n, {{"PrezziIvati", c.prezziIvati}});
        // Without a VAT code the document gets a description line only. Its value of 50.00 must
        // not reach the total.
        if (c.codIva)
            riga("Fat", n, 1, c.codIva, 1, c.valore, c.valore);
        else
            riga("Fat", n, 1, "22", 1, 50, 50, {{"TipoRiga", "D"}});
        spesa("Fat", n, 1, "TRA", "22", {{"Importo", 8.0}});
        bool ok = false;
        auto p = calcola("Fat", n, &ok);
        // A check that does not stop the test, so one failing case does not hide the ones after
        // it.
        EXPECT_TRUE(ok) << c.nome << ": " << p->osErrori.toStdString();
        EXPECT_EQ(p->odTotFattura, eur(c.fattura)) << c.nome;
        EXPECT_EQ(p->odTotSpese, eur(8)) << c.nome;
        EXPECT_EQ(p->obFattEsente, c.esente) << c.nome;
    }
}

// The goods at 122.00 are 100.00 net. The spread charge adds 10.00 and the contribution 4.00,
// which gives a taxable 114.00, VAT of 25.08 and a total of 139.08.
TEST_P(PiedeSpese, VatInclusiveSpreadSurvivesTheContribution)
{
    // A contribution makes the charges' VAT be worked out again; the spread charges must stay.
    codiceSpesa("TRA", {{"TipoAddebito", "I"}, {"AddebitoIva", "R"}});
    codiceSpesa("CAS", {{"TipoAddebito", "P"}});
    testata("Fat", 60, {{"PrezziIvati", "S"}});
    riga("Fat", 60, 1, "22", 1, 122, 122);
    spesa("Fat", 60, 1, "TRA", "22", {{"Importo", 10.0}});
    // The contribution is 4 % of the goods alone. Taken on goods and charge together it would be
    // 4.40.
    spesa("Fat", 60, 2, "CAS", "22", {{"Percentuale", 4.0}, {"CassaPrev", "S"}});
    auto p = calcola("Fat", 60);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_EQ(p->ouTotCassaPrev, eur(4));  // 4 % of the 100.00 net goods
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odImpon, eur(114));
    EXPECT_EQ(p->odTotFattura, eur(139.08));
}

TEST_P(PiedeSpese, Withholding)
{
    struct Caso {
        const char *nome;
        double percTestata;
        double percArgomento;
        double base, baseEff, ritenuta;
    };
    // From 100 upwards the argument carries two figures: the whole part is the percentage times
    // 100, the decimals are the fraction of the base. So 2000.5 is 20 % on 0.5 of 1000.00, which
    // is 100.00, and 100 is 1 % with no fraction given, hence on the whole base, 10.00.
    const Caso casi[] = {
        {"20 % of 900 taxable and 100 exempt", 20, -1, 1000, 1000, 200},
        {"the argument wins over the header", 20, 0, 0, 0, 0},
        {"20 % on half the base", 0, 2000.5, 1000, 500, 100},
        {"100 reads as 1 % on the whole base", 0, 100, 1000, 1000, 10},
    };
    int32_t n = 70;
    for (const Caso &c : casi) {
        testata("Fat", ++n, {{"PercRitAcc", c.percTestata}});
        riga("Fat", n, 1, "22", 1, 900, 900);
        riga("Fat", n, 2, "E", 1, 100, 100);
        riga("Fat", n, 3, "22", 1, 500, 500, {{"SoggRitAcc", "N"}});
        // The engine is set up by hand because calcola passes -1 and leaves no room for a
        // percentage. These documents have no levels or charges, so only the header and line
        // tables are named.
        scCalcPiedeFat p;
        p.osTabTesta = QStringLiteral("FatTest");
        p.osTabDett = QStringLiteral("FatDett");
        ASSERT_TRUE(p.CalcPiedeFat(2024, n, false, c.percArgomento)) << c.nome << p.osErrori.toStdString();
        EXPECT_EQ(p.odTotImpRitAcc, eur(c.base)) << c.nome;
        // The full base and the part the percentage is applied to are kept apart; they differ only
        // in the case of half the base.
        EXPECT_EQ(p.odTotImpRitAccEff, eur(c.baseEff)) << c.nome;
        EXPECT_EQ(p.odRitAcc, eur(c.ritenuta)) << c.nome;
        // Withholding lowers what is to be paid, never the invoice total.
        EXPECT_EQ(p.odTotPagare, p.odTotFattura - eur(c.ritenuta)) << c.nome;
    }
    EXPECT_TRUE(messaggi.mostrati().empty());
}

TEST_P(PiedeSpese, WithholdingOfAPurchaseDocumentJoinsTheSupplier)
{
    // The inner run works on the same purchase order: it must join the supplier as well.
    inserisci("OrdAcqTes", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(3)}, {"Moneta", "Euro"}, {"GruppoFor", "02"},
                            {"MastroFor", "01"}, {"ContoFor", "0009"}, {"FattDocumento", "FV"}, {"Pagamento", "RD"}});
    // Written without riga, since the order tables are not named family plus Dett.
    inserisci("OrdAcqDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(3)}, {"RigLiv", int32_t(1)},
                             {"RigDet", int32_t(1)}, {"TipoRiga", "A"}, {"Iva", "10"}, {"Qta", 2.0},
                             {"ValUnitario", 50.0}, {"ValTotale", 100.0}, {"Omaggio", "N"}, {"SoggRitAcc", "S"}});
    // The management type A goes with the supplier columns of the header, and like the table names
    // it must be set before the run.
    scCalcPiedeFat p;
    p.osTabTesta = QStringLiteral("OrdAcqTes");
    p.osTabDett = QStringLiteral("OrdAcqDett");
    p.osTabLiv = QStringLiteral("OrdAcqLiv");
    p.osTipoGest = QStringLiteral("A");
    ASSERT_TRUE(p.CalcPiedeFat(2024, 3, false, 20)) << p.osErrori.toStdString();
    EXPECT_TRUE(messaggi.mostrati().empty()) << messaggi.testi().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p.odTotImpRitAcc, eur(100));
    EXPECT_EQ(p.odRitAcc, eur(20));
}

// A contribution is a charge row with CassaPrev at S. It may be fixed or a percentage, follows the
// same bounds as other charges, and is either part of the taxable amount or, by a company setting,
// kept outside it.
TEST_P(PiedeSpese, Contribution)
{
    codiceSpesa("CAS", {{"TipoAddebito", "P"}, {"Percentuale", 4.0}});
    codiceSpesa("CAF", {{"TipoAddebito", "I"}, {"Percentuale", 4.0}});
    codiceSpesa("CAR", {{"TipoAddebito", "P"}, {"AddebitoIva", "R"}});
    struct Caso {
        const char *nome;
        const char *codice;
        double perc, importo, minimo, massimo;
        bool fuoriImponibile;
        double cassa, spese;
    };
    // 4 % of 1000.00 is 40.00, cut to 30.00 by the cap or raised to 50.00 by the floor. The fixed
    // 25.00 applies with the base at its lower amount of 1000.00, but not when that amount is
    // 500.00. Outside the taxable amount the percentage is used even on a fixed code, so the
    // result is 40.00 and not 25.00.
    const Caso casi[] = {
        {"4 % of 1000", "CAS", 4, 0, 0, 0, false, 40, 40},
        {"capped", "CAS", 4, 0, 0, 30, false, 30, 30},
        {"floored above the cap", "CAS", 4, 0, 50, 30, false, 50, 50},
        {"fixed, base within the lower amount", "CAF", 0, 25, 1000, 0, false, 25, 25},
        {"fixed, base above the lower amount", "CAF", 0, 25, 500, 0, false, 0, 0},
        {"outside the taxable amount", "CAF", 4, 25, 0, 0, true, 40, 0},
        {"VAT following the goods", "CAR", 4, 0, 0, 0, false, 40, 40},
    };
    int32_t n = 80;
    for (const Caso &c : casi) {
        // Written in both directions, so that the S of one case does not carry over to the next.
        menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("CassaPrevNoImpon"),
                              c.fuoriImponibile ? QStringLiteral("S") : QStringLiteral("N"));
        testata("Fat", ++n);
        riga("Fat", n, 1, "22", 1, 1000, 1000);
        // The row gives its own account, 07 01 0044, and this must win over the one of the charge
        // code.
        spesa("Fat", n, 3, c.codice, "22",
              {{"CassaPrev", "S"}, {"Percentuale", c.perc}, {"Importo", c.importo}, {"ImportoMin", c.minimo},
               {"ImportoMax", c.massimo}, {"Gruppo", "07"}, {"Mastro", "01"}, {"Conto", "0044"}});
        auto p = calcola("Fat", n);
        ASSERT_TRUE(p->obRiuscito()) << c.nome << p->osErrori.toStdString();
        EXPECT_EQ(p->ouTotCassaPrev, eur(c.cassa)) << c.nome;
        EXPECT_EQ(p->odTotSpese, eur(c.spese)) << c.nome;
        // The row is not subject to withholding, so the base stays at the goods value whatever the
        // contribution.
        EXPECT_EQ(p->odTotImpRitAcc, eur(1000)) << c.nome;
        EXPECT_EQ(p->osCassaPrevConto, QStringLiteral("0044")) << c.nome;
        EXPECT_FALSE(p->ogIve.obEsiste(ChiaveDaRipartire)) << c.nome;
        const Currency imponibile = eur(1000 + c.spese);
        EXPECT_EQ(p->odTotImponibile, imponibile) << c.nome;
        // With 40.00 in the taxable amount this is 1040.00 plus 228.80 of VAT, 1268.80. With the
        // contribution outside it is 1000.00 plus 220.00.
        EXPECT_EQ(p->odTotFattura, imponibile + ArrotIva(Variant(imponibile), Variant(22.0), 2).toCurrency()) << c.nome;
        // A contribution kept outside the taxable amount is taken off what is to be paid: 1220.00
        // less 40.00 leaves 1180.00.
        EXPECT_EQ(p->odTotPagare, p->odTotFattura - (c.fuoriImponibile ? eur(c.cassa) : Currency{})) << c.nome;
    }
    // Two rows: the amounts add up, the percentage and the account are the last row's.
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("CassaPrevNoImpon"), QStringLiteral("N"));
    testata("Fat", ++n);
    riga("Fat", n, 1, "22", 1, 1000, 1000);
    spesa("Fat", n, 1, "CAS", "22", {{"CassaPrev", "S"}, {"Percentuale", 4.0}, {"Conto", "0044"}});
    spesa("Fat", n, 2, "CAS", "22", {{"CassaPrev", "S"}, {"Percentuale", 2.0}, {"Conto", "0045"}});
    auto p = calcola("Fat", n);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    // 4 % and 2 % of 1000.00, 40.00 and 20.00: both rows work on the goods, not on each other.
    EXPECT_EQ(p->ouTotCassaPrev, eur(60));
    EXPECT_EQ(p->ouPercCassaPrev, eur(2));
    EXPECT_EQ(p->osCassaPrevConto, QStringLiteral("0045"));
    EXPECT_EQ(p->ogSpese.ValoreImporto(QStringLiteral("CAS")), eur(60));
}

// Fixture for the stamp tests. The stamp table is left out of SetUp because one test needs it
// empty; the others write it with tabellaBolli before their first run.
class PiedeBolli : public PiedeDb {
protected:
    void SetUp() override
    {
        PiedeDb::SetUp();
        if (IsSkipped())
            return;
        // The account that testata gives to the customer of each header.
        inserisci("PianoConti", {{"Gruppo", "01"}, {"Mastro", "01"}, {"Conto", "0001"}});
    }
    // An invoice of one exempt line (code EN: no exempt-amount stamp unless told otherwise).
    std::unique_ptr<scCalcPiedeFat> fattura(int32_t n, double importo, Campi testataAltri, const char *codIva = "EN")
    {
        // The extra columns are handed on within the same call. An initializer list only refers to
        // its values, so it must not be kept for later use.
        testata("Fat", n, testataAltri);
        riga("Fat", n, 1, codIva, 1, importo, importo);
        return calcola("Fat", n);
    }
};

// The exempt stamp is due strictly above the threshold: 77.47 bears none, 77.48 bears 2.00. It
// takes the sign of the document, so the credit note totals 75.48, and a company with Fat.Onlus at
// S pays none.
TEST_P(PiedeBolli, StampOnExemptAmounts)
{
    tabellaBolli();
    struct Caso {
        const char *nome;
        double esente;
        const char *documento;
        const char *onlus;
        double bollo;
    };
    const Caso casi[] = {
        {"at the threshold", 77.47, "FV", "N", 0},   {"above it", 77.48, "FV", "N", 2},
        {"credit note", 77.48, "NC", "N", -2},       {"non-profit company", 77.48, "FV", "S", 0},
    };
    int32_t n = 0;
    for (const Caso &c : casi) {
        imposta(QStringLiteral("Fat.Onlus"), QString::fromLatin1(c.onlus));
        auto p = fattura(++n, c.esente, {{"Bolli", "S"}, {"FattDocumento", c.documento}}, "E");
        ASSERT_TRUE(p->obRiuscito()) << c.nome << p->osErrori.toStdString();
        EXPECT_EQ(p->odTotBolli, eur(c.bollo)) << c.nome;
        EXPECT_EQ(p->odTotFattura, eur(c.esente + c.bollo)) << c.nome;
        EXPECT_EQ(p->odTotEsente, eur(c.esente + c.bollo)) << c.nome;  // the stamp's code is exempt
        EXPECT_TRUE(p->obBolliEsenti) << c.nome;
        // The key of the stamp's VAT code appears only when a stamp is due, so its presence is
        // checked before its amounts are read.
        EXPECT_EQ(p->ogIve.obEsiste(QStringLiteral("E15")), c.bollo != 0) << c.nome;
        if (c.bollo != 0) {
            const scIva &k = p->ogIve.ogIva(QStringLiteral("E15"));
            EXPECT_TRUE(k.obIvaBolli);
            EXPECT_EQ(k.odImpon, eur(c.bollo));
            // The account is the one on the stamp table row, 06 02 0015.
            EXPECT_EQ(k.odCP(QStringLiteral("06020015"), false, {}, {}, &ImportiIva::odSVal), eur(c.bollo));
        }
    }
    // A delivery note whose customer bears no stamps: none at all.
    testata("Ddt", 9);
    riga("Ddt", 9, 1, "E", 1, 500, 500);
    // The header says nothing about stamps here, so the N passed to the run is what keeps them
    // out; the 500.00 exempt is well above the threshold.
    auto p = calcola("Ddt", 9, nullptr, Variant(QStringLiteral("N")));
    ASSERT_TRUE(p->obRiuscito());
    EXPECT_EQ(p->odTotBolli, Currency{});
}

// The total is divided by the number of instalments, the stamp is worked out on one of them and
// then multiplied. 3000.00 in three is 1000.00 each, and 1.2 per thousand makes 1.20, for 3.60 in
// all. If the least stamp is 1.29, each is raised to it and the total is 3.87.
TEST_P(PiedeBolli, StampsPerInstalment)
{
    tabellaBolli();
    struct Caso {
        const char *nome;
        const char *pagamento;
        double totale;
        double bollo2;  // the second step of the bank-receipt scale, also the least bill stamp
        double bolli;
    };
    // A receipt at a bound belongs to the lower step, so 129.11 bears nothing. The invoices use
    // code EN, which excludes the exempt-amount stamp, so the totals contain instalment stamps
    // alone.
    const Caso casi[] = {
        {"bills: 1.20 per instalment raised to 1.29", "TR3", 3000, 1.29, 3.87},
        {"bills: 1.20 per instalment", "TR3", 3000, 0.52, 3.60},
        {"bank receipt of 200.00", "RB1", 200, 0.52, 0.52},
        {"bank receipt at the first bound", "RB1", 129.11, 0.52, 0},
        {"bank receipt, no instalments read as one", "RB0", 200, 0.52, 0.52},
        {"bank receipt above every bound", "RB1", 100000, 0.52, 1.55},
        {"cash", "RD", 200, 0.52, 0},
    };
    int32_t n = 10;
    for (const Caso &c : casi) {
        // The table holds a single row, so the update needs no condition. The value is written as
        // kind 5, a double.
        esegui(QStringLiteral("UPDATE TaBolli SET Bollo2RB = ") + UtilLib.SqlVal(Variant(c.bollo2), 5));
        auto p = fattura(++n, c.totale, {{"Bolli", "S"}, {"Pagamento", c.pagamento}});
        ASSERT_TRUE(p->obRiuscito()) << c.nome << p->osErrori.toStdString();
        EXPECT_EQ(p->odTotBolli, eur(c.bolli)) << c.nome;
        EXPECT_EQ(p->odTotFattura, eur(c.totale + c.bolli)) << c.nome;
        // Stamps taken from the table leave the list of charges per instalment empty, unlike those
        // from a stamp charge row.
        EXPECT_EQ(p->oiSpeseScadNum(), 0) << c.nome;
    }
    // A credit note bears no instalment stamp; a third currency reads no stamp table at all.
    auto p = fattura(30, 3000, {{"Bolli", "S"}, {"Pagamento", "TR3"}, {"FattDocumento", "NC"}});
    EXPECT_EQ(p->odTotBolli, Currency{});
    // With code E an amount of 3000.00 in Euro would bear the exempt stamp as well, so a zero here
    // covers both kinds of stamp.
    p = fattura(31, 3000, {{"Bolli", "S"}, {"Pagamento", "TR3"}, {"Moneta", "USD"}}, "E");
    EXPECT_EQ(p->odTotBolli, Currency{});
}

// The stamp comes from a charge row of type T: 0.12 % of each 1000.00 instalment is 1.20, raised
// to the code's minimum of 1.29, three times 3.87. It counts as stamps and not as charges, and
// posts to the account of the charge code.
TEST_P(PiedeBolli, BillStampsFromAStampChargeRow)
{
    // No stamp table row: the VAT code of the stamp is read from the VAT codes themselves.
    codiceSpesa("BOL", {{"TipoAddebito", "T"}, {"ImportoLire", 0.01}, {"SoggScontoPagam", "S"}, {"ImportoMin", 1.29},
                        {"Gruppo", "06"}, {"Mastro", "02"}, {"Conto", "0016"}});
    // This payment and the next differ only in Periodicita. X gives a schedule that cannot be
    // worked out, which the second part of the test relies on.
    inserisci("Pagamenti", {{"Pagamento", "TRS"}, {"PagTipo", "TR"}, {"NumScad", int16_t(3)}, {"Decorrenza", "F"},
                            {"Periodicita", "M"}, {"NumGGMM", int16_t(1)}});
    inserisci("Pagamenti", {{"Pagamento", "TRX"}, {"PagTipo", "TR"}, {"NumScad", int16_t(3)}, {"Decorrenza", "F"},
                            {"Periodicita", "X"}, {"NumGGMM", int16_t(1)}});
    testata("Fat", 40, {{"Bolli", "S"}, {"Pagamento", "TRS"}});
    riga("Fat", 40, 1, "EN", 1, 3000, 3000);
    spesa("Fat", 40, 1, "BOL", "E15", {{"TipoAddebito", "T"}, {"Percentuale", 0.12}});
    auto p = calcola("Fat", 40);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_EQ(p->odTotBolli, eur(3.87));
    EXPECT_DOUBLE_EQ(p->odTotBolliScad, 3.87);
    // One entry per instalment, each with its own 1.29.
    EXPECT_EQ(p->oiSpeseScadNum(), 3);
    EXPECT_DOUBLE_EQ(p->odSpeseScad(2), 1.29);
    EXPECT_EQ(p->odTotSpese, Currency{});
    EXPECT_TRUE(p->obBolliEsenti);
    const scIva &k = p->ogIve.ogIva(QStringLiteral("E15"));
    // The short description is taken here; the long one would read IVA E15.
    EXPECT_EQ(k.osDescrizione, QStringLiteral("E15"));
    EXPECT_TRUE(k.obIvaEsente);
    EXPECT_TRUE(k.obCPEsiste(QStringLiteral("06020016")));

    // A schedule that cannot be worked out leaves stamps out: the run must say it failed.
    testata("Fat", 41, {{"Bolli", "S"}, {"Pagamento", "TRX"}});
    riga("Fat", 41, 1, "EN", 1, 3000, 3000);
    spesa("Fat", 41, 1, "BOL", "E15", {{"TipoAddebito", "T"}, {"Percentuale", 0.12}});
    // Starts as true, so the false expected below can only have been written by the run.
    bool ok = true;
    p = calcola("Fat", 41, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(p->osErrori.contains(QStringLiteral("CalcPiedeFat (Calcolo Bolli)"))) << p->osErrori.toStdString();
}

// A document of description lines alone, in a company with and without size levels, whether or
// not its caller takes a document without lines for an error: its charges make its totals, and
// an exempt charge above the threshold bears the stamp of a customer who bears stamps.
TEST_P(PiedeBolli, ADocumentOfDescriptionLinesOnlyTotalsItsCharges)
{
    tabellaBolli();
    codiceSpesa("TRA", {{"TipoAddebito", "I"}});
    struct Caso {
        const char *nome;
        const char *taglie;
        const char *codIva;
        double importo, iva, bollo;
    };
    // 10.00 with 2.20 of VAT totals 12.20. The exempt 80.00 is above 77.47 although it comes from
    // a charge and not from goods, so it bears 2.00 and totals 82.00.
    const Caso casi[] = {
        {"VAT charge, no sizes", "N", "22", 10, 2.2, 0},
        {"VAT charge, sizes", "S", "22", 10, 2.2, 0},
        {"exempt charge above the stamp threshold, sizes", "S", "E", 80, 0, 2},
    };
    // Builds the engine without running it, because obErrNoDett has to be set before CalcPiedeFat
    // and calcola offers no way to do so.
    const auto piede = [](bool errNoDett) {
        auto p = std::make_unique<scCalcPiedeFat>();
        p->osTabTesta = QStringLiteral("FatTest");
        p->osTabDett = QStringLiteral("FatDett");
        p->osTabLiv = QStringLiteral("FatLiv");
        p->osTabSpese = QStringLiteral("FatSpese");
        p->obErrNoDett = errNoDett;
        return p;
    };
    int32_t n = 60;
    for (const Caso &c : casi) {
        // Both settings must give the same totals, since a description line is enough for the
        // document to have lines. Each pass writes a new document under the next number.
        for (const bool errNoDett : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (errNoDett ? ", lines required" : ""));
            imposta(QStringLiteral("Mag.GesTaglie"), QString::fromLatin1(c.taglie));
            testata("Fat", ++n, {{"Bolli", "S"}});
            riga("Fat", n, 1, "22", 0, 0, 0, {{"TipoRiga", "D"}});
            spesa("Fat", n, 1, "TRA", c.codIva, {{"Importo", c.importo}});
            auto p = piede(errNoDett);
            ASSERT_TRUE(p->CalcPiedeFat(2024, n, false, -1)) << p->osErrori.toStdString();
            EXPECT_EQ(p->odTotMerce, Currency{});
            EXPECT_EQ(p->odTotSpese, eur(c.importo));
            EXPECT_EQ(p->odTotIva, eur(c.iva));
            EXPECT_EQ(p->odTotBolli, eur(c.bollo));
            EXPECT_EQ(p->odTotFattura, eur(c.importo + c.iva + c.bollo));
        }
    }
    // With sizes, a document with no line at all is still one without lines: its caller's error,
    // or nothing counted.
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    // This document has a charge but no line of any type. The charge alone does not make it count:
    // the run fails when lines are required, and otherwise succeeds with a total of zero, without
    // the 10.00.
    testata("Fat", 70);
    spesa("Fat", 70, 1, "TRA", "22", {{"Importo", 10.0}});
    auto p = piede(true);
    EXPECT_FALSE(p->CalcPiedeFat(2024, 70, false, -1));
    EXPECT_TRUE(p->osErrori.contains(QStringLiteral("Documento senza dettagli: 70 2024"))) << p->osErrori.toStdString();
    p = piede(false);
    EXPECT_TRUE(p->CalcPiedeFat(2024, 70, false, -1)) << p->osErrori.toStdString();
    EXPECT_EQ(p->odTotFattura, Currency{});
}

// A parameterised suite runs only if it is instantiated, so each fixture name used with TEST_P
// needs its own line here.
ORV_SU_OGNI_MOTORE(PiedeSpese);
ORV_SU_OGNI_MOTORE(PiedeBolli);

}  // namespace
