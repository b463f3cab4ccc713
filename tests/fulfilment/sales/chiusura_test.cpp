// The end of a recovery step: the order's state and lock, the run's documents closed with the
// footer engine's totals, and what belongs to other users or to orders still interrupted left
// as it is.
#include "eva_prova.h"
#include "support/interruzioni.h"

#include <memory>

namespace {

using Chiusura = EvaPassi;

QString sqlDdt(int num) { return QStringLiteral("SELECT * FROM DdtTest WHERE Anno = 2024 AND NumRif = %1").arg(num); }

TEST_P(Chiusura, DocumentsClosedWithTheFooterTotals)
{
    avviaRun("mario");
    ordine(1, {{"Stato", Variant::null()}});
    rigaOrdine(1, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    lock("O", 1, "mario");
    for (int n : {1, 3}) {
        testata("Ddt", n);
        riga("Ddt", n, 1, "22", 3, 10, 30);
        riga("Ddt", n, 2, "10", 1, 99.99, 99.99);
        spesa("Ddt", n, 1, "TR", "22", {{"Importo", 5.0}});
        lock("D", n, "mario", {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}});
        giornale(n, "mario");
    }
    codiceSpesa("TR", {{"TipoAddebito", "I"}});
    // Lines without their header: the footer engine fails on them.
    riga("Ddt", 2, 1, "22", 3, 10, 30);
    // A header the run created (its lock says so, beside the run's liveness mark) and wrote
    // nothing under is no document: it goes, with its lock and journal row. One the run joined
    // and wrote nothing under stays as it was: only the run's lock and journal row go.
    testata("Ddt", 4);
    testata("Ddt", 5, {{"Nota", "aperto prima della run"}});
    for (int n : {2, 4, 5}) {
        lock("D", n, "mario",
             {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)},
              {"Varie", n == 4 ? "N;Esec:7" : "Esec:7"}});
        giornale(n, "mario");
    }

    const QStringList unita = RigheQuery(nome, sqlDdt(5));
    auto atteso = calcola("Ddt", 1, nullptr, Variant("N"));
    scEvaOrdVen e;
    EXPECT_FALSE(recupera(e, "mario", 1, 1, 1));
    for (int n : {1, 3}) {
        EXPECT_EQ(valore(sqlDdt(n), QStringLiteral("TotMerce")).toCurrency(), atteso->odTotMerce);
        EXPECT_EQ(valore(sqlDdt(n), QStringLiteral("TotSpese")).toCurrency(), atteso->odTotSpese);
        EXPECT_EQ(valore(sqlDdt(n), QStringLiteral("TotIva")).toCurrency(), atteso->odTotIva);
        EXPECT_EQ(valore(sqlDdt(n), QStringLiteral("TotDocum")).toCurrency(), atteso->odTotFattura);
        EXPECT_EQ(valore(sqlDdt(n), QStringLiteral("TotImpon")).toCurrency(), atteso->odTotImponibile);
        EXPECT_FALSE(esisteLock("D", n));
    }
    EXPECT_NE(atteso->odTotFattura, Currency{});
    EXPECT_EQ(e.mlPosAvanz, 5) << "five journal rows walked";
    // The failed one stays open: its lines, its lock and journal row kept, the error told.
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE NumRif = 2")), 1);
    EXPECT_TRUE(esisteLock("D", 2));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab WHERE NumReg = 2")), 1);
    // The empty one the run made is gone whole, the one it joined is as it was; neither is an
    // error, and the run holds neither.
    EXPECT_EQ(conta(sqlDdt(4)), 0);
    EXPECT_EQ(RigheQuery(nome, sqlDdt(5)), unita);
    for (int n : {4, 5}) {
        EXPECT_FALSE(esisteLock("D", n));
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab WHERE NumReg = %1").arg(n)), 0);
        EXPECT_FALSE(e.msErrori.contains(QStringLiteral("Documento n. %1/2024").arg(n))) << e.msErrori.toStdString();
    }
    EXPECT_TRUE(e.msErrori.contains(QStringLiteral("Documento n. 2/2024 non chiuso"))) << e.msErrori.toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Documento n. 2/2024 non chiuso")));
    EXPECT_EQ(righeAppoggio("mario"), 27) << "kept while a document of the run is open";
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM OrdVenTest"), QStringLiteral("Stato")).text(), QStringLiteral("E"));
}

TEST_P(Chiusura, InvoiceClosedWithItsStampFields)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
    avviaRun("mario", "FV");
    tabellaBolli();
    ordine(1);
    rigaOrdine(1, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    testata("Fat", 1, {{"Bolli", "s"}});
    riga("Fat", 1, 1, "E", 1, 100, 100);
    lock("F", 1, "mario");
    giornale(1, "mario");
    EXPECT_FALSE(recupera("mario", 1, 0, 0));
    auto atteso = calcola("Fat", 1);
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM FatTest"), QStringLiteral("TotDocum")).toCurrency(), atteso->odTotFattura);
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM FatTestFe"), QStringLiteral("FENumeroBollo")).text(), QStringLiteral("SI"));
    EXPECT_FALSE(esisteLock("F", 1));
    EXPECT_EQ(righeAppoggio("mario"), 0);
}

// Stamp fields that cannot be written leave the invoice open for the next step: closed without
// them, nothing would ever write them.
TEST_P(Chiusura, AnInvoiceWhoseStampFieldsFailStaysOpenForTheNextStep)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
    avviaRun("mario", "FV");
    tabellaBolli();
    ordine(1);
    rigaOrdine(1, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    testata("Fat", 1, {{"Bolli", "S"}});
    riga("Fat", 1, 1, "E", 1, 100, 100);
    lock("F", 1, "mario");
    giornale(1, "mario");

    auto colpita = std::make_shared<bool>(false);
    DbConn.ImpostaTraccia(nome, [this, colpita](const QString &t) {
        if (*colpita || !t.contains(QStringLiteral("FatTestFe"), Qt::CaseInsensitive))
            return;
        *colpita = true;
        DbConn.ImpostaGuasto(nome, 1);
    });
    scEvaOrdVen e;
    recupera(e, "mario", 1, 0, 0);
    DbConn.ImpostaTraccia(nome, {});
    ASSERT_TRUE(*colpita);
    EXPECT_TRUE(e.msErrori.contains(QStringLiteral("Documento n. 1/2024 non chiuso"))) << e.msErrori.toStdString();
    EXPECT_TRUE(esisteLock("F", 1));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab WHERE NumReg = 1")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM FatTestFe")), 0);

    EXPECT_FALSE(recupera("mario", 1, 0, 0));
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM FatTestFe"), QStringLiteral("FENumeroBollo")).text(), QStringLiteral("SI"));
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM FatTest"), QStringLiteral("TotDocum")).toCurrency(),
              calcola("Fat", 1)->odTotFattura);
    EXPECT_FALSE(esisteLock("F", 1));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
}

TEST_P(Chiusura, AnotherUsersLocksAreLeftAlone)
{
    // anna's run left order 1 and documents 1 and 2; luca now holds the order and document 2.
    avviaRun("anna");
    ordine(1);
    rigaOrdine(1, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    lock("O", 1, "luca", {{"Gestione", "1"}, {"Stato", "7"}});
    for (int n : {1, 2}) {
        testata("Ddt", n);
        riga("Ddt", n, 1, "22", 1, 10, 10);
        giornale(n, "anna");
    }
    lock("D", 2, "luca", {{"Stato", "7"}});

    scEvaOrdVen e;
    EXPECT_TRUE(recupera(e, "anna", 1, 1, 1)) << "the step stops on an order another user holds";
    EXPECT_TRUE(e.msErrori.contains(QStringLiteral("in uso da luca"))) << e.msErrori.toStdString();
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'O'"), QStringLiteral("Stato")).text(),
              QStringLiteral("7"));
    EXPECT_TRUE(valore(QStringLiteral("SELECT Stato FROM OrdVenTest"), QStringLiteral("Stato")).isEmpty());

    // With the order free again, the documents are closed, but not the one luca holds.
    esegui(QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'O'"));
    scEvaOrdVen f;
    EXPECT_FALSE(recupera(f, "anna", 1, 1, 1));
    EXPECT_EQ(valore(sqlDdt(1), QStringLiteral("TotDocum")).toDouble(), 12.2);
    EXPECT_EQ(valore(sqlDdt(2), QStringLiteral("TotDocum")).toDouble(), 0.0);
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'D'"), QStringLiteral("Stato")).text(),
              QStringLiteral("7"));
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM DocDaElab"), QStringLiteral("NumReg")).toLong(), 2);
    EXPECT_TRUE(f.msErrori.contains(QStringLiteral("in uso da luca"))) << f.msErrori.toStdString();
}

TEST_P(Chiusura, DocumentsOfOrdersStillInterruptedStayOpen)
{
    // mario's run stopped on two orders: 1 wrote into document 1, 2 into document 2. The step
    // that recovers order 1 closes document 1 only, and the parameters stay for order 2.
    avviaRun("mario");
    for (int n : {1, 2}) {
        ordine(n);
        rigaOrdine(n, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
        lock("O", n, "mario");
        testata("Ddt", n);
        riga("Ddt", n, 1, "22", 1, 10, 10);
        lock("D", n, "mario", {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(n)}});
        giornale(n, "mario");
    }
    EXPECT_FALSE(recupera("mario", 1, 1, 0));
    EXPECT_EQ(valore(sqlDdt(1), QStringLiteral("TotDocum")).toDouble(), 12.2);
    EXPECT_EQ(valore(sqlDdt(2), QStringLiteral("TotDocum")).toDouble(), 0.0);
    EXPECT_TRUE(esisteLock("D", 2));
    EXPECT_EQ(righeAppoggio("mario"), 27);
    EXPECT_TRUE(messaggi.testi().isEmpty()) << "waiting for its own order is no error";

    EXPECT_FALSE(recupera("mario", 2, 2, 0));
    EXPECT_EQ(valore(sqlDdt(2), QStringLiteral("TotDocum")).toDouble(), 12.2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(righeAppoggio("mario"), 0);
}

TEST_P(Chiusura, OrderStateFromItsOpenLines)
{
    // Automatic run: one article line fulfilled, one still open, one description line.
    avviaRun("mario");
    ordine(1);
    rigaOrdine(1, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    rigaOrdine(1, 2, {{"QtaEvasa", 2.0}, {"StatoRiga", "P"}});
    rigaOrdine(1, 3, {{"TipoRiga", "D"}});
    lock("O", 1, "mario");
    testata("Ddt", 1);
    riga("Ddt", 1, 1, "22", 1, 10, 10);
    giornale(1, "mario");
    EXPECT_FALSE(recupera("mario", 1, 1, 2));
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM OrdVenTest"), QStringLiteral("Stato")).text(), QStringLiteral("P"));
    EXPECT_FALSE(esisteLock("O", 1));

    // An open-ended order keeps its state; its lock is released all the same.
    ordine(2, {{"OrdAperto", "s"}});
    rigaOrdine(2, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    lock("O", 2, "mario");
    avviaRun("mario");
    EXPECT_FALSE(recupera("mario", 2, 0, 1));
    EXPECT_TRUE(valore(QStringLiteral("SELECT Stato FROM OrdVenTest WHERE NumRif = 2"), QStringLiteral("Stato")).isEmpty());
    EXPECT_FALSE(esisteLock("O", 2));
}

TEST_P(Chiusura, JournalOfAnotherProgramIsNotSeen)
{
    avviaRun("mario");
    ordine(1);
    testata("Ddt", 1);
    riga("Ddt", 1, 1, "22", 1, 10, 10);
    giornale(1, "mario", "EvaOrd EvOr");
    EXPECT_FALSE(recupera("mario", 1, 0, 0));
    EXPECT_EQ(valore(sqlDdt(1), QStringLiteral("TotDocum")).toDouble(), 0.0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 1);
}

ORV_SU_OGNI_MOTORE(Chiusura);

}  // namespace
