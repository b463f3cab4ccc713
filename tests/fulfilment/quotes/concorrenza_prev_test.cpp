// Two users fulfilling the same quotes at once, each in a process of its own, released together
// again and again on a fresh copy of the company: hand picks that share a quote, and hand picks
// against an automatic run of every quote. The second to a shared quote either waits for the
// other ("Riprova") and then delivers what is left of it, or gives up ("Esci") and makes nothing;
// each try must leave what the two leave taking turns (or the first's run alone, when the second
// gave up), and nothing of either run behind.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/record_cambiato.h"
#include "recovery/recupero_da_finestra.h"
#include "support/turni_insieme.h"
#include "support/utenti_insieme.h"

namespace {
namespace concorrenza_prev_test {

class ConcorrenzaPreventivi : public EvaDb {
protected:
    void SetUp() override
    {
        EvaDb::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
        run_completo::Azienda(nome);
        // Quotes 1 to 3 as orders 1 to 3 (1 and 2 grouped in one document), quote 1's charge
        // picked by anna.
        run_completo_prev::Preventivi(nome, "anna");
    }

    // `utente`'s pick of `qta` of quote `num`'s one line, not closing it short.
    void scelta(const char *utente, int num, double qta)
    {
        esegui(QStringLiteral("INSERT INTO PreVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('%1', 2024, %2, 'S')")
                   .arg(QLatin1String(utente))
                   .arg(num));
        esegui(QStringLiteral("INSERT INTO PreVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                              "ASaldo) VALUES ('%1', 2024, %2, 1, '', '', 'S', %3, 'N')")
                   .arg(QLatin1String(utente))
                   .arg(num)
                   .arg(qta));
    }

    // One user's quote run into delivery notes (automatic, or of the user's picks), on the
    // user's own connection, answering "Esci" to its first question when `esce`; the messages a
    // run may show are its end, a quote or a document in use, a quote found fulfilled or no
    // quote left; any other is an anomaly.
    void evade(const QString &conn, RapportoUtente &r, bool manuale, bool esce = false)
    {
        goRsLock.reset();
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        if (esce)
            messaggi.rispondi({2});
        scEvaPrev e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocPre = QStringLiteral("PV");
        e.osTipoDocEva = QStringLiteral("BV");
        e.obEvasManule = manuale;
        e.LanciaEvasionePrev();
        if (e.oiNumErrori != 0)
            r.anomalie << e.osErrori;
        r.operazioni = 1;
        for (const QString &t : messaggi.tuttiITesti()) {
            if ((t.startsWith(QStringLiteral("Preventivi n.rif ")) && t.contains(QStringLiteral(" in uso da "))) ||
                t.startsWith(QStringLiteral("Doc. in uso da ")))
                ++r.riprove;
            else if (t != QStringLiteral("Elaborazione terminata") && !t.endsWith(QStringLiteral(" Già evaso. ")) &&
                     t != QStringLiteral("Non ci sono Preventivi vendita nell'intervallo"))
                r.anomalie << QStringLiteral("messaggio: ") + t;
        }
    }

    // The tries of anna's picks against bruno's run (his picks, or every quote), bruno waiting
    // and then giving up.
    void provaInsieme(bool brunoManuale, const char *prova)
    {
        DbConn.Chiudi(nome);
        for (const bool brunoEsce : {false, true}) {
            EsitoATurni esito = ProvaATurni(
                *db, {QStringLiteral("anna"), [this](const QString &conn, RapportoUtente &r) { evade(conn, r, true); }},
                {QStringLiteral("bruno"),
                 [this, brunoManuale, brunoEsce](const QString &conn, RapportoUtente &r) {
                     evade(conn, r, brunoManuale, brunoEsce);
                 }},
                ProveInsieme(3), ConsegnatoDiversoDaEvaso, brunoEsce);
            esito.stampa((QLatin1String(prova) + (brunoEsce ? QLatin1String(", bruno esce") : QLatin1String())).toUtf8(),
                         GetParam());
            EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "") << (brunoEsce ? "bruno esce" : "bruno riprova");
        }
        nome = db->apri();
        gsNomeConn = nome;
    }

    // What every quote line's delivery-note lines take off it differs from its fulfilled
    // quantity, or that is beyond its quantity; and the orders' commitments differ from the
    // recompute (a quote run commits nothing).
    static QStringList ConsegnatoDiversoDaEvaso(const QString &conn)
    {
        return EvasoDiversoDaiDocumenti(conn, QStringLiteral("DdtDett"), QStringLiteral("QtaProv"));
    }

    // The same for the document lines of `tabella`, whose column `qta` takes the quantity off the
    // quote line.
    static QStringList EvasoDiversoDaiDocumenti(const QString &conn, const QString &tabella, const QString &qta)
    {
        QStringList rotti;
        const QString consegnato = QStringLiteral(
            "(SELECT SUM(x.%1) FROM %2 x WHERE x.TipoProv = 'P' AND x.AnnoRifProv = d.Anno AND "
            "x.NumRifProv = d.NumRif AND x.RigaRifProv = d.RigLiv AND x.TipoRiga = 'A')")
                                       .arg(qta, tabella);
        for (const QString &r :
             RigheQuery(conn, QStringLiteral("SELECT d.NumRif, d.RigLiv, d.Qta, d.QtaEvasa, %1 FROM PreVenDett d WHERE "
                                             "d.QtaEvasa > d.Qta + 0.0001 OR ABS(d.QtaEvasa - COALESCE(%1, 0)) > 0.0001")
                                  .arg(consegnato)))
            rotti << QStringLiteral("riga di preventivo (numero|riga|qta|evasa|tolta dai documenti): ") + r;
        return rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    }
};
ORV_SU_OGNI_MOTORE(ConcorrenzaPreventivi);

// anna picks quotes 1 (whole) and 2 (3 of its 4), bruno quotes 2 (2 of 4) and 3 (whole). Taking
// turns, quote 2 ends fulfilled by both (3 and 1, or 2 and 2).
TEST_P(ConcorrenzaPreventivi, HandPicksSharingAQuoteAtOnceEndAsTakingTurns)
{
    scelta("anna", 1, 10);
    scelta("anna", 2, 3);
    scelta("bruno", 2, 2);
    scelta("bruno", 3, 1);
    provaInsieme(true, "preventivi scelti a mano insieme");
}

// anna's picks of quotes 1 and 2 against bruno's automatic run of every quote: once he waited
// for quote 1 and she fulfilled it, his run stops at it as "Già evaso", as it would after hers.
TEST_P(ConcorrenzaPreventivi, HandAgainstAutomaticAtOnceEndAsTakingTurns)
{
    scelta("anna", 1, 10);
    scelta("anna", 2, 3);
    provaInsieme(false, "preventivi a mano e run automatica insieme");
}

// A record changed under an automatic run by another user (3197) at one of its writes in turn,
// each on a fresh copy of the company, into delivery notes and into sales orders: the quote's
// work is taken up again from a fresh read and the run ends as it does untouched (no line
// written twice, no header left behind), or the run ends cleanly, naming the quote, with
// nothing left behind.
TEST_P(ConcorrenzaPreventivi, ARecordChangedUnderARunIsTakenUpAgainOrEndsTheRunCleanly)
{
    DbConn.Chiudi(nome);
    for (const char *tipo : {"BV", "OV"}) {
        SCOPED_TRACE(tipo);
        const bool ordini = QLatin1String(tipo) == QLatin1String("OV");
        record_cambiato::ProvaRipresa(
            *db, GetParam(), messaggi,
            [this, tipo](const QString &conn) {
                AiutoLib = std::make_shared<AiutoLibreria>();
                AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale,
                                      glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
                return run_completo_prev::Lancia(tipo)->osErrori;
            },
            [ordini](const QString &conn) {
                return ordini ? EvasoDiversoDaiDocumenti(conn, QStringLiteral("OrdVenDett"), QStringLiteral("Qta"))
                              : ConsegnatoDiversoDaEvaso(conn);
            });
    }
    nome = db->apri();
    gsNomeConn = nome;
}

// A write of a lock that fails for a cause of its own, with nobody else holding anything, is no
// record in use: the run names no holder, takes the lock again at once and goes on; into
// delivery notes, into sales orders and as a counter sale.
TEST_P(ConcorrenzaPreventivi, ALockWriteThatFailsWithNobodyHoldingItNamesNoHolder)
{
    corrispettivo();
    esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'PV'"));
    DbConn.Chiudi(nome);
    for (const char *tipo : {"BV", "OV", ""}) {
        SCOPED_TRACE(*tipo ? tipo : "al banco");
        const int provate = record_cambiato::ProvaLockSenzaDetentore(*db, messaggi, [&](const QString &conn) {
            AiutoLib = std::make_shared<AiutoLibreria>();
            AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                                  QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
            auto e = std::make_unique<scEvaPrev>();
            e->oiAnno = 2024;
            e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
            e->osFattDocPre = QStringLiteral("PV");
            e->osTipoDocEva = QLatin1String(tipo);
            e->obEvACorrisp = !*tipo;
            e->LanciaEvasionePrev();
            return e->osErrori;
        });
        EXPECT_GT(provate, 3);
    }
    nome = db->apri();
    gsNomeConn = nome;
}

// The same under a counter sale, automatic and of the user's picks (part of quote 2): a stock
// movement per quote, its lines staged and then posted. The quote's sale is finished from a
// fresh read, its movement carried on or made again, or only the quote's closing done when the
// sale had ended, so that every quote is sold once (every table as the uninterrupted run leaves
// it), or the run ends cleanly, naming the quote, with no lock, journal row or staged row left.
TEST_P(ConcorrenzaPreventivi, ARecordChangedUnderACounterSaleIsTakenUpAgainOrEndsTheRunCleanly)
{
    corrispettivo();
    esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'PV'"));
    scelta("mario", 1, 10);
    scelta("mario", 2, 3);
    scelta("mario", 3, 1);
    DbConn.Chiudi(nome);
    for (const bool manuale : {false, true}) {
        SCOPED_TRACE(manuale ? "a mano" : "automatica");
        record_cambiato::ProvaRipresa(
            *db, GetParam(), messaggi,
            [this, manuale](const QString &conn) {
                AiutoLib = std::make_shared<AiutoLibreria>();
                AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale,
                                      glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
                auto e = std::make_unique<scEvaPrev>();
                e->oiAnno = 2024;
                e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
                e->osFattDocPre = QStringLiteral("PV");
                e->obEvACorrisp = true;
                e->obEvasManule = manuale;
                e->LanciaEvasionePrev();
                return e->osErrori;
            },
            [](const QString &conn) {
                // What every quote line's posted movement lines take off it is its fulfilled quantity.
                QStringList rotti;
                for (const QString &r : RigheQuery(
                         conn, QStringLiteral(
                                   "SELECT d.NumRif, d.RigLiv, d.Qta, d.QtaEvasa, m.Venduto FROM PreVenDett d LEFT JOIN "
                                   "(SELECT AnnoRifProv, NumRifProv, RigaRifProv, SUM(Qta) AS Venduto FROM MovMagDett WHERE "
                                   "TipoProv = 'P' GROUP BY AnnoRifProv, NumRifProv, RigaRifProv) m ON m.AnnoRifProv = "
                                   "d.Anno AND m.NumRifProv = d.NumRif AND m.RigaRifProv = d.RigLiv WHERE d.TipoRiga = 'A' "
                                   "AND (d.QtaEvasa > d.Qta + 0.0001 OR ABS(d.QtaEvasa - COALESCE(m.Venduto, 0)) > 0.0001)")))
                    rotti << QStringLiteral("riga di preventivo (numero|riga|qta|evasa|venduta): ") + r;
                return rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
            });
    }
    nome = db->apri();
    gsNomeConn = nome;
}

// Another user's change meets quote 2 of an automatic run at its first try and at each of the ten
// take-ups (the same write, named by what it writes and what comes before it). With nothing of
// the quote committed (its joining of document 1 undone), the run lets it go and lists it, and
// ends as the run of quotes 1 and 3 alone does: quote 2 untouched, its lock and the run's staged
// rows gone, "Elaborazione terminata". With its lines taken, the run stops for the recovery, which
// finishes the quote; the user's next run does quote 3, and all ends as the run untouched does.
// When the run waited for anna's lock on quote 2 before taking it, the entry of the quote let go
// names her; a wait for her lock on quote 1 names nobody for quote 2.
TEST_P(ConcorrenzaPreventivi, AQuoteChangedUnderEveryTryIsLetGoOnlyWhenNothingOfItIsWritten)
{
    DbConn.Chiudi(nome);
    // A run on a fresh copy of the company (`senza2`: quote 2 taken out first; `diAnna`: the quote
    // anna holds when it starts, waited for), `guasto` set on its connection; answers the
    // connection, its copy, the errors listed and what the run left.
    const auto prova = [&](bool senza2, const std::function<std::shared_ptr<int>(const QString &conn)> &guasto,
                           int32_t diAnna = 0) {
        std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(*db);
        const QString conn = copia->apri();
        record_cambiato::ConnessioneDelRun(conn, menu, messaggi);
        messaggi.mentreMostra = nullptr;
        if (diAnna)
            record_cambiato::AltroUtenteTiene(conn, messaggi, QStringLiteral("P"), diAnna, QStringLiteral("anna"));
        if (senza2)
            for (const char *t : {"PreVenTest", "PreVenDett", "PreVenSpese"})
                DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM %1 WHERE NumRif = 2").arg(QLatin1String(t)));
        const std::shared_ptr<int> colpite = guasto ? guasto(conn) : nullptr;
        const QString errori = run_completo_prev::Lancia("BV")->osErrori;
        DbConn.ImpostaTraccia(conn, {});
        DbConn.TogliGuasto(conn);
        goRsLock.reset();
        return std::make_tuple(conn, std::move(copia), colpite ? *colpite : 0, errori);
    };
    const auto senzaQuote2 = [](const QStringList &righe) {
        QStringList out;
        for (const QString &r : righe)
            if (!r.startsWith(QStringLiteral("PreVenTest: 2|")) && !r.startsWith(QStringLiteral("PreVenDett: 2|")))
                out << r;
        return out;
    };
    const auto quote2 = [](const QString &conn) {
        return RigheQuery(conn, QStringLiteral("SELECT NumRif || '|' || RigLiv || '|' || QtaEvasa || '|' || "
                                               "COALESCE(StatoRiga, '') || '|' || COALESCE(FlagStato, '') FROM PreVenDett "
                                               "WHERE NumRif = 2 UNION ALL SELECT NumRif || '|' || COALESCE(Stato, '') "
                                               "FROM PreVenTest WHERE NumRif = 2"));
    };
    std::shared_ptr<QStringList> scritture;
    QStringList intera, soli13, prima2;
    {
        auto [conn, copia, colpite, errori] = prova(false, [&](const QString &conn) {
            scritture = record_cambiato::Scritture(conn);
            return std::shared_ptr<int>();
        });
        ASSERT_EQ(errori.toStdString(), "");
        intera = run_completo_prev::Fotografia(conn, "Ddt");
        DbConn.Chiudi(conn);
    }
    {
        auto [conn, copia, colpite, errori] = prova(true, {});
        ASSERT_EQ(errori.toStdString(), "");
        soli13 = run_completo_prev::Fotografia(conn, "Ddt");
        DbConn.Chiudi(conn);
    }
    struct Caso {
        const char *scrittura, *dopo;  // the write that fails, the first from the `volta`-th `dopo` on
        int volta;
        bool lasciato;       // let go, else stopped for the recovery
        int32_t diAnna = 0;  // the quote anna holds when the run starts, waited for (0: none)
    };
    for (const Caso &c : {Caso{"UPDATE DdtTest", "INSERT DdtDett", 1, true}, Caso{"UPDATE PreVenDett", "UPDATE DdtTest", 2, false},
                          Caso{"UPDATE DdtTest", "INSERT DdtDett", 1, true, 2}, Caso{"UPDATE DdtTest", "INSERT DdtDett", 1, true, 1}}) {
        SCOPED_TRACE(std::string(c.scrittura) + " dopo " + c.dopo + (c.diAnna ? ", anna tiene " + std::to_string(c.diAnna) : ""));
        const int turno = record_cambiato::Turno(*scritture, QLatin1String(c.scrittura), QLatin1String(c.dopo), c.volta);
        ASSERT_GT(turno, 0);
        auto [conn, copia, colpite, errori] = prova(
            false,
            [&](const QString &conn) {
                prima2 = quote2(conn);
                return record_cambiato::ConflittoRipetuto(conn, QLatin1String(c.scrittura), turno, 11);
            },
            c.diAnna);
        EXPECT_EQ(colpite, 11) << errori.toStdString();
        EXPECT_EQ(messaggi.haMostrato(QStringLiteral(" in uso da anna")), c.diAnna != 0);
        record_cambiato::FineDopoOgniTentativo(c.lasciato, QStringLiteral("Preventivi n.rif 2 anno 2024"), errori, messaggi,
                                               conn, c.diAnna == 2 ? QStringLiteral("anna") : QString());
        if (c.lasciato) {
            EXPECT_EQ(quote2(conn), prima2);
            EXPECT_EQ(senzaQuote2(run_completo_prev::Fotografia(conn, "Ddt")).join(QLatin1Char('\n')).toStdString(),
                      soli13.join(QLatin1Char('\n')).toStdString());
        } else {
            messaggi.azzera();
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Preventivi).join(QLatin1Char('\n')).toStdString(), "");
            goRsLock.reset();
            // Quote 3, never begun, is the user's next run's.
            EXPECT_EQ(run_completo_prev::Lancia("BV")->osErrori.toStdString(), "");
            goRsLock.reset();
            EXPECT_EQ(TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(run_completo_prev::Fotografia(conn, "Ddt").join(QLatin1Char('\n')).toStdString(),
                      intera.join(QLatin1Char('\n')).toStdString())
                << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        }
        DbConn.Chiudi(conn);
    }
    messaggi.mentreMostra = nullptr;
    nome = db->apri();
    gsNomeConn = nome;
}

// A settle-only run of every quote into sales orders, quote 2 of two lines, met by another user's
// change at each write of quote 2's closing in turn, at its first try and at each of the ten
// take-ups. Each line closes whole on its own, so the run lets the quote go: listed, the lines it
// closed closed and the others untouched, the header's state as they give it, its lock gone,
// nothing left for the recovery, "Elaborazione terminata". The user's next run closes what is
// left, and every table ends as the run untouched leaves it.
TEST_P(ConcorrenzaPreventivi, AQuoteClosingChangedUnderEveryTryIsLetGoWithItsLinesWhole)
{
    esegui(QStringLiteral("INSERT INTO PreVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                          "ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) SELECT "
                          "Anno, NumRif, 2, 2, TipoRiga, Articolo, Iva, 3, 0, ValUnitario, ValTotale, ValEuro, UM, FatCon, "
                          "Omaggio, GruppoVen, MastroVen, ContoVen FROM PreVenDett WHERE NumRif = 2"));
    DbConn.Chiudi(nome);
    const auto lancia = [] {
        auto e = std::make_unique<scEvaPrev>();
        e->oiAnno = 2024;
        e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e->osFattDocPre = QStringLiteral("PV");
        e->osTipoDocEva = QStringLiteral("OV");
        e->obSoloASaldo = true;
        e->LanciaEvasionePrev();
        return e->osErrori;
    };
    const auto righe2 = [](const QString &conn) {
        return RigheQuery(conn, QStringLiteral("SELECT RigLiv || '|' || QtaEvasa || '|' || COALESCE(StatoRiga, '') FROM "
                                               "PreVenDett WHERE NumRif = 2 ORDER BY RigLiv"));
    };
    const auto stato2 = [](const QString &conn) {
        return RigheQuery(conn, QStringLiteral("SELECT COALESCE(Stato, '') FROM PreVenTest WHERE NumRif = 2")).value(0);
    };
    record_cambiato::ProvaChiusuraLasciata(
        *db, menu, messaggi, QStringLiteral("Preventivi n.rif 2 anno 2024"), false, lancia, righe2, stato2,
        [](const QString &conn) { return ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro); },
        [] { return RecuperaDaFinestra(Famiglia::Preventivi); });
    nome = db->apri();
    gsNomeConn = nome;
}

}  // namespace concorrenza_prev_test
}  // namespace
