// Saved run parameters: saved when a run starts, reloaded exactly by a recovery step of the
// run's user, whoever is signed in; the common readings of the start of a step.
#include "eva_prova.h"

namespace {

using Parametri = EvaPassi;

// One object saves the parameters and a second, fresh one reloads them, so each value checked on b
// can only have come from the saved rows. Some fields of a are left unset on purpose, to see how
// they come back.
TEST_P(Parametri, SavedAndReloadedExactly)
{
    // The date a run without saved parameters reads as its default (see
    // NoSavedRowsGiveTheDefaults); here it is also saved explicitly, to check that it survives as
    // a date.
    const VbDate nessuna = VbDate::fromYmd(100, 1, 1);
    scEvaOrdVen a;
    a.oiAnno = 2024;
    a.obEvasManule = true;
    a.otDataEvasione = nessuna;
    a.osFattDocOrd = QStringLiteral("OV");
    a.osTipoDocEva = QStringLiteral("BV");
    a.osMoneta = QStringLiteral("Euro");
    a.osCliDa = QStringLiteral("01-01-0001");
    a.osCliA = QStringLiteral("01010009");
    // The apostrophe would end an SQL literal if it were not escaped, and the accented letter must
    // keep its encoding through both engines.
    a.osArticoloDa = QStringLiteral("L'ART è");
    a.ovDataConsDa = VbDate::fromYmd(2024, 1, 31);
    a.ovDataRifDa = nessuna;
    a.ovDataRifA = VbDate::fromYmd(2024, 12, 31);
    a.olNumRifDa = 5;
    a.olNumRifA = 123456;
    a.olNumDocA = -3;
    a.osPrefDoc = QStringLiteral("B/");
    a.oiPerIvaMese = 5;
    a.oiPerIvaAnno = 2024;
    a.osInDesc = QStringLiteral("Cantiere \"nord\"");
    a.obSoloASaldo = true;
    // The currencies are not in alphabetical order, so a reload that sorted them would fail the
    // checks by position below.
    a.ogCambi.Aggiungi(QStringLiteral("USD"), true, 1.0856);
    a.ogCambi.Aggiungi(QStringLiteral("GBP"), true, 0.85125);
    a.ogCambi.Aggiungi(QStringLiteral("CHF"), true, 0.9701);
    ASSERT_TRUE(a.LeggiComuniOK(false));
    // 27 rows is what a run without currencies saves (bruno's, further down); the three currencies
    // add 6, two for each.
    EXPECT_EQ(righeAppoggio("mario"), 27 + 6);

    scEvaOrdVen b;
    ASSERT_TRUE(b.LeggiComuniOK(true, Variant("mario")));
    EXPECT_EQ(b.oiAnno, 2024);
    EXPECT_TRUE(b.obEvasManule);
    EXPECT_EQ(b.otDataEvasione, nessuna);
    EXPECT_EQ(b.osFattDocOrd, a.osFattDocOrd);
    EXPECT_EQ(b.osTipoDocEva, a.osTipoDocEva);
    EXPECT_FALSE(b.obEvACorrisp);
    EXPECT_EQ(b.osMoneta, a.osMoneta);
    EXPECT_EQ(b.osCliDa, a.osCliDa);
    EXPECT_EQ(b.osCliA, a.osCliA);
    EXPECT_EQ(b.osArticoloDa, a.osArticoloDa);
    EXPECT_TRUE(b.osArticoloA.isEmpty());
    EXPECT_EQ(b.ovDataConsDa.toDate(), VbDate::fromYmd(2024, 1, 31));
    // Never set on a, so it must come back empty, whereas ovDataRifDa, saved as 1 January 100,
    // must come back as that date.
    EXPECT_TRUE(b.ovDataConsA.isEmpty()) << b.ovDataConsA.debugText().toStdString();
    EXPECT_EQ(b.ovDataRifDa.toDate(), nessuna);
    EXPECT_EQ(b.ovDataRifA.toDate(), VbDate::fromYmd(2024, 12, 31));
    EXPECT_EQ(b.olNumRifDa, 5);
    EXPECT_EQ(b.olNumRifA, 123456);
    EXPECT_TRUE(b.ovDataDocDa.isEmpty());
    EXPECT_EQ(b.olNumDocDa, 0);
    // The sign must survive, and the unset olNumDocDa beside it comes back as 0.
    EXPECT_EQ(b.olNumDocA, -3);
    EXPECT_EQ(b.osPrefDoc, a.osPrefDoc);
    EXPECT_EQ(b.oiPerIvaMese, 5);
    EXPECT_EQ(b.oiPerIvaAnno, 2024);
    EXPECT_EQ(b.osInDesc, a.osInDesc);
    EXPECT_TRUE(b.obSoloASaldo);
    ASSERT_EQ(b.ogCambi.Conta(), 3);
    const QStringList monete{QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("CHF")};
    const QList<double> cambi{1.0856, 0.85125, 0.9701};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.ogCambi.Elementi()[i].Chiave, monete[i]);
        EXPECT_DOUBLE_EQ(b.ogCambi.Elementi()[i].Valore.toDouble(), cambi[i]);
    }
}

// A user with no rows is not an error: the reading succeeds and fills in defaults.
TEST_P(Parametri, NoSavedRowsGiveTheDefaults)
{
    scEvaOrdVen b;
    ASSERT_TRUE(b.LeggiComuniOK(true, Variant("nessuno")));
    EXPECT_EQ(b.oiAnno, 0);
    EXPECT_EQ(b.otDataEvasione, VbDate::fromYmd(100, 1, 1));
    // With no row at all the date is 1 January 100, not empty as it is when an unset date was
    // saved.
    EXPECT_EQ(b.ovDataConsDa.toDate(), VbDate::fromYmd(100, 1, 1));
    EXPECT_TRUE(b.osTipoDocEva.isEmpty());
    EXPECT_EQ(b.ogCambi.Conta(), 0);
    EXPECT_EQ(b.UtenteRun(), QStringLiteral("nessuno"));
}

TEST_P(Parametri, RecoveryOfAnotherUsersRunReadsAndRemovesOnlyThatUsersRows)
{
    // anna's run stopped on order 1 (document 1); bruno, signed in, has an interrupted run of
    // his own (document 2) and recovers anna's.
    avviaRun("anna");
    {
        // The signed-in user is not set back after this block, so the recovery below runs as bruno
        // while working on anna's run.
        menu.utente = QStringLiteral("bruno");
        scEvaOrdVen s;
        s.oiAnno = 2024;
        s.osTipoDocEva = QStringLiteral("BV");
        // A value only bruno's parameters hold: it would show up in osPrefDoc if the recovery read
        // the signed-in user's rows.
        s.osPrefDoc = QStringLiteral("suo");
        ASSERT_TRUE(s.LeggiComuniOK(false));
    }
    ordine(1);
    rigaOrdine(1, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    lock("O", 1, "anna");
    testata("Ddt", 1);
    riga("Ddt", 1, 1, "22", 10, 10, 100,
         {{"TipoProv", "O"}, {"AnnoRifProv", int16_t(2024)}, {"NumRifProv", int32_t(1)}, {"RigaRifProv", int32_t(1)}});
    // The lock's parent fields name order 1, as does the document line's origin, tying note 1 to
    // the order that the recovery must also close.
    lock("D", 1, "anna", {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}});
    giornale(1, "anna");
    testata("Ddt", 2);
    riga("Ddt", 2, 1, "22", 1, 50, 50);
    lock("D", 2, "bruno");
    giornale(2, "bruno");

    scEvaOrdVen e;
    EXPECT_FALSE(recupera(e, "anna", 1, 1, 0));
    EXPECT_EQ(e.UtenteRun(), QStringLiteral("anna"));
    EXPECT_TRUE(e.osPrefDoc.isEmpty()) << "anna's parameters, not bruno's";
    EXPECT_EQ(righeAppoggio("anna"), 0);
    EXPECT_EQ(righeAppoggio("bruno"), 27);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab WHERE Utente = 'anna'")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab WHERE Utente = 'bruno'")), 1);
    EXPECT_FALSE(esisteLock("O", 1));
    EXPECT_FALSE(esisteLock("D", 1));
    EXPECT_TRUE(esisteLock("D", 2));
    // The recovery computes the totals from the line: 100 plus 22% VAT gives 122.
    EXPECT_EQ(valore(QStringLiteral("SELECT TotDocum FROM DdtTest WHERE NumRif = 1"), QStringLiteral("TotDocum")).toDouble(),
              122.0);
    // Bruno's note has a line of 50, which would give 61 with VAT; a total still at 0 shows that
    // the recovery did not touch it.
    EXPECT_EQ(valore(QStringLiteral("SELECT TotDocum FROM DdtTest WHERE NumRif = 2"), QStringLiteral("TotDocum")).toDouble(), 0.0);
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM OrdVenTest WHERE NumRif = 1"), QStringLiteral("Stato")).text(),
              QStringLiteral("E"));
}

TEST_P(Parametri, TargetFamilyFromTheDocumentType)
{
    struct Caso {
        const char *tipo;
        const char *testa, *lock;
    };
    // Besides the plain "BV", an empty type and "OV" also lead to delivery notes, and the
    // lower-case "fv" is accepted as an invoice.
    for (const Caso &c : {Caso{"BV", "DdtTest", "D"}, Caso{"", "DdtTest", "D"}, Caso{"fv", "FatTest", "F"},
                          Caso{"OV", "DdtTest", "D"}}) {
        scEvaOrdVen e;
        e.osTipoDocEva = QLatin1String(c.tipo);
        ASSERT_TRUE(e.LeggiComuniOK(false)) << c.tipo;
        EXPECT_EQ(e.msTabTesta, QLatin1String(c.testa)) << c.tipo;
        EXPECT_EQ(e.msTipoLock, QLatin1String(c.lock)) << c.tipo;
        // Each reading with false saves parameters, so they are removed before the next case
        // starts.
        esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
    }
    scEvaOrdVen bv;
    bv.osTipoDocEva = QStringLiteral("BV");
    ASSERT_TRUE(bv.LeggiComuniOK(false));
    // The test never sets this field; the reading fills it in for a "BV" target.
    EXPECT_EQ(bv.osDoveDesLunga, QStringLiteral("S"));
}

TEST_P(Parametri, UnknownTargetTypeIsRefused)
{
    // A target type that does not exist must not quietly produce delivery notes.
    scEvaOrdVen e;
    e.osTipoDocEva = QStringLiteral("ZZ");
    EXPECT_FALSE(e.LeggiComuniOK(false));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("tipo documento da evadere ZZ"))) << messaggi.testi().join('|').toStdString();
    // The refusal comes before a target table is chosen, so nothing can be written by mistake
    // through msTabTesta.
    EXPECT_TRUE(e.msTabTesta.isEmpty());
}

TEST_P(Parametri, InvoiceTargetNeedsTheSalesVatPrefix)
{
    // An invoice target cannot do without this setting: with it empty, the reading returns false
    // and shows a message.
    imposta(QStringLiteral("Ditta.RegIvaVen"), QString());
    scEvaOrdVen e;
    e.osTipoDocEva = QStringLiteral("FV");
    EXPECT_FALSE(e.LeggiComuniOK(false));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Manca nella tabella ditta il prefisso iva vendite")));
}

// LetCtrFatDocOrdErr returns true when there is an error, with its text in the argument, and false
// when the type is accepted.
TEST_P(Parametri, OrdersDocumentTypeChecks)
{
    inserisci("MagCausali", {{"MagCausale", "VEN"}, {"CarScar", "S"}, {"MagCausaleDiBa", "DB"}});
    inserisci("MagCausali", {{"MagCausale", "DB"}, {"MagScaricoComp", "C"}});
    inserisci("MagCausali", {{"MagCausale", "COR"}, {"Dest", "c"}});
    // The type leads to two causals: VEN gives CarScar "S" and, through its MagCausaleDiBa "DB",
    // MagScaricoComp "C"; COR is the return causal, whose lower-case Dest does not stop the final
    // check from passing.
    inserisci("FattDocumenti", {{"FattDocumento", "OC"}, {"Tipo", "O"}, {"MagCausale", "VEN"}, {"MagCausaleRientro", "COR"}});
    scEvaOrdVen e;
    QString errore;
    e.osFattDocOrd = QStringLiteral("XX");
    EXPECT_TRUE(e.LetCtrFatDocOrdErr(errore));
    EXPECT_EQ(errore, QStringLiteral("tipo documento XX non trovato"));
    e.osFattDocOrd = QStringLiteral("OC");
    errore.clear();
    EXPECT_FALSE(e.LetCtrFatDocOrdErr(errore));
    EXPECT_EQ(e.msCarScar, QStringLiteral("S"));
    EXPECT_EQ(e.msMagScaricoComp, QStringLiteral("C"));
    e.obEvACorrisp = true;
    EXPECT_TRUE(e.LetCtrFatDocOrdErr(errore));
    EXPECT_EQ(errore, QStringLiteral("Manca nei parametri iniziali (Conti comuni) il codice cliente per corrispettivo"));
    // The same object fails before this setting and succeeds after it, so the check must read the
    // setting again on each call.
    imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0009"));
    errore.clear();
    EXPECT_FALSE(e.LetCtrFatDocOrdErr(errore));
    EXPECT_EQ(e.msContoCliCorr, QStringLiteral("0009"));
}

ORV_SU_OGNI_MOTORE(Parametri);

// A plain TEST: the error list is built in memory, so it needs neither the fixture nor a run on
// each engine.
TEST(ListaErrori, ThirtyEntriesThenDots)
{
    scEvaOrdVen e;
    e.msFase = QStringLiteral("Evasione spese");
    for (int i = 1; i <= 45; ++i)
        e.AggiungiErroreOrd(3022, QStringLiteral("doppio"));
    // An entry is made of the number, the description, the current msFase and a fixed ending,
    // closed by CR LF.
    const QString voce = QStringLiteral("Errore n°3022 : doppio in Evasione spese di Evasione Ordini\r\n");
    EXPECT_EQ(e.msErrori, voce.repeated(30) + QStringLiteral(".............."));
    // The text stops growing after 30 entries and the dots, but the counter goes on, so the number
    // of errors must be taken from miNumErrori and not from the text.
    EXPECT_EQ(e.miNumErrori, 45);
}

}  // namespace
