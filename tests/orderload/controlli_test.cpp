// The code checks of header, detail, charge and level records on both engines: missing codes
// reported one by one, translations through TabTrascod written back in the load pass.
#include "fixture_caricamento.h"

namespace {

// Seeds a small set of code tables for each test, so that a record can be read against known rows.
// Tests build a record as text with RigaT, RigaD, RigaS or RigaL, pass it to Leggi with true for
// the check pass or false for the load pass, then look at the messages shown and at the fields
// left in the reader. The expected values in the tests depend on the rows inserted here, so
// changing a seed row changes what several tests prove.
class ControlliTest : public DbCaricamento {
protected:
    void SetUp() override
    {
        DbCaricamento::SetUp();
        // A skip raised inside the base SetUp only returns from that function, so it has to be
        // tested here before the tables are filled.
        if (IsSkipped())
            return;
        // The second column comes back as the header's PrezzoOrd: OV gives L and OX gives N.
        righe(QStringLiteral("FattDocumenti"), QStringLiteral("FattDocumento, PrezzoDDT"), {"'OV', 'L'", "'OX', 'N'"});
        // Two customers that differ in how an external code reaches them: 0003 carries EXT9 in its
        // own row, 0004 has none and is reached only through the CLI77 row of TabTrascod. The two
        // accounts of kind M serve as sales accounts.
        righe(QStringLiteral("PianoConti"), QStringLiteral("Gruppo, Mastro, Conto, Tipo, RagOrd, CodTrascodifica"),
              {"'01', '02', '0003', 'C', 'R1', 'EXT9'", "'01', '02', '0004', 'C', 'R2', ''",
               "'04', '01', '0001', 'M', '', ''", "'04', '01', '0002', 'M', '', ''"});
        righe(QStringLiteral("Tabiva"), QStringLiteral("Iva"), {"'20'", "'4'"});
        righe(QStringLiteral("Listini"), QStringLiteral("Listino"), {"'L1'"});
        righe(QStringLiteral("Monete"), QStringLiteral("Moneta"), {"'Euro'"});
        righe(QStringLiteral("Pagamenti"), QStringLiteral("Pagamento"), {"'RB30'"});
        righe(QStringLiteral("Banche"), QStringLiteral("Banca"), {"'B1'"});
        righe(QStringLiteral("Magazzini"), QStringLiteral("Magazzino"), {"'M1'"});
        righe(QStringLiteral("Agenti"), QStringLiteral("Agente"), {"'AG1'", "'AG2'"});
        righe(QStringLiteral("Rese"), QStringLiteral("Resa"), {"'FR'"});
        righe(QStringLiteral("Trasporti"), QStringLiteral("Trasporto"), {"'V'"});
        righe(QStringLiteral("Vettori"), QStringLiteral("Vettore"), {"'VT'"});
        righe(QStringLiteral("Lingue"), QStringLiteral("Lingua"), {"'IT'"});
        righe(QStringLiteral("CentriDiCosto"), QStringLiteral("CentroDiCosto"), {"'CC1'"});
        righe(QStringLiteral("ArtUnitaMisura"), QStringLiteral("ArtUM"), {"'PZ'"});
        righe(QStringLiteral("Spese"), QStringLiteral("Spesa"), {"'TR'", "'IM'"});
        // A1 has two level groups and its own sales account; A2 has one group and no account, so
        // its account has to come from elsewhere.
        righe(QStringLiteral("Articoli"),
              QStringLiteral("Articolo, LivGruppo1, LivGruppo2, GruppoMerVen, MastroMerVen, ContoMerVen"),
              {"'A1', 'TG', 'CO', '04', '01', '0002'", "'A2', 'TG', '', NULL, NULL, NULL",
               "'ArticoliFor', '', '', NULL, NULL, NULL"});
        // S and M belong to the first group of both A1 and A2; ROSSO belongs to CO, which only A1
        // has, as its second group.
        righe(QStringLiteral("LivComp"), QStringLiteral("LivGruppo, Livello"),
              {"'TG', 'S'", "'TG', 'M'", "'CO', 'ROSSO'"});
        // A customer's translation fills all three CodInt columns (group, mastro, conto); the
        // other tables need only the first.
        righe(QStringLiteral("TabTrascod"), QStringLiteral("Tabella, CodExt, CodInt1, CodInt2, CodInt3"),
              {"'PianoConti', 'CLI77', '01', '02', '0004'", "'Tabiva', '22', '20', NULL, NULL",
               "'Agenti', 'X2', 'AG2', NULL, NULL", "'FattDocumenti', 'ORD', 'OX', NULL, NULL",
               "'Articoli', 'EXTART', 'A1', NULL, NULL", "'Spese', 'TRASP', 'TR', NULL, NULL",
               "'ArtUnitaMisura', 'NR', 'PZ', NULL, NULL"});
    }
    QString testo(const DatiRecordOrd &d, int c) { return d.testo(c); }
    QString tuttiMessaggi() const { return messaggi.testi().join(QLatin1Char('|')); }
};

// A header whose every code has a row in the seeded tables, so that a test changing one field
// knows which message to expect. PrezzoOrd and RagOrd are left out on purpose: they must be filled
// by the lookups.
std::map<int, QString> TestataCompleta()
{
    return {{CampoT::Fattdocumento, "OV"}, {CampoT::GruppoCli, "01"}, {CampoT::MastroCli, "02"},
            {CampoT::ContoCli, "0003"}, {CampoT::Tipo, "C"}, {CampoT::Iva, "20"}, {CampoT::Listino, "L1"},
            {CampoT::Moneta, "Euro"}, {CampoT::Pagamento, "RB30"}, {CampoT::Banca, "B1"},
            {CampoT::MagazzProv, "M1"}, {CampoT::Agente1, "AG1"}, {CampoT::Agente2, "AG2"}, {CampoT::Resa, "FR"},
            {CampoT::Trasporto, "V"}, {CampoT::Vettore, "VT"}, {CampoT::Lingua, "IT"},
            {CampoT::CentroDiCosto, "CC1"}};
}

// Both places are filled by one arg call with two values. The table name is the one the message
// prints, which for accounts is written Pianoconti, unlike the table name used in the seed.
const QString kErr = QStringLiteral("Errore: il codice %1 non esiste nella tabella %2 del Database: Il file non può "
                                    "essere caricato");

// The messages are not cleared between the three reads, so the last check covers them all.
TEST_P(ControlliTest, HeaderWithEveryCodePresent)
{
    EXPECT_TRUE(Leggi(l(), RigaT(TestataCompleta()), true)) << tuttiMessaggi().toStdString();
    EXPECT_TRUE(Leggi(l(), RigaT(TestataCompleta()), false)) << tuttiMessaggi().toStdString();
    EXPECT_EQ(testo(l().DatiTestata, CampoT::PrezzoOrd), QStringLiteral("L")) << "from the document type";
    EXPECT_EQ(testo(l().DatiTestata, CampoT::RagOrd), QStringLiteral("R1")) << "from the customer";
    EXPECT_TRUE(Leggi(l(), RigaT({}), true)) << "no code at all: nothing to look up";
    EXPECT_TRUE(messaggi.testi().isEmpty());
}

// A wrong code does not stop the checks: VAT, second agent and cost centre are all reported from
// one read, in that order, while the valid codes between them give no message.
TEST_P(ControlliTest, HeaderReportsEachMissingCodeInOrder)
{
    auto campi = TestataCompleta();
    campi[CampoT::Iva] = QStringLiteral("99");
    campi[CampoT::Agente2] = QStringLiteral("AGX");
    campi[CampoT::CentroDiCosto] = QStringLiteral("CCX");
    EXPECT_FALSE(Leggi(l(), RigaT(campi), true));
    EXPECT_EQ(messaggi.testi(), QStringList({kErr.arg(QStringLiteral("99"), QStringLiteral("Tabiva")),
                                             kErr.arg(QStringLiteral("AGX"), QStringLiteral("Agenti")),
                                             kErr.arg(QStringLiteral("CCX"), QStringLiteral("CentriDiCosto"))}));
    // A customer given with another kind is not the same account.
    messaggi.azzera();
    campi = TestataCompleta();
    // 01-02-0003 exists with kind C only, so asking for kind F finds nothing. The message joins
    // the three parts of the account and leaves the kind out.
    campi[CampoT::Tipo] = QStringLiteral("F");
    EXPECT_FALSE(Leggi(l(), RigaT(campi), true));
    EXPECT_EQ(messaggi.testi(), QStringList{kErr.arg(QStringLiteral("01-02-0003"), QStringLiteral("Pianoconti"))});
}

// With no group, mastro or conto there is no account code to print, so the message names the kind
// instead.
TEST_P(ControlliTest, CustomerGivenOnlyByItsKindIsReported)
{
    EXPECT_FALSE(Leggi(l(), RigaT({{CampoT::Tipo, QStringLiteral("Z")}}), true));
    EXPECT_EQ(messaggi.testi(), QStringList{kErr.arg(QStringLiteral("(Tipo Z)"), QStringLiteral("Pianoconti"))});
    messaggi.azzera();
    // The load pass refuses such a customer too, and the valid VAT code beside it adds no second
    // message.
    EXPECT_FALSE(Leggi(l(), RigaT({{CampoT::Tipo, QStringLiteral("Z")}, {CampoT::Iva, QStringLiteral("20")}}), false));
    EXPECT_EQ(messaggi.testi().size(), 1);
}

// An external customer arrives in the conto field alone, and the load pass must write back group,
// mastro, conto, kind and RagOrd. CLI77 goes through TabTrascod to 01-02-0004; EXT9 has no row
// there and is found by CodTrascodifica as 01-02-0003, even when the list does not name
// PianoConti. A table left out of the list keeps its code as read: X2 stays X2 in the third case
// and 22 stays 22 in the fourth, and the load pass still succeeds.
TEST_P(ControlliTest, ExternalCustomerAndCodesAreTranslatedInTheLoadPass)
{
    struct Caso {
        const char *nome;
        const char *lista;
        const char *cliente;
        const char *conto;
        const char *ragOrd;
        const char *iva;
        const char *agente2;
        const char *documento;
    } casi[] = {
        {"every table", "", "CLI77", "0004", "R2", "20", "AG2", "OX"},
        {"through CodTrascodifica", "", "EXT9", "0003", "R1", "20", "AG2", "OX"},
        {"list naming Tabiva", "Tabiva;FattDocumenti", "EXT9", "0003", "R1", "20", "X2", "OX"},
        {"list naming Agenti", "Agenti;PianoConti;FattDocumenti", "CLI77", "0004", "R2", "22", "AG2", "OX"},
    };
    for (const Caso &c : casi) {
        // The reader is the same for all cases, so each one must set its own list or it would run
        // with the previous one.
        l().ImpostaTabTrascod(QString::fromLatin1(c.lista));
        auto campi = TestataCompleta();
        // Group, mastro and kind must be absent, or the conto would not stand alone as an external
        // code.
        campi.erase(CampoT::GruppoCli);
        campi.erase(CampoT::MastroCli);
        campi.erase(CampoT::Tipo);
        campi[CampoT::ContoCli] = QString::fromLatin1(c.cliente);
        campi[CampoT::Iva] = QStringLiteral("22");
        campi[CampoT::Agente2] = QStringLiteral("X2");
        campi[CampoT::Fattdocumento] = QStringLiteral("ORD");
        messaggi.azzera();
        const bool letto = Leggi(l(), RigaT(campi), false);
        EXPECT_TRUE(letto) << c.nome << ": " << tuttiMessaggi().toStdString();
        const DatiRecordOrd &t = l().DatiTestata;
        EXPECT_EQ(testo(t, CampoT::GruppoCli), QStringLiteral("01")) << c.nome;
        EXPECT_EQ(testo(t, CampoT::ContoCli), QString::fromLatin1(c.conto)) << c.nome;
        EXPECT_EQ(testo(t, CampoT::Tipo), QStringLiteral("C")) << c.nome;
        EXPECT_EQ(testo(t, CampoT::RagOrd), QString::fromLatin1(c.ragOrd)) << c.nome;
        EXPECT_EQ(testo(t, CampoT::Iva), QString::fromLatin1(c.iva)) << c.nome;
        EXPECT_EQ(testo(t, CampoT::Agente2), QString::fromLatin1(c.agente2)) << c.nome;
        EXPECT_EQ(testo(t, CampoT::Fattdocumento), QString::fromLatin1(c.documento)) << c.nome;
        // N belongs to OX, not to the ORD that was read, so the price type has to be looked up
        // after the document type is translated.
        EXPECT_EQ(testo(t, CampoT::PrezzoOrd), QStringLiteral("N")) << c.nome;
        EXPECT_EQ(testo(t, CampoT::Agente1), QStringLiteral("AG1")) << c.nome;
    }
}

// A name in the list counts only when it matches whole, whatever its case: ArticoliFor does not
// switch on Articoli. The list is kept with a separator at both ends, so its first and last names
// are delimited like the others.
TEST_P(ControlliTest, TranslationListMatchesWholeNames)
{
    l().ImpostaTabTrascod(QStringLiteral("ArticoliFor;TabivaX"));
    EXPECT_FALSE(l().TraduzioneAttiva(QStringLiteral("Articoli")));
    EXPECT_FALSE(l().TraduzioneAttiva(QStringLiteral("Tabiva")));
    EXPECT_TRUE(l().TraduzioneAttiva(QStringLiteral("articolifor")));
    EXPECT_EQ(l().TabTrascod(), QStringLiteral(";ArticoliFor;TabivaX;"));
    EXPECT_FALSE(Leggi(l(), RigaD({{2, "A"}, {CampoD::Articolo, "EXTART"}}), true))
        << "an external article code is not translated when the list names only a longer name";
    // Clearing the list does not switch translation off: with no names given, it is active for
    // Articoli again.
    l().ImpostaTabTrascod(QString());
    EXPECT_TRUE(l().TraduzioneAttiva(QStringLiteral("Articoli")));
}

// Where a line's sales account comes from. An external code on the line wins over the article's
// own account (CLI77 gives 01-02-0004 although A1 has 04-01-0002), and the article's account wins
// over the company default set here, which A2 falls back on. The unit NR passes the check pass
// only because it translates to PZ.
TEST_P(ControlliTest, DetailTakesArticleLevelsAndSalesAccount)
{
    menu.impostaParam(QStringLiteral("CauCon.GruppoVen"), Variant(QStringLiteral("04")));
    menu.impostaParam(QStringLiteral("CauCon.MastroVen"), Variant(QStringLiteral("01")));
    menu.impostaParam(QStringLiteral("CauCon.ContoVen"), Variant(QStringLiteral("0001")));
    struct Caso {
        const char *nome;
        std::map<int, QString> campi;
        const char *articolo, *gruppo, *conto, *livGruppo1, *livGruppo2;
    } casi[] = {
        {"article's own account", {{2, "A"}, {CampoD::Articolo, "A1"}, {CampoD::UM, "NR"}}, "A1", "04", "0002", "TG", "CO"},
        {"company default", {{2, "A"}, {CampoD::Articolo, "A2"}}, "A2", "04", "0001", "TG", ""},
        {"external account first", {{2, "A"}, {CampoD::Articolo, "EXTART"}, {CampoD::ContoVen, "CLI77"}}, "A1", "01", "0004", "TG", "CO"},
        {"account of the line", {{2, "A"}, {CampoD::Articolo, "A2"}, {24, "04"}, {25, "01"}, {26, "0001"}}, "A2", "04", "0001", "TG", ""},
    };
    for (const Caso &c : casi) {
        messaggi.azzera();
        // The check pass must accept the line as well; the values compared below are those left by
        // the load pass.
        ASSERT_TRUE(Leggi(l(), RigaD(c.campi), true)) << c.nome << tuttiMessaggi().toStdString();
        ASSERT_TRUE(Leggi(l(), RigaD(c.campi), false)) << c.nome << tuttiMessaggi().toStdString();
        const DatiRecordOrd &d = l().DatiDettaglio;
        EXPECT_EQ(testo(d, CampoD::Articolo), QString::fromLatin1(c.articolo)) << c.nome;
        EXPECT_EQ(testo(d, CampoD::GruppoVen), QString::fromLatin1(c.gruppo)) << c.nome;
        EXPECT_EQ(testo(d, CampoD::ContoVen), QString::fromLatin1(c.conto)) << c.nome;
        EXPECT_EQ(d.LivGruppo1, QString::fromLatin1(c.livGruppo1)) << c.nome;
        EXPECT_EQ(d.LivGruppo2, QString::fromLatin1(c.livGruppo2)) << c.nome;
    }
}

// The account is reported before the article and the unit, and the valid cost centre gives no
// message. Fields 24, 25 and 26 are the three parts of the account, joined as 09-09-0009.
TEST_P(ControlliTest, DetailReportsMissingCodes)
{
    EXPECT_FALSE(Leggi(l(), RigaD({{2, "A"}, {CampoD::Articolo, "A9"}, {CampoD::UM, "KG"}, {24, "09"}, {25, "09"},
                                   {26, "0009"}, {CampoD::CentroDiCosto, "CC1"}}),
                       true));
    EXPECT_EQ(messaggi.testi(), QStringList({kErr.arg(QStringLiteral("09-09-0009"), QStringLiteral("Pianoconti")),
                                             kErr.arg(QStringLiteral("A9"), QStringLiteral("Articoli")),
                                             kErr.arg(QStringLiteral("KG"), QStringLiteral("ArtUnitaMisura"))}));
}

// A code already found missing must be reported again for each record that uses it, not only the
// first time. NR is translated, so A9 is the only missing code of the line.
TEST_P(ControlliTest, CodesAreAnsweredAgainWithinAFileAndAfreshForTheNext)
{
    const QString riga = RigaD({{2, "A"}, {CampoD::Articolo, "A9"}, {CampoD::UM, "NR"}});
    for (int volta = 1; volta <= 2; ++volta) {
        messaggi.azzera();
        EXPECT_FALSE(Leggi(l(), riga, true)) << volta;
        EXPECT_EQ(messaggi.testi(), QStringList{kErr.arg(QStringLiteral("A9"), QStringLiteral("Articoli"))})
            << "every record reports its own missing codes, read " << volta;
    }
    righe(QStringLiteral("Articoli"), QStringLiteral("Articolo, LivGruppo1, LivGruppo2"), {"'A9', 'CO', ''"});
    // Called after A9 has been inserted: the reader has already answered that A9 is missing, and
    // the new file must not inherit that answer.
    l().IniziaFile();
    messaggi.azzera();
    EXPECT_TRUE(Leggi(l(), riga, true)) << "a new file looks its codes up afresh: " << tuttiMessaggi().toStdString();
    ASSERT_TRUE(Leggi(l(), riga, false));
    EXPECT_EQ(testo(l().DatiDettaglio, CampoD::UM), QStringLiteral("PZ"));
    EXPECT_EQ(l().DatiDettaglio.LivGruppo1, QStringLiteral("CO"));
}

// A level record carries no article, so it is judged by the groups of the detail read just before
// it. With A1, S must be in TG and the second level in CO; A2 has no second group, so its second
// level may be any text. A line with no article accepts no level, not even S and ROSSO. When the
// account is missing the detail fails, but its article's groups are still taken, so M passes.
TEST_P(ControlliTest, LevelsAreJudgedByTheLineOwnArticle)
{
    struct Caso {
        const char *nome;
        std::map<int, QString> dettaglio;
        const char *liv1, *liv2;
        bool ok;
    } casi[] = {
        {"both levels", {{2, "A"}, {CampoD::Articolo, "A1"}}, "S", "ROSSO", true},
        {"second level missing", {{2, "A"}, {CampoD::Articolo, "A1"}}, "S", "BLU", false},
        {"first level missing", {{2, "A"}, {CampoD::Articolo, "A1"}}, "XL", "ROSSO", false},
        {"one group only", {{2, "A"}, {CampoD::Articolo, "A2"}}, "M", "anything", true},
        {"line without article", {{2, "D"}, {5, "testo"}}, "S", "ROSSO", false},
        {"account missing before the article", {{2, "A"}, {CampoD::Articolo, "A2"}, {24, "09"}, {25, "09"}, {26, "9"}}, "M", "", true},
    };
    for (const Caso &c : casi) {
        // An article with two groups read before, so that a leftover would pass.
        ASSERT_TRUE(Leggi(l(), RigaD({{2, "A"}, {CampoD::Articolo, "A1"}}), true));
        // The result is ignored because the last case's detail is meant to fail; its message is
        // cleared next so that only the level's own message is compared.
        Leggi(l(), RigaD(c.dettaglio), true);
        messaggi.azzera();
        EXPECT_EQ(Leggi(l(), RigaL({{1, QString::fromLatin1(c.liv1)}, {2, QString::fromLatin1(c.liv2)}}), true), c.ok)
            << c.nome;
        if (!c.ok) {
            // One message names both levels, whichever of the two is missing.
            EXPECT_EQ(messaggi.testi(), QStringList{QStringLiteral("Livello %1-%2 inesistente")
                                                        .arg(QString::fromLatin1(c.liv1), QString::fromLatin1(c.liv2))})
                << c.nome;
        }
        EXPECT_TRUE(Leggi(l(), RigaL({{1, "nessuno"}}), false)) << "the load pass does not look levels up";
    }
}

// An empty charge has nothing to look up and passes; otherwise the charge code and its VAT code
// are checked separately and both are reported.
TEST_P(ControlliTest, ChargeCodes)
{
    EXPECT_TRUE(Leggi(l(), RigaS({}), true));
    EXPECT_FALSE(Leggi(l(), RigaS({{1, "XX"}, {2, "99"}}), true));
    EXPECT_EQ(messaggi.testi(), QStringList({kErr.arg(QStringLiteral("XX"), QStringLiteral("Spese")),
                                             kErr.arg(QStringLiteral("99"), QStringLiteral("Tabiva"))}));
    l().ImpostaTabTrascod(QStringLiteral("Spese"));
    ASSERT_TRUE(Leggi(l(), RigaS({{1, "TRASP"}, {2, "22"}}), false));
    EXPECT_EQ(l().DatiSpesa.testo(CampoS::Spesa), QStringLiteral("TR"));
    EXPECT_EQ(l().DatiSpesa.testo(CampoS::Iva), QStringLiteral("22")) << "VAT is not in the list: written as read";
    l().ImpostaTabTrascod(QString());
    ASSERT_TRUE(Leggi(l(), RigaS({{2, "22"}}), false));
    EXPECT_EQ(l().DatiSpesa.testo(CampoS::Iva), QStringLiteral("20"));
    // The previous record had left TR here, so an absent field must come out empty and not keep
    // the earlier value.
    EXPECT_EQ(l().DatiSpesa.testo(CampoS::Spesa), QString());
}

// Calls the two lookups directly on header fields set by hand, with no record read first.
TEST_P(ControlliTest, HeaderLookupsOfTheWriter)
{
    l().DatiTestata[CampoT::Fattdocumento] = Variant(QStringLiteral("OX"));
    l().DatiTestata[CampoT::ContoCli] = Variant(QStringLiteral("EXT9"));
    QString g, m, c, t;
    l().LeggiContoTras(g, m, c, t);
    EXPECT_EQ(QStringList({g, m, c, t}), QStringList({"01", "02", "0003", "C"}));
    EXPECT_EQ(l().LeggiPrezzoOrd().text(), QStringLiteral("N"));
    // The quotes must be compared as part of the code. Taken as SQL, this text would make the
    // condition true for every row and return some customer.
    l().DatiTestata[CampoT::ContoCli] = Variant(QStringLiteral("x' OR '1'='1"));
    l().DatiTestata[CampoT::Fattdocumento] = Variant(QStringLiteral("nessuno"));
    l().LeggiContoTras(g, m, c, t);
    // The four variables still hold the customer found above, so the blanks show that a lookup
    // with no match clears them.
    EXPECT_EQ(QStringList({g, m, c, t}), QStringList({"", "", "", ""}));
    EXPECT_EQ(l().LeggiPrezzoOrd().text(), QString());
}

// A failed query is not the same as a missing code: the text starts with "Errore(" and not
// "Errore: ", and it is shown once although the header names two agents.
TEST_P(ControlliTest, DatabaseErrorsAreShownAndFailTheRecord)
{
    esegui(QStringLiteral("DROP TABLE Agenti"));
    EXPECT_FALSE(Leggi(l(), RigaT(TestataCompleta()), true));
    ASSERT_EQ(messaggi.testi().size(), 1);
    EXPECT_TRUE(messaggi.testi()[0].startsWith(QStringLiteral("Errore("))) << messaggi.testi()[0].toStdString();
}

// Supplies the engines as parameters; without it the TEST_P bodies above would have nothing to run
// with.
ORV_CARICAMENTO_SU_OGNI_MOTORE(ControlliTest);

}  // namespace
