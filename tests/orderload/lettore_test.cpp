// The record reader over lines written for the purpose: every record type, short records,
// empty fields, notes, absent dates, values carrying quotes and marker-like texts.
#include "fixture_caricamento.h"

#include "orderload/campi_riga.h"
#include "platform/utillib.h"

namespace {

// Adds to the base fixture the codes that the records below refer to. A lookup that fails makes
// the whole record fail, so a new test line needs its codes either here or in the test itself.
class LettoreTest : public DbCaricamento {
protected:
    void SetUp() override
    {
        DbCaricamento::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before rows are written to a database that may not be open.
        if (IsSkipped())
            return;
        righe(QStringLiteral("FattDocumenti"), QStringLiteral("FattDocumento, PrezzoDDT"), {"'OV', 'L'"});
        // 01-02-0003 is the customer of the header test; 04-01-0001 is the account that the
        // company default points to in the test of the valued line.
        righe(QStringLiteral("PianoConti"), QStringLiteral("Gruppo, Mastro, Conto, Tipo, RagOrd, CodTrascodifica"),
              {"'01', '02', '0003', 'C', 'R1', 'EXT9'", "'04', '01', '0001', 'M', '', ''"});
        righe(QStringLiteral("Tabiva"), QStringLiteral("Iva"), {"'20'", "'4'"});
        // A1 carries level group TG, and XL below is a level of that group: an L line with XL is
        // accepted after a D line for A1.
        righe(QStringLiteral("Articoli"), QStringLiteral("Articolo, LivGruppo1, LivGruppo2"), {"'A1', 'TG', ''"});
        righe(QStringLiteral("ArtUnitaMisura"), QStringLiteral("ArtUM"), {"'PZ'"});
        righe(QStringLiteral("Spese"), QStringLiteral("Spesa"), {"'TR'"});
        righe(QStringLiteral("LivComp"), QStringLiteral("LivGruppo, Livello"), {"'TG', 'XL'"});
    }
};

// Reads one full header and checks the type each kind of field gets, the list of codes to look up
// and the panel texts. Fields not given in the map are empty, which is how the empty cases (40,
// 68, DataDoc) are covered.
TEST_P(LettoreTest, HeaderFieldsAreReadByTheirKind)
{
    QString resto;
    const QString riga = RigaT({{CampoT::DataRif, QStringLiteral("15/03/2024")},
                                {CampoT::Fattdocumento, QStringLiteral("OV")},
                                {CampoT::NumDoc, QStringLiteral("125")},
                                {CampoT::GruppoCli, QStringLiteral("01")},
                                {CampoT::MastroCli, QStringLiteral("02")},
                                {CampoT::ContoCli, QStringLiteral("0003")},
                                {CampoT::Tipo, QStringLiteral("C")},
                                {10, QStringLiteral("  Rossi \"Srl\"; 'Ca' ")},
                                {CampoT::Iva, QStringLiteral("20")},
                                {CampoT::Cambio, QStringLiteral("1936.27")},
                                {39, QStringLiteral("2,5")},
                                {CampoT::Nota, QString::fromUtf8("prima~§seconda")},
                                {CampoT::DataCons, QStringLiteral("01/01/100")},
                                {90, QStringLiteral("7")},
                                {91, QStringLiteral("70000")}},
                               {QStringLiteral("x1"), QStringLiteral("x2")});
    ASSERT_TRUE(Leggi(l(), riga, true, &resto)) << messaggi.testi().join(QLatin1Char('|')).toStdString();
    const DatiRecordOrd &t = l().DatiTestata;
    EXPECT_EQ(t[CampoT::DataRif].toDate(), VbDate::fromYmd(2024, 3, 15));
    EXPECT_EQ(t[CampoT::NumDoc].type(), VarType::Long);
    EXPECT_EQ(t[CampoT::NumDoc].toLong(), 125);
    // Blanks around a text are dropped, while the quotes, apostrophes and semicolon inside it are
    // kept as they came.
    EXPECT_EQ(t.testo(10), QStringLiteral("Rossi \"Srl\"; 'Ca'"));
    // Both decimal signs are read: 1936.27 with a point here and 2,5 with a comma in field 39.
    EXPECT_DOUBLE_EQ(t[CampoT::Cambio].toDouble(), 1936.27);
    EXPECT_DOUBLE_EQ(t[39].toDouble(), 2.5);
    EXPECT_TRUE(t[40].isNull()) << "an empty number-or-empty field is Null";
    EXPECT_EQ(t[68].type(), VarType::Double) << "an empty number is 0";
    EXPECT_EQ(t.testo(CampoT::Nota), QString::fromUtf8("prima~§seconda")) << "the writer turns ~§ into a line break";
    // A date given as 01/01/100 and an empty date field both end up as the same "no date" value,
    // so later code has one case to test.
    EXPECT_EQ(t[CampoT::DataCons].toDate(), VbDate::noDate());
    EXPECT_EQ(t[CampoT::DataDoc].toDate(), VbDate::noDate());
    // Field 90 is a 16-bit Integer, but field 91 must be wider: its 70000 is past 32767.
    EXPECT_EQ(t[90].type(), VarType::Integer);
    EXPECT_EQ(t[91].toLong(), 70000);
    EXPECT_EQ(resto, QStringLiteral("x1\tx2")) << "what follows the fixed fields is left for the extra columns";

    // Each entry pairs a table with the code to be found there. Entry 1 is the document type,
    // entry 2 the account, entry 3 the VAT code.
    EXPECT_EQ(l().TabCodTestata[1].tabella, QStringLiteral("FattDocumenti"));
    EXPECT_EQ(l().TabCodTestata[1].codice, QStringLiteral("OV"));
    EXPECT_EQ(l().TabCodTestata[2].tabella, QStringLiteral("Pianoconti"));
    // The three account fields 01, 02 and 0003 are joined with dashes into one code, the form the
    // panel shows too.
    EXPECT_EQ(l().TabCodTestata[2].codice, QStringLiteral("01-02-0003"));
    EXPECT_EQ(l().TabCodTestata[3].codice, QStringLiteral("20"));
    EXPECT_EQ(l().TabCodTestata[11].tabella, QString()) << "entry 11 is never filled";

    EXPECT_EQ(l().Pannello.LabTSDL, QStringLiteral("Testata"));
    EXPECT_EQ(l().Pannello.labDet1, QStringLiteral("15/03/2024"));
    EXPECT_EQ(l().Pannello.LabTit2, QStringLiteral("Cliente: "));
    EXPECT_EQ(l().Pannello.LabDet2, QStringLiteral("01-02-0003"));
    EXPECT_TRUE(messaggi.testi().isEmpty());
}

// A line may stop after any field; what is missing reads as if it were empty, so texts are empty,
// number-or-empty fields are Null and whole numbers are 0. The lower-case t also shows that the
// record type is matched without regard to case.
TEST_P(LettoreTest, ShortRecordsReadTheirMissingFieldsEmpty)
{
    int avvisi = 0;
    // The callback is counted to show that one record read gives one panel refresh.
    l().PannelloAggiornato = [&] { ++avvisi; };
    QString resto;
    ASSERT_TRUE(Leggi(l(), QStringLiteral("t\t01/02/2024\tOV"), true, &resto));
    const DatiRecordOrd &t = l().DatiTestata;
    EXPECT_EQ(t[CampoT::DataRif].toDate(), VbDate::fromYmd(2024, 2, 1));
    EXPECT_EQ(t.testo(CampoT::ConsTotale), QString());
    EXPECT_TRUE(t[41].isNull());
    EXPECT_TRUE(t[86].isNull());
    EXPECT_EQ(t[91].toLong(), 0);
    EXPECT_EQ(resto, QString());
    EXPECT_EQ(avvisi, 1);

    // A level line with 15 fields keeps no line state, whatever field 8 holds.
    ASSERT_TRUE(Leggi(l(), QStringLiteral("D\t1\tA\t\tA1\tDescr"), true));
    ASSERT_TRUE(Leggi(l(), Riga(QStringLiteral("l"), 15, {{1, QStringLiteral("XL")}, {8, QStringLiteral("E")}}), true));
    EXPECT_EQ(l().DatiLivello.testo(CampoL::StatoLetto), QString());
    // With E in field 8 and S in field 16 the state is S, so it comes from field 16 and field 8
    // plays no part in it.
    ASSERT_TRUE(Leggi(l(), RigaL({{1, QStringLiteral("XL")}, {8, QStringLiteral("E")}, {16, QStringLiteral("S")}}), true));
    EXPECT_EQ(l().DatiLivello.testo(CampoL::StatoLetto), QStringLiteral("S"));
    EXPECT_EQ(l().Pannello.LabTSDL, QStringLiteral("Livello"));
    EXPECT_EQ(l().Pannello.labDet1, QStringLiteral("XL"));
}

// Lines of an unknown type return true without touching the header data, the panel or the
// messages. The samples include an empty type and TT, which shows that the whole first field is
// compared and not just its first letter.
TEST_P(LettoreTest, OtherRecordTypesAreAcceptedUnread)
{
    const DatiRecordOrd prima = l().DatiTestata;
    for (const char *riga : {"X\t1\t2\t3", "Azienda: 002", "\t\t", "TT\tOV"})
        EXPECT_TRUE(Leggi(l(), QString::fromLatin1(riga), true)) << riga;
    EXPECT_EQ(l().DatiTestata.valori.size(), prima.valori.size());
    EXPECT_EQ(l().Pannello.LabTSDL, QString());
    EXPECT_TRUE(messaggi.testi().isEmpty());
}

// A line of type M with a VAT code but no account gets its account from the three CauCon
// parameters. The parameters name 04-01-0001, which SetUp put in PianoConti.
TEST_P(LettoreTest, ValuedLineWithoutAccountTakesTheCompanyDefault)
{
    menu.impostaParam(QStringLiteral("CauCon.GruppoVen"), Variant(QStringLiteral("04")));
    menu.impostaParam(QStringLiteral("CauCon.MastroVen"), Variant(QStringLiteral("01")));
    menu.impostaParam(QStringLiteral("CauCon.ContoVen"), Variant(QStringLiteral("0001")));
    ASSERT_TRUE(Leggi(l(), RigaD({{CampoD::TipoRiga, QStringLiteral("m")}, {5, QStringLiteral("Servizio")},
                                  {CampoD::Iva, QStringLiteral("20")}}),
                      true))
        << messaggi.testi().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(l().DatiDettaglio.testo(CampoD::GruppoVen), QStringLiteral("04"));
    EXPECT_EQ(l().DatiDettaglio.testo(CampoD::ContoVen), QStringLiteral("0001"));
    // The default goes into the record's fields only. The code list still holds the empty account
    // in its "conto" format, so code that reads the list does not see 04-01-0001.
    EXPECT_EQ(l().TabCodDettaglio[2].codice, UtilLib.FormattaVal(Variant(QString()), QStringLiteral("conto")))
        << "the code list keeps the account as read";
    // With no article on the line the panel falls back to the description in field 5.
    EXPECT_EQ(l().Pannello.LabTit1, QStringLiteral("Descrizione:"));
    EXPECT_EQ(l().Pannello.labDet1, QStringLiteral("Servizio"));
}

// The panel is shared by all records and is not cleared between them. A charge rewrites the type
// and first detail and empties LabDet2, but leaves the title LabTit2 of the record before it.
TEST_P(LettoreTest, PanelOfChargesAndDetailsInEachPass)
{
    l().Pannello.LabTit2 = QStringLiteral("prima");
    l().Pannello.LabDet2 = QStringLiteral("prima");
    ASSERT_TRUE(Leggi(l(), RigaS({{1, QStringLiteral("TR")}, {2, QStringLiteral("20")}, {4, QStringLiteral("10")}}), true));
    EXPECT_EQ(l().Pannello.LabTit2, QStringLiteral("prima"));
    EXPECT_EQ(l().Pannello.LabDet2, QString());
    EXPECT_EQ(l().Pannello.LabTSDL, QStringLiteral("Spesa"));
    EXPECT_EQ(l().Pannello.labDet1, QStringLiteral("TR"));
    // With the check flag off the second detail is the order number taken from mlNumRifOrd, here
    // 42. Lines of type C and D have a fixed text as their first detail in place of an article.
    l().mlNumRifOrd = 42;
    ASSERT_TRUE(Leggi(l(), RigaD({{2, QStringLiteral("C")}, {6, QStringLiteral("cmd")}}), false));
    EXPECT_EQ(l().Pannello.LabTit2, QStringLiteral("Ordine: "));
    EXPECT_EQ(l().Pannello.LabDet2, QStringLiteral("42"));
    EXPECT_EQ(l().Pannello.labDet1, QStringLiteral("Riga di Comando"));
    ASSERT_TRUE(Leggi(l(), RigaD({{2, QStringLiteral("D")}}), false));
    EXPECT_EQ(l().Pannello.labDet1, QStringLiteral("Riga Descrittiva"));
}

// A stored number, whole number or date field that is none fails its record in either pass,
// with one message naming the file, the line and each such field: before, a word became 0, an
// impossible date no date (an order of the menu's year) and a quantity past the amounts the
// postings hold was stored with a commitment of 0.
TEST_P(LettoreTest, ValuesThatAreNotTheirKindFailTheRecordNamingFileLineAndField)
{
    // The message head is built from the name given to IniziaFile and from RigaInLettura, which
    // the caller must keep up to date; the reader is given single lines and is not told their
    // position.
    l().IniziaFile(QStringLiteral("/ordini/a.ord"));
    l().RigaInLettura = 7;
    // Two different refusals: text that is not in an accepted number form, and a proper number too
    // large for its field. So 1e23 is "not a number", since exponents are not accepted, while the
    // same size written out in digits is "out of limits".
    const QString nonNumero = QStringLiteral("non è un numero");
    const QString fuori = QStringLiteral("è un numero fuori dai limiti ammessi");
    struct Caso {
        const char *nome;
        QString riga;
        QString atteso;  // the message's lines between its head and its last line
    } casi[] = {
        {"impossible date", RigaT({{CampoT::DataRif, "31/02/2024"}, {CampoT::Fattdocumento, "OV"}}),
         "campo 1 (DataRif) \"31/02/2024\": non è una data valida"},
        {"word for a quantity", RigaD({{2, "A"}, {CampoD::Articolo, "A1"}, {CampoD::Qta, "due"}}),
         "campo 9 (Qta) \"due\": " + nonNumero},
        // A level of the article of the line before it.
        {"exponent", RigaL({{1, "XL"}, {6, "1e23"}}), "campo 6 (Qta) \"1e23\": " + nonNumero},
        {"price with a currency", RigaD({{2, "D"}, {14, "12,50 EUR"}}), "campo 14 (ValUnitario) \"12,50 EUR\": " + nonNumero},
        {"quantity past the amounts", RigaD({{2, "D"}, {CampoD::Qta, "100000000000000000000000"}}),
         "campo 9 (Qta) \"100000000000000000000000\": " + fuori},
        {"thousands separators", RigaD({{2, "D"}, {CampoD::Qta, "1.250,5"}}), "campo 9 (Qta) \"1.250,5\": " + nonNumero},
        {"dash for a minus", RigaS({{1, "TR"}, {2, "20"}, {4, QString::fromUtf8("–5")}}),
         QString::fromUtf8("campo 4 (Importo) \"–5\": ") + nonNumero},
        {"packages past a 16-bit integer", RigaD({{2, "D"}, {13, "70000"}}), "campo 13 (Colli) \"70000\": " + fuori},
        {"reference that is no number", RigaD({{2, "D"}, {CampoD::NumRifProv, "N12"}}),
         "campo 35 (NumRifProv) \"N12\": " + nonNumero},
        {"RAEE line with thousands", RigaD({{2, "D"}, {CampoD::RigLivRAEE, "1.000.000"}}),
         "campo 63 (RigLivRAEE) \"1.000.000\": " + nonNumero},
        {"two fields at once", RigaD({{2, "D"}, {CampoD::Qta, "tre"}, {CampoD::DataCons, "32/01/2024"}}),
         "campo 9 (Qta) \"tre\": " + nonNumero + "\r\ncampo 11 (DataCons) \"32/01/2024\": non è una data valida"},
    };
    for (const Caso &c : casi) {
        // Both passes must refuse the record with the same text, and with one message even when
        // two fields are wrong: their lines are then joined in field order, as the last case shows
        // for fields 9 and 11.
        for (bool controllo : {true, false}) {
            messaggi.azzera();
            EXPECT_FALSE(Leggi(l(), c.riga, controllo)) << c.nome;
            ASSERT_EQ(messaggi.testi().size(), 1) << c.nome << messaggi.testi().join('|').toStdString();
            EXPECT_EQ(messaggi.testi()[0], QStringLiteral("Errore nel file /ordini/a.ord, riga 7 (record di tipo ") +
                                               c.riga.left(1) + QStringLiteral("):\r\n") + c.atteso +
                                               QStringLiteral("\r\nIl file non può essere caricato"))
                << c.nome;
        }
    }

    // What a number, whole number or date is; fields read and not stored may hold anything.
    messaggi.azzera();
    // Accepted forms: a leading plus, a decimal part without its zero (,5 is 0.5), an apostrophe
    // in 0'5, an empty number, and a whole number with a zero decimal part (12,0 is 12). The words
    // in fields 1 and 10 do not fail the record.
    EXPECT_TRUE(Leggi(l(), RigaD({{1, "uno"}, {2, "D"}, {CampoD::Qta, "+12.5"}, {10, "due"}, {CampoD::DataCons, "01/01/100"},
                                  {12, ",5"}, {13, ""}, {14, "0'5"}, {22, "-3"}, {30, ""}, {CampoD::AnnoRifProv, "2024"},
                                  {CampoD::NumRifProv, "70000"}, {CampoD::RigLivRAEE, "12,0"}, {27, "x"}}),
                      true))
        << messaggi.testi().join('|').toStdString();
    EXPECT_DOUBLE_EQ(l().DatiDettaglio[CampoD::Qta].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(l().DatiDettaglio[12].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(l().DatiDettaglio[22].toDouble(), -3);
    EXPECT_EQ(l().DatiDettaglio[CampoD::RigLivRAEE].toLong(), 12);
    // A rate of twelve digits is still within the limits, and letters in fields 90 and 91 of a
    // header do not fail it.
    EXPECT_TRUE(Leggi(l(), RigaT({{CampoT::Fattdocumento, "OV"}, {CampoT::Cambio, "922337203685"}, {90, "x"}, {91, "y"}}),
                      true))
        << messaggi.testi().join('|').toStdString();
    EXPECT_TRUE(messaggi.testi().isEmpty());
}

// A field past the reader's reach (a TAB beyond the 32767th character) fails the line; the
// message shows the beginning of the line and its length, not megabytes of it. So does the
// message of a code that long.
TEST_P(LettoreTest, AnOverLongFieldIsCutInItsMessage)
{
    // Three million characters put the TAB that ends this field far beyond the 32767th character.
    const QString lungo(3'000'000, QLatin1Char('x'));
    EXPECT_FALSE(Leggi(l(), QStringLiteral("D\t1\tA\t\t") + lungo + QStringLiteral("\tdescr"), true));
    ASSERT_EQ(messaggi.testi().size(), 1);
    const QString m = messaggi.testi()[0];
    EXPECT_LT(m.size(), 1000) << m.left(300).toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("\r\nRiga (tipo D)\r\n1\tA\t\txxx"))) << m.left(300).toStdString();
    // The length is that of the line without its type: 5 characters before the long field (1, A
    // and three TABs), 3000000 in it, and 6 for the TAB and "descr", which makes 3000011.
    EXPECT_TRUE(m.contains(QStringLiteral("… (3000011 caratteri)"))) << m.left(300).toStdString();

    messaggi.azzera();
    // Here the long text is the last field, so no TAB follows it and it is read whole as a VAT
    // code. The length in the message is then that of the code alone, 3000000.
    EXPECT_FALSE(Leggi(l(), QStringLiteral("S\tTR\t") + lungo, true));
    ASSERT_EQ(messaggi.testi().size(), 1);
    EXPECT_LT(messaggi.testi()[0].size(), 1000);
    EXPECT_TRUE(messaggi.testi()[0].startsWith(QStringLiteral("Errore: il codice xxx")));
    EXPECT_TRUE(messaggi.testi()[0].contains(QStringLiteral("… (3000000 caratteri) non esiste nella tabella Tabiva")));
}

TEST_P(LettoreTest, HostileTextsStayValues)
{
    // Quotes, semicolons and marker-like texts in code fields are looked up as codes and
    // reported as missing, never run as SQL.
    const char *codici[] = {"'; DROP TABLE Tabiva; --", "x' OR '1'='1", "çç1§§", "ççCodTras£$%§§",
                            "a\\'b", "\"20\""};
    for (const char *c : codici) {
        messaggi.azzera();
        const QString codice = QString::fromUtf8(c);
        // Field 1 holds the valid charge TR, so the VAT code in field 2 is the one lookup that can
        // fail. The exact message then proves that the code reached it unchanged.
        EXPECT_FALSE(Leggi(l(), RigaS({{1, QStringLiteral("TR")}, {2, codice}}), true)) << c;
        ASSERT_EQ(messaggi.testi().size(), 1) << c;
        EXPECT_EQ(messaggi.testi()[0], QStringLiteral("Errore: il codice ") + codice +
                                           QStringLiteral(" non esiste nella tabella Tabiva del Database: Il file non "
                                                          "può essere caricato"));
    }
    // The two rows from SetUp, 20 and 4, must still be there after all the codes have been tried.
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) AS n FROM Tabiva"), QStringLiteral("n")).toLong(), 2);
}

// Tests written with TEST_P run only once they are instantiated with parameters, here the database
// engines. A test added to the class needs nothing more.
ORV_CARICAMENTO_SU_OGNI_MOTORE(LettoreTest);

}  // namespace
