// An order in a currency whose rate the run must be given (USD, not marked "S" in Monete.Cee; an
// empty or Null currency and a code the table does not hold alike), and no rate given for it: the
// run lists the order among its errors, writes nothing of it and goes on with the others, leaving
// every table as the run on the Euro orders alone does. A run of an older build that wrote the
// order's header at rate 0 and stopped on its lines is undone by the recovery, and the user's
// next run goes ahead.
#include <functional>

#include "fulfilment/frame/cambio_mancante.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "recovery/recupero_da_finestra.h"
#include "run_completo.h"
#include "support/cambio_mancante_prova.h"

namespace cambio_mancante_ven {

const char *const kErrore = "Ordine n.rif 3 anno 2024: cambio mancante per la moneta \"USD\", ordine non evaso";

// The error of order `num` whose currency shows as `moneta`.
QByteArray errore(int num, const char *moneta)
{
    return TestoCambioMancante("Ordine", num, moneta, "ordine non evaso");
}

class CambioMancanteVen : public EvaDb {
protected:
    void SetUp() override
    {
        EvaDb::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
        run_completo::Azienda(nome);
        esegui(QStringLiteral("UPDATE Monete SET NumDecGest = 4, Operatore = '/' WHERE Moneta = 'USD'"));
    }
    // Order `num` in USD at its own rate 1.25: a currency whose rate a run takes from its own.
    void inDollari(int num) { inMoneta(num, "'USD'", 1.25); }
    // A fresh company with order `num` of two lines (OrdineDueRighe) in USD at 1.25.
    void ordineInDollari(int num)
    {
        TearDown();
        SetUp();
        run_completo::OrdineDueRighe(nome, num);
        inDollari(num);
    }
    void inMoneta(int num, const char *monetaSql, double cambio)
    {
        esegui(QStringLiteral("UPDATE OrdVenTest SET Moneta = %1, Cambio = %2 WHERE NumRif = %3")
                   .arg(QLatin1String(monetaSql))
                   .arg(cambio)
                   .arg(num));
    }
    // A fresh company where an older build left a counter sale of order `ordine` (4: two lines) in
    // USD at rate 0, the header zeroed after the insert into `tabella` (see cambio_mancante_prova.h).
    void corrispettivoABuildPrecedente(int ordine, const char *tabella)
    {
        TearDown();
        SetUp();
        if (ordine == 4)
            run_completo::OrdineDueRighe(nome, 4);
        inDollari(ordine);
        corrispettivo();
        AzzeraCambioMovimentiDopo(nome, GetParam(), tabella);
        lancia(true, {{"USD", 1.25}}, QStringLiteral("USD"));
        ComeLaBuildPrecedente(nome, GetParam(), tabella);
        messaggi.azzera();
    }
    // What a run stopped on order 1 leaves: every order locked, delivery note 1 in `monetaSql` (an
    // SQL literal) at rate 0 with its lock at stage "1" and its journal row, no line in it, order
    // 1's lines taken ("4") and its lock at "4", the run's parameters saved.
    void notaLasciataDallaRun(const char *monetaSql)
    {
        {
            scEvaOrdVen s;
            s.oiAnno = 2024;
            s.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
            s.osFattDocOrd = QStringLiteral("OV");
            s.osTipoDocEva = QStringLiteral("BV");
            ASSERT_TRUE(s.LeggiComuniOK(false));
        }
        for (int num : {1, 2, 3})
            lock("O", num, "mario", {{"Stato", num == 1 ? "4" : "0"}});
        lock("D", 1, "mario",
             {{"Varie", "N"}, {"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}});
        inserisci("DdtTest", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"DataRif", VbDate::fromYmd(2024, 6, 30)},
                              {"FattDocumento", "BV"}, {"Moneta", "USD"}, {"Cambio", 0.0}, {"GruppoCli", "01"},
                              {"MastroCli", "01"}, {"ContoCli", "0001"}, {"RagOrd", "S"}, {"Provenienza", "O"}});
        esegui(QStringLiteral("UPDATE DdtTest SET Moneta = %1").arg(QLatin1String(monetaSql)));
        giornale(1, "mario", qPrintable(FamigliaOrdVen().programmaGiornale));
        esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = '4' WHERE NumRif = 1"));
    }
    // A whole automatic run into delivery notes (invoices with `tipo` "FV", or counter sales), with
    // the rates given.
    std::unique_ptr<scEvaOrdVen> lancia(bool corrisp, const QList<std::pair<const char *, double>> &cambi,
                                        const QString &moneta = {}, const char *tipo = "BV")
    {
        auto e = std::make_unique<scEvaOrdVen>();
        e->oiAnno = 2024;
        e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e->osFattDocOrd = QStringLiteral("OV");
        e->osTipoDocEva = QLatin1String(tipo);
        e->obEvACorrisp = corrisp;
        e->osMoneta = moneta;
        for (const auto &[m, v] : cambi)
            e->ogCambi.Aggiungi(QLatin1String(m), true, Variant(v));
        e->LanciaEvasioneOrdVen(false);
        return e;
    }
};

}  // namespace cambio_mancante_ven

using cambio_mancante_ven::CambioMancanteVen;

// With no rate, or only another currency's, order 3 is listed and left as it was, whatever its
// currency that takes the run's rate (one of the table, empty, Null, one the table does not hold)
// and whatever rate it holds itself, into notes, invoices and counter sales; every table ends as
// the run on the Euro orders alone leaves it, and the messages are that run's with the error list
// before its last one.
TEST_P(CambioMancanteVen, OrderWithoutItsRateIsListedAndTheRunEndsAsOnTheEuroOrdersAlone)
{
    struct Caso {
        MonetaDelRun moneta;
        double cambio;  // the order's own
        const char *tipo;  // "BV", "FV", or "" for a counter sale
        QList<std::pair<const char *, double>> cambi;
    };
    QList<Caso> casi;
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const double cambio : {0.0, 1.25})
            for (const char *tipo : {"BV", "FV", ""})
                casi.append({m, cambio, tipo, {}});
    casi.append({kMoneteDelRun[0], 1.25, "BV", {{"CHF", 1.1}}});
    casi.append({kMoneteDelRun[0], 1.25, "", {{"CHF", 1.1}}});
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 al cambio %2, %3%4")
                         .arg(QLatin1String(c.moneta.sql))
                         .arg(c.cambio)
                         .arg(*c.tipo ? QLatin1String(c.tipo) : QLatin1String("corrispettivo"))
                         .arg(c.cambi.isEmpty() ? QString() : QStringLiteral(", cambio di un'altra moneta"))
                         .toStdString());
        const bool corrisp = !*c.tipo;
        const QByteArray atteso = cambio_mancante_ven::errore(3, c.moneta.mostrata);
        // The same company twice: the run on every order, then the run on the Euro orders alone.
        QStringList foto[2], testi[2];
        for (int i = 0; i < 2; ++i) {
            if (!primo) {
                TearDown();
                SetUp();
            }
            primo = false;
            inMoneta(3, c.moneta.sql, c.cambio);
            if (corrisp)
                corrispettivo();
            messaggi.azzera();
            const auto e = lancia(corrisp, c.cambi, i == 0 ? QString() : QStringLiteral("Euro"), corrisp ? "BV" : c.tipo);
            if (i == 0) {
                EXPECT_EQ(e->miNumErrori, 1) << e->msErrori.toStdString();
                EXPECT_TRUE(e->msErrori.contains(QString::fromUtf8(atteso))) << e->msErrori.toStdString();
            } else {
                EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
            }
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            foto[i] = FotoTabelle(nome);
            testi[i] = messaggi.testi();
        }
        ComeLaRunSenzaLOrdine(foto, testi, atteso.constData());
        EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                  (QStringList{QStringLiteral("E"), QStringLiteral("E"), QString()}));
    }
}

// Given its rate, the order is fulfilled at it: its delivery note carries the run's rate, not the
// order's own.
TEST_P(CambioMancanteVen, OrderWithItsRateIsFulfilledAtTheRunsRate)
{
    inDollari(3);
    const auto e = lancia(false, {{"USD", 1.1}, {"CHF", 1.3}});
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtTest ORDER BY NumRif"), {"Moneta", "Cambio"}),
              (QStringList{QStringLiteral("Euro|1"), QStringLiteral("USD|1.1")}));
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
              (QStringList{QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("E")}));
    EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
}

// What a run of an older build left when it stopped on order 1 with no rate given for its currency
// (USD, empty, Null, a code the table does not hold): every order locked, delivery note 1 written
// at rate 0 with its lock at stage "1" and its journal row, order 1's lines taken ("4") and its
// lock at "4", the run's parameters saved without rates. The recovery undoes the header and gives
// everything back as it was before the run; the user's next run goes ahead: given the rate, it
// fulfils every order; for a currency it can hold no rate of, it lists order 1 again and fulfils
// the others.
TEST_P(CambioMancanteVen, RecoveryUndoesAHeaderLeftAtRateZeroAndTheNextRunGoesAhead)
{
    bool primo = true;
    for (const MonetaDelRun &m : kMoneteDelRun) {
        SCOPED_TRACE(m.sql);
        if (!primo) {
            TearDown();
            SetUp();
        }
        primo = false;
        const bool dollari = QLatin1String(m.mostrata) == QLatin1String("USD");
        inMoneta(1, m.sql, 1.0);
        // What the run's selection of charges leaves, and a line given back, are as before the run.
        esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = '0'"));
        esegui(QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) VALUES ('mario', 2024, 1, 1, 'S')"));
        const QStringList prima = FotoTabelle(nome);
        notaLasciataDallaRun(m.sql);
        if (HasFatalFailure())
            return;

        EXPECT_EQ(RecuperaDaFinestra(Famiglia::Vendite), QStringList());
        EXPECT_EQ(RigheDiverse(FotoTabelle(nome), prima), QStringList());

        messaggi.azzera();
        const auto e = lancia(false, {{"USD", 1.1}});
        if (dollari) {
            EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
            EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtTest ORDER BY NumRif"), {"Moneta", "Cambio"}),
                      (QStringList{QStringLiteral("USD|1.1"), QStringLiteral("Euro|1"), QStringLiteral("Euro|1")}));
        } else {
            EXPECT_EQ(e->miNumErrori, 1) << e->msErrori.toStdString();
            EXPECT_TRUE(e->msErrori.contains(QString::fromUtf8(cambio_mancante_ven::errore(1, m.mostrata))))
                << e->msErrori.toStdString();
            EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtTest ORDER BY NumRif"), {"Moneta", "Cambio"}),
                      (QStringList{QStringLiteral("Euro|1"), QStringLiteral("Euro|1")}));
        }
        EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                  (QStringList{dollari ? QStringLiteral("E") : QString(), QStringLiteral("E"), QStringLiteral("E")}));
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    }
}

// A counter sale an older build left at rate 0 in USD with order lines already in it, staged at
// the order's own rate 1.25 in the units of work that also wrote what those lines got: its one
// line in and the posting refused for the header's rate (order 1), or the first of two lines in
// and the second refused (order 4). The recovery gives the header the rate its lines were worked
// at and finishes the sale: every table ends as the run given that rate leaves it. A header left
// at rate 0 before any line was in is undone instead, and the user's next run sells the order.
TEST_P(CambioMancanteVen, RecoveryOfACounterSaleLeftAtRateZero)
{
    const struct Caso {
        const char *nome;
        int ordine;
        const char *tabella;  // the insert after which the header holds rate 0
    } casi[] = {
        {"una riga dentro, registrazione rifiutata", 1, "MovMagDettApp"},
        {"una riga di due dentro", 4, "MovMagDettApp"},
        {"testata senza righe", 1, "MovMagTes"},
    };
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const bool senzaRighe = QLatin1String(c.tabella) == QLatin1String("MovMagTes");
        QStringList foto[2];
        for (int i = 0; i < 2; ++i) {
            if (!primo) {
                TearDown();
                SetUp();
            }
            primo = false;
            if (c.ordine == 4)
                run_completo::OrdineDueRighe(nome, 4);
            inDollari(c.ordine);
            corrispettivo();
            if (i == 0) {
                // The reference: the run given the order's own rate, or nothing run at all but the
                // run's selection of the order's charges, which every run leaves.
                if (!senzaRighe) {
                    const auto e = lancia(true, {{"USD", 1.25}}, QStringLiteral("USD"));
                    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
                } else {
                    esegui(QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) "
                                          "VALUES ('mario', 2024, 1, 1, 'S')"));
                }
                foto[0] = FotoTabelle(nome);
                continue;
            }
            AzzeraCambioMovimentiDopo(nome, GetParam(), c.tabella);
            {
                const auto e = lancia(true, {{"USD", 1.25}}, QStringLiteral("USD"));
                EXPECT_GT(e->miNumErrori, 0);
            }
            ComeLaBuildPrecedente(nome, GetParam(), c.tabella);
            // What the older build left: the header at rate 0 under the run's lock.
            EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM MovMagTes"), {"Moneta", "Cambio"}),
                      QStringList{QStringLiteral("USD|0")});
            EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'M'")), 1);
            EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM MovMagDettApp")), senzaRighe ? 0 : 1);

            messaggi.azzera();
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Vendite), QStringList());
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            foto[1] = FotoTabelle(nome);
        }
        EXPECT_EQ(RigheDiverse(foto[1], foto[0]), QStringList());
        if (senzaRighe) {
            const auto e = lancia(true, {{"USD", 1.1}}, QStringLiteral("USD"));
            EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
            EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM MovMagTes"), {"Moneta", "Cambio"}),
                      QStringList{QStringLiteral("USD|1.1")});
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        } else {
            EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM MovMagTes"), {"Moneta", "Cambio"}),
                      QStringList{QStringLiteral("USD|1.25")});
        }
        EXPECT_EQ(run_completo::Righe(nome,
                                      QStringLiteral("SELECT * FROM OrdVenTest WHERE NumRif = %1").arg(c.ordine), {"Stato"}),
                  QStringList{QStringLiteral("E")});
    }
}

// The recovery of such a counter sale failing at each of its writes in turn, then taken up again
// by the user through the window: it ends as the uninterrupted recovery does.
TEST_P(CambioMancanteVen, RecoveryOfACounterSaleLeftAtRateZeroFailingAtEachWrite)
{
    for (const auto &[ordine, tabella] : {std::pair{4, "MovMagDettApp"}, std::pair{1, "MovMagTes"}}) {
        SCOPED_TRACE(tabella);
        RecuperoInterrottoAOgniScrittura(nome, GetParam(), Famiglia::Vendite,
                                         [&] { corrispettivoABuildPrecedente(ordine, tabella); });
    }
}

// Such a counter sale (the order's one line in and the posting refused, order 1, or the first of
// two lines in and the second refused, order 4) where the order holds no rate either: rate 0 in a
// currency the run rates (USD, empty, Null, a code the table does not hold). No rate can post what
// is staged, now or later: the recovery gives the order's lines back (what they sold, their state
// and what they commit), undoes the movement (staged rows, header, lock) and says so naming the
// order and its currency; every table ends as before the run, commitments equal to the recompute,
// and the user's next run lists the order again.
TEST_P(CambioMancanteVen, RecoveryUndoesACounterSaleLeftAtRateZeroForAnOrderWithoutRate)
{
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const int ordine : {1, 4}) {
            SCOPED_TRACE(QStringLiteral("%1 ordine %2").arg(QLatin1String(m.sql)).arg(ordine).toStdString());
            const auto senzaCambio = [&] { inMoneta(ordine, m.sql, 0.0); };
            TearDown();
            SetUp();
            if (ordine == 4)
                run_completo::OrdineDueRighe(nome, 4);
            senzaCambio();
            corrispettivo();
            // The run's selection of the order's charges, which every run leaves.
            if (ordine == 1)
                esegui(QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) "
                                      "VALUES ('mario', 2024, 1, 1, 'S')"));
            const QStringList atteso = FotoTabelle(nome);

            corrispettivoABuildPrecedente(ordine, "MovMagDettApp");
            senzaCambio();
            esegui(QStringLiteral("UPDATE MovMagTes SET Moneta = %1").arg(QLatin1String(m.sql)));
            EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM MovMagDettApp")), 1);
            EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE QtaEvasa > 0")), 1);
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Vendite), QStringList());
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            EXPECT_EQ(RigheDiverse(FotoTabelle(nome), atteso), QStringList())
                << RigheDiverse(FotoTabelle(nome), atteso).join(QLatin1Char('\n')).toStdString();
            const QByteArray errore = cambio_mancante_ven::errore(ordine, m.mostrata);
            EXPECT_TRUE(messaggi.testi().join(QLatin1Char('\n')).contains(QString::fromUtf8(errore)))
                << messaggi.testi().join(QLatin1Char('\n')).toStdString();
            const auto e = lancia(true, {});
            EXPECT_EQ(e->miNumErrori, 1) << e->msErrori.toStdString();
            EXPECT_TRUE(e->msErrori.contains(QString::fromUtf8(errore))) << e->msErrori.toStdString();
        }
}

// The undo of such a counter sale failing at each of its writes in turn, then taken up again by
// the user through the window: it ends as the uninterrupted undo does.
TEST_P(CambioMancanteVen, RecoveryUndoingACounterSaleForAnOrderWithoutRateFailingAtEachWrite)
{
    RecuperoInterrottoAOgniScrittura(nome, GetParam(), Famiglia::Vendite, [&] {
        corrispettivoABuildPrecedente(4, "MovMagDettApp");
        inMoneta(4, "''", 0.0);
        esegui(QStringLiteral("UPDATE MovMagTes SET Moneta = ''"));
        messaggi.azzera();
    });
}

// A pick of an order deleted after it was picked is passed over, as before the check: no error
// entry, and the run ends as the run of the other pick alone.
TEST_P(CambioMancanteVen, APickOfAVanishedOrderIsPassedOver)
{
    QStringList foto[2], testi[2];
    for (int i = 0; i < 2; ++i) {
        TearDown();
        SetUp();
        esegui(QStringLiteral("DELETE FROM OrdVenDett WHERE NumRif = 3"));
        esegui(QStringLiteral("DELETE FROM OrdVenTest WHERE NumRif = 3"));
        run_completo::SelezioneManuale(nome, "mario", i == 0 ? QList<int>{1, 3} : QList<int>{1});
        messaggi.azzera();
        const auto e = run_completo::Lancia("BV", true);
        EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
        esegui(QStringLiteral("DELETE FROM OrdVenEvaTest WHERE NumRif = 3"));
        EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                  (QStringList{QStringLiteral("E"), QString()}));
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        foto[i] = FotoTabelle(nome);
        testi[i] = messaggi.testi();
    }
    EXPECT_EQ(RigheDiverse(foto[0], foto[1]), QStringList());
    EXPECT_EQ(testi[0], testi[1]);
}

// A currency whose rate comes from the order ("S" in Monete.Cee) and an order holding rate 0: its
// document would carry rate 0 and no conversion of it could be done. The run refuses it as an
// order without its run's rate, and ends as the run on the other orders alone.
TEST_P(CambioMancanteVen, OrderAtRateZeroInACurrencyRatedByTheOrderIsListed)
{
    for (const bool corrisp : {false, true}) {
        SCOPED_TRACE(corrisp ? "corrispettivo" : "bolle");
        QStringList foto[2], testi[2];
        for (int i = 0; i < 2; ++i) {
            TearDown();
            SetUp();
            esegui(QStringLiteral("UPDATE Monete SET Cee = 'S' WHERE Moneta = 'USD'"));
            esegui(QStringLiteral("UPDATE OrdVenTest SET Moneta = 'USD', Cambio = 0 WHERE NumRif = 3"));
            if (corrisp)
                corrispettivo();
            messaggi.azzera();
            const auto e = lancia(corrisp, {{"USD", 1.1}}, i == 0 ? QString() : QStringLiteral("Euro"));
            if (i == 0)
                EXPECT_TRUE(e->msErrori.contains(QString::fromUtf8(cambio_mancante_ven::kErrore)))
                    << e->msErrori.toStdString();
            else
                EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            foto[i] = FotoTabelle(nome);
            testi[i] = messaggi.testi();
        }
        ComeLaRunSenzaLOrdine(foto, testi, cambio_mancante_ven::kErrore);
    }
}

ORV_SU_OGNI_MOTORE(CambioMancanteVen);

// A delivery note or invoice an older build left at rate 0 in USD with one of order 4's two lines
// already in it (the header zeroed once the first line was written, at the run's rate 1.25, which
// the order holds too, and the run stopped at the second): converting the rest at rate 0 would
// fail at every try. The recovery gives the header the order's rate and finishes the document,
// and every table ends as the run given that rate leaves it.
TEST_P(CambioMancanteVen, RecoveryOfADocumentLeftAtRateZeroWithOrderLines)
{
    for (const DocumentoRun &d : {kDocumentiRun[0], kDocumentiRun[1]}) {
        SCOPED_TRACE(d.tipo);
        const RecuperoACambioZero r = DocumentoACambioZero(
            nome, GetParam(), Famiglia::Vendite, messaggi, d.testate, d.righe, [&] { ordineInDollari(4); },
            [&] {
                const auto e = lancia(false, {{"USD", 1.25}}, QStringLiteral("USD"), d.tipo);
                EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
            },
            [&] { lancia(false, {{"USD", 1.25}}, QStringLiteral("USD"), d.tipo); });
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
        EXPECT_EQ(RigheDiverse(r.ottenuto, r.atteso), QStringList())
            << RigheDiverse(r.ottenuto, r.atteso).join(QLatin1Char('\n')).toStdString();
    }
}

// The same document where order 4 holds no rate either: rate 0 in a currency the run rates (USD,
// empty, Null, a code the table does not hold). No rate can convert the rest of its lines, now or
// later: the recovery gives the order's lines back (what they delivered, their state and what they
// commit), undoes the document and says so naming the order and its currency, and every table
// ends as before the run, commitments equal to the recompute; the user's next run lists the order
// again.
TEST_P(CambioMancanteVen, RecoveryUndoesADocumentLeftAtRateZeroForAnOrderWithoutRate)
{
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const DocumentoRun &d : {kDocumentiRun[0], kDocumentiRun[1]}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(m.sql), QLatin1String(d.tipo)).toStdString());
            const auto senzaCambio = [&] {
                inMoneta(4, m.sql, 0.0);
                esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = '0' WHERE NumRif = 4"));
            };
            const RecuperoACambioZero r = DocumentoACambioZero(
                nome, GetParam(), Famiglia::Vendite, messaggi, d.testate, d.righe, [&] { ordineInDollari(4); }, senzaCambio,
                [&] { lancia(false, {{"USD", 1.25}}, QStringLiteral("USD"), d.tipo); },
                [&] {
                    senzaCambio();
                    esegui(QStringLiteral("UPDATE %1 SET Moneta = %2").arg(QLatin1String(d.testate), QLatin1String(m.sql)));
                });
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
            EXPECT_EQ(RigheDiverse(r.ottenuto, r.atteso), QStringList())
                << RigheDiverse(r.ottenuto, r.atteso).join(QLatin1Char('\n')).toStdString();
            const QByteArray atteso = cambio_mancante_ven::errore(4, m.mostrata);
            EXPECT_TRUE(r.messaggi.join(QLatin1Char('\n')).contains(QString::fromUtf8(atteso)))
                << r.messaggi.join(QLatin1Char('\n')).toStdString();
            const auto e = lancia(false, {}, {}, d.tipo);
            EXPECT_EQ(e->miNumErrori, 1) << e->msErrori.toStdString();
            EXPECT_TRUE(e->msErrori.contains(QString::fromUtf8(atteso))) << e->msErrori.toStdString();
        }
}

// The undo failing at each of its writes in turn, then taken up again by the user through the
// window: it ends as the uninterrupted undo does.
TEST_P(CambioMancanteVen, RecoveryUndoingADocumentForAnOrderWithoutRateFailingAtEachWrite)
{
    RecuperoInterrottoAOgniScrittura(nome, GetParam(), Famiglia::Vendite, [&] {
        ordineInDollari(4);
        AzzeraCambioMovimentiDopo(nome, GetParam(), "DdtDett", "DdtTest");
        FermaAllaSecondaRiga(nome, GetParam(), "DdtDett");
        lancia(false, {{"USD", 1.25}}, QStringLiteral("USD"));
        TogliFermo(nome, GetParam(), "DdtDett");
        ComeLaBuildPrecedente(nome, GetParam(), "DdtDett");
        inMoneta(4, "''", 0.0);
        esegui(QStringLiteral("UPDATE DdtTest SET Moneta = ''"));
        messaggi.azzera();
    });
}

// Another order at rate 0 in the same currency may have joined the note: undoing the note for
// order 4 takes away order 4's rows only. Order 5's row, and the header holding it, are left for
// order 5's own undo (deleted here, order 5's lines would count as delivered with no note).
TEST_P(CambioMancanteVen, UndoingANoteForOneOrderLeavesAnotherOrdersRows)
{
    esegui(QStringLiteral("INSERT INTO DdtTest (Anno, NumRif, Moneta, Cambio) VALUES (2024, 1, '', 0)"));
    for (const auto &[riga, ordine] : {std::pair{1, 4}, std::pair{2, 5}, std::pair{3, 4}})
        esegui(QStringLiteral("INSERT INTO DdtDett (Anno, NumRif, RigLiv, TipoRiga, TipoProv, AnnoRifProv, NumRifProv, "
                              "RigaRifProv, Qta) VALUES (2024, 1, %1, 'A', 'O', 2024, %2, 1, 1)")
                   .arg(riga)
                   .arg(ordine));
    AnnullaDocSenzaCambio(DocumentiDaTipo(QStringLiteral("B")), 2024, 1, QStringLiteral("mario"), FamigliaOrdVen(), 2024, 4);
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRifProv FROM DdtDett ORDER BY RigLiv")), QStringList{"5"});
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 1);
}
