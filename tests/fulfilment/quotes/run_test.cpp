// The whole run: a run stopped after its document header is listed by the quote recovery
// window as a run to resume and is resumed to the end; a run refuses while the user has an
// interrupted one; a stop gives back only the run's own locks, and keeps the run's parameters
// while one of them is left; a new header whose lock is refused leaves nothing behind, one under
// the user's own lock takes it; an invoice takes its payment's standing note only when there is
// one.
#include "prev_prova.h"
#include "recovery/elabora_riga.h"
#include "recovery/elenco_lock.h"
#include "recovery/ripristino_lock.h"
#include "support/interruzioni.h"
#include "support/scelta_aperti.h"

namespace {

using RunPrev = PrevDb;

// The list row of the quote recovery window for quote `num`, as the dispatch reads it.
Passo passoDellElenco(int32_t num, CelleRiga *celle)
{
    const ConfigRipristino &c = configRipristino(Famiglia::Preventivi);
    scDbRs rs;
    QString k;
    for (const RigaElenco &r : LeggiElencoLock(c, rs, k)) {
        if (r.numero != num)
            continue;
        *celle = CelleElenco(c, r);
        RipristinoLock lock(Famiglia::Preventivi);
        lock.ImpostaRiga(*celle);
        lock.msGestione = lock.cella(ColonneElenco::Gestione);
        lock.msStato = lock.cella(c.colStato);
        lock.msStatoMov = lock.cella(ColonneElenco::StatoMov);
        lock.msTipoLock = lock.cella(ColonneElenco::Tipo);
        lock.msUtenteLock = lock.cella(ColonneElenco::Utente);
        return lock.ScegliPasso();
    }
    return Passo::Nessuno;
}

TEST_P(RunPrev, AnInterruptedRunIsListedByTheQuoteWindowAndResumedNotSettled)
{
    codiceSpesa("K2", {{"TipoEvasione", int16_t(2)}});
    struct Caso {
        TipoProva tipo;
        bool manuale;
    };
    for (const Caso &c : {Caso{kTipi[0], false}, Caso{kTipi[1], false}, Caso{kTipi[2], false}, Caso{kTipi[1], true}}) {
        const TipoProva &t = c.tipo;
        SCOPED_TRACE(std::string(t.tipoDoc) + (c.manuale ? " manual" : " automatic"));
        for (const char *tab : {"PreVenTest", "PreVenDett", "PreVenSpese", "PreVenEvaTest", "PreVenEvaSpese", "LockGest",
                                "DocDaElab", "AppoggioTemp", "DdtTest", "DdtDett", "DdtSpese"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(tab));
        preventivo(1, {{"Banca", "B1"}});
        // A line whose packs cannot be counted (packs on a line of no quantity, an article
        // without pieces per pack) stops the line step.
        rigaPrev(1, 1, {{"Qta", 0.0}, {"Colli", int16_t(1)}});
        spesaPrev(1, 1, "K2", 6.0);
        sceltaSpesa("mario", 1, 1);
        inserisci("PreVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
        esegui(QStringLiteral("DELETE FROM PreVenEvaDett"));
        esegui(QStringLiteral("INSERT INTO PreVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, QtaDaEva) "
                              "VALUES ('mario', 2024, 1, 1, '', '', 5)"));

        // The run stops in the line step, after the header.
        scEvaPrev e;
        configura(e, t.tipoDoc);
        e.obEvasManule = c.manuale;
        e.LanciaEvasionePrev();
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
        const QString tes = QStringLiteral("SELECT * FROM %1Test WHERE Anno = 2024").arg(QLatin1String(t.famiglia));
        ASSERT_EQ(conta(tes), 1);
        const int32_t doc = valore(tes, QStringLiteral("NumRif")).toLong();
        EXPECT_EQ(valore(tes, QStringLiteral("FattDocumento")).text(), QLatin1String(t.tipoDoc));
        EXPECT_EQ(valore(tes, QStringLiteral("ContoCli")).text(), QStringLiteral("0001"));
        EXPECT_EQ(valore(tes, QStringLiteral("Banca")).text(), QStringLiteral("B1"));
        EXPECT_EQ(valore(tes, QStringLiteral("Provenienza")).text(), *t.tipoLock == 'O' ? QStringLiteral("P") : QString());
        // The header is complete: its lock says so, under the quote's lock, which every kind of
        // run takes.
        const QString lockDoc = QStringLiteral("SELECT * FROM LockGest WHERE Tipo = '%1'").arg(QLatin1String(t.tipoLock));
        EXPECT_EQ(valore(lockDoc, QStringLiteral("Stato")).text(), QStringLiteral("1"));
        EXPECT_EQ(valore(lockDoc, QStringLiteral("PadreTipo")).text(), QStringLiteral("P"));
        EXPECT_EQ(valore(lockDoc, QStringLiteral("PadreNumReg")).toLong(), 1);
        EXPECT_TRUE(esisteLock("P", 1));
        // The journal under the identity the recovery reads; the parameters kept, with the
        // liveness mark of the run that saved them.
        EXPECT_EQ(valore(QStringLiteral("SELECT * FROM DocDaElab"), QStringLiteral("Programma")).text(),
                  configRipristino(Famiglia::Preventivi).programmaDocDaElab);
        EXPECT_EQ(righeAppoggioPrev("mario"), 28 + 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp WHERE IdCampo = 'MarcaRun'")), 1);

        CelleRiga celle;
        EXPECT_EQ(passoDellElenco(1, &celle), Passo::EvaDocLock);
        EXPECT_EQ(celle.value(ColonneElenco::StatoMov), QStringLiteral("1"));
        EXPECT_EQ(celle.value(ColonneElenco::TipoMov), QLatin1String(t.tipoLock));

        // What the line step writes, then the rest of the recovery.
        riga(t.famiglia, doc, 1, "22", 10, 12.5, 125);
        esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 10, StatoRiga = 'E'"));
        const auto atteso = calcola(t.famiglia, doc, nullptr, *t.tipoLock == 'F' ? Variant::missing() : Variant("N"));
        scEvaPrev r;
        EXPECT_FALSE(recuperaPrev(r, "mario", 1, doc, 1));
        EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1Spese WHERE Spesa = 'K2'").arg(QLatin1String(t.famiglia))), 1);
        EXPECT_GT(valore(tes, QStringLiteral("TotDocum")).toCurrency(), atteso->odTotFattura) << "the charge counted";
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
        EXPECT_EQ(righeAppoggioPrev("mario"), 0);
        messaggi.azzera();
    }
}

TEST_P(RunPrev, ARunRefusesBeforeTouchingTheParametersOfAnInterruptedOne)
{
    preventivo(1);
    avviaPrev("mario", "BV");
    const QString tipo = QStringLiteral("SELECT * FROM AppoggioTemp WHERE IdCampo = 'osTipoDocEva'");
    for (int caso = 0; caso < 2; ++caso) {
        SCOPED_TRACE(caso == 0 ? "a journal row of another year" : "a quote lock of the run");
        if (caso == 0)
            inserisci("DocDaElab", {{"Utente", "mario"}, {"Programma", "EvaPreEvPr"}, {"Anno", int16_t(2023)},
                                    {"NumReg", int32_t(4)}});
        else
            lockPrev(7, "mario");
        messaggi.rispondi({2, 2});  // "Esci" to any lock question a regression would ask
        scEvaPrev e;
        configura(e, "FV");
        e.LanciaEvasionePrev();
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
        // Refused, it did nothing: it does not say it met no error.
        EXPECT_GT(e.oiNumErrori, 0);
        EXPECT_EQ(valore(tipo, QStringLiteral("Valorestringa")).text(), QStringLiteral("BV"));
        EXPECT_EQ(righeAppoggioPrev("mario"), 28);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM FatTest")), 0);
        esegui(QStringLiteral("DELETE FROM DocDaElab"));
        messaggi.azzera();
    }
}

TEST_P(RunPrev, AStopGivesBackOnlyTheLocksTheRunTook)
{
    for (int n : {1, 2, 3}) {
        preventivo(n);
        inserisci("PreVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(n)}, {"Selez", "S"}});
    }
    lockPrev(2, "mario", "P");  // mario is editing quote 2 elsewhere
    messaggi.rispondi({2});     // "Esci"
    scEvaPrev e;
    configura(e, "BV");
    e.obEvasManule = true;
    e.LanciaEvasionePrev();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Preventivi n.rif 2 anno 2024 in uso da mario")));
    EXPECT_FALSE(esisteLock("P", 1)) << "taken by the run, given back";
    EXPECT_TRUE(esisteLock("P", 2)) << "the editing lock is not the run's";
    EXPECT_FALSE(esisteLock("P", 3));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);

    // A quote already fulfilled stops the run; every lock the run took is given back.
    esegui(QStringLiteral("DELETE FROM LockGest"));
    esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
    esegui(QStringLiteral("UPDATE PreVenTest SET Stato = 'E' WHERE NumRif = 2"));
    scEvaPrev a;
    configura(a, "BV");
    a.obEvasManule = true;
    a.LanciaEvasionePrev();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Prev. n.rif 2 anno 2024 Già evaso. ")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
}

// Quote 2 is held by bruno's run when mario's run wants it. Answering "Riprova" while bruno's
// run fulfils it, mario's run takes it, finds it fulfilled as it is now (not as the selection
// read it) and stops; answering "Esci" stops it at once. Either way nothing of mario's run
// stays: no document, lock or saved parameter.
TEST_P(RunPrev, ARunStoppedWhileTakingItsLocksJudgesAQuoteAsItIsNowAndLeavesNothing)
{
    struct Caso {
        const char *nome;
        int risposta;
        bool giaEvaso;
    };
    for (int n : {1, 2, 3}) {
        preventivo(n);
        inserisci("PreVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(n)}, {"Selez", "S"}});
    }
    for (const Caso c : {Caso{"Riprova", 1, true}, Caso{"Esci", 2, false}}) {
        esegui(QStringLiteral("UPDATE PreVenTest SET Stato = ''"));
        lockPrev(2, "bruno", "5");
        messaggi.azzera();
        messaggi.rispondi({c.risposta});
        messaggi.mentreMostra = [this](const QString &testo) {
            if (!testo.contains(QStringLiteral(" in uso da bruno")))
                return;
            esegui(QStringLiteral("UPDATE PreVenTest SET Stato = 'E' WHERE NumRif = 2"));
            esegui(QStringLiteral("DELETE FROM LockGest WHERE NumReg = 2"));
        };
        scEvaPrev e;
        configura(e, "BV");
        e.obEvasManule = true;
        e.LanciaEvasionePrev();
        messaggi.mentreMostra = nullptr;
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Preventivi n.rif 2 anno 2024 in uso da bruno"))) << c.nome;
        EXPECT_EQ(messaggi.haMostrato(QStringLiteral("Prev. n.rif 2 anno 2024 Già evaso. ")), c.giaEvaso) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0) << c.nome;
    }
}

TEST_P(RunPrev, ANewHeaderWhoseLockIsRefusedLeavesNoHeader)
{
    preventivo(1);
    lock("D", 1, "luigi", {{"Gestione", "O"}});  // luigi holds delivery note 1
    messaggi.rispondi({1, 2});                   // "Riprova", then "Esci"
    scEvaPrev e;
    configura(e, "BV");
    e.LanciaEvasionePrev();
    EXPECT_EQ(messaggi.testi().filter(QStringLiteral("Doc. in uso da luigi")).size(), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
    EXPECT_TRUE(esisteLock("D", 1));
    // "Esci" came before the quote wrote anything: it is let go, and its user is left nothing to
    // recover (a lock or saved parameter left would refuse the user's next run).
    EXPECT_FALSE(esisteLock("P", 1));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
}

// Parameters no quote or document can have, codes that do not exist, a set-up that refuses and a
// selection that finds nothing: the run ends before it writes anything, and leaves no document,
// lock, journal row or saved parameter, not a row changed.
TEST_P(RunPrev, ARunRefusedOrWithNothingToDoWritesNothing)
{
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    preventivo(1);
    rigaPrev(1, 1);
    struct Caso {
        const char *nome;
        std::function<void(scEvaPrev &)> parametri;
        const char *messaggio;
        const char *ditta = nullptr;   // a change of the company's codes first
        const char *ripristino = nullptr;
    };
    const Caso casi[] = {
        {"year 32767", [](scEvaPrev &e) { e.oiAnno = 32767; }, "Anno dei documenti non valido: 32767"},
        {"year -1", [](scEvaPrev &e) { e.oiAnno = -1; }, "Anno dei documenti non valido: -1"},
        {"year 0", [](scEvaPrev &e) { e.oiAnno = 0; }, "Anno dei documenti non valido: 0"},
        {"date 31/12/9999", [](scEvaPrev &e) { e.otDataEvasione = VbDate::fromYmd(9999, 12, 31); },
         "La data di stampa è successiva all' esercizio"},
        {"negative first number", [](scEvaPrev &e) { e.olNumRifDa = -1; },
         "Limite dei numeri di riferimento non valido: -1"},
        {"negative document number", [](scEvaPrev &e) { e.olNumDocDa = -2; },
         "Limite dei numeri documento non valido: -2"},
        {"a quote type as the target", [](scEvaPrev &e) { e.osTipoDocEva = QStringLiteral("PV"); },
         "Tipo documento di evasione non di tipo fattura,ddt,ordine"},
        {"a target type that does not exist", [](scEvaPrev &e) { e.osTipoDocEva = QStringLiteral("XX"); },
         "Il tipo documento da evadere XX non è stato trovato"},
        {"a quote type that does not exist", [](scEvaPrev &e) { e.osFattDocPre = QStringLiteral("ZZ"); },
         "tipo documento ZZ non trovato"},
        {"the quote type's causal does not exist", [](scEvaPrev &) {}, "causale di magazzino QQ non trovata",
         "UPDATE FattDocumenti SET MagCausale = 'QQ' WHERE FattDocumento = 'PV'",
         "UPDATE FattDocumenti SET MagCausale = NULL WHERE FattDocumento = 'PV'"},
        {"a currency that does not exist", [](scEvaPrev &e) { e.osMoneta = QStringLiteral("XYZ"); },
         "moneta XYZ non trovata"},
        {"a customer that does not exist",
         [](scEvaPrev &e) {
             e.osCliDa = QStringLiteral("09-09-0009");
             e.osCliA = QStringLiteral("09-09-0009");
         },
         "cliente 09-09-0009 non trovato"},
        {"invoices without the sales VAT prefix",
         [this](scEvaPrev &e) {
             e.osTipoDocEva = QStringLiteral("FV");
             imposta(QStringLiteral("Ditta.RegIvaVen"), QString());
         },
         "Manca nella tabella ditta il prefisso iva vendite"},
        {"no quote in the range", [](scEvaPrev &e) { e.olNumRifDa = 5; },
         "Non ci sono Preventivi vendita nell'intervallo"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.ditta)
            esegui(QLatin1String(c.ditta));
        const QStringList prima = FotoTabelle(nome);
        messaggi.azzera();
        scEvaPrev e;
        configura(e, "BV");
        c.parametri(e);
        e.LanciaEvasionePrev();
        EXPECT_EQ(messaggi.testi().join(QLatin1Char('\n')).toStdString(), c.messaggio);
        // The set-up's own refusals are one error, which says why: no save of the selections
        // was tried and failed.
        if (e.oiNumErrori > 0) {
            EXPECT_EQ(e.oiNumErrori, 1);
            EXPECT_TRUE(e.osErrori.contains(QString::fromUtf8(c.messaggio))) << e.osErrori.toStdString();
            EXPECT_FALSE(e.osErrori.contains(QStringLiteral("file temporaneo"))) << e.osErrori.toStdString();
        }
        EXPECT_EQ(FotoTabelle(nome), prima);
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        if (c.ripristino)
            esegui(QLatin1String(c.ripristino));
    }
}

// The number a new header gets is under a lock of the run's own user (left by the user's
// earlier work, of the quote runs or of another program): the lock counts as taken, so the run
// neither asks nor meets it again on every retry; the quote goes into that header, and the lock
// is released with the document's closing.
TEST_P(RunPrev, ANewHeaderUnderTheUsersOwnLockIsTaken)
{
    for (const char *gestione : {"5", "O"}) {
        SCOPED_TRACE(gestione);
        for (const char *t : {"PreVenTest", "PreVenDett", "LockGest", "DocDaElab", "DdtTest", "DdtDett"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        preventivo(1);
        rigaPrev(1, 1);
        lock("D", 1, "mario", {{"Stato", "0"}, {"Gestione", gestione}});
        messaggi.azzera();
        messaggi.rispondi({2});  // "Esci", were the run to ask
        scEvaPrev e;
        configura(e, "BV");
        e.LanciaEvasionePrev();
        EXPECT_TRUE(messaggi.testi().filter(QStringLiteral("Doc. in uso da")).isEmpty());
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest WHERE NumRif = 1")), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE NumRif = 1 AND TipoProv = 'P'")), 1);
        EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
        // The lock of the run's own program goes with the run; one of other work of the user
        // is that work's, and stays as it was.
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Stato = '0' AND Gestione = 'O'")),
                  QLatin1String(gestione) == QLatin1String("O") ? 1 : 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Gestione <> 'O'")), 0);
    }
}

// A quote of two lines whose only pick closes line 2 with nothing to fulfil, into each target
// kind: with no open document to join, the header the run makes for it goes again, and nothing
// of the run is left; with one open before the run (of the customer and terms), the run joins it
// and leaves it exactly as it was, with the lock and staged lines of the user's editing of it
// when there is one. The line is closed, and the quote keeps no state: none of its lines went
// into a document.
TEST_P(RunPrev, ASettleOnlyPickMakesNoDocumentAndLeavesAnOpenOneItJoinsAsItWas)
{
    enum Aperto { Nessuno, Libero, InModifica };
    for (const TipoProva &t : kTipi) {
        for (const Aperto aperto : {Nessuno, Libero, InModifica}) {
            SCOPED_TRACE(std::string(t.tipoDoc) + " " + std::to_string(int(aperto)));
            const QString f = QLatin1String(t.famiglia);
            for (const QString &tab : {QStringLiteral("PreVenTest"), QStringLiteral("PreVenDett"), QStringLiteral("LockGest"),
                                       QStringLiteral("DocDaElab"), f + QStringLiteral("Test"), f + QStringLiteral("Dett"),
                                       f + QStringLiteral("DettApp"), f + QStringLiteral("Spese")})
                esegui(QStringLiteral("DELETE FROM ") + tab);
            preventivo(1, {{"RagOrd", "S"}});
            rigaPrev(1, 1);
            rigaPrev(1, 2);
            ScegliSoloRiga(nome, QStringLiteral("mario"), FamigliaPrev(), 1, 2, 0, true);
            if (aperto != Nessuno)
                inserisciCampi(f + QStringLiteral("Test"),
                               {{"Anno", int16_t(2024)}, {"NumRif", int32_t(3)}, {"DataRif", VbDate::fromYmd(2024, 5, 10)},
                                {"FattDocumento", t.tipoDoc}, {"GruppoCli", "01"}, {"MastroCli", "01"}, {"ContoCli", "0001"},
                                {"RagSoc", "Cliente"}, {"RagOrd", "S"}, {"Iva", "22"}, {"Pagamento", "RD"},
                                {"Moneta", "Euro"}, {"Cambio", 0.0}, {"Nota", "aperto prima"}});
            if (aperto == InModifica) {
                lock(t.tipoLock, 3, "mario", {{"Stato", "8"}, {"Gestione", t.tipoLock}});
                inserisciCampi(f + QStringLiteral("DettApp"),
                               {{"Anno", int16_t(2024)}, {"NumRif", int32_t(3)}, {"RigLiv", int32_t(1)},
                                {"RigDet", int32_t(1)}, {"TipoRiga", "A"}, {"Articolo", "ART"}, {"Qta", 2.0}});
            }
            const auto documento = [&] {
                return RigheQuery(nome, QStringLiteral("SELECT * FROM %1Test").arg(f)) +
                       RigheQuery(nome, QStringLiteral("SELECT * FROM LockGest")) +
                       RigheQuery(nome, QStringLiteral("SELECT * FROM %1DettApp").arg(f));
            };
            const QStringList prima = documento();
            scEvaPrev e;
            configura(e, t.tipoDoc);
            e.obEvasManule = true;
            e.LanciaEvasionePrev();
            EXPECT_EQ(e.oiNumErrori, 0) << e.osErrori.toStdString();
            EXPECT_EQ(documento(), prima);
            EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT RigLiv, StatoRiga, FlagStato FROM PreVenDett ORDER BY RigLiv")),
                      (QStringList{"1||", "2|E|0"}));
            EXPECT_EQ(statoPrev(1), QString());
            for (const char *tab : {"DocDaElab", "AppoggioTemp"})
                EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tab))), 0) << tab;
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1Dett").arg(f)), 0);
        }
    }
}

// A document number is never lost: a quote that the run made a header for and wrote nothing
// under (its one line picked for 0) gives that header up, and the next quote's document, made
// after it, is not numbered past it.
TEST_P(RunPrev, AHeaderGivenUpForAQuoteWithNothingToWriteLeavesNoGapInTheNumbers)
{
    for (int32_t n : {1, 2}) {
        preventivo(n, {{"RagOrd", "N"}});
        rigaPrev(n, 1);
        esegui(QStringLiteral("INSERT INTO PreVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, %1, 'S')")
                   .arg(n));
        esegui(QStringLiteral("INSERT INTO PreVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                              "QtaDaEva, ASaldo) VALUES ('mario', 2024, %1, 1, '~ç~', '~ç~', 'S', %2, 'N')")
                   .arg(n)
                   .arg(n == 1 ? 0 : 2));
    }
    scEvaPrev e;
    configura(e, "FV");
    e.obEvasManule = true;
    e.LanciaEvasionePrev();
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif FROM FatTest")), QStringList{QStringLiteral("1")})
        << e.osErrori.toStdString();
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, Qta FROM FatDett WHERE TipoRiga = 'A'")),
              QStringList{QStringLiteral("1|2")});
}

// An invoice takes its payment's standing note into NumNota3 only when the payment has one: a
// payment without (its note number 0, or none) leaves the invoice's notes as they are.
TEST_P(RunPrev, AnInvoiceTakesItsPaymentsStandingNoteOnlyWhenThePaymentHasOne)
{
    struct Caso {
        const char *nota;  // the payment's standing note, SQL
        const char *attesa;
    };
    for (const Caso c : {Caso{"0", ""}, Caso{"NULL", ""}, Caso{"7", "7"}}) {
        SCOPED_TRACE(c.nota);
        for (const char *t : {"PreVenTest", "PreVenDett", "LockGest", "DocDaElab", "FatTest", "FatDett", "FatSpese"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        esegui(QStringLiteral("UPDATE Pagamenti SET NotaFissa = %1 WHERE Pagamento = 'RD'").arg(QLatin1String(c.nota)));
        preventivo(1);
        rigaPrev(1, 1);
        scEvaPrev e;
        configura(e, "FV");
        e.LanciaEvasionePrev();
        ASSERT_EQ(conta(QStringLiteral("SELECT * FROM FatTest")), 1);
        EXPECT_EQ(valore(QStringLiteral("SELECT * FROM FatTest"), QStringLiteral("NumNota3")).text(),
                  QLatin1String(c.attesa));
    }
}

// A run stopped while taking its locks ("Esci" on quote 2, held by luigi) fails to give back
// the lock it took on quote 1: that lock is left for the recovery, so the run's parameters,
// which the recovery of it reads, stay with it; the window then releases it, and the
// parameters go with it.
TEST_P(RunPrev, ALockTheStoppedRunCouldNotGiveBackKeepsTheRunsParametersForTheRecovery)
{
    for (int n : {1, 2, 3})
        preventivo(n);
    lockPrev(2, "luigi");
    messaggi.rispondi({2});  // "Esci"
    messaggi.mentreMostra = [this](const QString &testo) {
        // The next write, the release of quote 1's lock, fails.
        if (testo.contains(QStringLiteral(" in uso da luigi")))
            DbConn.ImpostaGuasto(nome, 1);
    };
    {
        scEvaPrev e;
        configura(e, "BV");
        e.LanciaEvasionePrev();
    }
    DbConn.TogliGuasto(nome);
    messaggi.mentreMostra = nullptr;
    goRsLock.reset();
    ASSERT_TRUE(esisteLock("P", 1));
    EXPECT_GT(righeAppoggioPrev("mario"), 0);
    messaggi.azzera();
    EXPECT_EQ(ElaboraRigaDi(Famiglia::Preventivi, 1), EsitoElabora::Eseguito)
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(esisteLock("P", 1));
    EXPECT_TRUE(esisteLock("P", 2)) << "luigi's";
    EXPECT_EQ(righeAppoggioPrev("mario"), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
}

ORV_SU_OGNI_MOTORE(RunPrev);

}  // namespace
