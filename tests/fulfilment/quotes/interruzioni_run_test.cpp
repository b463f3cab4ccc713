// A whole quote run, interrupted at its writes (a failed write, the program ending, the
// connection dropping), then recovered as a user does, through the quote recovery window: into
// a sales order with purchase creation on, into an invoice, into a delivery note, into a counter
// sale with purchase creation on (and a counter sale stopped before it reached a quote that has
// purchase orders of an earlier run); and a run of
// the quote's lines picked by hand, which the user launches again after the recovery on what the
// quote still has open (if the quote is not fulfilled yet, all of it); and the creation of the
// quote's purchase orders on its own, from a run stopped at the hand-over, the rest of the run
// left to the window. The quote ends
// either untouched or fulfilled once, each quote line once in the document, each bought line
// bought once, the document closed with its totals, ordered and committed quantities equal to a
// recompute, nothing left locked, journalled, saved or staged.
#include <QTableWidget>
#include <functional>
#include <string>

#include "maintenance/riferimento_ordinato.h"
#include "recovery/recupero_da_finestra.h"
#include "run_acquisti_prova.h"
#include "support/interruzioni.h"
#include "support/scelta_aperti.h"

namespace {

// A target of the run: its document type, its family of tables, whether purchases are created,
// whether the quote's lines are picked by hand, whether only the purchase creation is run.
struct Bersaglio {
    const char *tipoDoc;
    const char *famiglia;
    bool acquisti;
    bool manuale = false;
    bool soloAcquisti = false;
    // The sized article's quote levels with an empty second level (an article of one size
    // group, as documents store it) instead of the no-level value.
    bool livello2Vuoto = false;
    // An open-ended quote: it stays on offer, its lines as they were and no state.
    bool aperto = false;
    // A counter sale instead of a document: the quote's article lines go into one stock movement.
    bool corrispettivo = false;
    // The customer asks for the quote's reference row ("Prev RIF. N. ...") above its lines, and
    // the document's rows are compared whole with the uninterrupted run's, at every write.
    bool riferimento = false;
};

class InterruzioniRunPrev : public RunPrevAcquistiDb {
protected:
    void prova(const Bersaglio &b);

    // What no finished run leaves: coordination rows, and ordered or committed quantities other
    // than a recompute's.
    static QStringList fuoriPosto(const QString &c)
    {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        rotti += ProgressiviDiversiDaRiferimento(c, true, 2024, giNumDecLire, giNumDecEuro);
        rotti += ImpegniDiversiDaRiferimento(c, 2024, giNumDecLire, giNumDecEuro);
        return rotti;
    }

    // Each quote line with its state, mark and fulfilled quantity (whole, alike on every engine).
    static inline const QString kRighePre = QStringLiteral(
        "SELECT RigLiv || '|' || COALESCE(StatoRiga, '') || '|' || COALESCE(FlagStato, '0') || '|' || CAST(QtaEvasa AS "
        "INTEGER) FROM PreVenDett ORDER BY RigLiv");

    // Each quote line with the number of lines of `tab` made from it.
    std::string perRiga(const char *tab) const
    {
        return RigheQuery(nome, QStringLiteral("SELECT d.RigLiv || ':' || (SELECT COUNT(*) FROM %1 o WHERE o.TipoProv = "
                                               "'P' AND o.AnnoRifProv = d.Anno AND o.NumRifProv = d.NumRif AND "
                                               "o.RigaRifProv = d.RigLiv) FROM PreVenDett d ORDER BY d.RigLiv")
                                    .arg(QLatin1String(tab)))
            .join(QLatin1Char(' '))
            .toStdString();
    }

    // A hand-picked run of lines 1-3 into a sales order with purchases, its write failing at the
    // first one `fermaQui` names. True when it stopped there.
    bool lanciaFermato(const std::function<bool(const QString &)> &fermaQui)
    {
        if (!ScegliAperti(nome, menu.utente, FamigliaPrev()))
            return false;
        esegui(QStringLiteral("DELETE FROM PreVenEvaDett WHERE RigLiv IN (4, 5)"));
        bool fermata = false;
        DbConn.ImpostaTraccia(nome, [&](const QString &scrittura) {
            if (!fermata && fermaQui(scrittura)) {
                fermata = true;
                DbConn.ImpostaGuasto(nome, 1);
            }
        });
        {
            scEvaPrev e;
            configuraRun(e);
            e.obEvasManule = true;
            e.LanciaEvasionePrev();
        }
        DbConn.ImpostaTraccia(nome, {});
        DbConn.TogliGuasto(nome);
        goRsLock.reset();
        return fermata;
    }

    // The user picks line 2 alone and recovers through the window: the recovery gives back lines
    // 1 and 3, telling the user, and leaves nothing out of place or marked.
    void recuperaConLaSolaRiga2()
    {
        ScegliSoloRiga(nome, menu.utente, FamigliaPrev(), 1, 2, 4, true);
        messaggi.azzera();
        RecuperaDaFinestra(Famiglia::Preventivi);
        goRsLock.reset();
        const QStringList rotti = fuoriPosto(nome);
        EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messaggi.tuttiITesti().contains(
            QStringLiteral("Preventivo n.rif 1 anno 2024: le righe 1, 3 non sono più tra quelle scelte e non sono state "
                           "evase.\r\nRestano da evadere: sceglierle di nuovo per evaderle.")))
            << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N') OR "
                                             "QtaEvasa <> 0")),
                  0);
    }

    static QStringList invarianti(const QString &c, const Bersaglio &b)
    {
        QStringList rotti = fuoriPosto(c);
        const long long marcate =
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE FlagStato IN ('4','B','D','N')")) +
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N')"));
        if (marcate)
            rotti << QStringLiteral("%1 righe o livelli del preventivo ancora marcati").arg(marcate);
        const auto perRiga = [&](const char *tab) {
            return RigheQuery(c, QStringLiteral("SELECT d.RigLiv || ':' || (SELECT COUNT(*) FROM %1 o WHERE o.TipoProv = "
                                                "'P' AND o.AnnoRifProv = d.Anno AND o.NumRifProv = d.NumRif AND "
                                                "o.RigaRifProv = d.RigLiv) FROM PreVenDett d ORDER BY d.RigLiv")
                                     .arg(QLatin1String(tab)))
                .join(QLatin1Char(' '));
        };
        const QString tes = QLatin1String(b.famiglia) + QLatin1String(b.corrispettivo ? "Tes" : "Test");
        const QString dett = QLatin1String(b.famiglia) + QStringLiteral("Dett");
        const long long ordini = Conta(c, QStringLiteral("SELECT COUNT(*) FROM ") + tes);
        if (ordini == 0) {
            // Nothing of the quote was committed: still to be fulfilled, nothing bought.
            if (perRiga("OrdAcqDett") != QLatin1String("1:0 2:0 3:0 4:0 5:0"))
                rotti << QStringLiteral("non evaso ma comprato: ") + perRiga("OrdAcqDett");
            if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE QtaEvasa <> 0")))
                rotti << QStringLiteral("non evaso ma righe toccate");
            return rotti;
        }
        if (ordini != 1)
            rotti << QStringLiteral("%1 documenti").arg(ordini);
        // A movement carries no description line.
        if (perRiga(dett.toLatin1().constData()) != QLatin1String(b.corrispettivo ? "1:1 2:1 3:1 4:1 5:0" : "1:1 2:1 3:1 4:1 5:1"))
            rotti << QStringLiteral("righe nel documento: ") + perRiga(dett.toLatin1().constData());
        if (perRiga("OrdAcqDett") != QLatin1String(b.acquisti ? "1:1 2:1 3:1 4:0 5:0" : "1:0 2:0 3:0 4:0 5:0"))
            rotti << QStringLiteral("righe comprate: ") + perRiga("OrdAcqDett");
        if (!b.acquisti && Conta(c, QStringLiteral("SELECT COUNT(*) FROM ") + tes + QStringLiteral(" WHERE TotDocum IS NULL OR TotDocum = 0")))
            rotti << QStringLiteral("documento non chiuso");
        if (b.aperto) {
            if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenTest WHERE Stato IS NOT NULL AND Stato <> ''")) +
                Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE QtaEvasa <> 0 OR StatoRiga IS NOT NULL")) +
                Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE QtaEvasa <> 0 OR StatoRiga IS NOT NULL")))
                rotti << QStringLiteral("preventivo aperto toccato");
        } else {
            const QStringList stato = RigheQuery(c, QStringLiteral("SELECT Stato FROM PreVenTest"));
            if (stato != QStringList{QStringLiteral("E")})
                rotti << QStringLiteral("stato del preventivo: ") + stato.join(QLatin1Char(','));
        }
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE TotDocum IS NULL OR TotDocum = 0")))
            rotti << QStringLiteral("ordini fornitore senza totali");
        return rotti;
    }
};

TEST_P(InterruzioniRunPrev, AQuoteRunIntoASalesOrderWithPurchasesIsFinishedOnceThroughTheWindow)
{
    prova({"OV", "OrdVen", true});
}

// An open-ended quote into a sales order: the new order commits its lines and levels as any
// order, once, whatever write the run stopped at; the quote stays as it was.
TEST_P(InterruzioniRunPrev, AnOpenEndedQuoteRunIntoASalesOrderIsFinishedOnceThroughTheWindow)
{
    Bersaglio b{"OV", "OrdVen", false};
    b.aperto = true;
    prova(b);
}

TEST_P(InterruzioniRunPrev, AQuoteRunIntoAnInvoiceIsFinishedOnceThroughTheWindow) { prova({"FV", "Fat", false}); }

// A counter sale buys for the quote's lines before any movement exists: stopped while it creates
// or closes the purchase orders, or between them and the sale, the window finishes the orders
// and makes the sale.
TEST_P(InterruzioniRunPrev, ACounterSaleRunWithPurchasesIsFinishedOnceThroughTheWindow)
{
    Bersaglio b{"", "MovMag", true};
    b.corrispettivo = true;
    prova(b);
}

// A counter-sale run over two quotes, stopped in the first one's sale, leaves the second, never
// reached, locked at its first stage with nothing of the run in it; that quote already has
// purchase orders, made by an earlier creation. The window finishes the first quote's sale and
// gives the second back as it was: nothing bought for it again, nothing sold.
TEST_P(InterruzioniRunPrev, AQuoteTheStoppedCounterSaleRunNeverReachedIsGivenBackThoughItHasEarlierPurchases)
{
    // The stop is found by reading the run's own rows between its writes, which the server's
    // connection cannot do inside a unit of work without undoing it.
    if (GetParam() == Motore::Postgres)
        GTEST_SKIP() << "the stop point is found by reading between the run's writes";
    impostaCorrispettivo();
    // Quote 2024/2, a copy of 2024/1, bought for by an earlier creation; its lines left free as
    // the earlier run's own line step leaves them.
    for (const char *tab : {"PreVenTest", "PreVenDett", "PreVenLiv"}) {
        esegui(QStringLiteral("CREATE TEMPORARY TABLE Copia AS SELECT * FROM %1").arg(QLatin1String(tab)));
        esegui(QStringLiteral("UPDATE Copia SET NumRif = 2"));
        esegui(QStringLiteral("INSERT INTO %1 SELECT * FROM Copia").arg(QLatin1String(tab)));
        esegui(QStringLiteral("DROP TABLE Copia"));
    }
    CreaAcqPreventivo p = consegna(1);
    p.numRifPrev = 2;
    p.sqlSegnaDett.replace(QStringLiteral("NumRif = 1"), QStringLiteral("NumRif = 2"));
    p.sqlSegnaLiv.replace(QStringLiteral("NumRif = 1"), QStringLiteral("NumRif = 2"));
    const Esito prima = crea(p);
    ASSERT_FALSE(prima.esci) << prima.errori.toStdString();
    esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = NULL"));
    esegui(QStringLiteral("UPDATE PreVenLiv SET FlagStato = NULL"));
    const QString acquistiDel2 =
        QStringLiteral("SELECT COUNT(*) FROM OrdAcqDett WHERE TipoProv = 'P' AND AnnoRifProv = 2024 AND NumRifProv = 2");
    const long long comprati = Conta(nome, acquistiDel2);
    ASSERT_EQ(comprati, 3);

    // The run stops at the write after the first movement line of quote 2024/1 is staged.
    std::function<void()> finoAlPrimoStaged;
    finoAlPrimoStaged = [&] {
        if (Conta(nome, QStringLiteral("SELECT COUNT(*) FROM MovMagDettApp WHERE NumRifProv = 1")) > 0)
            DbConn.ImpostaGuasto(nome, 1);
        else
            DbConn.ImpostaRichiamo(nome, 1, finoAlPrimoStaged);
    };
    DbConn.ImpostaRichiamo(nome, 1, finoAlPrimoStaged);
    {
        scEvaPrev e;
        configuraRun(e);
        e.osTipoDocEva.clear();
        e.obEvACorrisp = true;
        e.LanciaEvasionePrev();
    }
    DbConn.TogliGuasto(nome);
    ASSERT_EQ(RigheQuery(nome, QStringLiteral("SELECT Tipo || NumReg || ':' || Stato FROM LockGest WHERE Tipo = 'P' "
                                              "ORDER BY NumReg")),
              (QStringList{QStringLiteral("P1:5"), QStringLiteral("P2:5")}));
    ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'M'")), 1)
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    messaggi.azzera();

    RecuperaDaFinestra(Famiglia::Preventivi);
    goRsLock.reset();

    const QStringList rotti = fuoriPosto(nome);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
    // Quote 2024/1 sold once, every line of it, and bought for once.
    const auto perRiga = [this](const char *tab, int num) {
        return RigheQuery(nome, QStringLiteral("SELECT d.RigLiv || ':' || (SELECT COUNT(*) FROM %1 o WHERE o.TipoProv = "
                                               "'P' AND o.AnnoRifProv = d.Anno AND o.NumRifProv = d.NumRif AND "
                                               "o.RigaRifProv = d.RigLiv) FROM PreVenDett d WHERE d.NumRif = %2 "
                                               "ORDER BY d.RigLiv")
                                    .arg(QLatin1String(tab))
                                    .arg(num))
            .join(QLatin1Char(' '))
            .toStdString();
    };
    EXPECT_EQ(perRiga("MovMagDett", 1), "1:1 2:1 3:1 4:1 5:0");
    EXPECT_EQ(perRiga("OrdAcqDett", 1), "1:1 2:1 3:1 4:0 5:0");
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Stato FROM PreVenTest WHERE NumRif = 1")), QStringList{"E"});
    // Quote 2024/2 as it was before the run.
    EXPECT_EQ(perRiga("MovMagDett", 2), "1:0 2:0 3:0 4:0 5:0");
    EXPECT_EQ(Conta(nome, acquistiDel2), comprati);
    EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE NumRif = 2 AND QtaEvasa <> 0")) +
                  Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE NumRif = 2 AND QtaEvasa <> 0")),
              0);
    EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE FlagStato IN ('4','B','D','N')")) +
                  Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N')")),
              0);
}

// A hand-picked run of lines 1-3 of the quote into a sales order stops while it closes the purchase
// orders it made, lines 1-3 bought and none written into the order. Before the recovery the user
// picks line 2 alone. The recovery sells line 2 and gives back lines 1 and 3, bought but no longer
// picked, instead of leaving them taken for good: the purchase lines the run made for them go with
// them (a run they are picked for again buys them anew, once), the quote lines are as before the
// run, and the user is told.
TEST_P(InterruzioniRunPrev, BoughtLinesNoLongerPickedAreGivenBackByTheRecoveryWithWhatWasBoughtForThem)
{
    // The stop is found by reading the run's own rows between its writes, which the server's
    // connection cannot do inside a unit of work without undoing it.
    if (GetParam() == Motore::Postgres)
        GTEST_SKIP() << "the stop point is found by reading between the run's writes";
    const QStringList prima = RigheQuery(nome, kRighePre);
    // Stopped at the first write of the closing of a purchase order once lines 1-3 are all
    // bought: the closing of the second order, line 2's.
    ASSERT_TRUE(lanciaFermato([&](const QString &scrittura) {
        return scrittura.contains(QStringLiteral("OrdAcqTes"), Qt::CaseInsensitive) &&
               !scrittura.startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive) &&
               Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE RigLiv IN (1, 2, 3) AND FlagStato = "
                                          "'4'")) == 3;
    }));
    ASSERT_EQ(perRiga("OrdAcqDett"), "1:1 2:1 3:1 4:0 5:0");
    ASSERT_EQ(perRiga("OrdVenDett"), "1:0 2:0 3:0 4:0 5:0");
    ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE TotDocum IS NULL OR TotDocum = 0")), 1);

    recuperaConLaSolaRiga2();
    // Line 2 sold and bought, once; the purchases of lines 1 and 3 taken back, the orders closed.
    EXPECT_EQ(perRiga("OrdVenDett"), "1:0 2:1 3:0 4:0 5:0");
    EXPECT_EQ(perRiga("OrdAcqDett"), "1:0 2:1 3:0 4:0 5:0");
    EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE TotDocum IS NULL OR TotDocum = 0")), 0);
    // The other lines as before the run, nothing of them marked.
    QStringList attese = prima;
    attese[1] = QStringLiteral("2|E|0|4");
    EXPECT_EQ(RigheQuery(nome, kRighePre), attese);
}

// The same run stopped at the first purchase line it writes: lines 1-3 (line 3 with its two size
// levels) are marked to be bought ("N"), a purchase order is open and nothing is bought yet. Before the recovery
// the user picks line 2 alone. The recovery buys and sells line 2 only, and gives back lines 1
// and 3: line 1 is not bought for nothing, and line 3 and its levels do not stay marked to be
// bought for good, which no later run or recovery would ever clear.
TEST_P(InterruzioniRunPrev, LinesMarkedToBeBoughtNoLongerPickedAreGivenBackByTheRecoveryUnbought)
{
    const QStringList prima = RigheQuery(nome, kRighePre);
    ASSERT_TRUE(lanciaFermato([](const QString &scrittura) {
        return scrittura.startsWith(QStringLiteral("INSERT OrdAcqDett"), Qt::CaseInsensitive);
    }));
    ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE FlagStato = 'N'")), 3);
    ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE FlagStato = 'N'")), 2);
    ASSERT_EQ(perRiga("OrdAcqDett"), "1:0 2:0 3:0 4:0 5:0");

    recuperaConLaSolaRiga2();
    EXPECT_EQ(perRiga("OrdVenDett"), "1:0 2:1 3:0 4:0 5:0");
    EXPECT_EQ(perRiga("OrdAcqDett"), "1:0 2:1 3:0 4:0 5:0");
    EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE TotDocum IS NULL OR TotDocum = 0")), 0);
    QStringList attese = prima;
    attese[1] = QStringLiteral("2|E|0|4");
    EXPECT_EQ(RigheQuery(nome, kRighePre), attese);
}

// A hand-picked run of lines 1-3 into a sales order with purchases, stopped at its writes (a
// failed write, the program ending). Before the recovery the user picks line 2 alone and runs
// (refused, or gone ahead when the stopped run had nothing left to finish); the recovery gives
// back what is no longer picked; then the user picks every open line again and runs. Each quote
// line is bought once, whatever the stop left bought: a line given back takes with it the
// purchase line the stopped run made for it, and the next run buys it anew, once. Ordered and
// committed quantities equal a recompute, every line fulfilled whole, no purchase order without
// totals, nothing left marked or locked.
TEST_P(InterruzioniRunPrev, ALineBoughtGivenBackAndPickedAgainIsBoughtOnceWhereverTheRunStopped)
{
    if (Conta(nome, QStringLiteral("SELECT COUNT(*) FROM FattDocumenti WHERE FattDocumento = 'BV'")) == 0)
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
    const auto lancia = [] {
        scEvaPrev e;
        configuraRun(e);
        e.obEvasManule = true;
        e.LanciaEvasionePrev();
    };
    OperazioneInterrompibile op;
    op.nome = "evasione preventivi con acquisti, scelta sostituita e rifatta";
    op.fixture = [this](const QString &c) {
        const QString propria = nome;
        nome = gsNomeConn = c;
        mastriPiede();
        riempi();
        preventivoDaComprare();
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
        ScegliAperti(c, menu.utente, FamigliaPrev());
        esegui(QStringLiteral("DELETE FROM PreVenEvaDett WHERE RigLiv IN (4, 5)"));
        nome = gsNomeConn = propria;
    };
    op.esegui = [&](const QString &, const QString &) { lancia(); };
    op.recupera = [&](const QString &c, const QString &) {
        // Line 2 alone while it is open; once the stopped run fulfilled it, nothing.
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE RigLiv = 2 AND QtaEvasa = 0")) == 1) {
            ScegliSoloRiga(c, menu.utente, FamigliaPrev(), 1, 2, 4, true);
            lancia();
            goRsLock.reset();
        } else {
            DbConn.EseguiSql(c, QStringLiteral("DELETE FROM PreVenEvaDett"));
        }
        RecuperaDaFinestra(Famiglia::Preventivi);
        goRsLock.reset();
        if (ScegliAperti(c, menu.utente, FamigliaPrev()))
            lancia();
    };
    op.invarianti = [](const QString &c, const QString &) {
        QStringList rotti = fuoriPosto(c);
        const long long marcate =
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE FlagStato IN ('4','B','D','N')")) +
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N')"));
        if (marcate)
            rotti << QStringLiteral("%1 righe o livelli del preventivo ancora marcati").arg(marcate);
        // Bought once: what the purchase lines made from each quote line (and from each of its
        // levels) order, over every run, is what the quote line asked. A line a stop left
        // delivered in part was bought in part, and the rest is bought by the run that delivers it.
        const QString comprate =
            RigheQuery(c, QStringLiteral("SELECT d.RigLiv || ':' || (SELECT CAST(COALESCE(SUM(o.Qta), 0) AS INTEGER) FROM "
                                         "OrdAcqDett o WHERE o.TipoProv = 'P' AND o.AnnoRifProv = d.Anno AND o.NumRifProv = "
                                         "d.NumRif AND o.RigaRifProv = d.RigLiv) FROM PreVenDett d ORDER BY d.RigLiv"))
                .join(QLatin1Char(' '));
        if (comprate != QLatin1String("1:2 2:4 3:9 4:0 5:0"))
            rotti << QStringLiteral("quantità comprate: ") + comprate;
        const QString perLivello =
            RigheQuery(c, QStringLiteral("SELECT l.Livello1 || ':' || CAST(SUM(l.Qta) AS INTEGER) FROM OrdAcqLiv l INNER JOIN "
                                         "OrdAcqDett o ON o.Anno = l.Anno AND o.NumRif = l.NumRif AND o.RigLiv = l.RigLiv "
                                         "WHERE o.TipoProv = 'P' AND o.RigaRifProv = 3 GROUP BY l.Livello1 ORDER BY "
                                         "l.Livello1"))
                .join(QLatin1Char(' '));
        if (perLivello != QLatin1String("L:3 M:6"))
            rotti << QStringLiteral("quantità comprate per taglia: ") + perLivello;
        const QString vendute =
            RigheQuery(c, QStringLiteral("SELECT d.RigLiv || ':' || (SELECT CAST(COALESCE(SUM(o.Qta), 0) AS INTEGER) FROM "
                                         "OrdVenDett o WHERE o.TipoProv = 'P' AND o.AnnoRifProv = d.Anno AND o.NumRifProv = "
                                         "d.NumRif AND o.RigaRifProv = d.RigLiv AND o.TipoRiga <> 'D') FROM PreVenDett d "
                                         "ORDER BY d.RigLiv"))
                .join(QLatin1Char(' '));
        if (vendute != QLatin1String("1:2 2:4 3:9 4:1 5:0"))
            rotti << QStringLiteral("quantità vendute: ") + vendute;
        const QString evase = RigheQuery(c, QStringLiteral("SELECT RigLiv || '|' || COALESCE(StatoRiga, '') || '|' || "
                                                           "CAST(QtaEvasa AS INTEGER) FROM PreVenDett WHERE RigLiv < 5 "
                                                           "ORDER BY RigLiv"))
                                  .join(QLatin1Char(' '));
        if (evase != QLatin1String("1|E|2 2|E|4 3|E|9 4|E|1"))
            rotti << QStringLiteral("righe del preventivo: ") + evase;
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE TotDocum IS NULL OR TotDocum = 0")))
            rotti << QStringLiteral("ordini fornitore senza totali");
        return rotti;
    };
    op.pulisci = [] { goRsLock.reset(); };
    messaggi.mentreMostra = [this](const QString &t) {
        if (t.contains(QStringLiteral(" in uso da ")) || t.contains(QStringLiteral("in uso")))
            messaggi.rispondi({2});
    };
    const EsitoInterruzioni e = ProvaInterruzioni(op, GetParam());
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 20) << e.riepilogo().toStdString();
}

TEST_P(InterruzioniRunPrev, AQuoteRunWithSizesOfOneGroupIntoASalesOrderWithPurchasesIsFinishedOnceThroughTheWindow)
{
    prova({"OV", "OrdVen", true, false, false, true});
}

TEST_P(InterruzioniRunPrev, AQuoteRunWithSizesOfOneGroupIntoADeliveryNoteIsFinishedOnceThroughTheWindow)
{
    prova({"BV", "Ddt", false, false, false, true});
}

TEST_P(InterruzioniRunPrev, AQuoteRunIntoADeliveryNoteIsFinishedOnceThroughTheWindow) { prova({"BV", "Ddt", false}); }

TEST_P(InterruzioniRunPrev, AHandPickedQuoteRunWithPurchasesIsFinishedOnceThroughTheWindowAndARunAgain)
{
    prova({"OV", "OrdVen", true, true});
}

TEST_P(InterruzioniRunPrev, TheQuotesPurchaseCreationOnItsOwnIsFinishedOnceThroughTheWindow)
{
    prova({"OV", "OrdVen", true, false, true});
}

// The reference row goes above the quote's lines when the line step begins: a run stopped while
// it creates the purchase orders (or closes them) has not begun it yet, and the recovery writes
// the row as the run would have, once.
TEST_P(InterruzioniRunPrev, AQuoteRunWithPurchasesKeepsItsReferenceRowWhereverItWasStopped)
{
    Bersaglio b{"OV", "OrdVen", true};
    b.riferimento = true;
    prova(b);
}

void InterruzioniRunPrev::prova(const Bersaglio &b)
{
    // Uninterrupted first, on the test's own company: what every interrupted run must come to.
    if (Conta(nome, QStringLiteral("SELECT COUNT(*) FROM FattDocumenti WHERE FattDocumento = 'BV'")) == 0)
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
    const auto corrispettivo = [this, &b] {
        if (b.corrispettivo)
            impostaCorrispettivo();
    };
    corrispettivo();
    const auto lancia = [&b] {
        scEvaPrev e;
        configuraRun(e);
        e.osTipoDocEva = QLatin1String(b.tipoDoc);
        e.obEvACorrisp = b.corrispettivo;
        e.oiCreAcq = b.acquisti ? 1 : 0;
        e.obEvasManule = b.manuale;
        e.LanciaEvasionePrev();
        return e.osErrori;
    };
    // An empty text goes in through a literal as Null, which the key refuses: it is written as
    // it is stored afterwards.
    const auto livelli = [&b](const QString &c) {
        if (b.livello2Vuoto)
            DbConn.EseguiSql(c, QStringLiteral("UPDATE PreVenLiv SET Livello2 = ''"));
        if (b.aperto)
            DbConn.EseguiSql(c, QStringLiteral("UPDATE PreVenTest SET PrevAperto = 'S'"));
        if (b.riferimento)
            DbConn.EseguiSql(c, QStringLiteral("UPDATE PianoConti SET StRifOrd = 'S'"));
    };
    livelli(nome);
    if (b.manuale) {
        ASSERT_TRUE(ScegliAperti(nome, menu.utente, FamigliaPrev()));
    }
    {
        const QString errori = lancia();
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    }
    ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(QLatin1String(b.famiglia), QLatin1String(b.corrispettivo ? "Tes" : "Test"))), 1)
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    const QStringList intera = invarianti(nome, b);
    ASSERT_TRUE(intera.isEmpty()) << intera.join(QLatin1Char('\n')).toStdString();
    // The document's rows in order: kind, text, the quote line they come from, quantity.
    const QString righeDoc =
        QStringLiteral("SELECT RigDet || '|' || TipoRiga || '|' || COALESCE(NotaSopra, '') || '|' || "
                       "COALESCE(TipoProv, '') || COALESCE(RigaRifProv, 0) || '|' || CAST(COALESCE(Qta, 0) AS "
                       "INTEGER) FROM %1Dett ORDER BY RigDet")
            .arg(QLatin1String(b.famiglia));
    const QStringList documentoIntero = b.riferimento ? RigheQuery(nome, righeDoc) : QStringList();
    if (b.riferimento) {
        ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM %1Dett WHERE NotaSopra LIKE 'Prev RIF. N. 1 %'")
                                  .arg(QLatin1String(b.famiglia))),
                  1)
            << documentoIntero.join(QLatin1Char('\n')).toStdString();
    }
    messaggi.azzera();

    OperazioneInterrompibile op;
    op.nome = "evasione preventivi con acquisti";
    op.fixture = [this, &b, &lancia, &livelli, &corrispettivo](const QString &c) {
        const QString propria = nome;
        nome = gsNomeConn = c;
        mastriPiede();
        riempi();
        preventivoDaComprare();
        livelli(c);
        inserisci("FattDocumenti", {{"FattDocumento", "FV"}, {"Tipo", "F"}, {"Segno", "+"}, {"RegimeMargine", "N"}});
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
        corrispettivo();
        if (b.manuale)
            ScegliAperti(c, menu.utente, FamigliaPrev());
        if (b.soloAcquisti) {
            // The run as far as the hand-over to the purchase creation: stopped there by a
            // purchase order number that someone else holds (the user answers "Esci"), then the
            // hand-over's own marks and document stage put back as they were before it.
            inserisci("LockGest", {{"Tipo", "A"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(1)}, {"Utente", "luigi"},
                                   {"Stato", "0"}, {"Gestione", "5"}});
            lancia();
            EXPECT_EQ(RigheQuery(c, QStringLiteral("SELECT Stato FROM LockGest WHERE Tipo = 'O'")), QStringList{"N"});
            EXPECT_EQ(Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes")), 0);
            EXPECT_EQ(Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett")), 0);
            esegui(QStringLiteral("DELETE FROM LockGest WHERE Utente = 'luigi'"));
            esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = NULL"));
            esegui(QStringLiteral("UPDATE PreVenLiv SET FlagStato = NULL"));
            esegui(QStringLiteral("UPDATE LockGest SET Stato = '1' WHERE Tipo = 'O'"));
        }
        nome = gsNomeConn = propria;
    };
    op.esegui = [&](const QString &c, const QString &) {
        if (!b.soloAcquisti) {
            lancia();
            return;
        }
        // The hand-over of the quote to the purchase creation, on the engine put back where the
        // run stopped; whatever follows it is the window's.
        scEvaPrev e;
        if (!e.LeggiComuniOK(true, Variant(menu.utente)))
            return;
        QString errori;
        e.RileggiDocEOrd(2024, 1, 2024, RigheQuery(c, QStringLiteral("SELECT NumRif FROM OrdVenTest")).value(0).toInt(),
                         errori, menu.utente, 0, 0);
        bool esci = false;
        e.LeggiValTestOrd(esci);
        if (errori.isEmpty() && !esci)
            e.CreaAcq(esci, false);
    };
    // What the window leaves listed shows in the invariants as locks left behind. A hand-picked
    // run is launched again on whatever is still open once the window has finished its work.
    op.recupera = [&](const QString &c, const QString &) {
        RecuperaDaFinestra(Famiglia::Preventivi);
        if (b.manuale && ScegliAperti(c, menu.utente, FamigliaPrev()))
            lancia();
    };
    op.invarianti = [&](const QString &c, const QString &) {
        QStringList rotti = invarianti(c, b);
        // A document left is the uninterrupted run's, row for row.
        if (b.riferimento && Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1Test").arg(QLatin1String(b.famiglia))) > 0 &&
            RigheQuery(c, righeDoc) != documentoIntero)
            rotti << QStringLiteral("righe del documento: ") + RigheQuery(c, righeDoc).join(QLatin1Char(' '));
        return rotti;
    };
    op.pulisci = [] { goRsLock.reset(); };
    // A dropped connection fails every retry: whoever is asked to try a lock again gives up.
    messaggi.mentreMostra = [this](const QString &t) {
        if (t.contains(QStringLiteral(" in uso da ")) || t.contains(QStringLiteral("in uso")))
            messaggi.rispondi({2});
    };
    // With sizes of one group the recovery is itself interrupted once, then run again.
    if (b.livello2Vuoto)
        op.interrompiRecupero = 12;
    EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta},
                          GetParam() == Motore::Postgres ? (b.riferimento ? 12 : 4) : 12, !b.riferimento);
    // With sizes of one group the file engine also fails the writes in turn (every one with
    // ORV_INTERRUZIONI_TUTTE, else the everyday sample).
    if (b.livello2Vuoto && GetParam() == Motore::Sqlite)
        e.violazioni << ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore}).violazioni;
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 20) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(InterruzioniRunPrev);

}  // namespace
