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
