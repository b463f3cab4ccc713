// Price lists repriced from a new last cost: the row in force, markups, VAT, the list's
// currency, the validity chain, and a failure reported once the row's transaction has ended.
#include <gtest/gtest.h>

#include "fixture_mov.h"
#include "startup/transazioni.h"

namespace {

class Listino : public FixtureMov {
protected:
    void SetUp() override
    {
        FixtureMov::SetUp();
        if (IsSkipped())
            return;
        esegui(QStringLiteral("INSERT INTO Listini (Listino, Moneta, Ivato) VALUES ('LE', 'Euro', 'N')"));
        esegui(QStringLiteral("INSERT INTO Listini (Listino, Moneta, Ivato) VALUES ('LI', 'Euro', 'S')"));
        esegui(QStringLiteral("INSERT INTO Listini (Listino, Moneta, Ivato) VALUES ('LL', 'L.', 'N')"));
        esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto, PercRicListClie) VALUES ('04', '01', '0001', 20)"));
        esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto, PercRicListClie) VALUES ('04', '01', '0002', 0)"));
        articolo(QStringLiteral("B1"), {}, QStringLiteral("0"), 10, QStringLiteral("22"));
    }
    double prezzo(const QString &listino, const char *col = "Prezzo", const QString &art = QStringLiteral("B1"))
    {
        return UtilLib.ValDbl(valore(QStringLiteral("Select %1 from ArtListini Where Articolo = '%2' And Listino = '%3'")
                                         .arg(QString::fromLatin1(col), art, listino)));
    }
    void aggiorna(const QString &listino, const QString &ordine, const QString &conto = QStringLiteral("0001"),
                  const VbDate &data = VbDate::fromYmd(2024, 3, 1), double euro = 10, double lire = 19363)
    {
        AggListino(QStringLiteral("B1"), QStringLiteral("~ç~"), QStringLiteral("~ç~"), listino, data, euro, lire, {}, {},
                   ordine, QStringLiteral("04"), QStringLiteral("01"), conto);
    }
};
ORV_SU_OGNI_MOTORE(Listino);

TEST_P(Listino, PriceFromCostWithMarkupsVatAndCurrency)
{
    struct Caso {
        const char *listino, *ordine, *conto;
        double prezzo, prezzoLire;
    };
    const Caso casi[] = {
        {"LE", "", "0001", 10, 19363},        // the cost as it is
        {"XX", "A", "0001", 10, 19363},       // no such list: the cost as it is
        {"LE", "A", "0001", 11, 21299},       // article markup 10 %
        {"LE", "AF", "0001", 13.2, 25559},    // then the account's 20 %
        {"LI", "A", "0001", 13.42, 25985},    // VAT-inclusive list: 11 plus 22 %
        {"LL", "A", "0001", 11, 21299},       // Lira list: 19363 + 10 % = 21299.3 Lire
    };
    for (const Caso &c : casi) {
        esegui(QStringLiteral("DELETE FROM ArtListini"));
        aggiorna(QString::fromLatin1(c.listino), QString::fromLatin1(c.ordine), QString::fromLatin1(c.conto));
        SCOPED_TRACE(std::string(c.listino) + " " + c.ordine);
        EXPECT_NEAR(prezzo(QString::fromLatin1(c.listino)), c.prezzo, 0.006);
        EXPECT_NEAR(prezzo(QString::fromLatin1(c.listino), "PrezzoLire"), c.prezzoLire, 1);
    }
}

TEST_P(Listino, MarkupOnlyOrderWithoutMarkupWritesNothing)
{
    imposta(QStringLiteral("Mag.PercRicListClie"), QStringLiteral("0"));
    aggiorna(QStringLiteral("LE"), QStringLiteral("F"), QStringLiteral("0002"));
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArtListini")).toLong(), 0);
    aggiorna(QStringLiteral("LE"), QStringLiteral("FF"), QStringLiteral("0002"));
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArtListini")).toLong(), 1);
}

// The row in force is repriced and keeps its dates and discounts; a movement before the first
// row starts a new row that ends the day before it.
TEST_P(Listino, RowInForceKeepsItsDiscountsAndANewRowJoinsTheChain)
{
    esegui(QStringLiteral("INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, DataFine, Prezzo, "
                          "Sconto, ScoSomSost) VALUES ('B1', '~ç~', '~ç~', 'LE', '2024-02-01', '9999-12-31', 7, '10+5', 'S')"));
    aggiorna(QStringLiteral("LE"), {}, QStringLiteral("0001"), VbDate::fromYmd(2024, 3, 1), 12);
    EXPECT_DOUBLE_EQ(prezzo(QStringLiteral("LE")), 12);
    EXPECT_EQ(valore(QStringLiteral("Select Sconto from ArtListini")).text(), QStringLiteral("10+5"));
    EXPECT_EQ(valore(QStringLiteral("Select ScoSomSost from ArtListini")).text(), QStringLiteral("S"));

    aggiorna(QStringLiteral("LE"), {}, QStringLiteral("0001"), VbDate::fromYmd(2024, 1, 10), 9);
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArtListini")).toLong(), 2);
    EXPECT_EQ(UtilLib.ValData(valore(QStringLiteral("Select DataFine from ArtListini Where DataInizio < '2024-02-01'"))),
              VbDate::fromYmd(2024, 1, 31));
}

// A level row " M" of a movement reprices the price list under "M", the form the list's rows
// are kept and chained under, beside the progressive and cost rows kept as " M": the row of "M"
// in force is repriced and keeps its dates; with the only "M" row starting after the movement, a
// new "M" row starts on the movement's date and ends the day before it. No " M" row is made.
TEST_P(Listino, ALevelWithLeadingBlanksRepricesTheRowOfTheTrimmedLevel)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    articolo(QStringLiteral("T1"), QStringLiteral("TG"), QStringLiteral("1"));
    causale(Causale{QStringLiteral("CA")});
    struct Caso {
        const char *inizio;  // the existing "M" row's start, ending 31/12/9999
        QStringList attese;  // DataInizio|DataFine|Prezzo of the "M" rows
    };
    const Caso casi[] = {
        {"2024-01-01", {QStringLiteral("01/01/2024|31/12/9999|6")}},
        {"2024-04-01", {QStringLiteral("01/03/2024|31/03/2024|6"), QStringLiteral("01/04/2024|31/12/9999|7")}},
    };
    int num = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.inizio);
        ++num;
        esegui(QStringLiteral("DELETE FROM ArtListini"));
        esegui(QStringLiteral("INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, DataFine, "
                              "Prezzo) VALUES ('T1', 'M', '~ç~', 'LE', '%1', '9999-12-31', 7)")
                   .arg(QLatin1String(c.inizio)));
        testata(num, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, 1));
        RigaMov r;
        r.articolo = QStringLiteral("T1");
        r.qta = 2;
        r.valEuro = 12;
        r.valUnit = 6;
        r.listDaAgg = QStringLiteral("LE");
        rigaApp(num, r);
        livelloApp(num, 1, QStringLiteral(" M"), QStringLiteral("~ç~"), 2, 12);
        posta(num, QStringLiteral("A"), true, QStringLiteral("L"));
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("Select * from ArtListini Where Articolo = 'T1' Order By DataInizio"),
                                    Variant(false), Variant(int32_t(4)));
        QStringList righe;
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Livello1")).text().toStdString(), "M");
            righe << UtilLib.ValData(rs.LeggiCampo(k, QStringLiteral("DataInizio"))).toDateString() + QLatin1Char('|') +
                         UtilLib.ValData(rs.LeggiCampo(k, QStringLiteral("DataFine"))).toDateString() + QLatin1Char('|') +
                         rs.LeggiCampo(k, QStringLiteral("Prezzo")).text();
        }
        rs.ChiudiRs(k);
        EXPECT_EQ(righe.join(QLatin1Char('\n')).toStdString(), c.attese.join(QLatin1Char('\n')).toStdString());
        // The cost row keeps the level as read.
        EXPECT_DOUBLE_EQ(costo(QStringLiteral("CostoUltimo"), QStringLiteral("T1"), 2024, QStringLiteral(" M")), 6);
    }
}

// A failed repricing is reported after the row's transaction, not while it holds its rows;
// the costs are saved all the same.
TEST_P(Listino, FailureIsReportedAfterTheRowTransaction)
{
    imposta(QStringLiteral("Mag.PercRicListClie"), QStringLiteral("abc"));
    menu.impostaPersonale(QStringLiteral("Magazzino"), QStringLiteral("ListVenDaAggOrd"), QStringLiteral("F"));
    causale(Causale{QStringLiteral("CA")});
    testata(1, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, 1));
    esegui(QStringLiteral("UPDATE MovMagTes SET ContoCliFor = '0002'"));
    RigaMov r;
    r.articolo = QStringLiteral("B1");
    r.listDaAggClie = QStringLiteral("LE");
    rigaApp(1, r);

    scDbRs rs;
    QString kTes;
    ApriTestMov(2024, 1, rs, kTes);
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                PrepSqlRigheMov(2024, 1, QStringLiteral("D"), QStringLiteral("MovMagDettApp"),
                                                QStringLiteral("MovMagLivApp")).text());
    IniziaTrans();
    double base = 0;
    QString modo;
    AggRigaMovimento(QStringLiteral("A"), true, rs, kTes, k, QStringLiteral("D"), base, modo);
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
    ConfermaTrans();
    MostraAvvisiListino();
    ASSERT_EQ(messaggi.tuttiITesti().size(), 1);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Listino non aggiornato")));
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("CostoUltimo"), QStringLiteral("B1")), 5);
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArtListini")).toLong(), 0);
}

}  // namespace
