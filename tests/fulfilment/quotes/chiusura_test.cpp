// The end of a quote: its charges carried once into the document of each target kind, its
// state and lock; the end of a step: the run's documents closed with the footer engine's
// totals, and what belongs to other users left as it is.
#include "prev_prova.h"

namespace {

using ChiusuraPrev = PrevDb;

QString sqlTes(const TipoProva &t, int num)
{
    return QStringLiteral("SELECT * FROM %1Test WHERE Anno = 2024 AND NumRif = %2").arg(QLatin1String(t.famiglia)).arg(num);
}

TEST_P(ChiusuraPrev, ChargesCarriedOnceIntoEachTargetKind)
{
    codiceSpesa("K1", {{"TipoEvasione", int16_t(1)}});
    codiceSpesa("K2", {{"TipoEvasione", int16_t(2)}});
    codiceSpesa("K3", {{"TipoEvasione", int16_t(3)}});
    preventivo(1);
    int riga = 0;
    for (const auto &[codice, importo] : {std::pair{"K1", 5.0}, {"K2", 7.0}, {"K3", 3.0}, {"K3", 4.0}, {"NO", 9.0}}) {
        spesaPrev(1, ++riga, codice, importo);
        sceltaSpesa("mario", 1, riga);
    }
    spesaPrev(1, 6, "K2", 100.0);
    sceltaSpesa("luigi", 1, 6);  // another user's pick is not this run's

    for (const TipoProva &t : kTipi) {
        SCOPED_TRACE(t.tipoDoc);
        esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
        esegui(QStringLiteral("UPDATE PreVenEvaSpese SET FlagStato = NULL"));
        avviaPrev("mario", t.tipoDoc);
        testata(t.famiglia, 1);
        scEvaPrev e;
        ASSERT_TRUE(e.LeggiComuniOK(true, Variant("mario")));
        QString errori;
        e.RileggiDocEOrd(2024, 1, 2024, 1, errori, QStringLiteral("mario"));
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        bool esci = false;
        e.EvadiSpese(esci);
        e.EvadiSpese(esci);  // a step that runs again
        const QString spese = QStringLiteral("SELECT * FROM %1Spese WHERE Anno = 2024 AND NumRif = 1 ORDER BY Riga")
                                  .arg(QLatin1String(t.famiglia));
        QStringList righe;
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), spese);
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            righe << rs.LeggiCampo(k, QStringLiteral("Riga")).text() + QLatin1Char(':') +
                         rs.LeggiCampo(k, QStringLiteral("Spesa")).text() + QLatin1Char('=') +
                         QString::number(rs.LeggiCampo(k, QStringLiteral("Importo")).toDouble());
        rs.ChiudiRs(k);
        // An invoice takes each charge by its code's kind (none for a code without one); the
        // other documents take every picked charge as a row of its own.
        EXPECT_EQ(righe.join(QLatin1Char(' ')), *t.tipoLock == 'F' ? QStringLiteral("1:K1=5 2:K2=7 3:K3=7")
                                                                   : QStringLiteral("1:K1=5 2:K2=7 3:K3=3 4:K3=4 5:NO=9"));
        esci = true;
        e.FineEvasione(esci);
    }
}

TEST_P(ChiusuraPrev, DocumentsClosedWithTheFooterTotalsAndOtherUsersLocksLeftAlone)
{
    preventivo(1);
    for (const TipoProva &t : kTipi) {
        SCOPED_TRACE(t.tipoDoc);
        esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
        esegui(QStringLiteral("DELETE FROM DocDaElab"));
        avviaPrev("mario", t.tipoDoc);
        for (int n : {1, 2}) {
            testata(t.famiglia, n);
            riga(t.famiglia, n, 1, "22", 3, 10, 30);
            riga(t.famiglia, n, 2, "10", 1, 99.99, 99.99);
            lock(t.tipoLock, n, n == 1 ? "mario" : "luigi",
                 {{"Gestione", "5"}, {"PadreTipo", "P"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}});
            giornale(n, "mario", "EvaPreEvPr");
        }
        const auto atteso = calcola(t.famiglia, 1, nullptr, *t.tipoLock == 'F' ? Variant::missing() : Variant("N"));
        ASSERT_NE(atteso->odTotFattura, Currency{});

        scEvaPrev e;
        EXPECT_FALSE(recuperaPrev(e, "mario", 1, 0, 0));
        EXPECT_EQ(valore(sqlTes(t, 1), QStringLiteral("TotMerce")).toCurrency(), atteso->odTotMerce);
        EXPECT_EQ(valore(sqlTes(t, 1), QStringLiteral("TotIva")).toCurrency(), atteso->odTotIva);
        EXPECT_EQ(valore(sqlTes(t, 1), QStringLiteral("TotDocum")).toCurrency(), atteso->odTotFattura);
        EXPECT_EQ(valore(sqlTes(t, 1), QStringLiteral("TotImpon")).toCurrency(), atteso->odTotImponibile);
        EXPECT_FALSE(esisteLock(t.tipoLock, 1));
        // luigi's document keeps its lock, its journal row and no totals; the error says so.
        EXPECT_TRUE(esisteLock(t.tipoLock, 2));
        EXPECT_EQ(valore(sqlTes(t, 2), QStringLiteral("TotDocum")).toDouble(), 0.0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab WHERE NumReg = 2")), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab WHERE NumReg = 1")), 0);
        EXPECT_TRUE(e.osErrori.contains(QStringLiteral("Documento n. 2/2024 non chiuso: in uso da luigi")))
            << e.osErrori.toStdString();
        EXPECT_EQ(righeAppoggioPrev("mario"), 28) << "kept while a document of the run is open";
        esegui(QStringLiteral("DELETE FROM LockGest"));
    }
}

TEST_P(ChiusuraPrev, AQuoteStoppedOrLockedByAnotherUserKeepsItsStateAndLock)
{
    avviaPrev("mario", "BV");
    testata("Ddt", 1);
    // Quote 1 is held by luigi: the step stops on it and leaves it as it is.
    preventivo(1);
    rigaPrev(1, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    lockPrev(1, "luigi");
    scEvaPrev e;
    EXPECT_TRUE(recuperaPrev(e, "mario", 1, 1, 1));
    EXPECT_TRUE(esisteLock("P", 1));
    EXPECT_TRUE(statoPrev(1).isEmpty());
    EXPECT_TRUE(e.osErrori.contains(QStringLiteral("in uso da luigi"))) << e.osErrori.toStdString();

    // Quote 2 is mario's, but its line step stopped: no state, the lock stays for the recovery.
    preventivo(2);
    rigaPrev(2, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    lockPrev(2, "mario");
    scEvaPrev f;
    ASSERT_TRUE(f.LeggiComuniOK(true, Variant("mario")));
    QString errori;
    f.RileggiDocEOrd(2024, 2, 2024, 1, errori, QStringLiteral("mario"));
    bool esci = false;
    f.LeggiValTestOrd(esci);
    ASSERT_FALSE(esci);
    esci = true;
    f.PostEvasioneDett(1, esci);
    f.FineEvasione(esci);
    EXPECT_TRUE(esisteLock("P", 2));
    EXPECT_TRUE(statoPrev(2).isEmpty());

    // Resumed, it is finished: state from its lines, lock released.
    EXPECT_FALSE(recuperaPrev("mario", 2, 1, 1));
    EXPECT_EQ(statoPrev(2), QStringLiteral("E"));
    EXPECT_FALSE(esisteLock("P", 2));
}

ORV_SU_OGNI_MOTORE(ChiusuraPrev);

}  // namespace
