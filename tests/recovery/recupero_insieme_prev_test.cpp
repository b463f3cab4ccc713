// One user recovering another's interrupted quote run while others work on the same company,
// each in a process of its own: mario's quote run stopped at a write; carla's run of her own
// quotes has finished her first quote (its delivery note's lock now stands alone, its quote's
// lock released) and waits for a delivery-note number dario is holding; bruno opens the quote
// recovery window and takes over what is listed. Only mario's rows are left behind, so only they
// are listed and finished: carla's locks stay hers while bruno works, her run ends with her
// documents, and nothing of mario's run is left.
#include "fulfilment/quotes/eva_prev.h"
#include "fulfilment/quotes/run_completo_prev.h"
#include "recovery/recupero_con_altri.h"
#include "support/valute_prova.h"

namespace {

// A whole quote run of the signed-in user into delivery notes.
std::unique_ptr<scEvaPrev> LanciaPrev(bool manuale)
{
    auto e = std::make_unique<scEvaPrev>();
    e->oiAnno = 2024;
    e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e->osFattDocPre = QStringLiteral("PV");
    e->osTipoDocEva = QStringLiteral("BV");
    e->obEvasManule = manuale;
    e->LanciaEvasionePrev();
    return e;
}

class RecuperoInsiemePrev : public RecuperoConAltri {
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
        sql("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('PV', 'P', 'BV')");
        // mario's quotes 1 to 3, as the company's sales orders 1 to 3 are.
        for (int numero : {1, 2, 3})
            preventivo(numero, numero, "0001", nullptr);
    }
    void runDiMario() override { LanciaPrev(false); }
    // Quote `numero` as sales order `da`, of the customer `conto`; with `utente`, that user's
    // pick of it and a delivery note of its own.
    void preventivo(int numero, int da, const char *conto, const char *utente)
    {
        run_completo_prev::Preventivo(gsNomeConn, numero, da, conto, utente);
    }
    // mario's automatic run of quotes 1 to 3, stopped by an error at its write `n`.
    void runInterrotto(long long n)
    {
        menu.utente = QStringLiteral("mario");
        DbConn.ImpostaGuasto(gsNomeConn, int(n));
        LanciaPrev(false);
        DbConn.TogliGuasto(gsNomeConn);
        goRsLock.reset();
        msg->azzera();
    }
    // A user's locks with the parent each names.
    static QStringList locksConPadre(const QString &conn, const char *utente)
    {
        return RigheQuery(conn, QStringLiteral("SELECT Tipo || ' ' || CAST(NumReg AS VARCHAR(10)) || ' ' || Stato || "
                                               "' ' || COALESCE(PadreTipo, '') || CAST(COALESCE(PadreNumReg, 0) AS "
                                               "VARCHAR(10)) FROM LockGest WHERE Utente = '%1' ORDER BY Tipo, NumReg")
                                    .arg(QLatin1String(utente)));
    }
};
ORV_SU_OGNI_MOTORE(RecuperoInsiemePrev);

TEST_P(RecuperoInsiemePrev, ARecoveryOfAnotherUsersQuoteRunLeavesLiveWorkAlone)
{
    // mario's run stopped halfway, after its locks and before its documents were closed.
    const long long scritture = scrittureDiUnRun();
    ASSERT_GT(scritture, 10);
    runInterrotto(scritture / 2);
    ASSERT_FALSE(locksDi(gsNomeConn, "mario").isEmpty()) << "the run stopped at write " << scritture / 2;
    // carla's quotes, each into a delivery note of its own: 11 and 15 as order 1, 13 as order 3.
    for (const auto &[numero, da] : {std::pair{11, 1}, std::pair{13, 3}, std::pair{15, 1}})
        preventivo(numero, da, "0000", "carla");
    ASSERT_FALSE(HasFatalFailure());

    // dario is about to write a delivery note under the number after the next one, which carla's
    // second note needs; carla fulfils her quotes 11, 13 and 15 and waits for that number; bruno
    // recovers meanwhile. By then quote 11 is done and its lock released: its delivery note's
    // lock stands alone, and 13 and 15 are still locked.
    std::vector<UtenteInsieme> utenti{
        dario(QStringLiteral("D"),
              [](const QString &conn) {
                  return Conta(conn, QStringLiteral("SELECT COALESCE(MAX(NumRif), 0) FROM DdtTest WHERE Anno = 2024")) + 2;
              }),
        carla(QStringLiteral("Doc. in uso da dario"),
              [] {
                  const auto e = LanciaPrev(true);
                  return e->oiNumErrori != 0 ? e->osErrori : QString();
              }),
        bruno(Famiglia::Preventivi, [](const QString &conn) { return locksConPadre(conn, "carla"); },
              [](const QStringList &l) {
                  return l.size() == 3 && l[0].startsWith(QStringLiteral("D ")) && l[0].endsWith(QStringLiteral(" P11")) &&
                         l[1] == QStringLiteral("P 13 5 0") && l[2] == QStringLiteral("P 15 5 0");
              })};
    chiudi();
    EsitoUtentiInsieme esito = UtentiInsieme(db->nomeDb(), utenti, 90);
    riapri();

    // carla's quotes fulfilled by her run, one document line each; nothing of mario's run left.
    esito.anomalie << ConteggiDiversi(
        gsNomeConn,
        {{"SELECT COUNT(*) FROM PreVenTest WHERE Stato = 'E' AND NumRif IN (11, 13, 15)", 3},
         {"SELECT COUNT(*) FROM DdtDett WHERE TipoRiga = 'A' AND TipoProv = 'P' AND NumRifProv IN (11, 13, 15)", 3},
         {"SELECT COUNT(DISTINCT NumRif) FROM DdtDett WHERE TipoProv = 'P' AND NumRifProv IN (11, 13, 15)", 3},
         {"SELECT COUNT(*) FROM LockGest WHERE Utente = 'mario'", 0},
         {"SELECT COUNT(*) FROM DocDaElab WHERE Utente = 'mario'", 0},
         {"SELECT COUNT(*) FROM AppoggioTemp WHERE Utente = 'mario'", 0}});
    // mario, his run recovered, runs it again: every quote is then fulfilled once.
    menu.utente = QStringLiteral("mario");
    msg->azzera();
    LanciaPrev(false);
    goRsLock.reset();
    messaggiDiMarioDiNuovo(esito);
    esito.anomalie << ConteggiDiversi(
        gsNomeConn,
        {{"SELECT COUNT(*) FROM PreVenTest WHERE Stato = 'E'", 6},
         {"SELECT COUNT(*) FROM DdtDett WHERE TipoRiga = 'A' AND TipoProv = 'P'", 6},
         {"SELECT COUNT(DISTINCT NumRifProv) FROM DdtDett WHERE TipoRiga = 'A' AND TipoProv = 'P'", 6},
         {"SELECT COUNT(*) FROM DdtTest WHERE NOT TotDocum > 0", 0},
         {"SELECT COUNT(*) FROM PreVenDett WHERE QtaEvasa <> Qta OR StatoRiga <> 'E'", 0},
         {"SELECT COUNT(*) FROM LockGest", 0}});
    esito.anomalie << TabelleCoordinamentoNonVuote(gsNomeConn)
                   << ImpegniDiversiDaRiferimento(gsNomeConn, 2024, giNumDecLire, giNumDecEuro);
    concludi(esito, "ripristino di preventivi con altri al lavoro");
}

// mario opens his recovery window in another program while his run is saving its parameters,
// before each of the saving's writes in turn: the run's rows are left alone and it ends as if
// the window had not been opened.
TEST_P(RecuperoInsiemePrev, TheUsersWindowOpenedWhileTheRunSavesItsParametersLeavesThemAlone)
{
    const QStringList anomalie = finestraDuranteIlSalvataggio(Famiglia::Preventivi, "scEvaPrev");
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

// An interrupted run whose saved parameters lack the type of the documents to make: the window's
// steps say so, not that the type is wrong, and write nothing; with it back the run is finished.
TEST_P(RecuperoInsiemePrev, AStepWithIncompleteSavedParametersSaysSoAndLeavesEverything)
{
    const QStringList anomalie = ripristinoSenzaCiascuno(
        Famiglia::Preventivi, "scEvaPrev",
        {{"osTipoDocEva", Variant(QStringLiteral("BV"))}, {"oiAnno", Variant(2024.0)}, {"oiCreAcq", Variant(0.0)}});
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

// A run saved by another program of the suite, with just the members the suite saves: the
// window's steps finish it as from this program's set.
TEST_P(RecuperoInsiemePrev, ASavedSetOfTheSuitesMembersIsComplete)
{
    const QStringList membri = {
        "oiAnno",      "obEvasManule", "obSuDispon",   "otDataEvasione", "osFattDocPre", "osTipoDocEva", "obEvACorrisp",
        "osMoneta",    "osCliDa",      "osCliA",       "osArticoloDa",   "osArticoloA",  "ovDataConsDa", "ovDataConsA",
        "ovDataRifDa", "ovDataRifA",   "olNumRifDa",   "olNumRifA",      "ovDataDocDa",  "ovDataDocA",   "olNumDocDa",
        "olNumDocA",   "osPrefDoc",    "oiPerIvaMese", "oiPerIvaAnno",   "osInDesc",     "obSoloASaldo", "oiCreAcq"};
    const QStringList anomalie = ripristinoConIParametriDegliAltri(Famiglia::Preventivi, "scEvaPrev", membri, {});
    EXPECT_EQ(anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
