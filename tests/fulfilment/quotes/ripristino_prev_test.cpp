// The quote window's steps for interrupted quote runs, driven as the window drives them (the
// list row of the quote, its dispatch): a run stopped in its lines or in its closing is finished
// and everything it held is released; a header left without lines goes with its charges and its
// journal row; the run's journal and parameters go with its last lock; a document the run could
// not close keeps its lock and its row; a quote that joined another quote's document is finished
// through that document's lock; a quote whose lines are under way with no document to lead to is
// not reported done.
#include "prev_prova.h"
#include "recovery/elabora_riga.h"
#include "recovery/recupero_da_finestra.h"
#include "support/interruzioni.h"

namespace {

class RipristinoPrev : public PrevDb {
protected:
    EsitoElabora elabora(int32_t num) { return ElaboraRigaDi(Famiglia::Preventivi, num); }
    // A run of mario into `tipo` stopped in its line step after the header of its document.
    int32_t runInterrotto(const TipoProva &t)
    {
        for (const char *tab : {"PreVenTest", "PreVenDett", "PreVenSpese", "PreVenEvaTest", "PreVenEvaSpese",
                                "PreVenEvaDett", "LockGest", "DocDaElab", "AppoggioTemp", "DdtTest", "DdtDett",
                                "DdtSpese", "FatTest", "FatDett", "FatSpese", "OrdVenTest", "OrdVenDett", "OrdVenSpese"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(tab));
        preventivo(1, {{"Banca", "B1"}});
        // Packs on a line of no quantity stop the line step.
        rigaPrev(1, 1, {{"Qta", 0.0}, {"Colli", int16_t(1)}});
        spesaPrev(1, 1, "K2", 6.0);
        sceltaSpesa("mario", 1, 1);
        scEvaPrev e;
        configura(e, t.tipoDoc);
        e.LanciaEvasionePrev();
        const QString tes = QStringLiteral("SELECT * FROM %1Test WHERE Anno = 2024").arg(QLatin1String(t.famiglia));
        EXPECT_EQ(conta(tes), 1);
        messaggi.azzera();
        return valore(tes, QStringLiteral("NumRif")).toLong();
    }
    void statoFiglio(const TipoProva &t, const char *stato)
    {
        esegui(QStringLiteral("UPDATE LockGest SET Stato = '%1' WHERE Tipo = '%2'")
                   .arg(QLatin1String(stato), QLatin1String(t.tipoLock)));
    }
};

// The child document's stage "1" (lines under way) and "2" (the run's closing under way) are
// both finished: the line and the charge in the document, its totals, the quote fulfilled,
// nothing left locked, journalled or saved.
TEST_P(RipristinoPrev, ARunStoppedInItsLinesOrItsClosingIsFinishedAndReleased)
{
    codiceSpesa("K2", {{"TipoEvasione", int16_t(2)}});
    for (const TipoProva &t : kTipi) {
        for (const char *stato : {"1", "2"}) {
            SCOPED_TRACE(std::string(t.tipoDoc) + " child at " + stato);
            const int32_t doc = runInterrotto(t);
            if (*stato == '1') {
                // The line that stopped the run is put right: the resume writes it.
                esegui(QStringLiteral("UPDATE PreVenDett SET Qta = 10, Colli = 0"));
            } else {
                // The lines were all written when the closing began.
                riga(t.famiglia, doc, 1, "22", 10, 12.5, 125,
                     {{"TipoProv", "P"}, {"AnnoRifProv", int16_t(2024)}, {"NumRifProv", int32_t(1)},
                      {"RigaRifProv", int32_t(1)}});
                esegui(QStringLiteral("UPDATE PreVenDett SET Qta = 10, Colli = 0, QtaEvasa = 10, StatoRiga = 'E', "
                                      "FlagStato = '0'"));
            }
            statoFiglio(t, stato);
            EXPECT_EQ(elabora(1), EsitoElabora::Eseguito);
            // The quote's line once in the document: written by the resume at "1", before it at "2".
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1Dett WHERE TipoProv = 'P'").arg(QLatin1String(t.famiglia))), 1);
            EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1Spese WHERE Spesa = 'K2'").arg(QLatin1String(t.famiglia))), 1);
            EXPECT_GT(valore(QStringLiteral("SELECT * FROM %1Test").arg(QLatin1String(t.famiglia)), QStringLiteral("TotDocum"))
                          .toCurrency(),
                      Currency{});
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
            EXPECT_EQ(righeAppoggioPrev("mario"), 0);
        }
    }
}

// A header the run made and left without lines goes whole: its charge rows (the bank charge
// written with it among them) and its journal row too.
TEST_P(RipristinoPrev, AHeaderLeftWithoutLinesGoesWithItsChargesAndJournalRow)
{
    for (const TipoProva &t : kTipi) {
        SCOPED_TRACE(t.tipoDoc);
        const int32_t doc = runInterrotto(t);
        inserisciCampi(QStringLiteral("%1Spese").arg(QLatin1String(t.famiglia)), {},
                       {{"Anno", int16_t(2024)}, {"NumRif", doc}, {"Riga", int32_t(9)}, {"Spesa", "BOL"}, {"Iva", "22"}});
        ASSERT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 1);
        statoFiglio(t, "0");
        EXPECT_EQ(elabora(1), EsitoElabora::Eseguito);
        for (const char *parte : {"Test", "Spese"})
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1%2").arg(QLatin1String(t.famiglia), QLatin1String(parte))), 0)
                << parte;
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
        EXPECT_EQ(righeAppoggioPrev("mario"), 0);
    }
}

// Two quotes of one interrupted run: the first row's step leaves the journal and the parameters
// to the second, whose resume needs them; the second, the run's last lock, removes them.
TEST_P(RipristinoPrev, TheRunsJournalAndParametersGoWithItsLastLock)
{
    preventivo(1);
    preventivo(2);
    avviaPrev("mario", "FV");
    lockPrev(1, "mario");
    lockPrev(2, "mario");
    giornale(7, "mario", "EvaPreEvPr");
    const long parametri = righeAppoggioPrev("mario");
    ASSERT_GT(parametri, 0);
    EXPECT_EQ(elabora(1), EsitoElabora::Eseguito);
    EXPECT_FALSE(esisteLock("P", 1));
    EXPECT_EQ(righeAppoggioPrev("mario"), parametri);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 1);
    EXPECT_EQ(elabora(2), EsitoElabora::Eseguito);
    EXPECT_EQ(righeAppoggioPrev("mario"), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
}

// A resume that does not get through does not pass for done: the engine stopped on a line it
// still cannot write (the quote keeps its lock), or it could not close the document, whose lock
// is another user's. The document keeps its lock and journal row, the run its parameters, the
// row its place in the list.
TEST_P(RipristinoPrev, AResumeThatStoppedOrCouldNotCloseReleasesNothingOfTheRun)
{
    const TipoProva &t = kTipi[1];
    for (const bool lineaRimessa : {false, true}) {
        SCOPED_TRACE(lineaRimessa ? "closing refused" : "line step stopped");
        const int32_t doc = runInterrotto(t);
        if (lineaRimessa) {
            esegui(QStringLiteral("UPDATE PreVenDett SET Qta = 10, Colli = 0"));
            esegui(QStringLiteral("UPDATE LockGest SET Utente = 'luigi' WHERE Tipo = 'D'"));
        }
        EXPECT_EQ(elabora(1), EsitoElabora::NonEseguito);
        EXPECT_TRUE(esisteLock("D", doc));
        EXPECT_EQ(esisteLock("P", 1), !lineaRimessa);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 1);
        EXPECT_GT(righeAppoggioPrev("mario"), 0);
        EXPECT_EQ(valore(QStringLiteral("SELECT * FROM DdtTest"), QStringLiteral("TotDocum")).toCurrency(), Currency{});
    }
}

// One window, two rows: mario's quote whose delivery note, still without lines, goes; then
// luigi's settle-only run. The settle-only step re-reads no document: the numbers of the first
// row's delivery note, which no longer exists, are not passed on to it.
TEST_P(RipristinoPrev, ASettleOnlyStepAfterADocumentRowReadsNoDocumentOfThatRow)
{
    const TipoProva &t = kTipi[1];
    runInterrotto(t);
    statoFiglio(t, "0");
    preventivo(2);
    rigaPrev(2, 1);
    menu.utente = QStringLiteral("luigi");
    {
        scEvaPrev e;
        configura(e, t.tipoDoc);
        e.obSoloASaldo = true;
        ASSERT_TRUE(e.LeggiComuniOK(false));
        e.mgAvanz.Termina(true);
    }
    menu.utente = QStringLiteral("mario");
    lockPrev(2, "luigi");

    const ConfigRipristino &c = configRipristino(Famiglia::Preventivi);
    scDbRs rs;
    QString k;
    const std::vector<RigaElenco> righe = LeggiElencoLock(c, rs, k);
    ASSERT_EQ(righe.size(), 2u);
    const RigaElenco &documento = righe[0].numero == 1 ? righe[0] : righe[1];
    const RigaElenco &saldo = righe[0].numero == 1 ? righe[1] : righe[0];
    RipristinoLock finestra(Famiglia::Preventivi);
    EXPECT_EQ(finestra.Elabora(CelleElenco(c, documento)), EsitoElabora::Eseguito);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
    EXPECT_EQ(finestra.Elabora(CelleElenco(c, saldo)), EsitoElabora::Eseguito)
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = 2 AND StatoRiga = 'E'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(righeAppoggioPrev("luigi"), 0);
}

// A settle-only run whose closing was committed (the quote's lock at "6") goes on from the
// quote's state: no line is closed again. The user's picks as they stand now hold one line
// more than the closing took; that line stays open.
TEST_P(RipristinoPrev, ASettleOnlyRunWhoseClosingWasCommittedGoesOnFromTheQuotesState)
{
    preventivo(1);
    rigaPrev(1, 1, {{"StatoRiga", "E"}});
    rigaPrev(1, 2);
    inserisci("PreVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    for (const int32_t rig : {1, 2})
        inserisci("PreVenEvaDett", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)},
                                    {"RigLiv", rig}, {"Livello1", "-"}, {"Livello2", "-"}, {"Selez", "S"},
                                    {"QtaDaEva", 0.0}, {"ASaldo", "S"}});
    {
        scEvaPrev e;
        configura(e, "BV");
        e.obSoloASaldo = true;
        e.obEvasManule = true;
        ASSERT_TRUE(e.LeggiComuniOK(false));
        e.mgAvanz.Termina(true);
    }
    lock("P", 1, "mario", {{"Stato", "6"}, {"Gestione", "5"}});
    EXPECT_EQ(elabora(1), EsitoElabora::Eseguito) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv || ' ' || COALESCE(StatoRiga, '-') FROM PreVenDett "
                                              "ORDER BY RigLiv")),
              QStringList({QStringLiteral("1 E"), QStringLiteral("2 -")}));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(righeAppoggioPrev("mario"), 0);
}

// A settle-only run stopped before it reached a quote whose customer is not in the chart of
// accounts (its lock still at the run's first stage): the recovery does not close the quote's
// lines either. The quote is listed and left as the run leaves it; its lock and the run's
// parameters are given back.
TEST_P(RipristinoPrev, ASettleOnlyRecoveryLeavesAQuoteWithoutItsCustomerAsItWas)
{
    preventivo(1, {{"ContoCli", "0077"}});
    rigaPrev(1, 1);
    {
        scEvaPrev e;
        configura(e, "BV");
        e.obSoloASaldo = true;
        ASSERT_TRUE(e.LeggiComuniOK(false));
        e.mgAvanz.Termina(true);
    }
    lockPrev(1, "mario");
    const auto preventivo1 = [&] {
        return RigheQuery(nome, QStringLiteral("SELECT * FROM PreVenDett")) +
               RigheQuery(nome, QStringLiteral("SELECT * FROM PreVenTest"));
    };
    const QStringList prima = preventivo1();
    messaggi.azzera();
    EXPECT_EQ(elabora(1), EsitoElabora::Eseguito) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messaggi.tuttiITesti().join(QLatin1Char('\n')).contains(QStringLiteral(
        "Preventivo n.rif 1 anno 2024: cliente 01-01-0077 non trovato nel piano dei conti, preventivo non evaso")))
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(preventivo1(), prima);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(righeAppoggioPrev("mario"), 0);
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
}

// The delivery note's lock of a run whose quote lock is gone is listed on its own: a note with
// its lines is closed with its totals, one without lines goes with its charges and journal row;
// its lock, the journal and the run's parameters are released with it.
TEST_P(RipristinoPrev, ADocumentLockLeftWithoutItsQuoteLockIsClosedOrRemoved)
{
    const TipoProva &t = kTipi[1];
    for (const bool conRighe : {true, false}) {
        SCOPED_TRACE(conRighe ? "with lines" : "without lines");
        const int32_t doc = runInterrotto(t);
        if (conRighe) {
            riga(t.famiglia, doc, 1, "22", 10, 12.5, 125);
            esegui(QStringLiteral("UPDATE PreVenDett SET Qta = 10, Colli = 0, QtaEvasa = 10, StatoRiga = 'E', "
                                  "FlagStato = '0'"));
        }
        esegui(QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'P'"));
        EXPECT_EQ(elabora(1), EsitoElabora::Eseguito);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), conRighe ? 1 : 0);
        if (conRighe)
            EXPECT_GT(valore(QStringLiteral("SELECT * FROM DdtTest"), QStringLiteral("TotDocum")).toCurrency(), Currency{});
        else
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtSpese")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
        EXPECT_EQ(righeAppoggioPrev("mario"), 0);
    }
}

// Two quotes of one customer grouped into one delivery note; the second stops on a line (packs
// of no quantity) after the first was done. The note's lock leads the window to the second
// quote: once the line is put right, the window writes it, sets the quote's state and closes the
// note with both quotes' goods.
TEST_P(RipristinoPrev, AQuoteThatJoinedAnotherQuotesDocumentIsFinishedThroughTheWindow)
{
    preventivo(1, {{"RagOrd", "S"}});
    rigaPrev(1, 1, {{"ValUnitario", 10.0}, {"ValTotale", 100.0}, {"ValEuro", 100.0}});
    preventivo(2, {{"RagOrd", "S"}});
    rigaPrev(2, 1, {{"Qta", 0.0}, {"Colli", int16_t(1)}, {"ValUnitario", 5.0}, {"ValTotale", 50.0}, {"ValEuro", 50.0}});
    {
        scEvaPrev e;
        configura(e, "BV");
        e.LanciaEvasionePrev();
    }
    ASSERT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 1);
    ASSERT_EQ(statoPrev(1), QStringLiteral("E"));
    ASSERT_EQ(statoPrev(2), QString());
    esegui(QStringLiteral("UPDATE PreVenDett SET Qta = 10, Colli = 0 WHERE NumRif = 2"));
    messaggi.azzera();

    EXPECT_TRUE(RecuperaDaFinestra(Famiglia::Preventivi).isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE TipoProv = 'P' AND NumRifProv = 2")), 1);
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = 2"), QStringLiteral("QtaEvasa")).toDouble(), 10);
    EXPECT_EQ(statoPrev(2), QStringLiteral("E"));
    // Both quotes' goods, 100 and 50, with their VAT.
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM DdtTest"), QStringLiteral("TotDocum")).toDouble(), 183);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
    EXPECT_EQ(righeAppoggioPrev("mario"), 0);
}

// A quote whose lines a document run marked as taken, with no document lock left to lead to
// the document they were going into: the window cannot finish it, so it does not say it did.
// Its lock and the run's parameters stay for whoever puts it right.
TEST_P(RipristinoPrev, AQuoteMarkedWithNoDocumentToLeadToIsNotReportedDone)
{
    preventivo(1);
    rigaPrev(1, 1, {{"FlagStato", "4"}});
    avviaPrev("mario", "BV");
    lockPrev(1, "mario");
    EXPECT_EQ(elabora(1), EsitoElabora::NonEseguito);
    EXPECT_TRUE(esisteLock("P", 1));
    EXPECT_GT(righeAppoggioPrev("mario"), 0);
}

// mario's run carried the one charge he picked of quote 1 (row 2) and let the quote go, then
// stopped while closing its delivery note. Before the recovery he picks the quote's charges
// anew, both rows: the window closes the note, and the quote, finished before the stop, owes no
// charge of those picked afterwards.
TEST_P(RipristinoPrev, AQuoteItsRunLetGoOwesNoChargePickedBeforeTheRecovery)
{
    codiceSpesa("K1", {{"TipoEvasione", int16_t(2)}});
    codiceSpesa("K2", {{"TipoEvasione", int16_t(2)}});
    preventivo(1);
    rigaPrev(1, 1, {{"ValUnitario", 10.0}, {"ValTotale", 100.0}, {"ValEuro", 100.0}});
    spesaPrev(1, 1, "K1", 4.0);
    spesaPrev(1, 2, "K2", 6.0);
    sceltaSpesa("mario", 1, 2);
    // The run fails at the note's totals, after the first lock it deletes, the quote's.
    bool lasciato = false, fermata = false;
    const auto scrive = [](const QString &w, const char *come, const char *tabella) {
        return w.startsWith(QLatin1String(come), Qt::CaseInsensitive) && w.contains(QLatin1String(tabella), Qt::CaseInsensitive);
    };
    DbConn.ImpostaTraccia(nome, [&](const QString &w) {
        if (lasciato && !fermata && scrive(w, "UPDATE", "DdtTest")) {
            fermata = true;
            DbConn.ImpostaGuasto(nome, 1);
        }
        lasciato = lasciato || scrive(w, "DELETE", "LockGest");
    });
    {
        scEvaPrev e;
        configura(e, "BV");
        e.LanciaEvasionePrev();
    }
    DbConn.ImpostaTraccia(nome, {});
    DbConn.TogliGuasto(nome);
    goRsLock.reset();
    ASSERT_TRUE(fermata);
    ASSERT_EQ(statoPrev(1), QStringLiteral("E"));
    ASSERT_TRUE(esisteLock("D", 1));
    const auto speseDdt = [&] {
        return RigheQuery(nome, QStringLiteral("SELECT Spesa || '=' || CAST(Importo AS INTEGER) FROM DdtSpese ORDER BY Riga"))
            .join(QLatin1Char(' '))
            .toStdString();
    };
    ASSERT_EQ(speseDdt(), "K2=6");

    esegui(QStringLiteral("DELETE FROM PreVenEvaSpese"));
    sceltaSpesa("mario", 1, 1);
    sceltaSpesa("mario", 1, 2);
    messaggi.azzera();
    EXPECT_TRUE(RecuperaDaFinestra(Famiglia::Preventivi).isEmpty());
    EXPECT_EQ(speseDdt(), "K2=6");
    // The goods, 100, and the charge, 6, with their VAT.
    EXPECT_EQ(valore(QStringLiteral("SELECT * FROM DdtTest"), QStringLiteral("TotDocum")).toDouble(), 129.32);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
    EXPECT_EQ(righeAppoggioPrev("mario"), 0);
}

ORV_SU_OGNI_MOTORE(RipristinoPrev);

}  // namespace
