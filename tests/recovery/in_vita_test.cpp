// A lock whose run is alive, held by another program: an order load running in a second
// process. The recovery window does not list it and its step refuses it, naming the user;
// once that process is gone (killed, as a crash leaves it), the lock is one left behind.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>

#include "platform/db/vita_esecuzione.h"
#include "recovery/ambiente_ripristino.h"
#include "recovery/figlio_pronto.h"

namespace {

class InVita : public AmbienteRipristino {
protected:
    // The second program: holds an order load's lock, marked with its run's liveness, until
    // it is killed.
    std::unique_ptr<QProcess> avviaCaricamento()
    {
        return AvviaFiglioPronto("ORV_IN_VITA_FIGLIO_DB", db->nomeDb(), "InVitaFiglio.*");
    }
    static CelleRiga celle()
    {
        return {{ColonneElenco::Utente, QStringLiteral("luigi")},  {ColonneElenco::Anno, QStringLiteral("2025")},
                {QStringLiteral("ORD."), QStringLiteral("7")},      {QStringLiteral("FlagStatoORD"), QStringLiteral("0")},
                {ColonneElenco::Gestione, QStringLiteral("O")},    {ColonneElenco::Tipo, QStringLiteral("O")}};
    }
};

TEST_P(InVita, ALockOfALiveLoadIsLeftAloneUntilItsProcessEnds)
{
    int passi = 0;
    // A step that finishes the work by releasing the lock it re-read.
    ImpostaPasso(Passo::DocCrea, [&passi](RipristinoLock &r) {
        if (!r.LeggiRecLockOrd(r.msGestione)) {
            r.miNonEseguito = 1;
            return;
        }
        ++passi;
        SbloccaDati(r.msRsLockPadre, true);
    });
    auto figlio = avviaCaricamento();
    ASSERT_EQ(locks(), QStringList{QStringLiteral("O 2025 7 luigi 0 O")});

    apri(Famiglia::Vendite);
    EXPECT_EQ(griglia().rowCount(), 0) << "work in progress is not listed";
    f->Unload();

    {
        // The row as the list showed it before the load started: the dispatch refuses it.
        RipristinoLock r(Famiglia::Vendite);
        msg->rispondi({1, 1});
        EXPECT_EQ(r.Elabora(celle()), EsitoElabora::NonEseguito);
        ASSERT_EQ(msg->testi().size(), 1) << msg->testi().join('|').toStdString();
        EXPECT_EQ(msg->testi().at(0), MsgLockInVita(QStringLiteral("luigi")));
        EXPECT_TRUE(msg->testi().at(0).contains(QStringLiteral("luigi")));
        // And the step itself, asked directly, will not re-read it as its own.
        msg->azzera();
        r.ImpostaRiga(celle());
        EseguiPasso(r, Passo::DocCrea);
        EXPECT_EQ(r.miNonEseguito, 1);
        EXPECT_TRUE(msg->haMostrato(MsgLockInVita(QStringLiteral("luigi"))));
    }
    EXPECT_EQ(passi, 0);
    EXPECT_EQ(locks(), QStringList{QStringLiteral("O 2025 7 luigi 0 O")});

    figlio->kill();
    figlio->waitForFinished(10000);
    // The server notices the session's end a moment after the process.
    QString utente;
    RipristinoLock prova(Famiglia::Vendite);
    for (int i = 0; i < 100 && prova.LockInVita(QStringLiteral("O"), 2025, 7, utente); ++i)
        QThread::msleep(50);

    msg->azzera();
    apri(Famiglia::Vendite);
    ASSERT_EQ(griglia().rowCount(), 1);
    msg->rispondi({1});  // luigi's: take it over
    elabora(0);
    EXPECT_EQ(passi, 1) << msg->testi().join('|').toStdString();
    EXPECT_TRUE(locks().isEmpty());
}

ORV_SU_OGNI_MOTORE(InVita);

// The second program of the test above.
TEST(InVitaFiglio, TieneUnBloccoDiCaricamento)
{
    const QString nomeDb = qEnvironmentVariable("ORV_IN_VITA_FIGLIO_DB");
    if (nomeDb.isEmpty())
        GTEST_SKIP() << "run by ALockOfALiveLoadIsLeftAloneUntilItsProcessEnds";
    const QString c = DbConn.Apri(nomeDb);
    MarcaEsecuzione marca(c);
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione, Varie) "
                                       "VALUES ('O', 2025, 7, 'luigi', '0', 'O', %1)")
                            .arg(UtilLib.SqlVal(Variant(marca.testo()), 8)));
    std::printf("PRONTO\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

}  // namespace
