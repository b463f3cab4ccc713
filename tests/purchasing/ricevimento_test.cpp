// Goods receipts of purchase orders through the full run: whole, remaining and manual
// quantities, with and without size levels, the order lines and header, the ordered and stock
// progressives, the supplier-article data, and the settle-only closing.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "orderload/impegni_ricalcolati.h"
#include "support/interruzioni.h"

namespace {
namespace ricevimento_test {

using namespace acq;

class Ricevimento : public EvaAcqDb {
protected:
    double riga(int32_t n, int32_t rig, const char *col)
    {
        return num(QStringLiteral("SELECT %1 FROM OrdAcqDett WHERE NumRif = %2 AND RigLiv = %3")
                       .arg(QLatin1String(col))
                       .arg(n)
                       .arg(rig));
    }
    QString testoRiga(int32_t n, int32_t rig, const char *col)
    {
        return val(QStringLiteral("SELECT %1 FROM OrdAcqDett WHERE NumRif = %2 AND RigLiv = %3")
                       .arg(QLatin1String(col))
                       .arg(n)
                       .arg(rig))
            .text();
    }
    double liv(int32_t n, const char *l1, const char *col)
    {
        return num(QStringLiteral("SELECT %1 FROM OrdAcqLiv WHERE NumRif = %2 AND Livello1 = '%3'")
                       .arg(QLatin1String(col))
                       .arg(n)
                       .arg(QLatin1String(l1)));
    }
    // A column of the posted goods-receipt row of an order line.
    double mov(int32_t n, int32_t rig, const char *col)
    {
        return num(QStringLiteral("SELECT %1 FROM MovMagDett WHERE TipoProv = 'A' AND NumRifProv = %2 AND RigaRifProv = %3")
                       .arg(QLatin1String(col))
                       .arg(n)
                       .arg(rig));
    }
    double movLiv(const char *l1, const char *col)
    {
        return num(QStringLiteral("SELECT %1 FROM MovMagLiv WHERE Livello1 = '%2'").arg(QLatin1String(col), QLatin1String(l1)));
    }
    double carico(const char *art, const char *l1 = "~ç~")
    {
        return num(QStringLiteral("SELECT QtaCarico FROM ArticoliProg WHERE Articolo = '%1' AND Livello1 = '%2'")
                       .arg(QLatin1String(art), QString::fromUtf8(l1)));
    }
    void nienteInSospeso()
    {
        for (const char *t : {"LockGest", "AppoggioTemp", "MovMagDettApp", "MovMagLivApp"})
            EXPECT_EQ(conta(QLatin1String(t)), 0) << t;
    }
};

// Whole lines, a line's remainder valued at its discounted price, a line with levels, a valued
// line and a non-stock line: one goods receipt per order, posted; lines and orders fulfilled;
// ordered quantities released, stock loaded, supplier data written.
TEST_P(Ricevimento, AnAutomaticRunReceivesTheOpenRemainderOfEveryLine)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    acq::riga(nome, 1, 2, "T1", 10, 10);
    livello(nome, 1, 2, "S", 4, 10);
    livello(nome, 1, 2, "M", 6, 10);
    acq::riga(nome, 1, 3, "", 1, 20, {{"TipoRiga", "M"}, {"Articolo", Variant()}});
    acq::riga(nome, 1, 4, "N1", 2, 3);
    ordine(nome, 2);
    acq::riga(nome, 2, 1, "A1", 10, 5, {{"QtaEvasa", 4.0}, {"ScontoTot", "10"}, {"StatoRiga", "P"}});
    ordinatoIniziale(nome);

    run();
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    nienteInSospeso();

    EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 2);
    EXPECT_EQ(conta(QStringLiteral("OrdAcqTes WHERE Stato = 'E'")), 2);
    // Whole line: the stored values; remainder: 6 x 5 less 10 %.
    EXPECT_DOUBLE_EQ(mov(1, 1, "Qta"), 10);
    EXPECT_DOUBLE_EQ(mov(1, 1, "ValTotale"), 50);
    EXPECT_DOUBLE_EQ(mov(1, 1, "ValUnitario"), 5);
    EXPECT_DOUBLE_EQ(mov(2, 1, "Qta"), 6);
    EXPECT_DOUBLE_EQ(mov(2, 1, "ValTotale"), 27);
    EXPECT_DOUBLE_EQ(mov(2, 1, "ValEuro"), 27);
    EXPECT_DOUBLE_EQ(mov(2, 1, "ValLire"), std::round(27 * 1936.27));
    // The line with levels: its row sums its levels.
    EXPECT_DOUBLE_EQ(mov(1, 2, "Qta"), 10);
    EXPECT_DOUBLE_EQ(mov(1, 2, "ValTotale"), 100);
    EXPECT_DOUBLE_EQ(movLiv("S", "Qta"), 4);
    EXPECT_DOUBLE_EQ(movLiv("M", "ValTotale"), 60);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett WHERE NumRifProv = 1")), 2) << "no row for valued or non-stock lines";
    EXPECT_EQ(conta(QStringLiteral("MovMagDett WHERE NumRifProv = 1 AND RigReg IN (1, 2)")), 2);

    for (int rig : {1, 2, 3, 4}) {
        EXPECT_DOUBLE_EQ(riga(1, rig, "QtaEvasa"), riga(1, rig, "Qta")) << rig;
        EXPECT_EQ(testoRiga(1, rig, "StatoRiga"), QStringLiteral("E")) << rig;
        EXPECT_EQ(testoRiga(1, rig, "FlagStato"), QStringLiteral("0")) << rig;
    }
    EXPECT_EQ(testoRiga(1, 1, "DocUEva"), QStringLiteral("B/77"));
    EXPECT_DOUBLE_EQ(riga(2, 1, "QtaEvasa"), 10);
    EXPECT_DOUBLE_EQ(liv(1, "S", "QtaEvasa"), 4);
    EXPECT_DOUBLE_EQ(liv(1, "M", "QtaEvasa"), 6);
    EXPECT_EQ(conta(QStringLiteral("OrdAcqLiv WHERE FlagStato <> '0'")), 0);

    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(carico("A1"), 16);
    EXPECT_DOUBLE_EQ(carico("T1", "S"), 4);
    EXPECT_DOUBLE_EQ(carico("T1", "M"), 6);
    // The second order's receipt is the latest: its price less its discount.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CostoUltimo FROM ArticoliFor WHERE Articolo = 'A1'")), 4.5);
    EXPECT_EQ(val(QStringLiteral("SELECT Sconto FROM ArticoliFor WHERE Articolo = 'A1'")).text(), QStringLiteral("10"));
    EXPECT_EQ(conta(QStringLiteral("ArticoliFor WHERE Articolo = 'T1'")), 2) << "one row per size";
    EXPECT_EQ(conta(QStringLiteral("ArticoliFor WHERE Articolo = 'N1'")), 1);
}

// The user's picks: part of a line, part of one size and a size closed with less than ordered.
// A partly received size is valued at what arrived, not at the whole size.
TEST_P(Ricevimento, AManualRunReceivesThePickedQuantities)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    acq::riga(nome, 1, 2, "T1", 10, 10);
    livello(nome, 1, 2, "S", 4, 10);
    livello(nome, 1, 2, "M", 6, 10);
    ordinatoIniziale(nome);
    inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    const auto pick = [&](int32_t rig, const char *l1, double qta, const char *saldo) {
        inserisci(nome, "OrdAcqEvaDett",
                  {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig}, {"Livello1", l1},
                   {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", saldo}});
    };
    pick(1, "~ç~", 3, "N");
    pick(2, "S", 2, "N");
    pick(2, "M", 1, "S");
    // Another user's picks of the same order are not this run's.
    inserisci(nome, "OrdAcqEvaDett",
              {{"Utente", "luigi"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
               {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 9.0}, {"ASaldo", "S"}});

    run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    nienteInSospeso();

    EXPECT_DOUBLE_EQ(mov(1, 1, "Qta"), 3);
    EXPECT_DOUBLE_EQ(mov(1, 1, "ValTotale"), 15);
    EXPECT_DOUBLE_EQ(riga(1, 1, "QtaEvasa"), 3);
    EXPECT_EQ(testoRiga(1, 1, "StatoRiga"), QStringLiteral("P"));

    EXPECT_DOUBLE_EQ(movLiv("S", "Qta"), 2);
    EXPECT_DOUBLE_EQ(movLiv("S", "ValTotale"), 20);
    EXPECT_DOUBLE_EQ(movLiv("M", "ValTotale"), 10);
    EXPECT_DOUBLE_EQ(mov(1, 2, "Qta"), 3);
    EXPECT_DOUBLE_EQ(mov(1, 2, "ValTotale"), 30);
    EXPECT_DOUBLE_EQ(liv(1, "S", "QtaEvasa"), 2);
    EXPECT_DOUBLE_EQ(liv(1, "M", "QtaEvasa"), 1);
    EXPECT_EQ(val(QStringLiteral("SELECT StatoRiga FROM OrdAcqLiv WHERE Livello1 = 'M'")).text(), QStringLiteral("E"));
    EXPECT_DOUBLE_EQ(riga(1, 2, "QtaEvasa"), 3);
    EXPECT_EQ(testoRiga(1, 2, "StatoRiga"), QStringLiteral("P")) << "size S is still open";
    EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("P"));
    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(carico("T1", "S"), 2);
}

// A return line (below zero) picked by hand for part of it: the goods go back to the supplier
// below zero with the rest of the pick, the line counts them received and the ordered quantity
// follows. A pick below zero is a quantity to receive, as one above zero is.
TEST_P(Ricevimento, AManualRunReturnsThePickedPartOfAReturnLine)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    acq::riga(nome, 1, 2, "A1", -4, 5);
    ordinatoIniziale(nome);
    inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    for (const auto &[rig, qta] : {std::pair{1, 3.0}, std::pair{2, -3.0}})
        inserisci(nome, "OrdAcqEvaDett",
                  {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(rig)},
                   {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", "N"}});

    run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    nienteInSospeso();

    EXPECT_DOUBLE_EQ(mov(1, 1, "Qta"), 3);
    EXPECT_DOUBLE_EQ(mov(1, 2, "Qta"), -3);
    EXPECT_DOUBLE_EQ(mov(1, 2, "ValTotale"), -15);
    EXPECT_DOUBLE_EQ(riga(1, 1, "QtaEvasa"), 3);
    EXPECT_DOUBLE_EQ(riga(1, 2, "QtaEvasa"), -3);
    EXPECT_EQ(testoRiga(1, 2, "StatoRiga"), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(carico("A1"), 0);
    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
}

// A return line partly given back and then closed without goods by a settle-only run: the
// closing releases what is still on order below zero, as it releases a remainder above zero.
TEST_P(Ricevimento, ASettleOnlyClosingReleasesWhatAReturnLineStillHasOnOrder)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", -5, 5, {{"QtaEvasa", -1.0}, {"StatoRiga", "P"}});
    ordinatoIniziale(nome);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(QtaOrdFor) FROM ArticoliProg")), -4);
    for (const bool manuale : {false, true}) {
        SCOPED_TRACE(manuale ? "manual" : "automatic");
        esegui(QStringLiteral("UPDATE OrdAcqDett SET StatoRiga = 'P'"));
        esegui(QStringLiteral("UPDATE OrdAcqTes SET Stato = NULL"));
        esegui(QStringLiteral("DELETE FROM OrdAcqEvaTest"));
        esegui(QStringLiteral("DELETE FROM OrdAcqEvaDett"));
        ordinatoIniziale(nome);
        inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
        inserisci(nome, "OrdAcqEvaDett",
                  {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
                   {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", -3.0}, {"ASaldo", "N"}});
        run([&](scEvaOrdAcq &e) {
            e.obSoloASaldo = true;
            e.obEvasManule = manuale;
        });
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_EQ(testoRiga(1, 1, "StatoRiga"), QStringLiteral("E"));
        EXPECT_DOUBLE_EQ(riga(1, 1, "QtaEvasa"), -1);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(QtaOrdFor) FROM ArticoliProg")), 0);
        EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
        nienteInSospeso();
    }
}

// A non-stock article with sizes: its sizes are not staged, and no other line's receipt row
// takes their totals.
TEST_P(Ricevimento, TheSizesOfANonStockLineStageNothing)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    acq::riga(nome, 1, 2, "NT", 5, 8);
    livello(nome, 1, 2, "S", 2, 8);
    livello(nome, 1, 2, "M", 3, 8);
    ordinatoIniziale(nome);
    run();
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    nienteInSospeso();
    EXPECT_EQ(conta(QStringLiteral("MovMagLiv")), 0);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 1);
    EXPECT_DOUBLE_EQ(mov(1, 1, "Qta"), 10);
    EXPECT_DOUBLE_EQ(mov(1, 1, "ValTotale"), 50);
    EXPECT_DOUBLE_EQ(liv(1, "M", "QtaEvasa"), 3);
    EXPECT_DOUBLE_EQ(riga(1, 2, "QtaEvasa"), 5);
}

// An order whose lines are all fulfilled already: the run selects no line and leaves no empty
// goods-receipt header or lock behind.
TEST_P(Ricevimento, AnOrderWithNothingToReceiveLeavesNoHeader)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    run();
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 0);
    nienteInSospeso();
}

// A receipt dated in the year after the working year: the rows are staged and posted under the
// movement header's year.
TEST_P(Ricevimento, TheReceiptRowsBelongToTheHeadersYear)
{
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5);
    ordinatoIniziale(nome);
    run([](scEvaOrdAcq &e) { e.otDataEvasione = VbDate::fromYmd(2025, 1, 10); });
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("MovMagTes WHERE Anno = 2025")), 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett WHERE Anno = 2025")), 1);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett WHERE Anno <> 2025")), 0);
    nienteInSospeso();
}

// Settle-only: the selected lines and sizes are closed without goods and what was still on
// order is released, once even when the closing is resumed.
TEST_P(Ricevimento, ASettleOnlyRunClosesLinesAndReleasesTheRemainderOnce)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 1, "A1", 10, 5, {{"QtaEvasa", 4.0}, {"StatoRiga", "P"}});
    acq::riga(nome, 1, 2, "T1", 10, 10);
    livello(nome, 1, 2, "S", 4, 10, {{"QtaEvasa", 1.0}});
    livello(nome, 1, 2, "M", 6, 10);
    ordinatoIniziale(nome);
    inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    inserisci(nome, "OrdAcqEvaDett",
              {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
               {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 0.0}, {"ASaldo", "S"}});
    for (const char *l : {"S", "M"})
        inserisci(nome, "OrdAcqEvaDett",
                  {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(2)},
                   {"Livello1", l}, {"Livello2", "~ç~"}, {"QtaDaEva", 0.0}, {"ASaldo", "S"}});
    struct Caso {
        const char *nome;
        bool manuale;
    };
    for (const Caso c : {Caso{"automatic", false}, Caso{"manual", true}}) {
        esegui(QStringLiteral("UPDATE OrdAcqDett SET StatoRiga = NULL WHERE RigLiv = 2"));
        esegui(QStringLiteral("UPDATE OrdAcqDett SET StatoRiga = 'P' WHERE RigLiv = 1"));
        esegui(QStringLiteral("UPDATE OrdAcqLiv SET StatoRiga = NULL"));
        esegui(QStringLiteral("UPDATE OrdAcqTes SET Stato = NULL"));
        ordinatoIniziale(nome);
        run([&](scEvaOrdAcq &e) {
            e.obSoloASaldo = true;
            e.obEvasManule = c.manuale;
        });
        EXPECT_TRUE(errori.isEmpty()) << c.nome << errori.toStdString();
        EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 0) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("OrdAcqDett WHERE StatoRiga = 'E'")), 2) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("OrdAcqLiv WHERE StatoRiga = 'E'")), 2) << c.nome;
        EXPECT_DOUBLE_EQ(riga(1, 1, "QtaEvasa"), 4) << c.nome;
        EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E")) << c.nome;
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(QtaOrdFor) FROM ArticoliProg")), 0) << c.nome;
        EXPECT_TRUE(ordinatoDiverso().isEmpty()) << c.nome << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
        nienteInSospeso();
    }
    // The manual closing resumed, as a recovery step does: the lines it closed are picked
    // again, their remainder is not released a second time.
    lock("A", 1, "mario");
    scEvaOrdAcq e;
    ASSERT_TRUE(e.LeggiComuniOK(true, Variant(QStringLiteral("mario"))));
    e.obEvasManule = true;
    e.obSoloASaldo = true;
    QString err;
    bool esci = false;
    e.RileggiDocEOrd(2024, 1, 0, 0, err, QStringLiteral("mario"), 0, 0);
    ASSERT_TRUE(err.isEmpty());
    e.LeggiValTestOrd(esci);
    e.EvadeDettSoloASaldo(esci);
    e.PostEvasioneDett(0, esci);
    e.FineEvasione(esci);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(QtaOrdFor) FROM ArticoliProg")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(ValOrdFor) FROM ArticoliProg")), 0);
    nienteInSospeso();
}

// Lines bought in packs of six (and, for comparison, by the piece), with and without sizes,
// received whole, in part, in part and then closed, or closed without goods: the quantities
// still on order count pieces, and what is left on order is the remainder's share of the
// line's values. After each receipt the ordered progressives are those the recompute gives
// from the orders.
TEST_P(Ricevimento, TheOrderedQuantitiesOfPackLinesFollowEveryKindOfReceipt)
{
    enum class Modo { Intero, Parziale, ParzialeEChiuso, SoloSaldo };
    struct Caso {
        const char *nome;
        double fatCon;
        bool taglie;
        Modo modo;
        double qtaOrd, valOrd;  // left on order: pieces, Euro
    };
    // 10 packs at 30 each (sizes: S 4, M 6). In part: 4 packs received (S 1, M 3), so 6 packs
    // are left, 180 of the line's 300.
    const Caso casi[] = {
        {"whole, by the piece", 1, false, Modo::Intero, 0, 0},
        {"whole, packs", 6, false, Modo::Intero, 0, 0},
        {"whole, packs in sizes", 6, true, Modo::Intero, 0, 0},
        {"in part, by the piece", 1, false, Modo::Parziale, 6, 180},
        {"in part, packs", 6, false, Modo::Parziale, 36, 180},
        {"in part, packs in sizes", 6, true, Modo::Parziale, 36, 180},
        {"in part, by the piece in sizes", 1, true, Modo::Parziale, 6, 180},
        {"in part then closed, by the piece", 1, false, Modo::ParzialeEChiuso, 0, 0},
        {"in part then closed, packs", 6, false, Modo::ParzialeEChiuso, 0, 0},
        {"in part then closed, packs in sizes", 6, true, Modo::ParzialeEChiuso, 0, 0},
        {"closed without goods, by the piece", 1, false, Modo::SoloSaldo, 0, 0},
        {"closed without goods, packs", 6, false, Modo::SoloSaldo, 0, 0},
        {"closed without goods, packs in sizes", 6, true, Modo::SoloSaldo, 0, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "OrdAcqEvaTest", "OrdAcqEvaDett"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        const bool soloSaldo = c.modo == Modo::SoloSaldo;
        ordine(nome, 1);
        acq::riga(nome, 1, 1, c.taglie ? "T1" : "A1", 10, 30,
                  {{"UM", "CF"}, {"FatCon", c.fatCon}, {"QtaEvasa", soloSaldo ? 4.0 : 0.0},
                   {"StatoRiga", soloSaldo ? Variant(QStringLiteral("P")) : Variant()}});
        if (c.taglie) {
            livello(nome, 1, 1, "S", 4, 30, {{"UM", "CF"}, {"FatCon", c.fatCon}, {"QtaEvasa", soloSaldo ? 1.0 : 0.0}});
            livello(nome, 1, 1, "M", 6, 30, {{"UM", "CF"}, {"FatCon", c.fatCon}, {"QtaEvasa", soloSaldo ? 3.0 : 0.0}});
        }
        ordinatoIniziale(nome);
        // The user's picks: per size, or the line's.
        const auto scegli = [&](double s, double m, const char *saldo) {
            esegui(QStringLiteral("DELETE FROM OrdAcqEvaTest"));
            esegui(QStringLiteral("DELETE FROM OrdAcqEvaDett"));
            inserisci(nome, "OrdAcqEvaTest",
                      {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
            const auto pick = [&](const char *l1, double qta) {
                inserisci(nome, "OrdAcqEvaDett",
                          {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
                           {"Livello1", l1}, {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", saldo}});
            };
            if (c.taglie) {
                pick("S", s);
                pick("M", m);
            } else
                pick("~ç~", s + m);
        };
        const auto manuale = [](scEvaOrdAcq &e) { e.obEvasManule = true; };
        switch (c.modo) {
        case Modo::Intero:
            run();
            break;
        case Modo::Parziale:
            scegli(1, 3, "N");
            run(manuale);
            break;
        case Modo::ParzialeEChiuso:
            scegli(1, 2, "N");
            run(manuale);
            ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
            scegli(2, 1, "S");
            run(manuale);
            break;
        case Modo::SoloSaldo:
            run([](scEvaOrdAcq &e) { e.obSoloASaldo = true; });
            break;
        }
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        nienteInSospeso();
        EXPECT_EQ(testoRiga(1, 1, "StatoRiga"), c.modo == Modo::Parziale ? QStringLiteral("P") : QStringLiteral("E"));
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(QtaOrdFor) FROM ArticoliProg")), c.qtaOrd);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(ValOrdFor) FROM ArticoliProg")), c.valOrd);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(ValOrdForLire) FROM ArticoliProg")), lire(c.valOrd));
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024, true);
        EXPECT_EQ(r.esito, 0);
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString());
    }
}

// The supplier data of a receipt: VAT taken out of a VAT-inclusive price for a taxable line
// only, the last cost less the discount, and an older receipt never overwriting a newer one.
TEST_P(Ricevimento, TheSupplierDataFollowTheLatestReceipt)
{
    struct Caso {
        const char *nome, *iva;
        VbDate data;
        double prezzoAcq, costo;
    };
    const Caso casi[] = {
        {"taxable line, prices with VAT", "22", VbDate::fromYmd(2024, 5, 2), 100, 90},
        {"line out of VAT scope", "FC", VbDate::fromYmd(2024, 5, 2), 122, 109.8},
        {"receipt older than the stored one", "22", VbDate::fromYmd(2024, 1, 2), 1, 1},
    };
    int32_t n = 0;
    for (const Caso &c : casi) {
        ++n;
        esegui(QStringLiteral("DELETE FROM ArticoliFor"));
        inserisci(nome, "ArticoliFor",
                  {{"Articolo", "A1"}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"GruppoFor", "04"}, {"MastroFor", "01"},
                   {"ContoFor", "0001"}, {"PrezzoAcq", 1.0}, {"CostoUltimo", 1.0},
                   {"DataUltAcq", VbDate::fromYmd(2024, 2, 1)}});
        ordine(nome, n, {{"PrezziIvati", "S"}, {"DataRif", VbDate::fromYmd(2024, 1, 1)}});
        acq::riga(nome, n, 1, "A1", 1, 122, {{"Iva", c.iva}, {"ScontoTot", "10"}});
        run([&](scEvaOrdAcq &e) { e.otDataEvasione = c.data; });
        EXPECT_TRUE(errori.isEmpty()) << c.nome << errori.toStdString();
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT PrezzoAcq FROM ArticoliFor")), c.prezzoAcq) << c.nome;
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CostoUltimo FROM ArticoliFor")), c.costo) << c.nome;
    }
}

// Lines whose values do not split evenly (3 at 100000 Lire, 51.65 Euro) received one at a
// time, by the piece and in packs, with and without sizes, with prices without and with VAT:
// after each receipt the ordered progressives are, to the last digit, those the recompute
// gives from the orders.
TEST_P(Ricevimento, ReceiptsInPartLeaveWhatTheRecomputeGivesToTheLastDigit)
{
    struct Caso {
        const char *nome;
        double fatCon;
        bool taglie;
        const char *prezziIvati;
    };
    const Caso casi[] = {
        {"by the piece", 1, false, "N"},
        {"packs", 6, false, "N"},
        {"packs, prices with VAT", 6, false, "S"},
        {"sizes", 1, true, "N"},
        {"packs in sizes, prices with VAT", 6, true, "S"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "OrdAcqEvaTest", "OrdAcqEvaDett", "ArticoliProg"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ordine(nome, 1, {{"PrezziIvati", c.prezziIvati}});
        const CampiAcq valori = {{"UM", "CF"},          {"FatCon", c.fatCon},  {"ValTotale", 51.65},
                                 {"ValEuro", 51.65},    {"ValLire", 100000.0}};
        acq::riga(nome, 1, 1, c.taglie ? "T1" : "A1", 3, 17.2167, valori);
        if (c.taglie)
            livello(nome, 1, 1, "S", 3, 17.2167, valori);
        ASSERT_EQ(ConfrontaConRicalcolo(nome, 2024, true).esito, 0);
        for (int volta = 1; volta <= 3; ++volta) {
            esegui(QStringLiteral("DELETE FROM OrdAcqEvaTest"));
            esegui(QStringLiteral("DELETE FROM OrdAcqEvaDett"));
            inserisci(nome, "OrdAcqEvaTest",
                      {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
            inserisci(nome, "OrdAcqEvaDett",
                      {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
                       {"Livello1", c.taglie ? "S" : "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 1.0}, {"ASaldo", "N"}});
            run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
            ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
            const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024, true);
            EXPECT_EQ(r.esito, 0);
            EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString())
                << "receipt " << volta;
        }
        EXPECT_EQ(testoRiga(1, 1, "StatoRiga"), QStringLiteral("E"));
    }
}

// Sizes of an article whose supplier data distinguish two levels, received without a second
// level, one with blanks before its first as the rest of the suite stores it ("  M", with a
// second level of blanks), its ordered progressive already kept so: the supplier row is written
// under the levels it is looked up by, so the next receipt finds it again instead of adding it a
// second time, and the stock and ordered progressives of "  M" are the rows kept with the blanks,
// never a row "M".
TEST_P(Ricevimento, ASizeWithoutSecondLevelIsFoundAgainByTheNextReceipt)
{
    esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaOrdFor) "
                          "VALUES (2024, 'M1', 'T1', '  M', '~ç~', 0)"));
    for (int32_t n : {1, 2}) {
        ordine(nome, n);
        acq::riga(nome, n, 1, "T1", 5, 10);
        livello(nome, n, 1, "S", 2, 10, {{"Livello2", "vuoto"}});
        livello(nome, n, 1, "M", 3, 10, {{"Livello2", "bianchi"}});
        // Texts a literal would make Null.
        esegui(QStringLiteral("UPDATE OrdAcqLiv SET Livello2 = '' WHERE Livello2 = 'vuoto'"));
        esegui(QStringLiteral("UPDATE OrdAcqLiv SET Livello1 = '  M', Livello2 = '  ' WHERE Livello2 = 'bianchi'"));
        ASSERT_EQ(ConfrontaConRicalcolo(nome, 2024, true).esito, 0);
        run();
        EXPECT_TRUE(errori.isEmpty()) << n << errori.toStdString();
        EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = %1").arg(n)).text(), QStringLiteral("E"));
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024, true);
        EXPECT_EQ(r.esito, 0);
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString()) << n;
    }
    QStringList fornitore = RigheQuery(nome, QStringLiteral("SELECT Livello1 || '|' || Livello2 FROM ArticoliFor WHERE "
                                                            "Articolo = 'T1'"));
    fornitore.sort();
    EXPECT_EQ(fornitore, QStringList({QStringLiteral("  M|~ç~"), QStringLiteral("S|~ç~")}));
    EXPECT_DOUBLE_EQ(carico("T1", "S"), 4);
    EXPECT_DOUBLE_EQ(carico("T1", "  M"), 6);
    // One row for "  M": the one kept before the orders, ordered and loaded.
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'T1' AND Livello1 = '  M'")), 1);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'T1' AND Livello1 = 'M'")), 0);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'T1' AND Livello2 <> '~ç~'")), 0);
    nienteInSospeso();
}

// Size M (6 of 10) received by hand for 1 "a saldo": closed, its 5 left released, the line
// "P" for size S. The next automatic run receives size S only (4): size M keeps 1 received
// and is not staged again, the line ends "E" with 1 + 4 = 5, and the ordered quantities are
// those of the recompute after each run (none left).
TEST_P(Ricevimento, ASizeClosedByHandIsNotReceivedAgainByTheNextAutomaticRun)
{
    ordine(nome, 1);
    acq::riga(nome, 1, 2, "T1", 10, 10);
    livello(nome, 1, 2, "S", 4, 10);
    livello(nome, 1, 2, "M", 6, 10);
    ordinatoIniziale(nome);
    inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    inserisci(nome, "OrdAcqEvaDett",
              {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(2)},
               {"Livello1", "M"}, {"Livello2", "~ç~"}, {"QtaDaEva", 1.0}, {"ASaldo", "S"}});
    run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_DOUBLE_EQ(liv(1, "M", "QtaEvasa"), 1);
    EXPECT_EQ(val(QStringLiteral("SELECT StatoRiga FROM OrdAcqLiv WHERE Livello1 = 'M'")).text(), QStringLiteral("E"));
    EXPECT_EQ(testoRiga(1, 2, "StatoRiga"), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QtaOrdFor FROM ArticoliProg WHERE Livello1 = 'M'")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QtaOrdFor FROM ArticoliProg WHERE Livello1 = 'S'")), 4);
    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();

    run();
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    nienteInSospeso();
    EXPECT_DOUBLE_EQ(liv(1, "M", "QtaEvasa"), 1);
    EXPECT_DOUBLE_EQ(liv(1, "S", "QtaEvasa"), 4);
    EXPECT_DOUBLE_EQ(riga(1, 2, "QtaEvasa"), 5);
    EXPECT_EQ(testoRiga(1, 2, "StatoRiga"), QStringLiteral("E"));
    EXPECT_EQ(conta(QStringLiteral("MovMagLiv WHERE Livello1 = 'M'")), 1);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(Qta) FROM MovMagLiv WHERE Livello1 = 'S'")), 4);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QtaOrdFor FROM ArticoliProg WHERE Livello1 = 'M'")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QtaOrdFor FROM ArticoliProg WHERE Livello1 = 'S'")), 0);
    EXPECT_TRUE(ordinatoDiverso().isEmpty()) << ordinatoDiverso().join(QLatin1Char('\n')).toStdString();
}

ORV_SU_OGNI_MOTORE(Ricevimento);

}  // namespace ricevimento_test
}  // namespace
