// A purchase order in a currency whose rate the run must be given (USD, not marked "S" in
// Monete.Cee; an empty or Null currency and a code the table does not hold alike), and no rate
// given for it: the run lists the order among its errors, writes nothing
// of it and receives the others, leaving every table as the run on the Euro orders alone does.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "recovery/recupero_da_finestra.h"
#include "support/cambio_mancante_prova.h"
#include "support/interruzioni.h"

namespace cambio_mancante_acq {

const char *const kErrore = "Acquisti n.rif 2 anno 2024: cambio mancante per la moneta \"USD\", ordine non evaso";

// The error of order `num` whose currency shows as `moneta`.
QByteArray errore(int num, const char *moneta)
{
    return TestoCambioMancante("Acquisti", num, moneta, "ordine non evaso");
}

class CambioMancanteAcq : public EvaAcqDb {
protected:
    // Orders 1 in Euro and 2 in USD at its own rate 1.25, one line each; their ordered quantities.
    void ordini()
    {
        acq::inserisci(nome, "Monete", {{"Moneta", "USD"}, {"NumDec", int16_t(2)}, {"NumDecGest", int16_t(4)},
                                         {"Operatore", "/"}, {"Cee", "N"}});
        acq::ordine(nome, 1);
        acq::riga(nome, 1, 1, "A1", 10, 5);
        acq::ordine(nome, 2, {{"Moneta", "USD"}, {"Cambio", 1.25}});
        acq::riga(nome, 2, 1, "A1", 4, 10);
        acq::ordinatoIniziale(nome);
    }
    // What a run of an older build left when it stopped on order 1 in `monetaSql` (USD unless told)
    // with no rate given (see below), on the company as it is; answers the picture of every table
    // before the run.
    QStringList ricevimentoSenzaRighe(bool lockOrdine, const char *monetaSql = "'USD'")
    {
        acq::inserisci(nome, "Monete", {{"Moneta", "USD"}, {"NumDec", int16_t(2)}, {"NumDecGest", int16_t(4)},
                                         {"Operatore", "/"}, {"Cee", "N"}});
        acq::ordine(nome, 1, {{"Moneta", "USD"}, {"Cambio", 1.25}});
        esegui(QStringLiteral("UPDATE OrdAcqTes SET Moneta = %1 WHERE NumRif = 1").arg(QLatin1String(monetaSql)));
        acq::riga(nome, 1, 1, "A1", 4, 10);
        acq::riga(nome, 1, 2, "A1", 3, 10);
        acq::ordine(nome, 2);
        acq::riga(nome, 2, 1, "A1", 10, 5);
        acq::ordinatoIniziale(nome);
        const QStringList prima = FotoTabelle(nome);

        if (lockOrdine) {
            lock("A", 1, "mario");
            lock("A", 2, "mario");
        }
        acq::inserisci(nome, "MovMagTes",
                       {{"Anno", int16_t(2024)}, {"NumReg", int32_t(1)}, {"DataReg", VbDate::fromYmd(2024, 5, 2)},
                        {"MagCausale", "CA"}, {"MagazzinoDest", "M1"}, {"Moneta", "USD"}, {"Cambio", 0.0}});
        esegui(QStringLiteral("UPDATE MovMagTes SET Moneta = %1").arg(QLatin1String(monetaSql)));
        lock("M", 1, "mario",
             {{"PadreTipo", "A"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}, {"Varie", "2024-1"}});
        {
            scEvaOrdAcq e;
            acq::parametri(e);
            EXPECT_TRUE(e.CreaAppoggioTemp() == 0);
        }
        esegui(QStringLiteral("UPDATE OrdAcqDett SET FlagStato = '4' WHERE NumRif = 1"));
        return prima;
    }
    // What an older build left for order 2 in USD with its lines staged into a receipt at rate 0
    // (see below), on the company as it is.
    void ricevimentoConRighe()
    {
        ordini();
        acq::riga(nome, 2, 2, "A1", 3, 10);
        acq::ordinatoIniziale(nome);
        AzzeraCambioMovimentiDopo(nome, GetParam(), "MovMagDettApp");
        run([](scEvaOrdAcq &e) {
            e.osMoneta = QStringLiteral("USD");
            e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(1.25));
        });
        ComeLaBuildPrecedente(nome, GetParam(), "MovMagDettApp");
    }
};

}  // namespace cambio_mancante_acq

using cambio_mancante_acq::CambioMancanteAcq;

// With no rate, or only another currency's, order 2 is listed and left as it was, whatever its
// currency that takes the run's rate (one of the table, empty, Null, one the table does not hold)
// and whatever rate it holds itself, received whole by the automatic run or picked by hand in
// part; every table ends as the run on the Euro order alone leaves it, and the messages are that
// run's with the error list before its last one. Given its rate, the order is received at it.
TEST_P(CambioMancanteAcq, OrderWithoutItsRateIsListedAndTheRunEndsAsOnTheEuroOrdersAlone)
{
    struct Caso {
        MonetaDelRun moneta;
        double cambio;  // the order's own
        bool manuale;   // order 2 picked by hand for 2 of its 4, order 1 whole
        QList<std::pair<const char *, double>> cambi;
    };
    QList<Caso> casi;
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const double cambio : {0.0, 1.3})
            for (const bool manuale : {false, true})
                casi.append({m, cambio, manuale, {}});
    casi.append({kMoneteDelRun[0], 1.25, false, {{"CHF", 1.1}}});
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 al cambio %2%3%4")
                         .arg(QLatin1String(c.moneta.sql))
                         .arg(c.cambio)
                         .arg(c.manuale ? QStringLiteral(", scelto in parte") : QString())
                         .arg(c.cambi.isEmpty() ? QString() : QStringLiteral(", cambio di un'altra moneta"))
                         .toStdString());
        const QByteArray atteso = cambio_mancante_acq::errore(2, c.moneta.mostrata);
        QStringList foto[2], testi[2];
        for (int i = 0; i < 2; ++i) {
            if (!primo) {
                TearDown();
                SetUp();
            }
            primo = false;
            ordini();
            esegui(QStringLiteral("UPDATE OrdAcqTes SET Moneta = %1, Cambio = %2 WHERE NumRif = 2")
                       .arg(QLatin1String(c.moneta.sql))
                       .arg(c.cambio));
            if (c.manuale) {
                for (const auto &[num, qta, saldo] :
                     i == 0 ? QList<std::tuple<int32_t, double, const char *>>{{1, 10.0, "S"}, {2, 2.0, "N"}}
                            : QList<std::tuple<int32_t, double, const char *>>{{1, 10.0, "S"}}) {
                    acq::inserisci(nome, "OrdAcqEvaTest",
                                   {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", num}, {"Selez", "S"}});
                    acq::inserisci(nome, "OrdAcqEvaDett",
                                   {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", num}, {"RigLiv", int32_t(1)},
                                    {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", saldo}});
                }
            }
            messaggi.azzera();
            run([&](scEvaOrdAcq &e) {
                e.obEvasManule = c.manuale;
                if (i == 1 && !c.manuale)
                    e.osMoneta = QStringLiteral("Euro");
                for (const auto &[m, v] : c.cambi)
                    e.ogCambi.Aggiungi(QLatin1String(m), true, Variant(v));
            });
            if (i == 0)
                EXPECT_TRUE(errori.contains(QString::fromUtf8(atteso))) << errori.toStdString();
            else
                EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
            // The pick of the order refused is the user's: the run on the other order alone never had it.
            if (i == 0 && c.manuale)
                for (const char *t : {"OrdAcqEvaDett", "OrdAcqEvaTest"})
                    esegui(QStringLiteral("DELETE FROM %1 WHERE NumRif = 2").arg(QLatin1String(t)));
            EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = 1")).text(), QStringLiteral("E"));
            EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = 2")).text(), QString());
            EXPECT_EQ(conta(QStringLiteral("OrdAcqDett WHERE FlagStato <> '0'")), 0);
            EXPECT_EQ(ordinatoDiverso(), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            foto[i] = FotoTabelle(nome);
            testi[i] = messaggi.testi();
        }
        ComeLaRunSenzaLOrdine(foto, testi, atteso.constData());
    }

    TearDown();
    SetUp();
    ordini();
    run([](scEvaOrdAcq &e) { e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(1.1)); });
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 2);
    EXPECT_EQ(conta(QStringLiteral("MovMagTes WHERE Moneta = 'USD' AND Cambio = 1.1")), 1);
    EXPECT_EQ(ordinatoDiverso(), QStringList());
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
}

// What a run of an older build left when it stopped on order 1 with no rate given for its currency
// (USD, empty, Null, a code the table does not hold): both orders locked, a goods receipt for order
// 1 written at rate 0 with its lock (made for that order), order 1's lines taken ("4"), the run's
// parameters saved without rates. The recovery undoes the receipt and gives everything back as it
// was before the run; the user's next run goes ahead: given the rate, it receives both orders; for
// a currency it can hold no rate of, it lists order 1 again and receives the other. The receipt is
// reached under its order's lock, and as a receipt whose order lock is gone.
TEST_P(CambioMancanteAcq, RecoveryUndoesAReceiptLeftAtRateZeroAndTheNextRunGoesAhead)
{
    bool primo = true;
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const bool lockOrdine : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QLatin1String(m.sql),
                                  lockOrdine ? QStringLiteral("under its order's lock")
                                             : QStringLiteral("without its order's lock"))
                             .toStdString());
            if (!primo) {
                TearDown();
                SetUp();
            }
            primo = false;
            const bool dollari = QLatin1String(m.mostrata) == QLatin1String("USD");
            const QStringList prima = ricevimentoSenzaRighe(lockOrdine, m.sql);

            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Acquisti), QStringList());
            EXPECT_EQ(RigheDiverse(FotoTabelle(nome), prima), QStringList());

            messaggi.azzera();
            run([](scEvaOrdAcq &e) { e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(1.1)); });
            if (dollari) {
                EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
                EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 2);
                EXPECT_EQ(conta(QStringLiteral("MovMagTes WHERE Moneta = 'USD' AND Cambio = 1.1")), 1);
                EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 3);
                EXPECT_EQ(conta(QStringLiteral("OrdAcqTes WHERE Stato = 'E'")), 2);
            } else {
                EXPECT_TRUE(errori.contains(QString::fromUtf8(cambio_mancante_acq::errore(1, m.mostrata))))
                    << errori.toStdString();
                EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 1);
                EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 1);
                EXPECT_EQ(conta(QStringLiteral("OrdAcqTes WHERE Stato = 'E'")), 1);
            }
            EXPECT_EQ(ordinatoDiverso(), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        }
}

// A receipt an older build left at rate 0 for order 2 in USD with the order's lines already staged
// into it, at the order's own rate 1.25, in the units of work that also wrote what those lines
// received, and its posting refused for the header's rate. The recovery gives the header the rate
// its rows were worked at and finishes the receipt: every table ends as the run given that rate
// leaves it. The receipt is reached under its order's lock, and without it, as a hand-picked run,
// which locks no order, leaves it.
TEST_P(CambioMancanteAcq, RecoveryFinishesAReceiptLeftAtRateZeroWithTheOrdersLinesIn)
{
    QStringList foto[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i == 0 ? "run given the rate" : i == 1 ? "under its order's lock" : "without its order's lock");
        if (i > 0) {
            TearDown();
            SetUp();
        }
        if (i > 0) {
            ricevimentoConRighe();
            EXPECT_FALSE(errori.isEmpty());
            if (i == 2)
                esegui(QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'A'"));
            // What the older build left: the header at rate 0 under the run's lock, rows staged.
            EXPECT_EQ(conta(QStringLiteral("MovMagTes WHERE Moneta = 'USD' AND Cambio = 0")), 1);
            EXPECT_EQ(conta(QStringLiteral("LockGest WHERE Tipo = 'M'")), 1);
            EXPECT_GE(conta(QStringLiteral("MovMagDettApp")), 1);
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Acquisti), QStringList());
        } else {
            ordini();
            acq::riga(nome, 2, 2, "A1", 3, 10);
            acq::ordinatoIniziale(nome);
            run([](scEvaOrdAcq &e) {
                e.osMoneta = QStringLiteral("USD");
                e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(1.25));
            });
            EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        }
        EXPECT_EQ(conta(QStringLiteral("MovMagTes WHERE Moneta = 'USD' AND Cambio = 1.25")), 1);
        EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = 2")).text(), QStringLiteral("E"));
        EXPECT_EQ(ordinatoDiverso(), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        foto[i] = FotoTabelle(nome);
        if (i > 0) {
            EXPECT_EQ(RigheDiverse(foto[i], foto[0]), QStringList())
                << RigheDiverse(foto[i], foto[0]).join(QLatin1Char('\n')).toStdString();
        }
    }
}

// Such a receipt where order 2 holds no rate either: rate 0 in a currency the run rates (USD,
// empty, Null, a code the table does not hold). No rate can post what is staged, now or later: the
// recovery gives back what the staged rows received (the lines' received quantity, their state and
// what they have on order), undoes the receipt (staged rows, header, lock) and says so naming the
// order and its currency; every table ends as before the run but for the supplier data, ordered
// quantities equal to the recompute, and the user's next run lists the order again. The receipt is reached under its
// order's lock, and without it.
TEST_P(CambioMancanteAcq, RecoveryUndoesAReceiptLeftAtRateZeroForAnOrderWithoutRate)
{
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const bool lockOrdine : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(m.sql), lockOrdine ? "lock" : "senza lock").toStdString());
            const auto senzaCambio = [&] {
                esegui(QStringLiteral("UPDATE OrdAcqTes SET Moneta = %1, Cambio = 0 WHERE NumRif = 2").arg(QLatin1String(m.sql)));
            };
            TearDown();
            SetUp();
            ordini();
            acq::riga(nome, 2, 2, "A1", 3, 10);
            acq::ordinatoIniziale(nome);
            senzaCambio();
            const QStringList atteso = FotoTabelle(nome);

            TearDown();
            SetUp();
            ricevimentoConRighe();
            if (!lockOrdine)
                esegui(QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'A'"));
            senzaCambio();
            esegui(QStringLiteral("UPDATE MovMagTes SET Moneta = %1").arg(QLatin1String(m.sql)));
            EXPECT_EQ(conta(QStringLiteral("MovMagDettApp")), 2);
            EXPECT_EQ(conta(QStringLiteral("OrdAcqDett WHERE QtaEvasa > 0 AND NumRif = 2")), 2);
            messaggi.azzera();
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Acquisti), QStringList());
            EXPECT_EQ(ordinatoDiverso(), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            // The supplier data the receipt wrote with its lines stay: what they held before is
            // recorded nowhere.
            esegui(QStringLiteral("DELETE FROM ArticoliFor"));
            esegui(QStringLiteral("UPDATE OrdAcqDett SET DataUEva = NULL, DocUEva = NULL"));
            EXPECT_EQ(RigheDiverse(FotoTabelle(nome), atteso), QStringList())
                << RigheDiverse(FotoTabelle(nome), atteso).join(QLatin1Char('\n')).toStdString();
            const QByteArray errore = cambio_mancante_acq::errore(2, m.mostrata);
            EXPECT_TRUE(messaggi.testi().join(QLatin1Char('\n')).contains(QString::fromUtf8(errore)))
                << messaggi.testi().join(QLatin1Char('\n')).toStdString();
            run();
            EXPECT_TRUE(errori.contains(QString::fromUtf8(errore))) << errori.toStdString();
        }
}

// The recovery of such a receipt (left bare under its order's lock and without it, or with the
// order's lines staged) failing at each of its writes in turn, then taken up again by the user
// through the window: it ends as the uninterrupted recovery does.
TEST_P(CambioMancanteAcq, RecoveryOfAReceiptLeftAtRateZeroFailingAtEachWrite)
{
    enum class Stato { SenzaRigheConLock, SenzaRigheSenzaLock, ConRighe, ConRigheSenzaCambio };
    const struct Caso {
        const char *nome;
        Stato stato;
    } casi[] = {
        {"senza righe, sotto il blocco dell'ordine", Stato::SenzaRigheConLock},
        {"senza righe, senza il blocco dell'ordine", Stato::SenzaRigheSenzaLock},
        {"con le righe dell'ordine", Stato::ConRighe},
        {"con le righe di un ordine senza cambio", Stato::ConRigheSenzaCambio},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        RecuperoInterrottoAOgniScrittura(nome, GetParam(), Famiglia::Acquisti, [&] {
            TearDown();
            SetUp();
            if (c.stato == Stato::ConRighe || c.stato == Stato::ConRigheSenzaCambio)
                ricevimentoConRighe();
            else
                ricevimentoSenzaRighe(c.stato == Stato::SenzaRigheConLock);
            if (c.stato == Stato::ConRigheSenzaCambio) {
                esegui(QStringLiteral("UPDATE OrdAcqTes SET Moneta = 'XXX', Cambio = 0 WHERE NumRif = 2"));
                esegui(QStringLiteral("UPDATE MovMagTes SET Moneta = 'XXX'"));
            }
            messaggi.azzera();
        });
    }
}

// A pick of an order deleted after it was picked is passed over, as before the check, without an
// error entry, and the run ends as the run of the other pick alone.
TEST_P(CambioMancanteAcq, APickOfAVanishedOrderIsPassedOver)
{
    QStringList foto[2], testi[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "scelta dell'ordine cancellato" : "senza quella scelta");
        TearDown();
        SetUp();
        ordini();
        esegui(QStringLiteral("DELETE FROM OrdAcqDett WHERE NumRif = 2"));
        esegui(QStringLiteral("DELETE FROM OrdAcqTes WHERE NumRif = 2"));
        acq::ordinatoIniziale(nome);
        for (int32_t num : i == 0 ? QList<int32_t>{1, 2} : QList<int32_t>{1})
            acq::inserisci(nome, "OrdAcqEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", num}, {"Selez", "S"}});
        acq::inserisci(nome, "OrdAcqEvaDett",
                       {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)},
                        {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", 10.0}, {"ASaldo", "S"}});
        messaggi.azzera();
        run([](scEvaOrdAcq &e) { e.obEvasManule = true; });
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        esegui(QStringLiteral("DELETE FROM OrdAcqEvaTest WHERE NumRif = 2"));
        EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = 1")).text(), QStringLiteral("E"));
        EXPECT_EQ(ordinatoDiverso(), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        foto[i] = FotoTabelle(nome);
        testi[i] = messaggi.testi();
    }
    EXPECT_EQ(RigheDiverse(foto[0], foto[1]), QStringList());
    EXPECT_EQ(testi[0], testi[1]);
}

// A currency whose rate comes from the order ("S" in Monete.Cee) and an order holding rate 0,
// one of its lines received in part: its receipt would carry rate 0 and that line could not be
// converted. The run refuses it as an order without its run's rate, and ends as the run on the
// other order alone.
TEST_P(CambioMancanteAcq, OrderAtRateZeroInACurrencyRatedByTheOrderIsListed)
{
    QStringList foto[2], testi[2];
    for (int i = 0; i < 2; ++i) {
        TearDown();
        SetUp();
        ordini();
        esegui(QStringLiteral("UPDATE Monete SET Cee = 'S' WHERE Moneta = 'USD'"));
        esegui(QStringLiteral("UPDATE OrdAcqTes SET Cambio = 0 WHERE NumRif = 2"));
        esegui(QStringLiteral("UPDATE OrdAcqDett SET QtaEvasa = 1, StatoRiga = 'P' WHERE NumRif = 2"));
        acq::ordinatoIniziale(nome);
        messaggi.azzera();
        run([&](scEvaOrdAcq &e) {
            if (i == 1)
                e.osMoneta = QStringLiteral("Euro");
            e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(1.1));
        });
        if (i == 0)
            EXPECT_TRUE(errori.contains(QString::fromUtf8(cambio_mancante_acq::kErrore))) << errori.toStdString();
        else
            EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_EQ(ordinatoDiverso(), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        foto[i] = FotoTabelle(nome);
        testi[i] = messaggi.testi();
    }
    ComeLaRunSenzaLOrdine(foto, testi, cambio_mancante_acq::kErrore);
}

ORV_SU_OGNI_MOTORE(CambioMancanteAcq);
