// The run's parameters saved and reloaded for each target kind, the run's user throughout a
// recovery of another user's run, and a set-up that refuses without touching any lock.
#include "prev_prova.h"

namespace {

using ParametriPrev = PrevDb;

// A filled engine saves itself with LeggiComuniOK(false), then a second engine that was never
// configured loads the rows with LeggiComuniOK(true, user). What the second one holds can
// therefore only have come from the saved rows.
TEST_P(ParametriPrev, SavedAndReloadedExactlyForEachTargetKind)
{
    for (const TipoProva &t : kTipi) {
        SCOPED_TRACE(t.tipoDoc);
        // The loop does not end its runs with FineEvasione, so the rows of the previous target
        // kind would still be there. Starting from an empty table makes the row count below that
        // of this kind alone.
        esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
        scEvaPrev e;
        configura(e, t.tipoDoc);
        e.obEvasManule = true;
        e.obSuDispon = true;
        e.obEvACorrisp = false;
        e.osMoneta = QStringLiteral("Euro");
        e.osCliDa = QStringLiteral("01-01-0001");
        e.osCliA = QStringLiteral("09");
        e.osArticoloDa = QStringLiteral("A");
        e.osArticoloA = QStringLiteral("Z");
        e.ovDataConsDa = VbDate::fromYmd(2024, 1, 2);
        e.ovDataConsA = VbDate::fromYmd(2024, 12, 30);
        e.ovDataRifDa = VbDate::fromYmd(2024, 2, 1);
        e.ovDataRifA = VbDate::fromYmd(2024, 11, 1);
        e.olNumRifDa = 3;
        // 70000 does not fit in 16 bits, so a number cut to that size on its way through the table
        // would come back changed.
        e.olNumRifA = 70000;
        e.ovDataDocDa = VbDate::fromYmd(2023, 6, 1);
        e.ovDataDocA = VbDate::fromYmd(2024, 6, 1);
        e.olNumDocDa = 5;
        e.olNumDocA = 9;
        e.osPrefDoc = QStringLiteral("PX");
        e.oiPerIvaMese = 4;
        e.oiPerIvaAnno = 2024;
        e.osInDesc = QStringLiteral("Offerta");
        e.obSoloASaldo = true;
        e.oiCreAcq = 2;
        e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(1.0825));
        e.ogCambi.Aggiungi(QStringLiteral("CHF"), true, Variant(0.95));
        ASSERT_TRUE(e.LeggiComuniOK(false));
        // The parameters take 28 rows whether or not the ranges are filled in: the recovery test
        // counts 28 for a bare configura. The other 4 come from the exchange rates, two rows for
        // each of the two currencies.
        EXPECT_EQ(righeAppoggioPrev("mario"), 28 + 4);

        scEvaPrev r;
        ASSERT_TRUE(r.LeggiComuniOK(true, Variant("mario")));
        EXPECT_EQ(r.oiAnno, 2024);
        EXPECT_TRUE(r.obEvasManule);
        EXPECT_TRUE(r.obSuDispon);
        EXPECT_EQ(r.otDataEvasione, VbDate::fromYmd(2024, 5, 10));
        EXPECT_EQ(r.osFattDocPre, QStringLiteral("PV"));
        EXPECT_EQ(r.osTipoDocEva, QLatin1String(t.tipoDoc));
        EXPECT_EQ(r.osCliDa, QStringLiteral("01-01-0001"));
        EXPECT_EQ(r.osArticoloA, QStringLiteral("Z"));
        EXPECT_EQ(r.ovDataConsDa.toDate(), VbDate::fromYmd(2024, 1, 2));
        EXPECT_EQ(r.ovDataRifA.toDate(), VbDate::fromYmd(2024, 11, 1));
        EXPECT_EQ(r.olNumRifA, 70000);
        EXPECT_EQ(r.ovDataDocDa.toDate(), VbDate::fromYmd(2023, 6, 1));
        EXPECT_EQ(r.olNumDocDa, 5);
        EXPECT_EQ(r.osPrefDoc, QStringLiteral("PX"));
        EXPECT_EQ(r.oiPerIvaMese, 4);
        EXPECT_EQ(r.oiPerIvaAnno, 2024);
        EXPECT_EQ(r.osInDesc, QStringLiteral("Offerta"));
        EXPECT_TRUE(r.obSoloASaldo);
        EXPECT_EQ(r.oiCreAcq, 2);
        ASSERT_EQ(r.ogCambi.Conta(), 2);
        EXPECT_DOUBLE_EQ(r.ogCambi.Valore(QStringLiteral("USD")).toDouble(), 1.0825);
        EXPECT_DOUBLE_EQ(r.ogCambi.Valore(QStringLiteral("CHF")).toDouble(), 0.95);
        // The target family follows the target kind.
        EXPECT_EQ(r.msTabTes, QLatin1String(t.famiglia) + QStringLiteral("Test"));
        // The test sets no family: the engine derives it from the document type, so "BV" gives
        // DdtSpese and lock kind "D".
        EXPECT_EQ(r.msTabSpese, QLatin1String(t.famiglia) + QStringLiteral("Spese"));
        EXPECT_EQ(r.msTipoLockDoc, QLatin1String(t.tipoLock));
        e.mgAvanz.Termina(true);
        r.mgAvanz.Termina(true);
    }
}

TEST_P(ParametriPrev, RecoveryOfAnotherUsersRunReadsAndRemovesOnlyThatUsersRows)
{
    avviaPrev("luigi", "BV");
    avviaPrev("mario", "FV");
    preventivo(1);
    // Only luigi has a pick, and the two runs have different targets, BV and FV. Reading by the
    // signed-in user would answer FV and no pick.
    inserisci("PreVenEvaTest", {{"Utente", "luigi"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});

    // mario, signed in, finishes luigi's run: luigi's parameters and picks are the run's.
    scEvaPrev e;
    ASSERT_TRUE(e.LeggiComuniOK(true, Variant("luigi")));
    EXPECT_EQ(e.osTipoDocEva, QStringLiteral("BV"));
    EXPECT_EQ(e.UtenteRun(), QStringLiteral("luigi"));
    EXPECT_EQ(conta(e.PrepSqlSelPre(true, 0, 0).text()), 1) << "luigi's picks";
    bool esci = false;
    // Ending the run deletes the parameters saved under the run's user. If it went by the
    // signed-in user, mario's 28 rows would go and luigi's would stay.
    e.FineEvasione(esci);
    EXPECT_EQ(righeAppoggioPrev("luigi"), 0);
    EXPECT_EQ(righeAppoggioPrev("mario"), 28) << "the signed-in user's own run is not this one";
}

TEST_P(ParametriPrev, AnUnknownTargetKindIsRefusedWithoutTouchingAnyLock)
{
    lockPrev(1, "mario", "P");  // mario is editing quote 1
    lockPrev(2, "mario");
    scEvaPrev e;
    configura(e, "PV");  // a quote type: no invoice, delivery note or order
    EXPECT_FALSE(e.LeggiComuniOK(false));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Tipo documento di evasione non di tipo fattura,ddt,ordine")));
    EXPECT_TRUE(esisteLock("P", 1));
    EXPECT_TRUE(esisteLock("P", 2));

    // A counter sale writes no document: it needs no target family.
    esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
    scEvaPrev c;
    configura(c, "PV");
    // With this flag the same PV that was refused above is accepted, and msTabTes stays empty.
    c.obEvACorrisp = true;
    EXPECT_TRUE(c.LeggiComuniOK(false));
    EXPECT_TRUE(c.msTabTes.isEmpty());
    c.mgAvanz.Termina(true);
}

ORV_SU_OGNI_MOTORE(ParametriPrev);

}  // namespace
