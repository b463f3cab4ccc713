// What the crash tests of whole sales runs share: the lookup library on the run's connection,
// the company the runs work in, and the interruptions each run is put through.
#pragma once

#include <cstdio>
#include <functional>

#include "common/aiuto_client.h"
#include "run_completo.h"
#include "support/menu_finto.h"

namespace run_interrotto {

// The menu of the test under way (the lookup library answers through it).
inline MenuFinto *gMenu = nullptr;

// The lookup library on the run's connection (the document types are decoded through it).
inline void ApriAiuto(const QString &conn)
{
    AiutoLib = std::make_shared<AiutoLibreria>();
    AiutoLib->Inizializza(nullptr, gMenu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                          QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
}
inline void Chiudi()
{
    goRsLock.reset();
    AiutoLib.reset();
    azzeraDecodCampi();
}

// The run stopped by an error at its first write after which `fermata` holds: `fixture` made
// once into `modello` on `motore`, then each try on a fresh copy (`copia`) of it, `lancia` run
// with the n-th write failing. Answers the copy's connection, left open and current; empty when
// no write gave that state (the test has failed then).
inline QString InterrottaQuando(Motore motore, const std::function<void(const QString &)> &fixture,
                                const std::function<void()> &lancia, const std::function<bool(const QString &)> &fermata,
                                std::unique_ptr<DatabaseProva> &modello, std::unique_ptr<DatabaseProva> &copia)
{
    modello = std::make_unique<DatabaseProva>(motore);
    const QString m = DbConn.Apri(modello->nomeDb());
    fixture(m);
    DbRs.ChiudiTutti();
    DbConn.Chiudi(m);
    for (int n = 1; n < 200; ++n) {
        copia = DatabaseProva::copiaDi(*modello);
        const QString conn = DbConn.Apri(copia->nomeDb());
        gsNomeConn = conn;
        ApriAiuto(conn);
        DbConn.ImpostaGuasto(conn, n);
        lancia();
        DbConn.TogliGuasto(conn);
        goRsLock.reset();
        if (fermata(conn))
            return conn;
        Chiudi();
        DbRs.ChiudiTutti();
        DbConn.Chiudi(conn);
    }
    ADD_FAILURE() << "the run never stopped in the state sought";
    return {};
}

// The user "mario" in the working year 2024, without size levels; a run on a dropped connection
// finds every lock "in use", and the user gives up ("Esci") instead of retrying for ever.
class Base : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
        imposta(QStringLiteral("Fat.ComeEva"), QStringLiteral("N"));
        ImpostaTabelleOrdiniVendita();
        menu.utente = QStringLiteral("mario");
        gMenu = &menu;
        messaggi.mentreMostra = [this](const QString &testo) {
            if (testo.contains(QStringLiteral(" in uso da ")))
                messaggi.rispondi({2});
        };
    }
    void TearDown() override
    {
        Chiudi();
        gMenu = nullptr;
        DbComune::TearDown();
    }

    // Invoices are registered with the sales VAT prefix; their goods post to the company's sales
    // account.
    void impostaFatture()
    {
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        imposta(QStringLiteral("CauCon.GruppoVen"), QStringLiteral("04"));
        imposta(QStringLiteral("CauCon.MastroVen"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoVen"), QStringLiteral("0001"));
    }

    // On the file engine the writes fail in turn (the everyday sample of them), and the process
    // ends or loses its connection at a smaller sample; on the server a sample of each (each
    // point is a whole run and a recovery through the window). ORV_INTERRUZIONI_TUTTE asks for
    // every point.
    void provaOgniScrittura(const std::function<OperazioneInterrompibile()> &run)
    {
        EsitoInterruzioni e;
        if (const Motore motore = GetParam(); motore == Motore::Sqlite) {
            e = ProvaInterruzioni(run(), motore, {ModoInterruzione::Errore});
            const EsitoInterruzioni altri =
                ProvaInterruzioni(run(), motore, {ModoInterruzione::Uscita, ModoInterruzione::Caduta}, 12, true);
            e.violazioni << altri.violazioni;
        } else {
            e = ProvaInterruzioni(run(), motore, {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta},
                                  4, true);
        }
        std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
        EXPECT_GT(e.scritture, 20);
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    }
    // The same with the process ended at the file engine's sample of writes too (it leaves what
    // the run's own handling of a failed write never does: the state between two writes), and on
    // the server at the everyday sample of writes (every one of them with ORV_INTERRUZIONI_TUTTE).
    void provaOgniScritturaAncheUscendo(const std::function<OperazioneInterrompibile()> &run)
    {
        EsitoInterruzioni e;
        if (const Motore motore = GetParam(); motore == Motore::Sqlite) {
            e = ProvaInterruzioni(run(), motore, {ModoInterruzione::Errore, ModoInterruzione::Uscita});
        } else {
            e = ProvaInterruzioni(run(), motore, {ModoInterruzione::Uscita}, 12);
            e.violazioni << ProvaInterruzioni(run(), motore, {ModoInterruzione::Errore}, 6).violazioni;
        }
        std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
        EXPECT_GT(e.scritture, 20);
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    }
};

// The counter-sale runs: stock dates of the working year and the counter-sale customer.
class BaseCorrisp : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
        imposta(QStringLiteral("CauCon.GruppoCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.MastroCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0009"));
    }
};

}  // namespace run_interrotto
