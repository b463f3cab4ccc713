// A whole quote run into a sales order with purchase creation switched on: the lines that need
// buying are bought once from their suppliers, every quote line reaches the sales order once,
// the ordered and committed quantities are what a recompute gives, and nothing of the run's
// coordination (locks, journal, saved parameters, staging) stays behind; while it runs, the
// locks it holds are not another user's to recover.
#include "maintenance/riferimento_ordinato.h"
#include "recovery/elenco_lock.h"
#include "run_acquisti_prova.h"
#include "support/interruzioni.h"

namespace {

using RunPrevAcquisti = RunPrevAcquistiDb;

TEST_P(RunPrevAcquisti, EveryBoughtLineReachesTheSalesOrderOnce)
{
    scEvaPrev e;
    configuraRun(e);
    e.LanciaEvasionePrev();
    ASSERT_TRUE(e.osErrori.isEmpty()) << e.osErrori.toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));

    // Bought once each: the lines of an article with a supplier, the levels in their sizes; one
    // order for each supplier. The article bought from nobody and the description are not bought.
    const QStringList comprate = RigheQuery(
        nome, QStringLiteral("SELECT d.RigLiv, (SELECT COUNT(*) FROM OrdAcqDett a WHERE a.TipoProv = 'P' AND "
                             "a.AnnoRifProv = d.Anno AND a.NumRifProv = d.NumRif AND a.RigaRifProv = d.RigLiv) "
                             "FROM PreVenDett d ORDER BY d.RigLiv"));
    EXPECT_EQ(comprate, (QStringList{"1|1", "2|1", "3|1", "4|0", "5|0"}));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Livello1, Qta FROM OrdAcqLiv ORDER BY Livello1")),
              (QStringList{"L|3", "M|6"}));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT ContoFor, MagazzDest FROM OrdAcqTes ORDER BY ContoFor")),
              (QStringList{"0001|M1", "0002|M1"}));

    // One sales order, every quote line in it exactly once, the levels with their quantities;
    // the quote fulfilled and nothing of it left marked.
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenTest")), 1);
    const QStringList evase = RigheQuery(
        nome, QStringLiteral("SELECT d.RigLiv, (SELECT COUNT(*) FROM OrdVenDett o WHERE o.TipoProv = 'P' AND "
                             "o.AnnoRifProv = d.Anno AND o.NumRifProv = d.NumRif AND o.RigaRifProv = d.RigLiv) "
                             "FROM PreVenDett d ORDER BY d.RigLiv"));
    EXPECT_EQ(evase, (QStringList{"1|1", "2|1", "3|1", "4|1", "5|1"}));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Livello1, Qta FROM OrdVenLiv ORDER BY Livello1")),
              (QStringList{"L|3", "M|6"}));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE TipoRiga = 'A' AND QtaEvasa = Qta AND "
                                   "StatoRiga = 'E'")),
              4);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE QtaEvasa = Qta AND StatoRiga = 'E'")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE FlagStato IN ('4','B','D','N')")) +
                  conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N')")),
              0);
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM PreVenTest"), QStringLiteral("Stato")).text(),
              QStringLiteral("E"));

    // Ordered from suppliers and committed to the customer as a recompute gives them.
    EXPECT_EQ(ProgressiviDiversiDaRiferimento(nome, true, 2024, giNumDecLire, giNumDecEuro), QStringList());
    EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
    EXPECT_DOUBLE_EQ(ordinato("A1"), 2);
    EXPECT_DOUBLE_EQ(ordinato("T1", "M"), 6);
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
}

// While the run waits on a purchase order number another user holds, the locks it has taken
// (its quote's, its sales order's) are told alive: a recovery window opened meanwhile lists
// none of them. Once the run has ended nothing of it is left to list.
TEST_P(RunPrevAcquisti, ALiveRunsLocksAreNotListedByTheQuoteWindow)
{
    inserisci("LockGest", {{"Tipo", "A"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(1)}, {"Utente", "luigi"},
                           {"Stato", "0"}, {"Gestione", "5"}});
    QStringList vive, elencate;
    int attese = 0;
    messaggi.mentreMostra = [&](const QString &testo) {
        if (!testo.startsWith(QStringLiteral("Fattura in uso da")))
            return;
        ++attese;
        for (const QString &l : RigheQuery(nome, QStringLiteral("SELECT Tipo || ' ' || CAST(NumReg AS VARCHAR(10)) "
                                                                "FROM LockGest WHERE Utente = 'mario' ORDER BY Tipo"))) {
            const bool viva = VitaLockDati(l.section(QLatin1Char(' '), 0, 0), 2024,
                                           l.section(QLatin1Char(' '), 1).toInt()) == VitaLock::Viva;
            vive << l.section(QLatin1Char(' '), 0, 0) + (viva ? QStringLiteral(" viva") : QStringLiteral(" non viva"));
        }
        scDbRs rs;
        QString k;
        for (const RigaElenco &r : LeggiElencoLock(configRipristino(Famiglia::Preventivi), rs, k))
            elencate << r.lock.tipo + QLatin1Char(' ') + QString::number(r.numero);
        // luigi gives the number up: the run tries again and goes on.
        esegui(QStringLiteral("DELETE FROM LockGest WHERE Utente = 'luigi'"));
    };
    scEvaPrev e;
    configuraRun(e);
    e.LanciaEvasionePrev();
    ASSERT_TRUE(e.osErrori.isEmpty()) << e.osErrori.toStdString();
    ASSERT_EQ(attese, 1);
    EXPECT_EQ(vive, (QStringList{"O viva", "P viva"}));
    EXPECT_EQ(elencate, QStringList());
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT ContoFor FROM OrdAcqTes ORDER BY ContoFor")),
              (QStringList{"0001", "0002"}));
}

ORV_SU_OGNI_MOTORE(RunPrevAcquisti);

}  // namespace
