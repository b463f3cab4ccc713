// Footer runs over small stored documents: the run frame and its error list, the header
// readings, the goods lines, the VAT and the document totals.
#include "piede_prova.h"

namespace {

using Piede = PiedeDb;

// No header is stored for document 57 of 2004, so the run stops at its first reading. The message
// is compared whole, with the two spaces after "in" and the closing line break. The number printed
// in it is 0 while the count of errors is 1.
TEST_P(Piede, MissingHeaderIsTheOneErrorOfAFailedRun)
{
    scCalcPiedeFat p;
    p.osTabTesta = QStringLiteral("FatTest");
    p.osTabDett = QStringLiteral("FatDett");
    p.osTabLiv = QStringLiteral("FatLiv");
    p.osTabSpese = QStringLiteral("FatSpese");
    EXPECT_FALSE(p.CalcPiedeFat(2004, 57, false, -1));
    EXPECT_EQ(p.osErrori, QStringLiteral("Errore n°0 : Non è stata trovata la testata del doc. 57 2004 in  "
                                         "CalcPiedeFat (Lettura testata) \r\n"));
    EXPECT_EQ(p.oiNumErrori, 1);
    EXPECT_FALSE(p.obRiuscito());
    EXPECT_EQ(p.odTotFattura, Currency{});
    EXPECT_EQ(p.odTotMerce, Currency{});
    EXPECT_TRUE(p.fase().isEmpty());
}

// The same engine runs twice over a header without lines, and `obErrNoDett` alone changes between
// the runs. With it off, the empty document is a good run with a total of zero; with it on, the
// run fails and names the step that read the lines.
TEST_P(Piede, DocumentWithoutLines)
{
    testata("Fat", 5);
    scCalcPiedeFat p;
    p.osTabTesta = QStringLiteral("FatTest");
    p.osTabDett = QStringLiteral("FatDett");
    p.osTabSpese = QStringLiteral("FatSpese");
    p.obErrNoDett = false;
    EXPECT_TRUE(p.CalcPiedeFat(2024, 5, false, -1));
    EXPECT_TRUE(p.osErrori.isEmpty());
    EXPECT_EQ(p.odTotFattura, Currency{});
    p.obErrNoDett = true;
    EXPECT_FALSE(p.CalcPiedeFat(2024, 5, false, -1));
    EXPECT_EQ(p.osErrori,
              QStringLiteral("Errore n°0 : Documento senza dettagli: 5 2024 in  CalcPiedeFat (Lettura Dettagli Normali) \r\n"));
}

TEST_P(Piede, RunTimeErrorEndsTheRunUnmistakably)
{
    // The totals of a run that stops must never pass for right: the run answers false and its
    // error list names the step, whatever the members hold.
    testata("Fat", 6);
    riga("Fat", 6, 1, "22", 1, 100, 100);
    // The document itself is good; the missing expenses table makes the database raise an error in
    // the middle of the calculation.
    esegui(QStringLiteral("DROP TABLE FatSpese"));
    bool ok = true;
    auto p = calcola("Fat", 6, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p->oiNumErrori, 1);
    EXPECT_TRUE(p->osErrori.contains(QStringLiteral("CalcPiedeFat (Lettura Spese)"))) << p->osErrori.toStdString();
    EXPECT_EQ(p->odTotFattura, Currency{});
    EXPECT_TRUE(p->fase().isEmpty());

    // The same engine runs again from a clean state.
    p->osTabSpese.clear();
    // With no expenses table named, the dropped one is no longer asked for. The error count is
    // back to 0 although the object is the same, and the total is 100 + 22 = 122.
    EXPECT_TRUE(p->CalcPiedeFat(2024, 6, false, -1));
    EXPECT_EQ(p->oiNumErrori, 0);
    EXPECT_EQ(p->odTotFattura, eur(122));
}

// Header fields are given with odd case and blanks on purpose, to show what the reading accepts
// and how it trims. The first engine is set up by hand because the table name in lower case is
// part of the test.
TEST_P(Piede, HeaderReadings)
{
    // An invoice named in lower case still reads its allowance; a delivery note has none.
    testata("Fat", 7, {{"Abbuono", 0.2}, {"Acconto", 200.0}, {"ScontoPag", "  10+5 "}, {"PrezziIvati", "s"}});
    riga("Fat", 7, 1, "22", 1, 122, 122, {{"FlScontoPag", "N"}});
    auto p = std::make_unique<scCalcPiedeFat>();
    p->osTabTesta = QStringLiteral("fattest");
    p->osTabDett = QStringLiteral("FatDett");
    ASSERT_TRUE(p->CalcPiedeFat(2024, 7, false, -1)) << p->osErrori.toStdString();
    EXPECT_EQ(p->odAbbuono, eur(0.2));
    EXPECT_EQ(p->odAcconto, eur(200));
    EXPECT_EQ(p->osScontoPag, QStringLiteral("10+5"));
    // The two discounts follow each other: 100 less 10 % is 90, less 5 % is 85.5, so 14.5 is taken
    // off and not 15.
    EXPECT_EQ(p->odScontoPag, eur(14.5));
    EXPECT_EQ(p->odTotImponibile, eur(100));  // "s" counts as prices with VAT

    // A payment discount made of blanks must read as no discount, not as an error.
    testata("Ddt", 7, {{"Acconto", 5.0}, {"ScontoPag", "   "}, {"Peso", 12.5}});
    riga("Ddt", 7, 1, "22", 1, 100, 100);
    p = calcola("Ddt", 7);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_EQ(p->odAbbuono, Currency{});
    EXPECT_EQ(p->odAcconto, eur(5));
    EXPECT_TRUE(p->osScontoPag.isEmpty());
    EXPECT_EQ(p->odScontoPag, Currency{});
    EXPECT_EQ(p->odTotFattura, eur(122));
}

// The header carries its supplier in GruppoFor, MastroFor and ContoFor, and `osTipoGest` "A" goes
// with it. One line of 100 at 10 % gives 110. The line is marked SoggRitAcc "N", so nothing of it
// enters the base of the withholding tax.
TEST_P(Piede, PurchaseOrderJoinsTheSupplier)
{
    inserisci("OrdAcqTes", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(3)}, {"Moneta", "Euro"}, {"GruppoFor", "02"},
                            {"MastroFor", "01"}, {"ContoFor", "0009"}, {"FattDocumento", "FV"}, {"Pagamento", "RD"}});
    inserisciCampi(QStringLiteral("OrdAcqDett"), {{"Anno", int16_t(2024)}, {"NumRif", int32_t(3)}, {"RigLiv", int32_t(1)},
                                                  {"RigDet", int32_t(1)}, {"TipoRiga", "A"}, {"Iva", "10"},
                                                  {"Qta", 2.0}, {"ValUnitario", 50.0}, {"ValTotale", 100.0},
                                                  {"Omaggio", "N"}, {"SoggRitAcc", "N"}});
    scCalcPiedeFat p;
    p.osTabTesta = QStringLiteral("OrdAcqTes");
    p.osTabDett = QStringLiteral("OrdAcqDett");
    p.osTabLiv = QStringLiteral("OrdAcqLiv");
    p.osTipoGest = QStringLiteral("A");
    ASSERT_TRUE(p.CalcPiedeFat(2024, 3, false, -1)) << p.osErrori.toStdString();
    EXPECT_EQ(p.odTotFattura, eur(110));
    EXPECT_EQ(p.odTotImpRitAcc, Currency{});
    // The account of a line without one is the default sales account.
    EXPECT_TRUE(p.ogIve.ogIva(QStringLiteral("10")).obCPEsiste(QStringLiteral("04010001")));
}

TEST_P(Piede, GoodsDiscountSteps)
{
    // 3 x 10.00 at 10+5 with 2 decimals: 30, 27.00, 25.65; a second line at 20 adds its own
    // 20 % to both later steps.
    testata("Fat", 8);
    riga("Fat", 8, 1, "22", 3, 10, 25.65, {{"ScontoTot", "10+5"}});
    auto p = calcola("Fat", 8);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    const scIva &k = p->ogIve.ogIva(QStringLiteral("22"));
    // A discount of two steps gives three values, because step 1 is the goods before any discount.
    EXPECT_EQ(k.oiNumSconti, 3);
    EXPECT_DOUBLE_EQ(k.odMerceSco(1), 30);
    EXPECT_DOUBLE_EQ(k.odMerceSco(2), 27);
    EXPECT_DOUBLE_EQ(k.odMerceSco(3), 25.65);
    EXPECT_EQ(p->oiNumSconti, 3);
    EXPECT_DOUBLE_EQ(p->odTotMerceSco(3).toDouble(), 25.65);
    // Step 4 is past the document's last one: the answer is a Variant of type Integer, so a caller
    // must not count on a Currency there.
    EXPECT_EQ(p->odTotMerceSco(4).type(), VarType::Integer);

    testata("Fat", 9);
    riga("Fat", 9, 1, "22", 3, 10, 25.65, {{"ScontoTot", "10+5"}});
    riga("Fat", 9, 2, "22", 1, 50, 40, {{"ScontoTot", "20"}});
    riga("Fat", 9, 3, "10", 2, 25, 50, {{"ScontoTot", "0"}});
    p = calcola("Fat", 9);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    const scIva &k22 = p->ogIve.ogIva(QStringLiteral("22"));
    // Step 1 is 30 + 50. The second line has a single discount, so its 40 is repeated at step 3,
    // where the key would otherwise lose it: 25.65 + 40 = 65.65.
    EXPECT_DOUBLE_EQ(k22.odMerceSco(1), 80);
    EXPECT_DOUBLE_EQ(k22.odMerceSco(2), 27 + 40);
    EXPECT_DOUBLE_EQ(k22.odMerceSco(3), 25.65 + 40);
    // A discount of "0" adds no step: the key keeps its undiscounted value of 50 alone.
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("10")).oiNumSconti, 1);
    // A key with fewer steps adds its last value to every later step of the document.
    EXPECT_DOUBLE_EQ(p->odTotMerceSco(1).toDouble(), 130);
    EXPECT_DOUBLE_EQ(p->odTotMerceSco(3).toDouble(), 65.65 + 50);
    // The goods total equals the last step, 65.65 + 50.
    EXPECT_EQ(p->odTotMerce, eur(115.65));
}

// Nine lines, each sent a different way by one field: cost centre, accrual period, used goods,
// kind of gift, payment discount flag, deposit, row type or missing account. The amounts differ
// from line to line, so a wrong sum tells which line went astray. Size levels are switched off so
// that the values come from the lines themselves.
TEST_P(Piede, GoodsLinesByKeyAccountAndComponent)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
    // The deposit handling is turned on with a small "s", which must count as yes.
    // DepositCountsAsGoodsWhenNotManaged leaves this setting alone and gets the opposite result.
    menu.impostaPersonale(QStringLiteral("Fatture"), QStringLiteral("GestVuotiCauz"), QStringLiteral("s"));
    inserisci("Articoli", {{"Articolo", "CASSA"}, {"Cauzione", "S"}});
    testata("Fat", 10, {{"FattDocumento", "RM"}, {"ScontoPag", "2"}});
    riga("Fat", 10, 1, "22", 1, 100, 100, {{"CentroDiCosto", "MI"}});
    riga("Fat", 10, 2, "22", 1, 50, 50, {{"CentroDiCosto", "TO"}, {"CompGiornMens", "M"},
                                          {"DataCompDa", VbDate::fromYmd(2004, 3, 1)},
                                          {"DataCompA", VbDate::fromYmd(2004, 3, 31)}});
    riga("Fat", 10, 3, "22", 1, 70, 70, {{"BeneUsato", "U1"}});
    riga("Fat", 10, 4, "22", 1, 10, 10, {{"Omaggio", "S"}});
    riga("Fat", 10, 5, "22", 1, 20, 20, {{"Omaggio", "I"}});
    riga("Fat", 10, 6, "22", 1, 5, 5, {{"Omaggio", ""}, {"FlScontoPag", "N"}});
    riga("Fat", 10, 7, "22", 1, 3, 3, {{"Articolo", "CASSA"}});
    riga("Fat", 10, 8, "22", 1, 999, 999, {{"TipoRiga", "D"}});
    riga("Fat", 10, 9, "10", 1, 40, 40, {{"GruppoVen", ""}, {"MastroVen", ""}, {"ContoVen", ""}});
    auto p = calcola("Fat", 10);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    const scIva &k = p->ogIve.ogIva(QStringLiteral("22"));
    const QString conto = QStringLiteral("04010002");
    // In this "RM" document a used item gets a VAT key of its own, the code followed by "~§" and
    // the item, so its 70 stays out of key 22.
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22~§U1")).odMerce, eur(70));
    EXPECT_EQ(k.odMerce, eur(150));  // the deposit stays out of the goods
    // With `true` the account is summed over its cost centres and periods; with `false` one cost
    // centre and one period are picked. Both goods lines are on the same account, so its sum must
    // equal the key's 150 = 100 + 50.
    EXPECT_EQ(k.odCP(conto, true, {}, {}, &ImportiIva::odMerce), k.odMerce);
    EXPECT_EQ(k.odCP(conto, false, QStringLiteral("MI"), {}, &ImportiIva::odMerce), eur(100));
    // The period's key is the letter of CompGiornMens followed by the two dates, run together
    // without a separator.
    EXPECT_EQ(k.odCP(conto, false, QStringLiteral("TO"), QStringLiteral("M01/03/200431/03/2004"), &ImportiIva::odMerce),
              eur(50));
    // Gifts marked "S" and "I" are kept in separate sums, and neither enters the goods.
    EXPECT_EQ(k.odSValOmaggioT, eur(10));
    EXPECT_EQ(k.odSValOmaggioPerSco, eur(20));
    EXPECT_EQ(k.odSVal, eur(5));
    // The deposit's 3 is in this sum although it is not in `odMerce`, so the two cannot be used
    // one for the other.
    EXPECT_EQ(k.odSValPerSco, eur(100 + 50 + 3));
    EXPECT_TRUE(p->obOmaSIvaPres);
    EXPECT_TRUE(p->obOmaTotPres);
    EXPECT_TRUE(p->ogIve.ogIva(QStringLiteral("10")).obCPEsiste(QStringLiteral("04010001")));
}

// The key must carry the descriptive fields of its TabIva row along with its rate. The memo text
// is written here first, so that it cannot be mistaken for either of the other two descriptions.
TEST_P(Piede, AVatKeyCarriesItsVatRowsDescriptionsAndType)
{
    esegui(QStringLiteral("UPDATE TabIva SET DescrMemo = 'Aliquota ordinaria' WHERE Iva = '22'"));
    testata("Fat", 13);
    riga("Fat", 13, 1, "22", 1, 100, 100);
    riga("Fat", 13, 2, "EN", 1, 10, 10);
    auto p = calcola("Fat", 13);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    const scIva &k = p->ogIve.ogIva(QStringLiteral("22"));
    EXPECT_EQ(k.osDescrizione, QStringLiteral("22"));
    EXPECT_EQ(k.osDescrLunga, QStringLiteral("IVA 22"));
    EXPECT_EQ(k.osDescrMemo, QStringLiteral("Aliquota ordinaria"));
    EXPECT_EQ(k.odAliquota, eur(22));
    EXPECT_FALSE(k.obIvaEsente);
    const scIva &e = p->ogIve.ogIva(QStringLiteral("EN"));
    EXPECT_EQ(e.osTipoIva, QStringLiteral("4"));
    // This "N" is why DocumentTotals expects no amount subject to stamp duty for code EN, while
    // code E has 300.
    EXPECT_EQ(e.osApplBolloEse, QStringLiteral("N"));
    EXPECT_TRUE(e.obIvaEsente);
}

// The same deposit article as above, but without the setting that manages deposits: its 3 now
// counts as goods. The line also names a used item, and in an "FV" document that must not split
// the VAT key.
TEST_P(Piede, DepositCountsAsGoodsWhenNotManaged)
{
    inserisci("Articoli", {{"Articolo", "CASSA"}, {"Cauzione", "S"}});
    testata("Fat", 11, {{"FattDocumento", "FV"}});
    riga("Fat", 11, 1, "22", 1, 3, 3, {{"Articolo", "CASSA"}, {"BeneUsato", "U1"}});
    auto p = calcola("Fat", 11);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odMerce, eur(3));  // no margin scheme: key 22
}

TEST_P(Piede, SizeLevelsAndTheWithholdingRun)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    testata("Fat", 12);
    riga("Fat", 12, 1, "22", 3, 10, 30);
    // The level values have a third decimal on purpose. Each 10.004 rounded by itself gives 10.00,
    // so 30 in all; added up first, they would give 30.012 and then 30.01, and the key would come
    // to 37.01.
    for (int i = 1; i <= 3; ++i)
        inserisci("FatLiv", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(12)}, {"RigLiv", int32_t(1)},
                             {"Livello1", QString::number(40 + i)}, {"Livello2", "0"}, {"Qta", 1.0},
                             {"ValUnitario", 10.0}, {"ValTotale", 10.004}});
    riga("Fat", 12, 2, "22", 1, 7, 7, {{"SoggRitAcc", "N"}});
    riga("Fat", 12, 3, "22", 1, 9, 9, {{"TipoRiga", "D"}});
    auto p = calcola("Fat", 12);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    // 30 from the levels plus 7 from the second line; the 9 of the row of type "D" is left out.
    EXPECT_EQ(p->ogIve.ogIva(QStringLiteral("22")).odMerce, eur(37.00));

    scCalcPiedeFat interno;
    interno.osTabTesta = QStringLiteral("FatTest");
    interno.osTabDett = QStringLiteral("FatDett");
    interno.osTabLiv = QStringLiteral("FatLiv");
    // The third argument asks for the withholding run, which takes just the lines subject to it:
    // the 7 marked SoggRitAcc "N" drops out and 30 is left.
    ASSERT_TRUE(interno.CalcPiedeFat(2024, 12, true, -1));
    EXPECT_EQ(interno.odTotImponibile, eur(30));
}

// One row of the table in VatOfAKey: the price mode, VAT code and value that go in, then the
// taxable amount, VAT and total expected for the key. The rows are filled by position, so a field
// added or moved here must be moved in the table too.
struct CasoIva {
    const char *nome;
    const char *prezziIvati;
    const char *codIva;
    double valore;
    double impon, impos, totale;
    bool forzato;
};

TEST_P(Piede, VatOfAKey)
{
    // In the third row 10.01 / 1.22 gives 8.20, and 22 % of that is 1.80, which adds up to 10.00.
    // The price paid must stay 10.01, so the VAT is taken as the difference, 1.81, and the key is
    // marked `obForzato`.
    const CasoIva casi[] = {
        {"net prices", "N", "22", 100, 100, 22, 122, false},
        {"VAT-inclusive prices", "S", "22", 122, 100, 22, 122, false},
        {"VAT by difference one cent off", "S", "22", 10.01, 8.20, 1.81, 10.01, true},
        {"exempt", "S", "E", 100, 100, 0, 100, false},
    };
    int32_t n = 20;
    for (const CasoIva &c : casi) {
        // The number goes up before it is used, so each case has a document of its own, from 21
        // on.
        testata("Fat", ++n, {{"PrezziIvati", c.prezziIvati}});
        riga("Fat", n, 1, c.codIva, 1, c.valore, c.valore);
        auto p = calcola("Fat", n);
        ASSERT_TRUE(p->obRiuscito()) << c.nome << p->osErrori.toStdString();
        const scIva &k = p->ogIve.ogIva(QString::fromLatin1(c.codIva));
        EXPECT_EQ(k.odImpon, eur(c.impon)) << c.nome;
        EXPECT_EQ(k.odImpos, eur(c.impos)) << c.nome;
        EXPECT_EQ(k.odTotImpoImpos, eur(c.totale)) << c.nome;
        EXPECT_EQ(k.obForzato, c.forzato) << c.nome;
        // The document has a single key, so its VAT total must be that key's.
        EXPECT_EQ(p->odTotIva, eur(c.impos)) << c.nome;
    }
}

TEST_P(Piede, RoundingDifferenceGoesToTheLastAccount)
{
    // 333.35 and 666.65 at 10 %: the accounts' VAT 33.34 + 66.67 exceeds the key's 100.00.
    testata("Fat", 30);
    riga("Fat", 30, 1, "10", 1, 333.35, 333.35, {{"ContoVen", "0001"}});
    riga("Fat", 30, 2, "10", 1, 666.65, 666.65, {{"ContoVen", "0002"}, {"CentroDiCosto", "A"}});
    // A line of zero puts cost centre B last in the account, to show whether the missing cent is
    // taken from a centre that has no amount.
    riga("Fat", 30, 3, "10", 1, 0, 0, {{"ContoVen", "0002"}, {"CentroDiCosto", "B"}});
    auto p = calcola("Fat", 30);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    const scIva &k = p->ogIve.ogIva(QStringLiteral("10"));
    EXPECT_EQ(k.odImpos, eur(100));
    EXPECT_EQ(k.odCP(QStringLiteral("04010001"), true, {}, {}, &ImportiIva::odImpos), eur(33.34));
    // 66.67 less the cent in excess, so that 33.34 + 66.66 makes the key's 100.00 again.
    EXPECT_EQ(k.odCP(QStringLiteral("04010002"), true, {}, {}, &ImportiIva::odImpos), eur(66.66));
    // The correction goes down to the cost centre as well: A bears the cent and B stays at zero,
    // so the centres still add up to their account.
    EXPECT_EQ(k.odCP(QStringLiteral("04010002"), false, QStringLiteral("A"), {}, &ImportiIva::odImpos), eur(66.66));
    EXPECT_EQ(k.odCP(QStringLiteral("04010002"), false, QStringLiteral("B"), {}, &ImportiIva::odImpos), Currency{});
}

// Goods, taxable, exempt and VAT totals are checked together because they must agree: in the first
// case 1000 + 300 exempt + 220 of VAT makes 1520. The second differs from it just in the exempt
// code, and so in the stamp duty base alone. The third gives the value with VAT inside, 1220, and
// must come back to 1000 of goods.
TEST_P(Piede, DocumentTotals)
{
    struct Caso {
        const char *nome;
        const char *prezziIvati;
        const char *esente;
        double netto22;
        double merce, imponibile, esenti, esentiBollo, iva, fattura;
    };
    const Caso casi[] = {
        {"net prices with an exempt key", "N", "E", 1000, 1300, 1000, 300, 300, 220, 1520},
        {"exempt key without stamp", "N", "EN", 1000, 1300, 1000, 300, 0, 220, 1520},
        {"VAT-inclusive prices", "S", nullptr, 1220, 1000, 1000, 0, 0, 220, 1220},
    };
    int32_t n = 40;
    for (const Caso &c : casi) {
        testata("Fat", ++n, {{"PrezziIvati", c.prezziIvati}});
        riga("Fat", n, 1, "22", 1, c.netto22, c.netto22);
        // A null code means the case has no exempt line.
        if (c.esente)
            riga("Fat", n, 2, c.esente, 1, 300, 300);
        auto p = calcola("Fat", n);
        ASSERT_TRUE(p->obRiuscito()) << c.nome << p->osErrori.toStdString();
        EXPECT_EQ(p->odTotMerce, eur(c.merce)) << c.nome;
        EXPECT_EQ(p->odTotImponibile, eur(c.imponibile)) << c.nome;
        EXPECT_EQ(p->odTotEsente, eur(c.esenti)) << c.nome;
        EXPECT_EQ(p->odTotEsenteAppBol, eur(c.esentiBollo)) << c.nome;
        EXPECT_EQ(p->odTotIva, eur(c.iva)) << c.nome;
        EXPECT_EQ(p->odTotFattura, eur(c.fattura)) << c.nome;
        // These headers have no allowance, advance or withholding tax, so the amount to pay is the
        // whole invoice.
        EXPECT_EQ(p->odTotPagare, eur(c.fattura)) << c.nome;
    }
}

TEST_P(Piede, GiftsAndAmountToPay)
{
    testata("Fat", 50, {{"Abbuono", 0.2}, {"Acconto", 200.0}, {"PercRitAcc", 10.0}});
    riga("Fat", 50, 1, "22", 1, 1000, 1000);
    auto p = calcola("Fat", 50);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    EXPECT_EQ(p->odTotFattura, eur(1220));
    EXPECT_EQ(p->odRitAcc, eur(100));
    // 1220 less the allowance of 0.20, the advance of 200 and the withholding tax of 100, which is
    // 10 % of the taxable 1000 and not of the total with VAT.
    EXPECT_EQ(p->odTotPagare, eur(919.80));

    testata("Fat", 51);
    riga("Fat", 51, 1, "22", 1, 1000, 1000);
    riga("Fat", 51, 2, "22", 1, 50, 50, {{"Omaggio", "I"}});
    riga("Fat", 51, 3, "22", 1, 100, 100, {{"Omaggio", "S"}});
    riga("Fat", 51, 4, "E", 1, 30, 30, {{"Omaggio", "I"}});
    p = calcola("Fat", 51);
    ASSERT_TRUE(p->obRiuscito()) << p->osErrori.toStdString();
    // A gift marked "S" counts with its VAT, 100 + 22, while one marked "I" counts without it: the
    // 11 of VAT on the 50 stays to be paid.
    EXPECT_EQ(p->odTotOmaggi, eur(50 + 122 + 30));
    EXPECT_EQ(p->odTotOmaggiNoIva, eur(50 + 100 + 30));
    // Of the gifts marked "I" this takes the taxable one: the exempt 30 is not in it, nor is the
    // "S" gift.
    EXPECT_EQ(p->odTotImpOmaggi, eur(50));
    // Gifts stay in the taxable amount, 1000 + 50 + 100, and come off at the end, from the amount
    // to pay.
    EXPECT_EQ(p->odTotImponibile, eur(1150));
    EXPECT_EQ(p->odTotPagare, p->odTotFattura - eur(202));
}

// The tests above are TEST_P patterns, which gtest runs just for the parameters their suite is
// instantiated with.
ORV_SU_OGNI_MOTORE(Piede);

}  // namespace
