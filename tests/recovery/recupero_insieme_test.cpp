// One user recovering another's interrupted fulfilment run while others work on the same
// company, each in a process of its own: mario's run stopped at a write; carla's run of her own
// orders is in the middle of taking its locks, held up by an order dario is working on; bruno
// opens the sales recovery window and takes over what is listed. Only mario's rows are left
// behind, so only they are listed and finished: carla's locks stay hers while bruno works, her run
// ends with her documents, and the commitments are those a recompute gives.
#include "fulfilment/sales/run_completo.h"
#include "recovery/recupero_con_altri.h"
#include "support/valute_prova.h"

namespace {

class RecuperoInsieme : public RecuperoConAltri {
protected:
    void SetUp() override
    {
        AmbienteRipristino::SetUp();
        if (IsSkipped())
            return;
        run_completo::Impostazioni(menu);
        run_completo::Anagrafiche(gsNomeConn);
        sql("INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione) VALUES ('01', '01', '0000', 'Altro')");
        run_completo::Azienda(gsNomeConn);
    }
    void runDiMario() override { run_completo::Lancia("BV", false); }
    // mario's automatic run of orders 1 to 3, stopped by an error at its write `n`.
    void runInterrotto(long long n)
    {
        menu.utente = QStringLiteral("mario");
        DbConn.ImpostaGuasto(gsNomeConn, int(n));
        runDiMario();
        DbConn.TogliGuasto(gsNomeConn);
        goRsLock.reset();
        msg->azzera();
    }
    // Orders of carla's customer ("0000"), copied from order `da`, with their commitments posted:
    // 11 and 15 from order 1 (one document), 13 from order 3.
    void ordineDiCarla(int numero, int da)
    {
        sql(QStringLiteral(
                "INSERT INTO OrdVenTest (Anno, NumRif, RagOrd, Pagamento, DataRif, FattDocumento, Moneta, Cambio, "
                "GruppoCli, MastroCli, ContoCli, IndSped, MagazzProv, IvaSosp, Iva, PrezziIvati, ScontoPag, Banca, "
                "Vettore, Resa, Agente1, Agente2, CIG, CUP, ScoPagSuDett, RagSoc, PercRitAcc, Interno, Tipo) "
                "SELECT Anno, %1, RagOrd, Pagamento, DataRif, FattDocumento, Moneta, Cambio, GruppoCli, MastroCli, "
                "'0000', IndSped, MagazzProv, IvaSosp, Iva, PrezziIvati, ScontoPag, Banca, Vettore, Resa, Agente1, "
                "Agente2, CIG, CUP, ScoPagSuDett, 'Bianchi', PercRitAcc, Interno, Tipo FROM OrdVenTest WHERE NumRif = %2")
                .arg(numero)
                .arg(da));
        sql(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                           "ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) "
                           "SELECT Anno, %1, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, 0, ValUnitario, ValTotale, "
                           "ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen FROM OrdVenDett WHERE NumRif = %2")
                .arg(numero)
                .arg(da));
        scDbRs rs;
        QString tes, righe;
        int16_t errore = -2;
        ASSERT_EQ(AggiornaImpegni(2024, numero, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"),
                                  errore),
                  0);
        rs.ChiudiTutti();
        // carla's own pick: the order with its lines in full.
        sql(QStringLiteral("INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('carla', 2024, %1, 'S')")
                .arg(numero));
        sql(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                           "ASaldo) SELECT 'carla', Anno, NumRif, RigLiv, '', '', 'S', Qta, 'S' FROM OrdVenDett WHERE "
                           "NumRif = %1")
                .arg(numero));
    }
};
ORV_SU_OGNI_MOTORE(RecuperoInsieme);

TEST_P(RecuperoInsieme, ARecoveryOfAnotherUsersRunLeavesLiveWorkAlone)
{
    // mario's run stopped halfway, after its locks and before its documents were closed.
    const long long scritture = scrittureDiUnRun();
    ASSERT_GT(scritture, 10);
    runInterrotto(scritture / 2);
    ASSERT_FALSE(locksDi(gsNomeConn, "mario").isEmpty()) << "the run stopped at write " << scritture / 2;
    for (const auto &[numero, da] : {std::pair{11, 1}, std::pair{13, 3}, std::pair{15, 1}})
        ordineDiCarla(numero, da);
    ASSERT_FALSE(HasFatalFailure());

    // dario works on order 15; carla fulfils her orders 11, 13 and 15 and waits for 15; bruno
    // recovers meanwhile.
    std::vector<UtenteInsieme> utenti{
        dario(QStringLiteral("O"), [](const QString &) { return 15LL; }),
        carla(QStringLiteral("Ordini vendita n.rif 15 anno 2024 in uso da dario"),
              [] {
                  const auto e = run_completo::Lancia("BV", true);
                  return e->miNumErrori != 0 ? e->msErrori : QString();
              }),
        bruno(Famiglia::Vendite, [](const QString &conn) { return locksDi(conn, "carla"); },
              [](const QStringList &l) { return l == QStringList{QStringLiteral("O 11 0"), QStringLiteral("O 13 0")}; })};
    chiudi();
    EsitoUtentiInsieme esito = UtentiInsieme(db->nomeDb(), utenti, 90);
    riapri();

    // carla's orders fulfilled by her run, one document line each; nothing of mario's run left.
    esito.anomalie << ConteggiDiversi(
        gsNomeConn,
        {{"SELECT COUNT(*) FROM OrdVenTest WHERE Stato = 'E' AND NumRif IN (11, 13, 15)", 3},
         {"SELECT COUNT(*) FROM DdtDett WHERE TipoRiga = 'A' AND NumRifProv IN (11, 13, 15)", 3},
         {"SELECT COUNT(*) FROM LockGest WHERE Utente = 'mario'", 0},
         {"SELECT COUNT(*) FROM DocDaElab WHERE Utente = 'mario'", 0},
         {"SELECT COUNT(*) FROM AppoggioTemp WHERE Utente = 'mario'", 0}});
    // mario, his run recovered, runs it again: every order is then fulfilled once.
    menu.utente = QStringLiteral("mario");
    msg->azzera();
    run_completo::Lancia("BV", false);
    goRsLock.reset();
    messaggiDiMarioDiNuovo(esito);
    esito.anomalie << ConteggiDiversi(
        gsNomeConn,
        {{"SELECT COUNT(*) FROM OrdVenTest WHERE Stato = 'E'", 6},
         {"SELECT COUNT(*) FROM DdtDett WHERE TipoRiga = 'A'", 6},
         {"SELECT COUNT(DISTINCT NumRifProv) FROM DdtDett WHERE TipoRiga = 'A'", 6},
         {"SELECT COUNT(*) FROM DdtTest WHERE NOT TotDocum > 0", 0},
         {"SELECT COUNT(*) FROM OrdVenDett WHERE QtaEvasa <> Qta OR StatoRiga <> 'E'", 0}});
    esito.anomalie << TabelleCoordinamentoNonVuote(gsNomeConn)
                   << ImpegniDiversiDaRiferimento(gsNomeConn, 2024, giNumDecLire, giNumDecEuro);
    concludi(esito, "ripristino con altri al lavoro");
}

// mario opens his recovery window in another program while his run is saving its parameters,
// before each of the saving's writes in turn: the run's rows are left alone and it ends as if
// the window had not been opened.
TEST_P(RecuperoInsieme, TheUsersWindowOpenedWhileTheRunSavesItsParametersLeavesThemAlone)
{
    const QStringList anomalie = finestraDuranteIlSalvataggio(Famiglia::Vendite, "scEvaOrdVen");
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

// An interrupted run whose saved parameters lack one of those the suite's programs save: the
// window's steps say so and write nothing; with the parameter back the run is finished.
TEST_P(RecuperoInsieme, AStepWithIncompleteSavedParametersSaysSoAndLeavesEverything)
{
    const QStringList anomalie = ripristinoSenzaCiascuno(
        Famiglia::Vendite, "scEvaOrdVen",
        {{"oiAnno", Variant(2024.0)}, {"osFattDocOrd", Variant(QStringLiteral("OV"))}, {"obEvasManule", Variant(0.0)}});
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

// A run saved by another program of the suite, with just the members the suite saves (not the
// open-order flag this program adds): the window's steps finish it as from this program's set.
TEST_P(RecuperoInsieme, ASavedSetOfTheSuitesMembersIsComplete)
{
    const QStringList membri = {
        "oiAnno",       "obEvasManule", "otDataEvasione", "osFattDocOrd", "osTipoDocEva", "obEvACorrisp",
        "osMoneta",     "osCliDa",      "osCliA",         "osArticoloDa", "osArticoloA",  "ovDataConsDa",
        "ovDataConsA",  "ovDataRifDa",  "ovDataRifA",     "olNumRifDa",   "olNumRifA",    "ovDataDocDa",
        "ovDataDocA",   "olNumDocDa",   "olNumDocA",      "osPrefDoc",    "oiPerIvaMese", "oiPerIvaAnno",
        "osInDesc",     "obSoloASaldo"};
    const QStringList anomalie =
        ripristinoConIParametriDegliAltri(Famiglia::Vendite, "scEvaOrdVen", membri, {QStringLiteral("mbDaOrdAperto")});
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
