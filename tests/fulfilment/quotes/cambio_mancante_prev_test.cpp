// A quote in a currency whose rate the run must be given (USD, not marked "S" in Monete.Cee; an
// empty or Null currency and a code the table does not hold alike), and no rate given for it: the run lists the quote among its errors, writes nothing of it and
// goes on with the others, into delivery notes as into sales orders, leaving every table as the
// run on the Euro quotes alone does. A header an older build wrote at rate 0 for such a quote is
// undone by the recovery, and the user's next run goes ahead.
#include <algorithm>

#include "maintenance/riferimento_ordinato.h"
#include "prev_prova.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "recovery/recupero_da_finestra.h"
#include "support/cambio_mancante_prova.h"
#include "support/interruzioni.h"

namespace cambio_mancante_prev {

const char *const kErrore = "Preventivo n.rif 2 anno 2024: cambio mancante per la moneta \"USD\", preventivo non evaso";

// The error of quote `num` whose currency shows as `moneta`.
QByteArray errore(int num, const char *moneta)
{
    return TestoCambioMancante("Preventivo", num, moneta, "preventivo non evaso");
}

// The differences of two pictures of every table (RigheDiverse) but the stock progressive row of
// ART the posting of a sales order's lines made and the taking off of what they commit left at
// zero: a row at zero counts for nothing.
QStringList senzaProgressivoAZero(const QStringList &diverse)
{
    QStringList out;
    for (const QString &r : diverse) {
        if (r.startsWith(QLatin1String("+ArticoliProg: "), Qt::CaseInsensitive) ||
            r.startsWith(QLatin1String("-ArticoliProg: "), Qt::CaseInsensitive))
            continue;
        const QStringList campi = r.split(QLatin1Char('|'));
        if (r.startsWith(QLatin1String("+2024|M1|ART|")) &&
            std::all_of(campi.begin() + 3, campi.end(), [](const QString &c) {
                return c.isEmpty() || c == QLatin1String("0") || c == QStringLiteral("~\u00e7~");
            }))
            continue;
        out << r;
    }
    return out;
}

class CambioMancantePrev : public PrevDb {
protected:
    void SetUp() override
    {
        PrevDb::SetUp();
        if (IsSkipped())
            return;
        esegui(QStringLiteral("UPDATE Monete SET NumDecGest = 4, Operatore = '/' WHERE Moneta = 'USD'"));
        // A stock article: the sales orders made from the quotes commit it.
        inserisci("Articoli", {{"Articolo", "ART"}, {"ArtUM", "PZ"}, {"ArtMag", "S"}, {"DistBase", "N"}});
    }
    // Quotes 1 and 2, each with one line of 10 ART at 5.00; quote `dollari` in USD at its own rate
    // 1.25.
    void preventivi(int dollari)
    {
        for (int32_t num : {1, 2}) {
            if (num == dollari)
                preventivo(num, {{"Moneta", "USD"}, {"Cambio", 1.25}, {"MagazzProv", "M1"}});
            else
                preventivo(num, {{"Cambio", 1.0}, {"MagazzProv", "M1"}});
            rigaPrev(num, 1, {{"ValUnitario", 5.0}, {"ValTotale", 50.0}, {"ValEuro", 50.0}, {"UM", "PZ"}, {"FatCon", 1.0}});
        }
    }
    // A fresh company with quotes 1 (in USD at 1.25, a second line of 4 ART at 2.50) and 2, their
    // lines given back ("0").
    void dueRigheInDollari()
    {
        TearDown();
        SetUp();
        preventivi(1);
        rigaPrev(1, 2, {{"Qta", 4.0}, {"ValUnitario", 2.5}, {"ValTotale", 10.0}, {"ValEuro", 10.0}, {"UM", "PZ"},
                        {"FatCon", 1.0}});
        esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = '0'"));
    }
    // The counter sale of quotes: its causal, its customer and the stock year.
    void corrispettivo()
    {
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
        imposta(QStringLiteral("CauCon.GruppoCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.MastroCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0001"));
        esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'PV'"));
        inserisci("MagCausali", {{"MagCausale", "VC"}, {"CarScar", "S"}, {"Segno", "-"}, {"TipoMov", "N"},
                                 {"QualeProgrQta", "0"}, {"Prov", "M"}, {"Dest", "C"}, {"ValorizzScarico", "N"},
                                 {"AggMedioPon", "N"}, {"AggCostoUlt", "N"}, {"AggMedioCar", "N"}, {"AcqVen", "V"}});
    }
    std::unique_ptr<scEvaPrev> lanciaCorrisp(const QList<std::pair<const char *, double>> &cambi)
    {
        auto e = std::make_unique<scEvaPrev>();
        configura(*e, "BV");
        e->obEvACorrisp = true;
        e->osMoneta = QStringLiteral("USD");
        for (const auto &[m, v] : cambi)
            e->ogCambi.Aggiungi(QLatin1String(m), true, Variant(v));
        e->LanciaEvasionePrev();
        return e;
    }
    void inMoneta(int num, const char *monetaSql, double cambio)
    {
        esegui(QStringLiteral("UPDATE PreVenTest SET Moneta = %1, Cambio = %2 WHERE NumRif = %3")
                   .arg(QLatin1String(monetaSql))
                   .arg(cambio)
                   .arg(num));
    }
    std::unique_ptr<scEvaPrev> lancia(const char *tipoDoc, const QList<std::pair<const char *, double>> &cambi,
                                      const QString &moneta = {}, bool corrisp = false)
    {
        auto e = std::make_unique<scEvaPrev>();
        configura(*e, tipoDoc);
        e->obEvACorrisp = corrisp;
        e->osMoneta = moneta;
        for (const auto &[m, v] : cambi)
            e->ogCambi.Aggiungi(QLatin1String(m), true, Variant(v));
        e->LanciaEvasionePrev();
        return e;
    }
};

}  // namespace cambio_mancante_prev

using cambio_mancante_prev::CambioMancantePrev;

// With no rate, or only another currency's, quote 2 is listed and left as it was, whatever its
// currency that takes the run's rate (one of the table, empty, Null, one the table does not hold)
// and whatever rate it holds itself, into notes, invoices, sales orders and counter sales; every
// table ends as the run on the Euro quotes alone leaves it, and the messages are that run's with
// the error list before its last one.
TEST_P(CambioMancantePrev, QuoteWithoutItsRateIsListedAndTheRunEndsAsOnTheEuroQuotesAlone)
{
    struct Caso {
        MonetaDelRun moneta;
        double cambio;  // the quote's own
        const char *tipoDoc;  // "" for a counter sale
        QList<std::pair<const char *, double>> cambi;
    };
    QList<Caso> casi;
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const double cambio : {0.0, 1.25})
            for (const char *tipo : {"BV", "FV", "OV", ""})
                casi.append({m, cambio, tipo, {}});
    casi.append({kMoneteDelRun[0], 1.25, "BV", {{"CHF", 1.1}}});
    casi.append({kMoneteDelRun[0], 1.25, "OV", {{"CHF", 1.1}}});
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 al cambio %2, %3%4")
                         .arg(QLatin1String(c.moneta.sql))
                         .arg(c.cambio)
                         .arg(*c.tipoDoc ? QLatin1String(c.tipoDoc) : QLatin1String("corrispettivo"))
                         .arg(c.cambi.isEmpty() ? QString() : QStringLiteral(", cambio di un'altra moneta"))
                         .toStdString());
        const bool corrisp = !*c.tipoDoc;
        const QByteArray atteso = cambio_mancante_prev::errore(2, c.moneta.mostrata);
        QStringList foto[2], testi[2];
        for (int i = 0; i < 2; ++i) {
            if (!primo) {
                TearDown();
                SetUp();
            }
            primo = false;
            preventivi(0);
            inMoneta(2, c.moneta.sql, c.cambio);
            if (corrisp)
                corrispettivo();
            messaggi.azzera();
            const auto e = lancia(corrisp ? "BV" : c.tipoDoc, c.cambi, i == 0 ? QString() : QStringLiteral("Euro"), corrisp);
            if (i == 0) {
                EXPECT_EQ(e->oiNumErrori, 1) << e->osErrori.toStdString();
                EXPECT_TRUE(e->osErrori.contains(QString::fromUtf8(atteso))) << e->osErrori.toStdString();
            } else {
                EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
            }
            EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
            EXPECT_EQ(statoPrev(2), QString());
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            foto[i] = FotoTabelle(nome);
            testi[i] = messaggi.testi();
        }
        ComeLaRunSenzaLOrdine(foto, testi, atteso.constData());
    }
}

// What a run of an older build left when it stopped on quote 1 with no rate given for its
// currency (USD, empty, Null, a code the table does not hold): both quotes locked, the target
// header written at rate 0 with its lock at stage "1" and its journal row, quote 1's line taken
// ("4"), the run's parameters saved without rates. The recovery undoes the header and gives
// everything back as it was before the run; the user's next run goes ahead: given the rate, it
// fulfils both quotes; for a currency it can hold no rate of, it lists quote 1 again and fulfils
// the other.
TEST_P(CambioMancantePrev, RecoveryUndoesAHeaderLeftAtRateZeroAndTheNextRunGoesAhead)
{
    bool primo = true;
    struct Caso {
        MonetaDelRun m;
        TipoProva t;
    };
    QList<Caso> casi;
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const TipoProva &t : kTipi)
            casi.append({m, t});
    for (const auto &[m, t] : casi) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(m.sql), QLatin1String(t.tipoDoc)).toStdString());
        if (!primo) {
            TearDown();
            SetUp();
        }
        primo = false;
        const bool dollari = QLatin1String(m.mostrata) == QLatin1String("USD");
        preventivi(0);
        inMoneta(1, m.sql, 1.0);
        esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = '0'"));
        const QStringList prima = FotoTabelle(nome);
        avviaPrev("mario", t.tipoDoc);
        lockPrev(1, "mario");
        lockPrev(2, "mario");
        const QString testa = QLatin1String(t.famiglia) + QStringLiteral("Test");
        lock(t.tipoLock, 1, "mario",
             {{"Gestione", "5"}, {"Varie", "N"}, {"PadreTipo", "P"}, {"PadreAnno", int16_t(2024)},
              {"PadreNumReg", int32_t(1)}});
        inserisciCampi(testa, {},
                       {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"DataRif", VbDate::fromYmd(2024, 5, 10)},
                        {"FattDocumento", t.tipoDoc}, {"Moneta", "USD"}, {"Cambio", 0.0}, {"GruppoCli", "01"},
                        {"MastroCli", "01"}, {"ContoCli", "0001"}, {"RagOrd", "N"}});
        esegui(QStringLiteral("UPDATE %1 SET Moneta = %2").arg(testa, QLatin1String(m.sql)));
        giornale(1, "mario", qPrintable(FamigliaPrev().programmaGiornale));
        esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = '4' WHERE NumRif = 1"));

        EXPECT_EQ(RecuperaDaFinestra(Famiglia::Preventivi), QStringList());
        EXPECT_EQ(RigheDiverse(FotoTabelle(nome), prima), QStringList());

        messaggi.azzera();
        const auto e = lancia(t.tipoDoc, {{"USD", 1.1}});
        if (dollari) {
            EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ") + testa + QStringLiteral(" WHERE Moneta = 'USD' AND Cambio = 1.1")),
                      1);
        } else {
            EXPECT_EQ(e->oiNumErrori, 1) << e->osErrori.toStdString();
            EXPECT_TRUE(e->osErrori.contains(QString::fromUtf8(cambio_mancante_prev::errore(1, m.mostrata))))
                << e->osErrori.toStdString();
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ") + testa), 1);
        }
        EXPECT_EQ(statoPrev(1), dollari ? QStringLiteral("E") : QString());
        EXPECT_EQ(statoPrev(2), QStringLiteral("E"));
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    }
}

// A counter sale an older build left at rate 0 for quote 1 in USD with quote lines already in it,
// staged at the quote's own rate 1.25 in the units of work that also wrote what those lines got:
// its one line in and the posting refused for the header's rate, or the first of two lines in and
// the second refused. The recovery gives the header the rate its lines were worked at and
// finishes the sale: every table ends as the run given that rate leaves it. A header left at rate
// 0 before any line was in is undone instead, and the user's next run sells the quote.
TEST_P(CambioMancantePrev, RecoveryOfACounterSaleLeftAtRateZero)
{
    const struct Caso {
        const char *nome;
        bool dueRighe;
        const char *tabella;  // the insert after which the header holds rate 0
    } casi[] = {
        {"una riga dentro, registrazione rifiutata", false, "MovMagDettApp"},
        {"una riga di due dentro", true, "MovMagDettApp"},
        {"testata senza righe", false, "MovMagTes"},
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
            preventivi(1);
            if (c.dueRighe)
                rigaPrev(1, 2, {{"Qta", 4.0}, {"ValUnitario", 2.5}, {"ValTotale", 10.0}, {"ValEuro", 10.0}, {"UM", "PZ"},
                                {"FatCon", 1.0}});
            // A line given back gets "0", its Null before the run is not recorded anywhere.
            esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = '0'"));
            corrispettivo();
            if (i == 0) {
                // The reference: the run given the quote's own rate, or nothing run at all.
                if (!senzaRighe) {
                    const auto e = lanciaCorrisp({{"USD", 1.25}});
                    EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
                }
                foto[0] = FotoTabelle(nome);
                continue;
            }
            AzzeraCambioMovimentiDopo(nome, GetParam(), c.tabella);
            {
                const auto e = lanciaCorrisp({{"USD", 1.25}});
                EXPECT_GT(e->oiNumErrori, 0);
            }
            ComeLaBuildPrecedente(nome, GetParam(), c.tabella);
            // What the older build left: the header at rate 0 under the run's lock.
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes WHERE Moneta = 'USD' AND Cambio = 0")), 1);
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'M'")), 1);
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDettApp")), senzaRighe ? 0 : 1);

            messaggi.azzera();
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Preventivi), QStringList());
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            foto[1] = FotoTabelle(nome);
        }
        EXPECT_EQ(RigheDiverse(foto[1], foto[0]), QStringList())
            << RigheDiverse(foto[1], foto[0]).join(QLatin1Char('\n')).toStdString();
        if (senzaRighe) {
            const auto e = lanciaCorrisp({{"USD", 1.1}});
            EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes WHERE Moneta = 'USD' AND Cambio = 1.1")), 1);
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        } else {
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes WHERE Moneta = 'USD' AND Cambio = 1.25")), 1);
        }
        EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
    }
}

// The recovery of such a counter sale (two lines, the first in; or a bare header) failing at each
// of its writes in turn, then taken up again by the user through the window: it ends as the
// uninterrupted recovery does.
TEST_P(CambioMancantePrev, RecoveryOfACounterSaleLeftAtRateZeroFailingAtEachWrite)
{
    for (const char *tabella : {"MovMagDettApp", "MovMagTes"}) {
        SCOPED_TRACE(tabella);
        RecuperoInterrottoAOgniScrittura(nome, GetParam(), Famiglia::Preventivi, [&] {
            dueRigheInDollari();
            corrispettivo();
            AzzeraCambioMovimentiDopo(nome, GetParam(), tabella);
            lanciaCorrisp({{"USD", 1.25}});
            ComeLaBuildPrecedente(nome, GetParam(), tabella);
            messaggi.azzera();
        });
    }
}

// Such a counter sale of quote 1's two lines, the first in, where the quote holds no rate either:
// rate 0 in a currency the run rates (USD, empty, Null, a code the table does not hold). No rate
// can post what is staged, now or later: the recovery gives the quote's lines back, undoes the
// movement (staged rows, header, lock) and says so naming the quote and its currency; every table
// ends as before the run, commitments equal to the recompute.
TEST_P(CambioMancantePrev, RecoveryUndoesACounterSaleLeftAtRateZeroForAQuoteWithoutRate)
{
    for (const MonetaDelRun &m : kMoneteDelRun) {
        SCOPED_TRACE(m.sql);
        const auto senzaCambio = [&] { inMoneta(1, m.sql, 0.0); };
        dueRigheInDollari();
        corrispettivo();
        senzaCambio();
        const QStringList atteso = FotoTabelle(nome);

        dueRigheInDollari();
        corrispettivo();
        AzzeraCambioMovimentiDopo(nome, GetParam(), "MovMagDettApp");
        lanciaCorrisp({{"USD", 1.25}});
        ComeLaBuildPrecedente(nome, GetParam(), "MovMagDettApp");
        senzaCambio();
        esegui(QStringLiteral("UPDATE MovMagTes SET Moneta = %1").arg(QLatin1String(m.sql)));
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDettApp")), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE QtaEvasa > 0")), 1);
        messaggi.azzera();
        EXPECT_EQ(RecuperaDaFinestra(Famiglia::Preventivi), QStringList());
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        const QStringList diverse = RigheDiverse(FotoTabelle(nome), atteso);
        EXPECT_EQ(diverse, QStringList()) << diverse.join(QLatin1Char('\n')).toStdString();
        const QByteArray errore = cambio_mancante_prev::errore(1, m.mostrata);
        EXPECT_TRUE(messaggi.testi().join(QLatin1Char('\n')).contains(QString::fromUtf8(errore)))
            << messaggi.testi().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(statoPrev(1), QString());
    }
}

// The undo of such a counter sale failing at each of its writes in turn, then taken up again by
// the user through the window: it ends as the uninterrupted undo does.
TEST_P(CambioMancantePrev, RecoveryUndoingACounterSaleForAQuoteWithoutRateFailingAtEachWrite)
{
    RecuperoInterrottoAOgniScrittura(nome, GetParam(), Famiglia::Preventivi, [&] {
        dueRigheInDollari();
        corrispettivo();
        AzzeraCambioMovimentiDopo(nome, GetParam(), "MovMagDettApp");
        lanciaCorrisp({{"USD", 1.25}});
        ComeLaBuildPrecedente(nome, GetParam(), "MovMagDettApp");
        inMoneta(1, "NULL", 0.0);
        esegui(QStringLiteral("UPDATE MovMagTes SET Moneta = NULL"));
        messaggi.azzera();
    });
}

// A pick of a quote deleted after it was picked is passed over, as before the check: no error
// entry (no "Preventivo n.rif  anno : cambio mancante ..." with blank number and year), and the
// run ends as the run of the other pick alone.
TEST_P(CambioMancantePrev, APickOfAVanishedQuoteIsPassedOver)
{
    QStringList foto[2], testi[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "scelta del preventivo cancellato" : "senza quella scelta");
        TearDown();
        SetUp();
        preventivi(0);
        esegui(QStringLiteral("DELETE FROM PreVenDett WHERE NumRif = 2"));
        esegui(QStringLiteral("DELETE FROM PreVenTest WHERE NumRif = 2"));
        for (int num : i == 0 ? QList<int>{1, 2} : QList<int>{1})
            esegui(QStringLiteral("INSERT INTO PreVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, %1, 'S')")
                       .arg(num));
        esegui(QStringLiteral("INSERT INTO PreVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                              "QtaDaEva, ASaldo) VALUES ('mario', 2024, 1, 1, '', '', 'S', 10, 'S')"));
        messaggi.azzera();
        auto e = std::make_unique<scEvaPrev>();
        configura(*e, "BV");
        e->obEvasManule = true;
        e->LanciaEvasionePrev();
        EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
        esegui(QStringLiteral("DELETE FROM PreVenEvaTest WHERE NumRif = 2"));
        EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        foto[i] = FotoTabelle(nome);
        testi[i] = messaggi.testi();
    }
    EXPECT_EQ(RigheDiverse(foto[0], foto[1]), QStringList());
    EXPECT_EQ(testi[0], testi[1]);

}

// A currency whose rate comes from the quote ("S" in Monete.Cee) and a quote holding rate 0: its
// document would carry rate 0 and no conversion of it could be done. The run refuses it as a
// quote without its run's rate, and ends as the run on the Euro quote alone.
TEST_P(CambioMancantePrev, QuoteAtRateZeroInACurrencyRatedByTheQuoteIsListed)
{
    for (const char *tipoDoc : {"BV", "OV"}) {
        SCOPED_TRACE(tipoDoc);
        QStringList foto[2], testi[2];
        for (int i = 0; i < 2; ++i) {
            TearDown();
            SetUp();
            esegui(QStringLiteral("UPDATE Monete SET Cee = 'S' WHERE Moneta = 'USD'"));
            preventivi(2);
            esegui(QStringLiteral("UPDATE PreVenTest SET Cambio = 0 WHERE NumRif = 2"));
            messaggi.azzera();
            const auto e = lancia(tipoDoc, {{"USD", 1.1}}, i == 0 ? QString() : QStringLiteral("Euro"));
            if (i == 0)
                EXPECT_TRUE(e->osErrori.contains(QString::fromUtf8(cambio_mancante_prev::kErrore)))
                    << e->osErrori.toStdString();
            else
                EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
            EXPECT_EQ(statoPrev(2), QString());
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
            foto[i] = FotoTabelle(nome);
            testi[i] = messaggi.testi();
        }
        ComeLaRunSenzaLOrdine(foto, testi, cambio_mancante_prev::kErrore);
    }
}

ORV_SU_OGNI_MOTORE(CambioMancantePrev);

// A delivery note or invoice an older build left at rate 0 in USD with the first of quote 1's two
// lines already in it (the header zeroed once that line was written at the run's rate 1.25, which
// the quote holds too, and the run stopped at the second): converting the rest at rate 0 would
// fail at every try. The recovery gives the header the quote's rate and finishes the document,
// and every table ends as the run given that rate leaves it.
TEST_P(CambioMancantePrev, RecoveryOfADocumentLeftAtRateZeroWithQuoteLines)
{
    for (const DocumentoRun &d : {kDocumentiRun[0], kDocumentiRun[1]}) {
        SCOPED_TRACE(d.tipo);
        const RecuperoACambioZero r = DocumentoACambioZero(
            nome, GetParam(), Famiglia::Preventivi, messaggi, d.testate, d.righe, [&] { dueRigheInDollari(); },
            [&] {
                const auto e = lancia(d.tipo, {{"USD", 1.25}}, QStringLiteral("USD"));
                EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
            },
            [&] { lancia(d.tipo, {{"USD", 1.25}}, QStringLiteral("USD")); });
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
        EXPECT_EQ(RigheDiverse(r.ottenuto, r.atteso), QStringList())
            << RigheDiverse(r.ottenuto, r.atteso).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
    }
}

// The same document, or sales order, where quote 1 holds no rate either: rate 0 in a currency the
// run rates (USD, empty, Null, a code the table does not hold). No rate can convert the rest of
// its lines, now or later: the recovery gives the quote's lines back, undoes the document (with
// what a sales order's lines committed) and says so naming the quote and its currency, and every
// table ends as before the run, commitments equal to the recompute.
TEST_P(CambioMancantePrev, RecoveryUndoesADocumentLeftAtRateZeroForAQuoteWithoutRate)
{
    for (const MonetaDelRun &m : kMoneteDelRun)
        for (const DocumentoRun &d : kDocumentiRun) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(m.sql), QLatin1String(d.tipo)).toStdString());
            const auto senzaCambio = [&] { inMoneta(1, m.sql, 0.0); };
            const RecuperoACambioZero r = DocumentoACambioZero(
                nome, GetParam(), Famiglia::Preventivi, messaggi, d.testate, d.righe, [&] { dueRigheInDollari(); },
                senzaCambio, [&] { lancia(d.tipo, {{"USD", 1.25}}, QStringLiteral("USD")); },
                [&] {
                    senzaCambio();
                    esegui(QStringLiteral("UPDATE %1 SET Moneta = %2").arg(QLatin1String(d.testate), QLatin1String(m.sql)));
                });
            EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
            const QStringList diverse = cambio_mancante_prev::senzaProgressivoAZero(RigheDiverse(r.ottenuto, r.atteso));
            EXPECT_EQ(diverse, QStringList()) << diverse.join(QLatin1Char('\n')).toStdString();
            const QByteArray atteso = cambio_mancante_prev::errore(1, m.mostrata);
            EXPECT_TRUE(r.messaggi.join(QLatin1Char('\n')).contains(QString::fromUtf8(atteso)))
                << r.messaggi.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(statoPrev(1), QString());
        }
}
