// One user recovering another's interrupted purchase-order run while others work on the same
// company, each in a process of its own: mario's run stopped at a write; carla's run of her own
// orders is in the middle of taking its locks, held up by an order dario is editing; bruno opens
// the purchase recovery window and takes over what is listed. Only mario's rows are left behind,
// so only they are listed and finished: carla's locks stay hers while bruno works, her run ends
// with her goods receipts, and the stock and ordered quantities are those a recompute gives.
//
// And the goods-receipt lock of a run of picked lines, which holds no order lock: while its run
// is alive it is not listed, nor taken by the window's step for a lone movement lock.
#include "movements/progressivi_movimenti.h"
#include "movements/salva_movimento.h"
#include "purchasing/eva_acq_prova.h"
#include "recovery/recupero_con_altri.h"
#include "support/valute_prova.h"

namespace {

class RecuperoInsiemeAcq : public RecuperoConAltri {
protected:
    void SetUp() override
    {
        AmbienteRipristino::SetUp();
        if (IsSkipped())
            return;
        for (const char *p : {"Mag.AnnoCorr=2024", "Mag.DataInizio=01/01/2024", "Mag.DataFine=31/12/2024",
                              "Mag.GesTaglie=N"}) {
            const QString s = QLatin1String(p);
            menu.impostaParam(s.section(QLatin1Char('='), 0, 0), Variant(s.section(QLatin1Char('='), 1)));
        }
        ImpostaValuteProva();
        acq::ditta(gsNomeConn);
        // mario's orders 1 to 3 and carla's 11, 13 and 15, of one supplier: each a stock line
        // and a non-stock one.
        for (int n : {1, 2, 3, 11, 13, 15}) {
            acq::ordine(gsNomeConn, n);
            acq::riga(gsNomeConn, n, 1, "A1", 10 + n, 5);
            acq::riga(gsNomeConn, n, 2, "N1", 2, 3);
        }
        acq::ordinatoIniziale(gsNomeConn);
    }
    void inizializzaAiuti(const QString &conn) override
    {
        goRsLock.reset();
        acq::aiuto(conn, &menu);
    }
    // A run of the orders from `da` to `a`, as `utente` launches it; its error list.
    QString run(const char *utente, int32_t da, int32_t a)
    {
        menu.utente = QLatin1String(utente);
        scEvaOrdAcq e;
        acq::parametri(e);
        e.olNumRifDa = da;
        e.olNumRifA = a;
        e.LanciaEvasioneAcqVen();
        goRsLock.reset();
        return e.msErrori;
    }
    void runDiMario() override { run("mario", 1, 3); }
};
ORV_SU_OGNI_MOTORE(RecuperoInsiemeAcq);

TEST_P(RecuperoInsiemeAcq, ARecoveryOfAnotherUsersPurchaseRunLeavesLiveWorkAlone)
{
    // mario's run stopped halfway, with orders locked and a goods receipt begun.
    const long long scritture = scrittureDiUnRun();
    ASSERT_GT(scritture, 10);
    // A write refused outright (not one the run tries again).
    DbConn.ImpostaGuasto(gsNomeConn, int(scritture / 2), TipoGuasto::Errore, ErrNum::RequiredField);
    run("mario", 1, 3);
    DbConn.TogliGuasto(gsNomeConn);
    ASSERT_FALSE(locksDi(gsNomeConn, "mario").isEmpty())
        << "the run stopped at write " << scritture / 2 << ": " << msg->tuttiITesti().join('|').toStdString();
    msg->azzera();

    // dario edits order 15; carla receives her orders 11 to 15 and waits for 15; bruno recovers
    // meanwhile, and carla's saved parameters must outlive his recovery.
    std::vector<UtenteInsieme> utenti{
        dario(QStringLiteral("A"), [](const QString &) { return 15LL; }),
        carla(QStringLiteral("Acquisti n.rif 15 anno 2024 in uso da dario"), [this] { return run("carla", 11, 15); }),
        bruno(Famiglia::Acquisti, [](const QString &conn) { return locksDi(conn, "carla"); },
              [](const QStringList &l) { return l == QStringList{QStringLiteral("A 11 0"), QStringLiteral("A 13 0")}; },
              [](const QString &conn, RapportoUtente &r) {
                  if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM AppoggioTemp WHERE Utente = 'carla'")) == 0)
                      r.anomalie << QStringLiteral("parametri di carla cancellati");
              })};
    chiudi();
    EsitoUtentiInsieme esito = UtentiInsieme(db->nomeDb(), utenti, 90);
    riapri();

    // carla's orders received by her run, one receipt line each; nothing of mario's run left.
    esito.anomalie << ConteggiDiversi(
        gsNomeConn,
        {{"SELECT COUNT(*) FROM OrdAcqTes WHERE Stato = 'E' AND NumRif IN (11, 13, 15)", 3},
         {"SELECT COUNT(*) FROM MovMagDett WHERE TipoProv = 'A' AND NumRifProv IN (11, 13, 15)", 3},
         {"SELECT COUNT(*) FROM LockGest WHERE Utente = 'mario'", 0},
         {"SELECT COUNT(*) FROM AppoggioTemp WHERE Utente = 'mario'", 0}});
    // mario, his run recovered, runs it again: every order is then received once.
    msg->azzera();
    const QString errori = run("mario", 1, 3);
    if (!errori.isEmpty())
        esito.anomalie << QStringLiteral("mario, di nuovo: ") + errori;
    messaggiDiMarioDiNuovo(esito);
    esito.anomalie << ConteggiDiversi(
        gsNomeConn,
        {{"SELECT COUNT(*) FROM OrdAcqTes WHERE Stato = 'E'", 6},
         {"SELECT COUNT(*) FROM MovMagDett WHERE TipoProv = 'A'", 6},
         {"SELECT COUNT(DISTINCT NumRifProv) FROM MovMagDett WHERE TipoProv = 'A'", 6},
         {"SELECT COUNT(*) FROM OrdAcqDett WHERE QtaEvasa <> Qta OR StatoRiga <> 'E'", 0},
         {"SELECT COUNT(*) FROM MovMagTes t WHERE NOT EXISTS (SELECT 1 FROM MovMagDett d WHERE d.Anno = t.Anno AND "
          "d.NumReg = t.NumReg)",
          0}});
    esito.anomalie << TabelleCoordinamentoNonVuote(gsNomeConn) << ProgressiviDaRicalcolare(gsNomeConn)
                   << ProgressiviDiversiDaRiferimento(gsNomeConn, true, 2024, 0, 2);
    concludi(esito, "ripristino acquisti con altri al lavoro");
}

// A run of picked lines locks no order: its goods receipt's lock has no parent lock to be judged
// by, and carries its run's liveness itself, beside the parent it names.
TEST_P(RecuperoInsiemeAcq, TheReceiptOfALivePickedRunIsNeitherListedNorTaken)
{
    int32_t numReg = 0;
    int16_t anno = 0;
    const auto ricevimento = [&](QString &chiaveLock) {
        scDbRs rs;
        QString utente, chiaveTes;
        ASSERT_TRUE(CreaTestMovMag(QStringLiteral("6"), 2024, VbDate::fromYmd(2024, 5, 2), 11, rs, numReg, anno, utente,
                                   chiaveTes, QStringLiteral("CA"), QString(), QStringLiteral("M1"),
                                   QStringLiteral("04"), QStringLiteral("01"), QStringLiteral("0001"), QString(),
                                   QStringLiteral("Euro"), QStringLiteral("A"), QStringLiteral("BF"), 1.0,
                                   QStringLiteral("B"), 0, chiaveLock, Variant(VbDate::fromYmd(2024, 5, 1))));
        rs.ChiudiTutti();
    };
    const auto celle = [&] {
        using namespace ColonneElenco;
        return CelleRiga{{Utente, QStringLiteral("mario")},      {Anno, QStringLiteral("2024")},
                         {QStringLiteral("ORD."), QStringLiteral("11")}, {QStringLiteral("FlagStatoORD"), QStringLiteral("0")},
                         {StatoMov, QStringLiteral("0")},         {Gestione, QStringLiteral("6")},
                         {AnnoMov, QString::number(anno)},         {Mov, QString::number(numReg)},
                         {TipoMov, QStringLiteral("M")},           {Tipo, QStringLiteral("M")},
                         {UtenteMov, QStringLiteral("mario")}};
    };
    const QString testata = QStringLiteral("SELECT COUNT(*) FROM MovMagTes WHERE NumReg = %1");
    {
        MarcaLockRun run(gsNomeConn);
        QString chiaveLock;
        ricevimento(chiaveLock);
        goRsLock->ChiudiRs(chiaveLock);
        ASSERT_FALSE(HasFatalFailure());
        // The parent stays where the lock's other readers find it.
        EXPECT_TRUE(RigheQuery(gsNomeConn, QStringLiteral("SELECT Varie FROM LockGest WHERE Tipo = 'M'"))
                        .value(0)
                        .startsWith(QStringLiteral("2024-11;")));

        apri(Famiglia::Acquisti);
        EXPECT_EQ(griglia().rowCount(), 0) << "work in progress is not listed: " << riga(0).join(' ').toStdString();
        f->Unload();
        // The row as the list would show it once the run is gone: the step refuses it.
        RipristinoLock r(Famiglia::Acquisti);
        msg->azzera();
        EXPECT_EQ(r.Elabora(celle()), EsitoElabora::NonEseguito);
        EXPECT_TRUE(msg->haMostrato(MsgLockInVita(QStringLiteral("mario")))) << msg->testi().join('|').toStdString();
        EXPECT_EQ(Conta(gsNomeConn, testata.arg(numReg)), 1);
        EXPECT_EQ(locks(), QStringList{QStringLiteral("M 2024 %1 mario 0 6").arg(numReg)});
    }
    // Its run gone, the lock is one left behind: listed under its order, and its empty header
    // removed by the step.
    msg->azzera();
    apri(Famiglia::Acquisti);
    ASSERT_EQ(griglia().rowCount(), 1);
    EXPECT_TRUE(riga(0).contains(QStringLiteral("Mov=%1").arg(numReg))) << riga(0).join(' ').toStdString();
    elabora(0);
    EXPECT_TRUE(locks().isEmpty()) << msg->testi().join('|').toStdString();
    EXPECT_EQ(Conta(gsNomeConn, testata.arg(numReg)), 0);
}

// mario opens his recovery window in another program while his run is saving its parameters,
// before each of the saving's writes in turn: the run's rows are left alone and it ends as if
// the window had not been opened.
TEST_P(RecuperoInsiemeAcq, TheUsersWindowOpenedWhileTheRunSavesItsParametersLeavesThemAlone)
{
    const QStringList anomalie = finestraDuranteIlSalvataggio(Famiglia::Acquisti, "scEvaOrdAcq");
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

// An interrupted run whose saved parameters lack one: the window's steps say so and write
// nothing; with the parameter back the run is finished.
TEST_P(RecuperoInsiemeAcq, AStepWithIncompleteSavedParametersSaysSoAndLeavesEverything)
{
    const QStringList anomalie = ripristinoSenzaCiascuno(Famiglia::Acquisti, "scEvaOrdAcq",
                                                         {{"OiAnno", Variant(2024.0)},
                                                          {"OsCauCarMer", Variant(QStringLiteral("CA"))},
                                                          {"OsDocEvaNum", Variant(QStringLiteral("77"))}},
                                                         ErrNum::RequiredField);
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

// A run saved by another program of the suite, with just the members the suite saves: the
// window's steps finish it as from this program's set.
TEST_P(RecuperoInsiemeAcq, ASavedSetOfTheSuitesMembersIsComplete)
{
    const QStringList membri = {
        "OiAnno",      "ObEvasManule", "OtDataEvasione", "OsFattDocAcq", "OsCauCarMer", "OsMoneta",    "OsCliDa",
        "OsCliA",      "OsArticoloDa", "OsArticoloA",    "OvDataRifDa",  "OvDataRifA",  "OlNumRifDa",  "OlNumRifA",
        "OvDataDocDa", "OvDataDocA",   "OlNumDocDa",     "OlNumDocA",    "OsInDesc",    "ObSoloASaldo", "OsDocEvaPre",
        "OsDocEvaNum", "OvDocEvaDat",  "osSpeseCostoUltimo", "OsMagCauProv"};
    const QStringList anomalie =
        ripristinoConIParametriDegliAltri(Famiglia::Acquisti, "scEvaOrdAcq", membri, {}, ErrNum::RequiredField);
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
