// Whole runs of three orders, automatic and manual, into delivery notes and into invoices: the
// documents grouped as the orders' keys say, with their lines, charges, bank and stamp rows and
// footer totals, the orders fulfilled, their commitments released, nothing left locked,
// journalled or saved.
#include "orderload/impegni_ricalcolati.h"
#include "record_cambiato.h"
#include "run_completo.h"

#include "recovery/recupero_da_finestra.h"

#include "platform/db/connessione.h"

namespace {

class RunCompleto : public EvaDb {
protected:
    void SetUp() override
    {
        EvaDb::SetUp();
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
    }
    // The whole-run company sold over the counter under the causal "VC".
    void aziendaCorrispettivo()
    {
        run_completo::Azienda(nome);
        corrispettivo();
    }
    // A record changed under an automatic run (a counter sale with `banco`) by another user at
    // each of its writes in turn.
    void provaRecordCambiato(bool banco)
    {
        DbConn.Chiudi(nome);
        record_cambiato::ProvaRipresa(
            *db, GetParam(), messaggi,
            [this, banco](const QString &conn) {
                AiutoLib = std::make_shared<AiutoLibreria>();
                AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale,
                                      glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
                return run_completo::Lancia(banco ? "" : "BV", false, banco)->msErrori;
            },
            [](const QString &conn) { return ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro); });
        nome = db->apri();
        gsNomeConn = nome;
    }
    void prova(bool fatture, bool manuale)
    {
        try {
            run_completo::Azienda(nome);
        } catch (...) {
            ADD_FAILURE() << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
            throw;
        }
        if (manuale)
            run_completo::SelezioneManuale(nome, "mario");
        const auto e = run_completo::Lancia(fatture ? "FV" : "BV", manuale);
        EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
        EXPECT_EQ(run_completo::Differenze(nome, fatture, manuale).join(QLatin1Char('\n')).toStdString(), "");
        const char *f = fatture ? "Fat" : "Ddt";
        for (int32_t n : {1, 2}) {
            const auto piede = calcola(f, n);
            EXPECT_EQ(valore(QStringLiteral("SELECT * FROM %1Test WHERE NumRif = %2").arg(QLatin1String(f)).arg(n),
                             QStringLiteral("TotDocum"))
                          .toCurrency(),
                      piede->odTotFattura);
            EXPECT_NE(piede->odTotFattura, Currency{});
        }
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    }
};

TEST_P(RunCompleto, AutomaticIntoDeliveryNotes) { prova(false, false); }
TEST_P(RunCompleto, AutomaticIntoInvoices) { prova(true, false); }
TEST_P(RunCompleto, ManualIntoDeliveryNotes) { prova(false, true); }
TEST_P(RunCompleto, ManualIntoInvoices) { prova(true, true); }

// A counter sale of the three orders: one posted stock movement per order and no document, the
// orders fulfilled, their commitments released, nothing left locked, staged or saved.
TEST_P(RunCompleto, AutomaticCounterSale)
{
    aziendaCorrispettivo();
    scEvaOrdVen e;
    e.oiAnno = 2024;
    e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e.osFattDocOrd = QStringLiteral("OV");
    e.obEvACorrisp = true;
    e.LanciaEvasioneOrdVen(false);
    EXPECT_EQ(e.miNumErrori, 0) << e.msErrori.toStdString() << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_EQ(run_completo::Righe(nome,
                                  QStringLiteral("SELECT * FROM MovMagDett ORDER BY NumRifProv"),
                                  {"NumReg", "Articolo", "Qta", "ValTotale", "NumRifProv"}),
              (QStringList{QStringLiteral("1|ART|10|50|1"), QStringLiteral("2|ART|4|40|2"),
                           QStringLiteral("3|ART2|1|100|3")}));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes WHERE MagCausale = 'VC' AND MagazzinoDest = '01010001'")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")) + conta(QStringLiteral("SELECT * FROM FatTest")), 0);
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
              (QStringList{QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("E")}));
    EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro).isEmpty());
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(' ').toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
}

// A run commits each of its units whole and a recovery finishes whatever it left, so its commits
// do not wait for the disk; before the user is told that it ended, everything it committed is
// on disk, and afterwards the connection's commits wait again.
TEST_P(RunCompleto, TheRunsCommitsDoNotWaitAndAreOnDiskBeforeItsEndIsTold)
{
    run_completo::Azienda(nome);
    const auto attende = [&] { return AttesaDiscoDelMotore(nome) == AttesaDiscoPredefinita(GetParam()); };
    const auto attese = [&] { return DbConn.connessione(nome)->atteseDisco(); };
    ASSERT_TRUE(attende());
    const long long prima = attese();
    long long atteseAllaFine = -1;
    bool attendevaAllaFine = true;
    messaggi.mentreMostra = [&](const QString &testo) {
        if (testo.startsWith(QStringLiteral("Elaborazione terminata"))) {
            atteseAllaFine = attese();
            attendevaAllaFine = attende();
        }
    };
    const auto e = run_completo::Lancia("BV", false);
    messaggi.mentreMostra = nullptr;
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_FALSE(attendevaAllaFine) << "the run's commits waited for the disk";
    EXPECT_EQ(atteseAllaFine, prima + 1) << "the end was told before the run's commits were on disk";
    EXPECT_TRUE(attende());
    EXPECT_EQ(run_completo::Differenze(nome, false, false).join(QLatin1Char('\n')).toStdString(), "");
}

// A record changed under an automatic run by another user (3197) at one of its writes in turn:
// the order's work is taken up again and the run ends as it does untouched, or the run ends
// cleanly, naming the order, with nothing left behind.
TEST_P(RunCompleto, ARecordChangedUnderARunIsTakenUpAgainOrEndsTheRunCleanly)
{
    run_completo::Azienda(nome);
    provaRecordCambiato(false);
}

// A write of a lock that fails for a cause of its own, with nobody else holding anything, is no
// record in use: the run names no holder, takes the lock again at once and goes on; automatic
// and hand-picked runs into delivery notes, and a counter sale, whose movement's lock is
// advanced before its posting.
TEST_P(RunCompleto, ALockWriteThatFailsWithNobodyHoldingItNamesNoHolder)
{
    struct Caso {
        bool manuale, banco;
    };
    for (const Caso c : {Caso{false, false}, Caso{true, false}, Caso{false, true}}) {
        SCOPED_TRACE(std::string(c.manuale ? "a mano" : "automatica") + (c.banco ? ", al banco" : ""));
        TearDown();
        SetUp();
        if (c.banco)
            aziendaCorrispettivo();
        else
            run_completo::Azienda(nome);
        DbConn.Chiudi(nome);
        const int provate = record_cambiato::ProvaLockSenzaDetentore(*db, messaggi, [&](const QString &conn) {
            AiutoLib = std::make_shared<AiutoLibreria>();
            AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                                  QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
            if (c.manuale)
                run_completo::SelezioneManuale(conn, "mario", {1, 2, 3});
            return run_completo::Lancia(c.banco ? "" : "BV", c.manuale, c.banco)->msErrori;
        });
        EXPECT_GT(provate, 3);
        nome = db->apri();
        gsNomeConn = nome;
    }
}

// The same under a counter sale: the order's movement is finished from a fresh read, or the run
// ends cleanly.
TEST_P(RunCompleto, ARecordChangedUnderACounterSaleIsTakenUpAgainOrEndsTheRunCleanly)
{
    aziendaCorrispettivo();
    provaRecordCambiato(true);
}

// Another user's change meets order 2 of a run at its first try and at each of the ten take-ups
// (the same write, from the point named by what it writes and what comes before it). With
// nothing of the order committed (its charge selection refreshed, its joining of document 1
// undone), the run lets it go and lists it, and ends as the run of orders 1 and 3 alone does:
// order 2 untouched, its lock and the run's staged rows gone, "Elaborazione terminata". With its
// document's header committed (at its first line), the run stops for the recovery, which finishes
// the order; the user's next run does order 3, and all ends as the run untouched does. When the
// run waited for anna's lock on order 2 before taking it, the entry of the order let go names her;
// a wait for her lock on order 1 names nobody for order 2.
TEST_P(RunCompleto, AnOrderChangedUnderEveryTryIsLetGoOnlyWhenNothingOfItIsWritten)
{
    run_completo::Azienda(nome);
    DbConn.Chiudi(nome);
    struct Caso {
        bool manuale;
        const char *scrittura, *dopo;  // the write that fails, from the first after `dopo`
        bool lasciato;                 // let go, else stopped for the recovery
        int32_t diAnna = 0;            // the order anna holds when the run starts, waited for (0: none)
    };
    for (const Caso &c : {Caso{true, "UPDATE DdtTest", "INSERT DdtDett", true},
                          Caso{false, "DELETE FROM OrdVenEvaSpese", "NumRif=2", true},
                          Caso{false, "UPDATE DdtTest", "NumRif=2", true},
                          Caso{false, "INSERT DdtDett", "NumRif=2", false},
                          Caso{true, "UPDATE DdtTest", "INSERT DdtDett", true, 2},
                          Caso{false, "DELETE FROM OrdVenEvaSpese", "NumRif=2", true, 2},
                          Caso{false, "UPDATE DdtTest", "NumRif=2", true, 1}}) {
        SCOPED_TRACE(std::string(c.scrittura) + " dopo " + c.dopo + (c.manuale ? ", a mano" : "") +
                     (c.diAnna ? ", anna tiene " + std::to_string(c.diAnna) : ""));
        const auto prova = [&](const std::function<std::shared_ptr<int>(const QString &conn)> &guasto) {
            std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(*db);
            const QString conn = copia->apri();
            record_cambiato::ConnessioneDelRun(conn, menu, messaggi);
            messaggi.mentreMostra = nullptr;
            if (c.diAnna)
                record_cambiato::AltroUtenteTiene(conn, messaggi, QStringLiteral("O"), c.diAnna, QStringLiteral("anna"));
            if (c.manuale)
                run_completo::SelezioneManuale(conn, "mario", {1, 2, 3});
            const QString ordine2 = QStringLiteral("SELECT NumRif || '|' || RigLiv || '|' || QtaEvasa || '|' || "
                                                   "COALESCE(StatoRiga, '') || '|' || COALESCE(FlagStato, '') FROM "
                                                   "OrdVenDett WHERE NumRif = 2");
            const QStringList prima = RigheQuery(conn, ordine2);
            const std::shared_ptr<int> colpite = guasto(conn);
            const auto e = run_completo::Lancia("BV", c.manuale);
            DbConn.ImpostaTraccia(conn, {});
            DbConn.TogliGuasto(conn);
            goRsLock.reset();
            return std::make_tuple(conn, std::move(copia), colpite ? *colpite : 0, e->msErrori, prima,
                                   RigheQuery(conn, ordine2));
        };
        // The run untouched, to name the point.
        std::shared_ptr<QStringList> scritture;
        {
            auto [conn, copia, colpite, errori, prima, dopo] =
                prova([&](const QString &conn) {
                scritture = record_cambiato::Scritture(conn);
                return std::shared_ptr<int>();
            });
            DbConn.Chiudi(conn);
        }
        const int turno = record_cambiato::Turno(*scritture, QLatin1String(c.scrittura), QLatin1String(c.dopo));
        ASSERT_GT(turno, 0);
        auto [conn, copia, colpite, errori, prima, dopo] = prova([&](const QString &conn) {
            return record_cambiato::ConflittoRipetuto(conn, QLatin1String(c.scrittura), turno, 11);
        });
        EXPECT_EQ(colpite, 11) << errori.toStdString();
        EXPECT_EQ(messaggi.haMostrato(QStringLiteral(" in uso da anna")), c.diAnna != 0);
        // Only the order the run waited on anna for names her.
        record_cambiato::FineDopoOgniTentativo(c.lasciato, QStringLiteral("Ordini vendita n.rif 2 anno 2024"), errori,
                                               messaggi, conn, c.diAnna == 2 ? QStringLiteral("anna") : QString());
        if (c.lasciato) {
            EXPECT_EQ(dopo, prima);
            EXPECT_EQ(run_completo::Differenze(conn, false, true).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenEvaSpese WHERE NumRif = 2")), 0);
            EXPECT_EQ(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenEvaTest WHERE NumRif = 2")), c.manuale ? 1 : 0);
        } else {
            messaggi.azzera();
            EXPECT_EQ(RecuperaDaFinestra(Famiglia::Vendite).join(QLatin1Char('\n')).toStdString(), "");
            goRsLock.reset();
            // Order 3, never begun, is the user's next run's.
            EXPECT_EQ(run_completo::Lancia("BV", false)->msErrori.toStdString(), "");
            goRsLock.reset();
            EXPECT_EQ(run_completo::Differenze(conn, false, false).join(QLatin1Char('\n')).toStdString(), "")
                << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        }
        DbConn.Chiudi(conn);
    }
    messaggi.mentreMostra = nullptr;
    nome = db->apri();
    gsNomeConn = nome;
}

// The same under a counter sale of every order, at order 3 (the last: sold by the user's next run,
// its movement takes the number it takes untouched). Taking its lines moves its lock on with
// their marks, so met at that write, nothing of the order committed, the run lets it go; met once
// its movement was made, or its sale posted and only the order's lock left to release, the run
// stops for the recovery, which finishes it.
TEST_P(RunCompleto, AnOrderSoldOverTheCounterIsLetGoOnlyWhenNothingOfItIsWritten)
{
    aziendaCorrispettivo();
    DbConn.Chiudi(nome);
    for (const record_cambiato::PuntoOgniTentativo &p :
         {record_cambiato::PuntoOgniTentativo{"UPDATE OrdVenDett SET FlagStato", "NumRif = 3", 1, true},
          record_cambiato::PuntoOgniTentativo{"INSERT MovMagDettApp", "NumRif = 3", 1, false},
          record_cambiato::PuntoOgniTentativo{"DELETE", "DELETE FROM LockGest WHERE Tipo", 3, false, 21}}) {
        SCOPED_TRACE(std::string(p.scrittura) + " dopo " + p.dopo);
        record_cambiato::ProvaSoloSeNonScritto(
            *db, menu, messaggi, p, QStringLiteral("Ordini vendita n.rif 3 anno 2024"),
            [] { return run_completo::Lancia("", false, true)->msErrori; },
            [](const QString &conn) {
                return RigheQuery(conn, QStringLiteral("SELECT NumRif || '|' || RigLiv || '|' || QtaEvasa || '|' || "
                                                       "COALESCE(StatoRiga, '') || '|' || COALESCE(FlagStato, '') FROM "
                                                       "OrdVenDett WHERE NumRif = 3 UNION ALL SELECT NumRif || '|' || "
                                                       "COALESCE(Stato, '') FROM OrdVenTest WHERE NumRif = 3"));
            },
            [](const QString &conn) {
                return ProgressiviDiversiDaRiferimento(conn, true, 2024, giNumDecLire, giNumDecEuro)
                       << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
            },
            [] { return RecuperaDaFinestra(Famiglia::Vendite); });
    }
    nome = db->apri();
    gsNomeConn = nome;
}

// A settle-only run of every order, order 2 of two lines, met by another user's change at each
// write of order 2's closing in turn, at its first try and at each of the ten take-ups. The run
// lets the order go: listed, its lines all closed or all untouched (they close in one unit), the
// header's state as they give it, its lock and its refreshed charge selection gone, nothing left
// for the recovery, the commitments as the recompute gives them, "Elaborazione terminata". The
// user's next run closes what is left, and every table ends as the run untouched leaves it.
TEST_P(RunCompleto, AnOrderClosingChangedUnderEveryTryIsLetGoWithItsLinesWhole)
{
    run_completo::Azienda(nome);
    esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                          "ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) SELECT "
                          "Anno, NumRif, 2, 2, TipoRiga, Articolo, Iva, 3, 0, ValUnitario, ValTotale, ValEuro, UM, FatCon, "
                          "Omaggio, GruppoVen, MastroVen, ContoVen FROM OrdVenDett WHERE NumRif = 2"));
    // The new line committed as the recompute counts it.
    ASSERT_EQ(ConfrontaConRicalcolo(nome, 2024).esito, 0);
    DbConn.Chiudi(nome);
    const auto lancia = [] {
        auto e = std::make_unique<scEvaOrdVen>();
        e->oiAnno = 2024;
        e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e->osFattDocOrd = QStringLiteral("OV");
        e->osTipoDocEva = QStringLiteral("BV");
        e->obSoloASaldo = true;
        e->LanciaEvasioneOrdVen(false);
        return e->msErrori;
    };
    const auto righe2 = [](const QString &conn) {
        return RigheQuery(conn, QStringLiteral("SELECT RigLiv || '|' || QtaEvasa || '|' || COALESCE(StatoRiga, '') FROM "
                                               "OrdVenDett WHERE NumRif = 2 ORDER BY RigLiv"));
    };
    const auto stato2 = [](const QString &conn) {
        return RigheQuery(conn, QStringLiteral("SELECT COALESCE(Stato, '') FROM OrdVenTest WHERE NumRif = 2")).value(0);
    };
    record_cambiato::ProvaChiusuraLasciata(
        *db, menu, messaggi, QStringLiteral("Ordini vendita n.rif 2 anno 2024"), true, lancia, righe2, stato2,
        [](const QString &conn) {
            // The charge selection the run refreshed for order 2 went with it.
            return ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro)
                   << RigheQuery(conn, QStringLiteral("SELECT 'selezione di spese: ' || Utente FROM OrdVenEvaSpese "
                                                      "WHERE NumRif = 2"));
        },
        [] { return RecuperaDaFinestra(Famiglia::Vendite); });
    nome = db->apri();
    gsNomeConn = nome;
}

// The wait for the disk before the run's end is told fails (SQLite: the disk refuses the flush;
// PostgreSQL: the server ends the session right then): the user is told the error with its
// cause, and nothing says the run is done. Its work stays as it is for the recovery.
TEST_P(RunCompleto, AFailedWaitBeforeTheEndIsToldAndNothingSaysDone)
{
    run_completo::Azienda(nome);
    const auto c = DbConn.connessione(nome);
    const bool postgres = GetParam() == Motore::Postgres;
    const QString altro = postgres ? db->apri() : QString();
    QString pid;
    if (postgres)
        pid = valore(QStringLiteral("SELECT pg_backend_pid()"), QStringLiteral("pg_backend_pid")).toString();
    int tentate = 0;
    c->impostaPrimaDiAttendere([&] {
        ++tentate;
        if (!postgres)
            throw VbError(ErrNum::ServerCallFailed, QStringLiteral("disk I/O error"), QStringLiteral("prova"));
        if (tentate == 1)
            DbConn.EseguiSql(altro, QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
    });
    const auto e = run_completo::Lancia("BV", false);
    c->impostaPrimaDiAttendere({});
    EXPECT_GE(tentate, 1);
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
        << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(e->miNumErrori, 0);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: ") +
                                    (postgres ? QStringLiteral("La connessione al database è stata persa") :
                                                QStringLiteral("disk I/O error"))))
        << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
    if (postgres) {
        DbConn.Chiudi(altro);
    } else {
        EXPECT_EQ(run_completo::Differenze(nome, false, false).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// Order lines whose values do not split evenly (3 at 51.65 Euro, 100000 Lire), in packs of six
// with prices without VAT and by the piece with prices with VAT, delivered one at a time: after
// each delivery the commitments are, to the last digit, those the recompute gives from the
// orders, the packs counted in pieces.
TEST_P(RunCompleto, DeliveriesInPartLeaveWhatTheRecomputeGivesToTheLastDigit)
{
    run_completo::Azienda(nome);
    esegui(QStringLiteral("UPDATE TabIva SET TipoIva = '0' WHERE Iva = '22'"));
    esegui(QStringLiteral("UPDATE OrdVenDett SET Qta = 3, ValUnitario = 17.2167, ValTotale = 51.65, ValEuro = 51.65, "
                          "ValLire = 100000 WHERE NumRif IN (1, 2)"));
    esegui(QStringLiteral("UPDATE OrdVenDett SET UM = 'CF', FatCon = 6 WHERE NumRif = 1"));
    esegui(QStringLiteral("UPDATE OrdVenTest SET PrezziIvati = 'S' WHERE NumRif = 2"));
    ASSERT_EQ(ConfrontaConRicalcolo(nome, 2024).esito, 0);
    for (int volta = 1; volta <= 3; ++volta) {
        for (const char *t : {"OrdVenEvaTest", "OrdVenEvaDett", "OrdVenEvaSpese"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (int num : {1, 2}) {
            esegui(QStringLiteral("INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, %1, 'S')")
                       .arg(num));
            esegui(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                                  "QtaDaEva, ASaldo) VALUES ('mario', 2024, %1, 1, '', '', 'S', 1, 'N')")
                       .arg(num));
        }
        const auto e = run_completo::Lancia("BV", true);
        ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024);
        EXPECT_EQ(r.esito, 0);
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString())
            << "delivery " << volta;
    }
    EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif IN (1, 2) AND StatoRiga = 'E'")), 2);
}

ORV_SU_OGNI_MOTORE(RunCompleto);

}  // namespace
