// The tests' server stopped in the middle of a run (at once, or fast: the sessions ended), at
// writes spread over each run kind and over a recovery: the run tells it as one error, number
// 3146 with the words of a lost connection, never that it ended, and returns as after any other
// error of its own; once the server is back the recovery windows and the run started again end
// where the uninterrupted run ends.
#include "arresto_prova.h"
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/run_interrotto.h"
#include "purchasing/eva_acq_prova.h"
#include "recovery/recupero_da_finestra.h"

namespace {

// A few points of each run kind in everyday runs; ORV_INTERRUZIONI_TUTTE asks for more.
constexpr int Punti = 4;

// Whoever is asked to try a lock again gives up: a lost connection fails every try.
void RinunciaAiLock(ScriptedMessages &messaggi)
{
    messaggi.mentreMostra = [&messaggi](const QString &testo) {
        if (testo.contains(QStringLiteral("in uso")))
            messaggi.rispondi({2});
    };
}

// The model company is the test's own database, closed once the fixture is in it: every trial
// works on a copy.
void ChiudiModello(const QString &conn)
{
    goRsLock.reset();
    AiutoLib.reset();
    DbRs.ChiudiTutti();
    DbConn.Chiudi(conn);
}

class ArrestoVendite : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a server to stop";
        Base::SetUp();
        if (IsSkipped())
            return;
        if (!arresto::ClusterGestibile())
            GTEST_SKIP() << "the tests' server is not one this test can stop and start";
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        imposta(QStringLiteral("CauCon.GruppoVen"), QStringLiteral("04"));
        imposta(QStringLiteral("CauCon.MastroVen"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoVen"), QStringLiteral("0001"));
        gbArrUnitIntermedio = false;
        run_completo::Anagrafiche(nome);
        esegui(QStringLiteral("INSERT INTO TabIva (Iva, Descrizione, Aliquota, TipoIva, ApplBolloEse) VALUES ('E15', "
                              "'IVA E15', 0, '3', 'S')"));
        esegui(QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno, RegimeMargine) VALUES ('FV', 'F', "
                              "'+', 'N')"));
        run_completo::Azienda(nome);
        documentiDaEvadere();
        ChiudiModello(nome);
        RinunciaAiLock(messaggi);
    }
    // What the fixture's runs take beyond the sales orders of the company.
    virtual void documentiDaEvadere() {}

    // The automatic run of the three orders into `tipo`, recovered through the sales window and
    // started again on the orders still open.
    arresto::RunDaFermare run(const char *tipo)
    {
        arresto::RunDaFermare r;
        r.prepara = [](const QString &c) {
            gsNomeConn = c;
            goRsLock.reset();
            run_interrotto::ApriAiuto(c);
        };
        r.lancia = [tipo] { run_completo::Lancia(tipo, false); };
        r.recupera = [this, tipo](const QString &c) {
            const auto persa = arresto::ConnessionePersaDetta(messaggi);
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite, 200, persa);
            goRsLock.reset();
            if (rimaste.isEmpty() && !persa() && Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdVenTest WHERE Stato IS NULL OR "
                                                             "Stato <> 'E'")) > 0)
                run_completo::Lancia(tipo, false);
        };
        const bool fatture = QLatin1String(tipo) == QLatin1String("FV");
        r.esito = [fatture](const QString &c) {
            QStringList e = run_completo::Differenze(c, fatture, false);
            e << run_completo_prev::Fotografia(c, fatture ? "Fat" : "Ddt");
            return e;
        };
        r.pulisci = [] { run_interrotto::Chiudi(); };
        return r;
    }
};

TEST_P(ArrestoVendite, ARunIntoDeliveryNotesStoppedMidwayTellsOneLostConnectionAndIsRecoveredWhole)
{
    const QStringList rotti = arresto::ProvaArresti(*db, messaggi, run("BV"), Punti);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ArrestoVendite, ARunIntoInvoicesStoppedMidwayTellsOneLostConnectionAndIsRecoveredWhole)
{
    const QStringList rotti = arresto::ProvaArresti(*db, messaggi, run("FV"), Punti);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
}

// The run stopped halfway, then the recovery window stopped at its own writes.
TEST_P(ArrestoVendite, ARecoveryStoppedMidwayTellsOneLostConnectionAndIsFinishedLater)
{
    const QStringList rotti = arresto::ProvaArrestiDelRecupero(*db, messaggi, run("BV"), Punti);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
}

// The same company with its quotes.
class ArrestoPreventiviDurante : public ArrestoVendite {
protected:
    void documentiDaEvadere() override { run_completo_prev::Preventivi(nome, "mario"); }
};

// Quotes 1 and 2 joined into one delivery note, quote 3 into one of its own.
TEST_P(ArrestoPreventiviDurante, AQuoteRunStoppedMidwayTellsOneLostConnectionAndIsRecoveredWhole)
{
    arresto::RunDaFermare r;
    r.prepara = [](const QString &c) {
        gsNomeConn = c;
        goRsLock.reset();
        run_interrotto::ApriAiuto(c);
    };
    r.lancia = [] { run_completo_prev::Lancia("BV"); };
    r.recupera = [this](const QString &c) {
        const auto persa = arresto::ConnessionePersaDetta(messaggi);
        const QStringList rimaste = RecuperaDaFinestra(Famiglia::Preventivi, 200, persa);
        goRsLock.reset();
        if (rimaste.isEmpty() && !persa() &&
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenTest WHERE Stato IS NULL OR Stato <> 'E'")) > 0)
            run_completo_prev::Lancia("BV");
    };
    r.esito = [](const QString &c) {
        QStringList e = TabelleCoordinamentoNonVuote(c);
        e << run_completo_prev::Fotografia(c, "Ddt");
        e << ImpegniDiversiDaRiferimento(c, 2024, 0, 2);
        return e;
    };
    r.pulisci = [] { run_interrotto::Chiudi(); };
    const QStringList rotti = arresto::ProvaArresti(*db, messaggi, r, Punti);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
}

class ArrestoAcquistiDurante : public EvaAcqDb {
protected:
    void SetUp() override
    {
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a server to stop";
        EvaAcqDb::SetUp();
        if (IsSkipped())
            return;
        if (!arresto::ClusterGestibile())
            GTEST_SKIP() << "the tests' server is not one this test can stop and start";
        using namespace acq;
        // Two orders, one of the year before, with stock, sized and non-stock lines.
        ordine(nome, 1, {{"Anno", int16_t(2023)}});
        acq::riga(nome, 1, 1, "A1", 10, 5, {{"Anno", int16_t(2023)}});
        acq::riga(nome, 1, 2, "T1", 10, 10, {{"Anno", int16_t(2023)}});
        livello(nome, 1, 2, "S", 4, 10, {{"Anno", int16_t(2023)}});
        livello(nome, 1, 2, "M", 6, 10, {{"Anno", int16_t(2023)}});
        acq::riga(nome, 1, 3, "N1", 2, 3, {{"Anno", int16_t(2023)}});
        inserisci(nome, "PianoConti", {{"Gruppo", "04"}, {"Mastro", "01"}, {"Conto", "0002"}, {"Descrizione", "Altro"}});
        ordine(nome, 2, {{"ContoFor", "0002"}});
        acq::riga(nome, 2, 1, "A1", 10, 5, {{"QtaEvasa", 4.0}, {"StatoRiga", "P"}});
        acq::riga(nome, 2, 2, "T1", 4, 10);
        livello(nome, 2, 2, "S", 2, 10);
        livello(nome, 2, 2, "M", 2, 10);
        ordinatoIniziale(nome);
        ChiudiModello(nome);
        RinunciaAiLock(messaggi);
    }
};

TEST_P(ArrestoAcquistiDurante, APurchaseRunStoppedMidwayTellsOneLostConnectionAndIsRecoveredWhole)
{
    arresto::RunDaFermare r;
    r.prepara = [this](const QString &c) {
        gsNomeConn = c;
        goRsLock.reset();
        acq::aiuto(c, &menu);
    };
    const auto lancia = [] {
        scEvaOrdAcq e;
        acq::parametri(e);
        e.LanciaEvasioneAcqVen();
    };
    r.lancia = lancia;
    r.recupera = [this, lancia](const QString &c) {
        const auto persa = arresto::ConnessionePersaDetta(messaggi);
        const QStringList rimaste = RecuperaDaFinestra(Famiglia::Acquisti, 200, persa);
        goRsLock.reset();
        if (rimaste.isEmpty() && !persa() &&
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE Stato IS NULL OR Stato <> 'E'")) > 0)
            lancia();
    };
    r.esito = [](const QString &c) {
        QStringList e = TabelleCoordinamentoNonVuote(c);
        e << ProgressiviDiversiDaRiferimento(c, true, 2024, 0, 2);
        for (const char *sql :
             {"SELECT Anno, NumRif, Stato FROM OrdAcqTes ORDER BY Anno, NumRif",
              "SELECT Anno, NumRif, RigLiv, QtaEvasa, StatoRiga, FlagStato FROM OrdAcqDett ORDER BY Anno, NumRif, RigLiv",
              "SELECT Anno, NumRif, RigLiv, Livello1, QtaEvasa FROM OrdAcqLiv ORDER BY Anno, NumRif, RigLiv, Livello1",
              "SELECT Articolo, Qta FROM MovMagDett ORDER BY Articolo, Qta",
              "SELECT Articolo, Livello1, QtaCarico, QtaOrdFor FROM ArticoliProg ORDER BY Articolo, Livello1"})
            e << RigheQuery(c, QLatin1String(sql));
        return e;
    };
    r.pulisci = [] { goRsLock.reset(); };
    const QStringList rotti = arresto::ProvaArresti(*db, messaggi, r, Punti);
    EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motori, ArrestoVendite, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });
INSTANTIATE_TEST_SUITE_P(Motori, ArrestoPreventiviDurante, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });
INSTANTIATE_TEST_SUITE_P(Motori, ArrestoAcquistiDurante, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });

}  // namespace
