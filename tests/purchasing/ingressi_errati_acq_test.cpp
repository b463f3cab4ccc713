// Input a purchase-order fulfilment run cannot carry out right: each case is either refused
// before anything is written, or its line is listed in the run's errors and left open; what the
// run does write agrees with the stock it loads. After every case the ordered quantities equal
// the recompute.
#include <gtest/gtest.h>

#include <functional>

#include "eva_acq_prova.h"
#include "support/interruzioni.h"

namespace {
namespace ingressi_errati_acq_test {

using namespace acq;

// A table of cases drives one test through the purchase-order run. For each case the test empties
// the order and movement tables, writes the case's orders, derives the ordered progressives from
// them, takes a snapshot and runs the engine. It then checks the messages, the rows written and
// the progressives against a recompute. The fixture supplies the snapshot and the joined message
// text; `run` leaves its error list in `errori`, which the text and the checks read afterwards.
class IngressiErratiAcq : public EvaAcqDb {
protected:
    // Every table a run may write, a line per row, for "nothing was written".
    QStringList fotografia()
    {
        QStringList f;
        // LockGest and AppoggioTemp are in the list too, so a refused run that leaves a lock or
        // saved parameters behind also changes the snapshot.
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "ArticoliProg", "MovMagTes", "MovMagDett",
                              "MovMagLiv", "MovMagDettApp", "LockGest", "AppoggioTemp", "ArticoliFor"}) {
            QStringList righe = RigheQuery(nome, QStringLiteral("SELECT * FROM ") + QLatin1String(t));
            // The query has no ORDER BY, so the engine may return the same rows in another order;
            // sorting makes two snapshots comparable.
            righe.sort();
            // An empty table still adds its name, so both snapshots have the same entries in the
            // same positions and a mismatch names its table.
            f << QLatin1String(t) + QStringLiteral(": ") + righe.join(QStringLiteral(" / "));
        }
        return f;
    }
    // Joins what was shown with what was listed, so a case need not say by which of the two ways
    // its message arrives.
    QString tuttiIMessaggi() { return messaggi.testi().join(QLatin1Char('\n')) + QLatin1Char('\n') + errori; }
};

// The cases fill this aggregate by position: a field added or moved in the middle shifts the
// values of each case, while one added at the end with a default does not.
struct CasoAcq {
    const char *nome;
    std::function<void(const QString &)> ordini;  // the orders of the case (order 1)
    // Applied on top of the values set by acq::parametri; an empty function leaves them as they
    // are.
    std::function<void(scEvaOrdAcq &)> parametri;
    // The loop dereferences this pointer to see whether the text is empty, so it must be "" and
    // not null.
    const char *messaggio;  // what the run shows or lists; empty for none
    bool invariato;         // refused before anything was written
    // Checks of the case's own, made after the common ones on messages and snapshot; may be empty.
    std::function<void()> verifica;
    int16_t decimaliQta = 0;  // the decimals of quantity the stock keeps
};

// The stock's decimals of quantity for a while: the earlier value comes back however the
// scope is left, a failed assertion included.
class DecimaliQtaMagazzino {
public:
    // Takes the value in force at construction, so the object must exist before the first change
    // of the global.
    DecimaliQtaMagazzino() : m_salvato(giNumDecQtaArr) {}
    ~DecimaliQtaMagazzino() { giNumDecQtaArr = m_salvato; }
    // A copy would write the saved value back a second time, at the end of its own scope.
    DecimaliQtaMagazzino(const DecimaliQtaMagazzino &) = delete;
    DecimaliQtaMagazzino &operator=(const DecimaliQtaMagazzino &) = delete;
    // Can be called repeatedly: the saved value stays the one from before the first call.
    void imposta(int16_t decimali) { giNumDecQtaArr = decimali; }

private:
    const int16_t m_salvato;
};

TEST_P(IngressiErratiAcq, OgniIngressoErratoERifiutatoOLasciatoApertoTraGliErrori)
{
    // One valid line, 10 pieces at 5 for a total of 50, so that what goes wrong comes from the
    // parameters alone.
    const auto unaRiga = [](const QString &c) {
        ordine(c, 1);
        acq::riga(c, 1, 1, "A1", 10, 5);
    };
    const auto conArticoloAssente = [](const QString &c) {
        ordine(c, 1);
        acq::riga(c, 1, 1, "A1", 10, 5);
        acq::riga(c, 1, 2, "ZZ", 50, 2);
    };
    // The `[&]` checks use the fixture through `this`, so the array has to stay inside the test
    // body. The document numbers replace the default "77"; 12345678901 is beyond 2147483647, the
    // largest 32-bit signed integer, which the valid case uses as its upper edge.
    const CasoAcq casi[] = {
        {"numero documento con lettere", unaRiga, [](scEvaOrdAcq &e) { e.osDocEvaNum = QStringLiteral("A-118"); },
         "Numero del documento del fornitore non valido: A-118", true, {}},
        {"numero documento oltre il campo", unaRiga,
         [](scEvaOrdAcq &e) { e.osDocEvaNum = QStringLiteral("12345678901"); },
         "Numero del documento del fornitore non valido: 12345678901", true, {}},
        {"numero documento negativo", unaRiga, [](scEvaOrdAcq &e) { e.osDocEvaNum = QStringLiteral("-5"); },
         "Numero del documento del fornitore non valido: -5", true, {}},
        {"numero documento valido", unaRiga, [](scEvaOrdAcq &e) { e.osDocEvaNum = QStringLiteral("2147483647"); }, "",
         false,
         [&] {
             // A double holds this integer exactly, so an exact comparison is right.
             EXPECT_EQ(num(QStringLiteral("SELECT NumDoc FROM MovMagTes")), 2147483647.0);
             EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
         }},
        {"articolo assente dall'anagrafica", conArticoloAssente, {},
         "Acquisti n.rif 1 anno 2024 riga 2: articolo ZZ non trovato in anagrafica, riga non evasa", false,
         [&] {
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, QtaEvasa, StatoRiga, FlagStato FROM OrdAcqDett "
                                                       "ORDER BY RigLiv")),
                       QStringList({QStringLiteral("1|10|E|0"), QStringLiteral("2|0||0")}));
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Articolo, Qta FROM MovMagDett")),
                       QStringList({QStringLiteral("A1|10")}));
             // One line of two is fulfilled, so the order is "P"; it becomes "E" when no line
             // stays open.
             EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("P"));
         }},
        {"articolo assente, chiusura solo a saldo", conArticoloAssente, [](scEvaOrdAcq &e) { e.obSoloASaldo = true; },
         "Acquisti n.rif 1 anno 2024 riga 2: articolo ZZ non trovato in anagrafica, riga non evasa", false,
         [&] {
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, StatoRiga, FlagStato FROM OrdAcqDett "
                                                       "ORDER BY RigLiv")),
                       QStringList({QStringLiteral("1|E|0"), QStringLiteral("2||0")}));
             EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("P"));
         }},
        // A valued line without stock ("M") needs no article: its code may be a service's.
        {"riga M con codice assente dall'anagrafica",
         [](const QString &c) {
             ordine(c, 1);
             acq::riga(c, 1, 1, "A1", 10, 5);
             // The extra pair has the name of a column `riga` already fills, so "M" replaces the
             // default "A" instead of adding a second TipoRiga.
             acq::riga(c, 1, 2, "ZZ", 50, 2, {{"TipoRiga", "M"}});
         },
         {}, "", false,
         [&] {
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, QtaEvasa, StatoRiga, FlagStato FROM OrdAcqDett "
                                                       "ORDER BY RigLiv")),
                       QStringList({QStringLiteral("1|10|E|0"), QStringLiteral("2|50|E|0")}));
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Articolo, Qta FROM MovMagDett")),
                       QStringList({QStringLiteral("A1|10")}));
             EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
         }},
        {"riga M con codice assente, chiusura solo a saldo",
         [](const QString &c) {
             ordine(c, 1);
             acq::riga(c, 1, 1, "ZZ", 50, 2, {{"TipoRiga", "M"}});
         },
         [](scEvaOrdAcq &e) { e.obSoloASaldo = true; }, "", false,
         [&] {
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT StatoRiga, FlagStato FROM OrdAcqDett")),
                       QStringList({QStringLiteral("E|0")}));
             EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("E"));
         }},
        // An order whose supplier is not in the chart of accounts gets no receipt: listed, its
        // lock given back, everything of it as it was; the next order is received.
        {"fornitore assente dal piano dei conti",
         [](const QString &c) {
             // `ditta` has just the account 04-01-0001, so changing ContoFor alone is enough to
             // make the supplier unknown.
             ordine(c, 1, {{"ContoFor", "0077"}});
             acq::riga(c, 1, 1, "A1", 10, 5);
             ordine(c, 2);
             acq::riga(c, 2, 1, "A1", 4, 5);
         },
         {}, "Acquisti n.rif 1 anno 2024: fornitore 04-01-0077 non trovato nel piano dei conti, ordine non evaso",
         false,
         [&] {
             // COALESCE turns a null state into "-", which tells a state never written from one
             // written as blank.
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, QtaEvasa, COALESCE(StatoRiga, '-'), FlagStato "
                                                       "FROM OrdAcqDett ORDER BY NumRif")),
                       QStringList({QStringLiteral("1|0|-|0"), QStringLiteral("2|4|E|0")}));
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, COALESCE(Stato, '-') FROM OrdAcqTes ORDER BY NumRif")),
                       QStringList({QStringLiteral("1|-"), QStringLiteral("2|E")}));
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Articolo, Qta FROM MovMagDett")),
                       QStringList({QStringLiteral("A1|4")}));
             // One header for two orders: the refused order leaves not even an empty receipt.
             EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 1);
         }},
        {"fornitore assente, chiusura solo a saldo",
         [](const QString &c) {
             ordine(c, 1, {{"ContoFor", "0077"}});
             acq::riga(c, 1, 1, "A1", 10, 5);
         },
         [](scEvaOrdAcq &e) { e.obSoloASaldo = true; },
         "Acquisti n.rif 1 anno 2024: fornitore 04-01-0077 non trovato nel piano dei conti, ordine non evaso", false,
         [&] {
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT QtaEvasa, COALESCE(StatoRiga, '-'), FlagStato FROM OrdAcqDett")),
                       QStringList({QStringLiteral("0|-|0")}));
             // `valore` reads the first column by its name, so the expression is given an alias
             // instead of a name that depends on the engine.
             EXPECT_EQ(val(QStringLiteral("SELECT COALESCE(Stato, '-') AS Stato FROM OrdAcqTes")).text(), QStringLiteral("-"));
         }},
        {"quantità oltre la massima",
         [](const QString &c) {
             ordine(c, 1);
             // Without the replaced ValLire the line would carry 1e15 * 2000 = 2e18 Lira.
             acq::riga(c, 1, 1, "A1", 1e15, 1, {{"ValLire", 0.0}});
         },
         {},
         "Acquisti n.rif 1 anno 2024 riga 1: quantità 1000000000000000 oltre la massima gestita (999999999,9999), "
         "riga non evasa",
         false,
         [&] {
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT StatoRiga, FlagStato FROM OrdAcqDett")),
                       QStringList({QStringLiteral("|0")}));
             // Counts cannot be negative, so a zero sum means both tables are empty: with its only
             // line refused, the order gets no header either.
             EXPECT_EQ(conta(QStringLiteral("MovMagTes")) + conta(QStringLiteral("MovMagDett")), 0);
             // In Qt a null QString equals an empty one, so a null or a blank Stato passes here.
             EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QString());
         }},
        {"importo oltre il massimo",
         [](const QString &c) {
             ordine(c, 1);
             acq::riga(c, 1, 1, "A1", 1, 5);
             // The quantity 10 is within range; the total, 10 * 2e10 = 200000000000, is what
             // exceeds 99999999999,99.
             acq::riga(c, 1, 2, "A1", 10, 2e10, {{"ValLire", 0.0}});
         },
         {},
         "Acquisti n.rif 1 anno 2024 riga 2: importo 200000000000 oltre il massimo gestito (99999999999,99), "
         "riga non evasa",
         false,
         [&] {
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, StatoRiga, FlagStato FROM OrdAcqDett "
                                                       "ORDER BY RigLiv")),
                       QStringList({QStringLiteral("1|E|0"), QStringLiteral("2||0")}));
             EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 1);
             EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes")).text(), QStringLiteral("P"));
         }},
        {"quantità di un livello oltre la massima",
         [](const QString &c) {
             ordine(c, 1);
             acq::riga(c, 1, 1, "T1", 4, 5);
             acq::livello(c, 1, 1, "S", 2, 5);
             // The line's own quantity, 4, is acceptable; the 2e9 of this level alone makes the
             // run refuse the line.
             acq::livello(c, 1, 1, "M", 2e9, 1, {{"ValLire", 0.0}});
         },
         {},
         "Acquisti n.rif 1 anno 2024 riga 1: quantità 2000000000 oltre la massima gestita (999999999,9999), "
         "riga non evasa",
         false,
         [&] {
             // Level S, with a valid quantity of 2, stays open as well: a line is refused whole,
             // not level by level.
             EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Livello1, QtaEvasa, StatoRiga, FlagStato FROM OrdAcqLiv "
                                                       "ORDER BY Livello1")),
                       QStringList({QStringLiteral("M|0||0"), QStringLiteral("S|0||0")}));
             EXPECT_EQ(conta(QStringLiteral("MovMagDett")) + conta(QStringLiteral("MovMagLiv")), 0);
         }},
        // The stock keeps two decimals of quantity. The receipt line keeps the quantity received,
        // in the order's unit, as the order line counts it, and that quantity in stock units; the
        // stock posting rounds what it loads to its own decimals.
        {"quantità sotto i decimali del magazzino",
         [](const QString &c) {
             ordine(c, 1);
             acq::riga(c, 1, 1, "A1", 0.0001, 5);
             // With a conversion factor of 6, the 0.0001 received in CF is 0.0006 in stock units.
             acq::riga(c, 1, 2, "A1", 0.0001, 5, {{"UM", "CF"}, {"FatCon", 6.0}});
         },
         {}, "", false,
         [&] {
             // RigaRifProv ties a receipt detail to its order line, so each line is checked
             // against its own receipt.
             for (int rig : {1, 2}) {
                 const QString dove = QStringLiteral(" WHERE RigaRifProv = %1").arg(rig);
                 EXPECT_EQ(num(QStringLiteral("SELECT Qta FROM MovMagDett") + dove), 0.0001) << rig;
                 EXPECT_EQ(num(QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett WHERE RigLiv = %1").arg(rig)), 0.0001) << rig;
             }
             EXPECT_EQ(num(QStringLiteral("SELECT QtaAggMag FROM MovMagDett WHERE RigaRifProv = 1")), 0.0001);
             // The value comes from a multiplication, and 0.0001 * 6 in floating point need not
             // equal the literal 0.0006; hence the tolerance.
             EXPECT_NEAR(num(QStringLiteral("SELECT QtaAggMag FROM MovMagDett WHERE RigaRifProv = 2")), 0.0006, 1e-12);
             // At two decimals both 0.0001 and 0.0006 round to 0.00, so nothing is loaded although
             // both lines count as fulfilled.
             EXPECT_EQ(num(QStringLiteral("SELECT SUM(QtaCarico) FROM ArticoliProg")), 0.0);
             EXPECT_EQ(conta(QStringLiteral("OrdAcqDett WHERE StatoRiga = 'E'")), 2);
         },
         2},
        {"quantità con più decimali del magazzino",
         [](const QString &c) {
             ordine(c, 1);
             acq::riga(c, 1, 1, "A1", 123456789.123, 1);
         },
         {}, "", false,
         [&] {
             EXPECT_EQ(num(QStringLiteral("SELECT Qta FROM MovMagDett")), 123456789.123);
             EXPECT_EQ(num(QStringLiteral("SELECT QtaAggMag FROM MovMagDett")), 123456789.123);
             EXPECT_EQ(num(QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett")), 123456789.123);
             // Receipt and order keep 123456789.123, while the progressive takes the value rounded
             // to two decimals, 123456789.12.
             EXPECT_EQ(num(QStringLiteral("SELECT SUM(QtaCarico) FROM ArticoliProg")), 123456789.12);
         },
         2},
    };
    // Declared outside the loop, so the global is restored once, after the last case.
    DecimaliQtaMagazzino decimali;
    for (const CasoAcq &c : casi) {
        SCOPED_TRACE(c.nome);
        // Set for each case, including those that keep the default 0, so the two decimals of one
        // case do not carry over to the next.
        decimali.imposta(c.decimaliQta);
        // The cases share one database, so rows of the previous case must go; the masters written
        // by `ditta` stay.
        for (const char *t : {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "ArticoliProg", "MovMagTes", "MovMagDett",
                              "MovMagLiv", "ArticoliFor", "ArticoliCosti"})
            DbConn.EseguiSql(nome, QStringLiteral("DELETE FROM ") + QLatin1String(t));
        c.ordini(nome);
        // Must follow the orders, since it computes ArticoliProg from them; otherwise the final
        // comparison would start from wrong progressives.
        ordinatoIniziale(nome);
        // Without this, a message shown in an earlier case could satisfy the check of this one.
        messaggi.azzera();
        // Taken after the progressives are written, because ArticoliProg is part of the snapshot.
        const QStringList prima = fotografia();
        run(c.parametri);
        if (*c.messaggio) {
            EXPECT_TRUE(tuttiIMessaggi().contains(QString::fromUtf8(c.messaggio))) << tuttiIMessaggi().toStdString();
        } else {
            // A case with no message requires an empty error list; what was shown on screen is not
            // looked at here.
            EXPECT_EQ(errori.toStdString(), "");
        }
        if (c.invariato) {
            EXPECT_EQ(fotografia(), prima);
            // A refused run must also not announce that processing has finished.
            EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
        }
        if (c.verifica)
            c.verifica();
        // Compared as text so that a failure prints the progressives that differ.
        EXPECT_EQ(ordinatoDiverso().join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    }
}

// googletest runs a TEST_P body only for the parameter values an instantiation supplies.
ORV_SU_OGNI_MOTORE(IngressiErratiAcq);

}  // namespace ingressi_errati_acq_test
}  // namespace
