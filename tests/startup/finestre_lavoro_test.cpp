// Work windows opened by name: the request texts, the launch keys, the re-activation of a
// loaded window, the failures of a load or of showing a window, and the hand-back on close.
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ambiente_finestre_lavoro.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/lookup/frm_aiuto.h"
#include "support/scripted_messages.h"

namespace {

// Opens work windows by name through ApriFrmDaNome inside a ProgrammaDiProva and follows them
// until they are closed. A request becomes a loaded window held by a global pointer, with the
// launch keys written on it; a later request finds that window again; closing it hands control
// back to the menu or to the launching program and then ends the program. The tests read the
// result from the global pointers, the list of loaded windows, the calls recorded by the fake menu
// and the messages shown. Some outcomes arrive through timers, so they are awaited with attendi,
// or given time with lascia when nothing should happen.
struct CasoNome {
    QString richiesta;
    // Address of the global pointer, not of a window: the table is built before any window exists,
    // so the pointer is read after the opening.
    QPointer<FrmLavoro> *istanza;
    QString nome;        // the window's name
    QString caption;     // the caption the window starts with
    QString tipoLancio;  // osTipoLancio written before opening
};

TEST(FinestreLavoro, OgniNomeApreLaSuaUnicaIstanzaConLeChiaviDelLancio)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    // Names a different window from most requests below. The window opened must follow the
    // request, while this text is just copied into osParam.
    prg.menu.datiLancio.osParam = QStringLiteral("/F:frmCaricOrd");
    // Requests match whatever their case and surrounding blanks, as " FRMCARICORD " shows. The two
    // deletion requests lead to the same window name, frmCancOrdini, and are told apart by
    // osTipoLancio, "A" or "P".
    const std::vector<CasoNome> casi = {
        {QStringLiteral("frmricalcord"), &gfrmRicalcOrd, QStringLiteral("frmRicalcOrd"),
         QStringLiteral("Ricalcolo Progressivi Ordinato - "), {}},
        {QStringLiteral("frmcancordacq"), &gfrmCancOrdAcq, QStringLiteral("frmCancOrdini"),
         QStringLiteral("Cancellazione Ordini di Acquisto - "), QStringLiteral("A")},
        {QStringLiteral("FRMCANCORDPREV"), &gfrmCancOrdPrev, QStringLiteral("frmCancOrdini"),
         QStringLiteral("Cancellazione Ordini di Vendita / Preventivi - "), QStringLiteral("P")},
        {QStringLiteral("frmUnLockOrdVen"), &gfrmUnLockOrdVen, QStringLiteral("frmUnLockOrdVen"),
         QStringLiteral("Gestioni Ordini Vendita Interrotti - "), {}},
        {QStringLiteral("frmunlockprev"), &gfrmUnLockPrev, QStringLiteral("frmUnLockPrev"),
         QStringLiteral("Gestioni Preventivi Interrotti - "), {}},
        {QStringLiteral("frmUnLockOrdAcq"), &gfrmUnLockOrdAcq, QStringLiteral("frmUnLockOrdAcq"),
         QStringLiteral("Gestioni Ordini Acquisto Interrotti - "), {}},
        {QStringLiteral("frmRicalcAcq"), &gfrmRicalcAcq, QStringLiteral("frmRicalcAcq"),
         QStringLiteral("Ricalcolo Progressivi Ordinato Fornitori - "), {}},
        {QStringLiteral(" FRMCARICORD "), &gfrmCaricOrd, QStringLiteral("frmCaricOrd"),
         QStringLiteral("Caricamento Ordini - "), {}},
    };
    // Starts at 1 for the main window, which is already loaded. The same counter numbers the keys:
    // the first case uses K1 and then expects 2 loaded windows, the eighth uses K8 and expects 9.
    int n = 1;
    for (const CasoNome &c : casi) {
        const std::string caso = c.richiesta.toStdString();
        const QString chiave = QStringLiteral("K%1").arg(n);
        ApriFrmDaNome(c.richiesta, true, chiave, QStringLiteral("ORVCONT"), QStringLiteral("K2"), QStringLiteral("X=1"));
        FrmLavoro *f = c.istanza->data();
        ASSERT_NE(f, nullptr) << caso;
        EXPECT_TRUE(f->caricata()) << caso;
        EXPECT_TRUE(f->isVisible()) << caso;
        EXPECT_EQ(f->oiLoadOk, 1) << caso;
        EXPECT_EQ(f->objectName(), c.nome) << caso;
        EXPECT_TRUE(f->windowTitle().startsWith(c.caption)) << caso << ": " << f->windowTitle().toStdString();
        EXPECT_EQ(f->property("osTipoLancio").toString(), c.tipoLancio) << caso;
        EXPECT_EQ(QStringList({f->osKeySec, f->osKeyLancia, f->osKeySecLancia, f->osParamLancia, f->osParam}),
                  QStringList({chiave, QStringLiteral("ORVCONT"), QStringLiteral("K2"), QStringLiteral("X=1"),
                               QStringLiteral("/F:frmCaricOrd")}))
            << caso;
        // The increment belongs to the check and also prepares the key of the next case. A second
        // copy of a window, or one closed by a later opening, would break the count.
        EXPECT_EQ(Finestre::conta(), ++n) << caso;
    }
    // Both deletion windows stay open side by side, one instance each.
    EXPECT_NE(gfrmCancOrdAcq.data(), gfrmCancOrdPrev.data());
    EXPECT_TRUE(gfrmCancOrdAcq->caricata() && gfrmCancOrdPrev->caricata());
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
    EXPECT_FALSE(prg.finito());
}

TEST(FinestreLavoro, NomeVuotoOSconosciutoAvvisaEChiudeIlProgramma)
{
    // The last name is a real window name but not a valid request: with no such window loaded,
    // deletion windows are opened through frmcancordacq or frmcancordprev.
    for (const QString &nome : {QString(), QStringLiteral("   "), QStringLiteral("frmNessuna"),
                                QStringLiteral("frmCancOrdini")}) {
        // Built anew for each name, because every one of these requests ends the program it runs
        // in.
        ScriptedMessages messaggi;
        ProgrammaDiProva prg;
        ApriFrmDaNome(nome, true, QStringLiteral("K1"), {}, {}, {});
        EXPECT_EQ(messaggi.tuttiITesti(), QStringList{QStringLiteral("La form richiesta e' inesistente")})
            << nome.toStdString();
        // The message is there as soon as the call returns, but the program finishes through
        // events, so the end has to be awaited before the calls and windows are checked.
        EXPECT_TRUE(attendi([&] { return prg.finito(); })) << nome.toStdString();
        EXPECT_TRUE(prg.menu.chiamate.contains(QStringLiteral("Deregistra()"))) << nome.toStdString();
        EXPECT_TRUE(prg.caricate().isEmpty()) << nome.toStdString();
        EXPECT_EQ(goMenuComandi, nullptr) << nome.toStdString();
    }
}

TEST(FinestreLavoro, LaChiaveScrittaPrimaDelCaricamentoEUnSecondoLancioNonRicarica)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    // From here on, windows of this name are test windows, collected in fatte. They count their
    // loads and keep a copy of the keys as they stood when the load ran.
    FinestreDiProva canc(QStringLiteral("frmCancOrdini"), QStringLiteral("Cancellazione"));
    FinestreDiProva ricalc(QStringLiteral("frmRicalcOrd"), QStringLiteral("Ricalcolo"));
    prg.menu.datiLancio.osParam = QStringLiteral("/RO");

    ApriFrmDaNome(QStringLiteral("frmcancordacq"), true, QStringLiteral("K1"), QStringLiteral("ORVCONT"),
                  QStringLiteral("K2"), QStringLiteral("X=1"));
    ASSERT_EQ(canc.fatte.size(), 1);
    // The snapshot is taken during the load, so it proves that the four keys, the launch parameter
    // and the kind "A" were all written beforehand. Keys written after the load would be missing
    // here even if the window held them later.
    EXPECT_EQ(canc.fatte[0]->chiaviAlCaricamento, QStringLiteral("K1|ORVCONT|K2|X=1|/RO|A"));
    EXPECT_EQ(canc.fatte[0]->oiAbilRW, 0);  // the launch data's read-only switch reached the load

    // The request text never matches the deletion window's own name: the same instance is
    // shown again with the new keys, without a second load.
    ApriFrmDaNome(QStringLiteral("frmcancordacq"), true, QStringLiteral("K7"), QString(), QString(), QString());
    ASSERT_EQ(canc.fatte.size(), 1);
    EXPECT_EQ(canc.fatte[0]->caricamenti, 1);
    EXPECT_EQ(canc.fatte[0]->osKeySec, QStringLiteral("K7"));
    EXPECT_TRUE(canc.fatte[0]->isVisible());

    // A loaded window found by its name is brought forward; the keys change only when the
    // request carries a launcher.
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K3"), QStringLiteral("ORVCONT"), {}, {});
    ASSERT_EQ(ricalc.fatte.size(), 1);
    FinestraProva *r = ricalc.fatte[0];
    ApriFrmDaNome(QStringLiteral("FRMRICALCORD"), false, QString(), QString(), QString(), QString());
    EXPECT_EQ(r->caricamenti, 1);
    EXPECT_EQ(r->osKeySec, QStringLiteral("K3"));
    // Unlike the request before it, this one names a launcher, ORVMAG, so all four keys are
    // replaced together: K3 gives way to K9. The window is still the one loaded at first.
    ApriFrmDaNome(QStringLiteral("frmricalcord"), false, QStringLiteral("K9"), QStringLiteral("ORVMAG"),
                  QStringLiteral("S1"), QStringLiteral("P1"));
    EXPECT_EQ(r->caricamenti, 1);
    EXPECT_EQ(QStringList({r->osKeySec, r->osKeyLancia, r->osKeySecLancia, r->osParamLancia}),
              QStringList({QStringLiteral("K9"), QStringLiteral("ORVMAG"), QStringLiteral("S1"), QStringLiteral("P1")}));
    EXPECT_EQ(ricalc.fatte.size(), 1);
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
}

TEST(FinestreLavoro, RitornoaColNomeDatoAlMenuRiportaLaFinestraDelTipoGiusto)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmcancordacq"), true, QStringLiteral("K1"), QStringLiteral("ORVCONT"),
                  QStringLiteral("S1"), QStringLiteral("P1"));
    ApriFrmDaNome(QStringLiteral("frmcancordprev"), true, QStringLiteral("K2"), {}, {}, {});
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K3"), {}, {}, {});
    // The name both deletion windows hand the menu is their own, "frmCancOrdini".
    prg.menu.chiamate.clear();
    // Makes the loaded windows announce themselves to the menu with title, name and key. Both
    // deletion windows announce the same name, so the name alone cannot tell the menu which one to
    // bring back.
    prg.menu.invia(QStringLiteral("preppassaa"));
    EXPECT_EQ(prg.menu.chiamate.filter(QStringLiteral("|frmCancOrdini|")).size(), 2) << prg.menu.chiamate.join('\n').toStdString();

    // The name stays the same in all three rounds and the key selects the window. Going back to K1
    // at the end shows that the choice does not simply fall on the window opened last.
    for (const auto &[chiave, finestra] : {std::pair{QStringLiteral("K1"), &gfrmCancOrdAcq},
                                           std::pair{QStringLiteral("K2"), &gfrmCancOrdPrev},
                                           std::pair{QStringLiteral("K1"), &gfrmCancOrdAcq}}) {
        const Variant r = prg.menu.invia(QStringLiteral("ritornoa"), DatoMenu(QStringLiteral("frmCancOrdini")), chiave);
        EXPECT_EQ(r, Variant(QString()));
        // Lets pending events run, so that a late message or a delayed close would show up before
        // the checks that expect neither.
        lascia(20);
        EXPECT_TRUE(messaggi.tuttiITesti().isEmpty()) << messaggi.tuttiITesti().join('\n').toStdString();
        EXPECT_FALSE(prg.finito()) << chiave.toStdString();
        // The main window plus the three opened above: coming back must neither load another copy
        // nor drop one.
        EXPECT_EQ(prg.caricate().size(), 4);
        // Activation depends on the platform. Where no window is active at all, this check is
        // passed over and the others still count.
        if (QApplication::activeWindow()) {
            EXPECT_EQ(QApplication::activeWindow(), finestra->data()) << chiave.toStdString();
        }
    }
    // Each window keeps its kind and its keys.
    EXPECT_EQ(gfrmCancOrdAcq->property("osTipoLancio").toString(), QStringLiteral("A"));
    EXPECT_EQ(gfrmCancOrdPrev->property("osTipoLancio").toString(), QStringLiteral("P"));
    // The return request carried no launcher, so the launcher, its key and its parameters from the
    // first opening must survive. Losing them would change where control goes when this window
    // closes.
    EXPECT_EQ(QStringList({gfrmCancOrdAcq->osKeySec, gfrmCancOrdAcq->osKeyLancia, gfrmCancOrdAcq->osKeySecLancia,
                           gfrmCancOrdAcq->osParamLancia}),
              QStringList({QStringLiteral("K1"), QStringLiteral("ORVCONT"), QStringLiteral("S1"), QStringLiteral("P1")}));
    EXPECT_EQ(gfrmCancOrdPrev->osKeySec, QStringLiteral("K2"));
}

TEST(FinestreLavoro, ModoDellaFinestraDalleImpostazioniODalLancio)
{
    struct Caso {
        QString statoFinestra;
        QString tipoForm;
        bool modoLancio;
        bool massimizzata;
    };
    // "2" means maximised. The program setting decides when it is present; otherwise the launch
    // data decide, but just for an opening in launch mode. The second and third rows differ in
    // that mode alone and give opposite results.
    const std::vector<Caso> casi = {
        {QStringLiteral("2"), QString(), true, true},
        {QString(), QStringLiteral("2"), true, true},     // no setting: the launch data's mode
        {QString(), QStringLiteral("2"), false, false},   // opened by "passaa": shown as it is
        {QString(), QStringLiteral("0"), true, false},
    };
    for (const Caso &c : casi) {
        ScriptedMessages messaggi;
        ProgrammaDiProva prg;
        // Both the setting and the launch data must be in place before the opening, since the
        // window takes its mode while it is being opened.
        gsStatoFinestra = c.statoFinestra;
        prg.menu.datiLancio.osTipoForm = c.tipoForm;
        ApriFrmDaNome(QStringLiteral("frmUnLockPrev"), c.modoLancio, QStringLiteral("K1"), {}, {}, {});
        ASSERT_TRUE(gfrmUnLockPrev);
        EXPECT_EQ(gfrmUnLockPrev->isMaximized(), c.massimizzata)
            << c.statoFinestra.toStdString() << "/" << c.tipoForm.toStdString() << "/" << c.modoLancio;
    }
}

TEST(FinestreLavoro, CaricamentoFallitoScaricaSenzaRestituireEChiudeSubito)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    FinestreDiProva ricalc(QStringLiteral("frmRicalcAcq"), QStringLiteral("Ricalcolo"));
    // Makes the load raise error 5, "Prova". The report joins the window's caption, a separator
    // with a line break and the error, giving "Ricalcolo - \r\nErrore(5): Prova".
    ricalc.fallisci = true;
    ApriFrmDaNome(QStringLiteral("frmRicalcAcq"), true, QStringLiteral("K1"), QStringLiteral("ORVCONT"), {}, {});

    EXPECT_TRUE(prg.chiamateMenu().contains(QStringLiteral("MsgMenu(MsgBox|Tutti|Ricalcolo - \r\nErrore(5): Prova)")))
        << prg.chiamateMenu().join(QLatin1Char('\n')).toStdString();
    // One attempt at once: nothing was busy, so the program has closed already.
    EXPECT_TRUE(prg.finito());
    EXPECT_FALSE(ricalc.fatte[0]->caricata());
    // A window that never finished loading owes no hand-back, so neither the launcher nor the menu
    // is called up. The two empty fields match the empty key and parameters passed in the request
    // above.
    EXPECT_FALSE(prg.chiamateMenu().contains(QStringLiteral("LanciaPrg(ORVCONT||)")));
    EXPECT_FALSE(prg.chiamateMenu().contains(QStringLiteral("MostraMenu(Tutti)")));
}

TEST(FinestreLavoro, CaricamentoFallitoConUnaFinestraOccupataLasciaIlProgrammaSenzaTimer)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmCaricOrd"), true, QStringLiteral("K1"), {}, {}, {});
    // Marks the order window as busy loading, which makes it refuse to close. The close set off by
    // the failed load below therefore cannot complete.
    static_cast<FrmCaricOrdSegnaposto *>(gfrmCaricOrd.data())->impostaCaricamentoInCorso(true);
    FinestreDiProva ricalc(QStringLiteral("frmRicalcAcq"), QStringLiteral("Ricalcolo"));
    ricalc.fallisci = true;
    ApriFrmDaNome(QStringLiteral("frmRicalcAcq"), true, QStringLiteral("K2"), {}, {}, {});

    // No further attempt is scheduled after the refusal. The wait that follows confirms that
    // nothing closes later either.
    EXPECT_FALSE(gfrmPrincipale()->timChiudi->isActive());
    lascia(150);
    EXPECT_FALSE(prg.finito());
    // The closing flag stays up after this refused close, unlike the menu's "fine" command, which
    // takes it down before answering.
    EXPECT_TRUE(gbInChiusura);
    EXPECT_EQ(prg.caricate(), QStringList({QStringLiteral("frmPrincipale"), QStringLiteral("frmCaricOrd")}));
}

TEST(FinestreLavoro, FinestraCheNonSiPuoMostrareVieneRiferitaEScaricata)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    // Makes showing the window fail after its load has succeeded. The user is told error -95, not
    // the -5 returned here.
    UtilLib.agganci.mostraForm = [](QObject *&, int) -> long { return -5; };
    ApriFrmDaNome(QStringLiteral("frmUnLockOrdVen"), true, QStringLiteral("K1"), {}, {}, {});
    EXPECT_TRUE(prg.chiamateMenu().contains(
        QStringLiteral("MsgMenu(MsgBox|Tutti|Errore(-95): Impossibile aprire il programma richiesto)")))
        << prg.chiamateMenu().join(QLatin1Char('\n')).toStdString();
    // The window object is still there but has been unloaded, so the global pointer can be
    // followed while caricata() answers false.
    EXPECT_FALSE(gfrmUnLockOrdVen->caricata());
    // The window had loaded well, so its own unload hands back to the menu and closes the
    // program: nothing would be left on screen for the user.
    EXPECT_TRUE(attendi([&] { return prg.finito(); }));
    // In contrast with a failed load, this window had loaded and so hands back on unload. No
    // launcher was given, hence the menu and not another program.
    EXPECT_TRUE(prg.chiamateMenu().contains(QStringLiteral("MostraMenu(Tutti)")));
}

TEST(FinestreLavoro, ErroreDelMenuDuranteLaperturaVieneRiferitoEChiudeIlProgramma)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    // With the menu gone, the opening fails when it turns to the menu, and so does the attempt to
    // report that failure. Neither may keep the program alive with nothing on screen.
    prg.menu.assente = true;
    ApriFrmDaNome(QStringLiteral("frmUnLockOrdAcq"), true, QStringLiteral("K1"), {}, {}, {});
    // The report cannot reach a menu that is gone; the close goes on all the same.
    EXPECT_TRUE(attendi([&] { return prg.finito(); }));
    EXPECT_TRUE(prg.caricate().isEmpty());
}

// An empty keyLancia means the window was opened from the menu, which is then shown again.
// Otherwise it names the program to launch, along with the key and parameters it had passed.
struct CasoRitorno {
    QString keyLancia;
    QString attesa;  // what the menu was asked to bring back
};

TEST(FinestreLavoro, FinestraChiusaRestituisceIlControlloEIlProgrammaFinisce)
{
    const std::vector<CasoRitorno> casi = {
        {QString(), QStringLiteral("MostraMenu(Tutti)")},
        {QStringLiteral("ORVCONT"), QStringLiteral("LanciaPrg(ORVCONT|K2|X=1)")},
    };
    for (const CasoRitorno &c : casi) {
        ScriptedMessages messaggi;
        ProgrammaDiProva prg;
        ApriFrmDaNome(QStringLiteral("frmRicalcAcq"), true, QStringLiteral("K5"), c.keyLancia, QStringLiteral("K2"),
                      QStringLiteral("X=1"));
        ApriFrmDaNome(QStringLiteral("frmUnLockPrev"), true, QStringLiteral("K6"), {}, {}, {});
        // Drops the calls made while opening, so that position 0 below is the first thing the
        // closing window does.
        prg.menu.chiamate.clear();
        gfrmRicalcAcq->close();
        EXPECT_TRUE(attendi([&] { return prg.finito(); })) << c.attesa.toStdString();
        const QStringList chiamate = prg.chiamateMenu();
        // The closed window hands back and reports its key; the close that follows takes the
        // other window with it (it hands back to the menu as well), then ends the registration.
        ASSERT_GE(chiamate.size(), 3) << chiamate.join(QLatin1Char('\n')).toStdString();
        // The order matters at both ends: control is handed back before anything else, and the
        // registration ends last, because the other window still needs the menu to report its own
        // key K6.
        EXPECT_EQ(chiamate.at(0), c.attesa);
        EXPECT_TRUE(chiamate.contains(QStringLiteral("ChiudiKey(K5)")));
        EXPECT_TRUE(chiamate.contains(QStringLiteral("ChiudiKey(K6)")));
        EXPECT_EQ(chiamate.last(), QStringLiteral("Deregistra()"));
        EXPECT_TRUE(prg.caricate().isEmpty());
        EXPECT_EQ(goMenuComandi, nullptr);
        EXPECT_EQ(menuClientAttuale(), nullptr);
    }
}

TEST(FinestreLavoro, InChiusuraLaFinestraNonRestituisceIlControlloEAzzeraLaMarca)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmRicalcAcq"), true, QStringLiteral("K5"), QStringLiteral("ORVCONT"), {}, {});
    // Set by hand to put the window in the middle of a program close. The launcher ORVCONT must
    // then not be started again: the menu hears just that key K5 is closed.
    gbInChiusura = true;
    prg.menu.chiamate.clear();
    TornaAlChiamante(*gfrmRicalcAcq, true);
    EXPECT_FALSE(gbInChiusura);
    EXPECT_EQ(prg.chiamateMenu(), QStringList{QStringLiteral("ChiudiKey(K5)")});
    // The flag has been cleared, yet the close is not abandoned: the timer on the main window is
    // left running to take it up again.
    EXPECT_TRUE(gfrmPrincipale()->timChiudi->isActive());
}

TEST(FinestreLavoro, MenuScompartoAvvisaNelRiportarloAvanti)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    prg.menu.assente = true;
    // The warning goes to the local message window, as the menu that would normally show it cannot
    // be reached.
    AttivaMenu();
    EXPECT_EQ(messaggi.tuttiITesti(), QStringList{QStringLiteral("Il menu non è più disponibile")});
}

TEST(FinestreLavoro, PreppassaaPassaAlMenuTitoloNomeEChiaveDiOgniFinestra)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmCaricOrd"), true, QStringLiteral("K1"), {}, {}, {});
    ApriFrmDaNome(QStringLiteral("frmcancordacq"), true, QStringLiteral("K2"), {}, {}, {});
    ApriFrmDaNome(QStringLiteral("frmUnLockOrdVen"), true, QStringLiteral("K3"), {}, {}, {});
    prg.menu.chiamate.clear();
    prg.menu.invia(QStringLiteral("preppassaa"));
    // Windows report in the order they were opened, and the main window adds no entry. The
    // deletion window passes its title with the trailing " - ", while the other two pass theirs
    // without it.
    EXPECT_EQ(prg.chiamateMenu(),
              QStringList({QStringLiteral("PassaAFrm(Caricamento Ordini|frmCaricOrd|K1)"),
                           QStringLiteral("PassaAFrm(Cancellazione Ordini di Acquisto - |frmCancOrdini|K2)"),
                           QStringLiteral("PassaAFrm(Gestioni Ordini Vendita Interrotti|frmUnLockOrdVen|K3)")}));
}

TEST(FinestreLavoro, GestErrFrmComponeIlTestoPerIlMenu)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    struct Caso {
        VbError corrente;
        Variant testo, numero;
        QString prima, dopo, atteso;
    };
    // With text and number missing, both come from the error: 3260 shows its third argument,
    // "DbRs", in place of the description, and 5 has none, so its description is used. Values
    // given explicitly win: -101 and "Testo" replace 5 and "x".
    const std::vector<Caso> casi = {
        {VbError(3260, QStringLiteral("Record bloccato"), QStringLiteral("DbRs")), Variant::missing(),
         Variant::missing(), QStringLiteral("Finestra\r\n"), QString(),
         QStringLiteral("Finestra\r\nErrore(3260): DbRs")},
        {VbError(5, QStringLiteral("Argomento non valido")), Variant::missing(), Variant::missing(), {}, {},
         QStringLiteral("Errore(5): Argomento non valido")},
        {VbError(5, QStringLiteral("x")), Variant(QStringLiteral("Testo")), Variant(int32_t(-101)), {},
         QStringLiteral(" (fine)"), QStringLiteral("Errore(-101): Testo (fine)")},
    };
    for (const Caso &c : casi) {
        prg.menu.chiamate.clear();
        // The prefix goes before "Errore(" and the suffix after the text, so the last case reads
        // "Errore(-101): Testo (fine)".
        GestErrFrm(c.corrente, c.testo, c.numero, c.prima, c.dopo);
        EXPECT_EQ(prg.chiamateMenu(), QStringList{QStringLiteral("MsgMenu(MsgBox|Tutti|") + c.atteso + QLatin1Char(')')});
    }
}

TEST(FinestreLavoro, SelezionaTestoEPrepDecodPrg)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K1"), {}, {}, {});
    auto *campo = qobject_cast<QLineEdit *>(gfrmRicalcOrd->controllo(QStringLiteral("txt"), 0));
    ASSERT_NE(campo, nullptr);
    campo->setText(QStringLiteral("12345"));
    campo->setCursorPosition(2);
    gfrmRicalcOrd->activateWindow();
    campo->setFocus();
    // SelezionaTesto takes no argument and works on the field that has the focus, so the test is
    // skipped where the platform does not grant it.
    if (!attendi([&] { return QApplication::focusWidget() == campo; }, 1000))
        GTEST_SKIP() << "la piattaforma non dà il fuoco";
    // Clears any selection that came with the focus, so that the selected text checked below can
    // only be the work of SelezionaTesto.
    campo->deselect();
    SelezionaTesto();
    EXPECT_EQ(campo->selectedText(), QStringLiteral("12345"));

    Variant valore, soloDecod, sqlNoFiltro = Variant::missing(), a, b;
    // A missing sqlNoFiltro is filled in by the call, and the caller sees the new value. The
    // second call starts from 7 and must leave it alone.
    EXPECT_TRUE(PrepDecodPrg(QStringLiteral("Clienti"), QStringLiteral("Codice"), valore, soloDecod, sqlNoFiltro, a, b));
    EXPECT_EQ(sqlNoFiltro, Variant(int32_t(113)));
    sqlNoFiltro = Variant(int32_t(7));
    PrepDecodPrg(QStringLiteral("Clienti"), QStringLiteral("Codice"), valore, soloDecod, sqlNoFiltro, a, b);
    EXPECT_EQ(sqlNoFiltro, Variant(int32_t(7)));
}

TEST(FinestreLavoro, LaFinestraDiRicercaVisibileVieneNascostaEIlFuocoArrivaDopo)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    AiutoLibreria libreria;
    FrmAiuto aiuto(libreria);
    // The global points at a local object, so it is set back to null at the end, before that
    // object is destroyed.
    gfrmAiuto = &aiuto;
    aiuto.show();
    frmPrincipale *p = gfrmPrincipale();

    ApriFrmDaNome(QStringLiteral("frmUnLockPrev"), true, QStringLiteral("K1"), {}, {}, {});
    EXPECT_FALSE(aiuto.isVisible());
    // Focus is not given at once. The flag, the window name and the timer on the main window
    // record who is to receive it, and the timer stops once it has done its work.
    EXPECT_EQ(p->oiFlagVarie, 1);
    EXPECT_EQ(p->osNomeForm, QStringLiteral("frmUnLockPrev"));
    EXPECT_TRUE(p->TimVarie->isActive());
    EXPECT_TRUE(attendi([&] { return !p->TimVarie->isActive(); }, 500));

    // A loaded window that cannot take the focus while the lookup serves another window: the
    // lookup goes, and the window is shown again with the new keys, without a second load.
    FinestreDiProva ricalc(QStringLiteral("frmRicalcOrd"), QStringLiteral("Ricalcolo"));
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K2"), {}, {}, {});
    ASSERT_EQ(ricalc.fatte.size(), 1);
    gfrmRicalcOrd->setEnabled(false);
    // The lookup is tied to a different window from the one about to be requested. That is what
    // makes this opening hide it instead of moving the focus to it.
    aiuto.ofrmAttiva = gfrmUnLockPrev.data();
    aiuto.show();
    // Cleared so that the 1 checked below must come from this opening and not from the earlier
    // one.
    p->oiFlagVarie = 0;
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K3"), QStringLiteral("ORVCONT"), {}, {});
    EXPECT_FALSE(aiuto.isVisible());
    EXPECT_EQ(ricalc.fatte[0]->caricamenti, 1);
    EXPECT_EQ(gfrmRicalcOrd->osKeySec, QStringLiteral("K3"));
    EXPECT_EQ(p->oiFlagVarie, 1);
    EXPECT_EQ(p->osNomeForm, QStringLiteral("frmricalcord"));
    gfrmAiuto = nullptr;
}

TEST(FinestreLavoro, FinestraAttivaConLaRicercaVisibileDaSoloIlFuocoAllaRicerca)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    AiutoLibreria libreria;
    FrmAiuto aiuto(libreria);
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K1"), {}, {}, {});
    // This time the lookup serves the very window that will be requested, the opposite of the
    // previous test, so it must stay visible and receive the focus.
    aiuto.ofrmAttiva = gfrmRicalcOrd.data();
    aiuto.show();
    gfrmAiuto = &aiuto;
    gfrmRicalcOrd->activateWindow();
    if (!attendi([] { return QApplication::activeWindow() == gfrmRicalcOrd.data(); }, 1000))
        GTEST_SKIP() << "la piattaforma non attiva le finestre";
    // Carries a new key and a launcher, which would normally replace the window's keys. With its
    // own lookup open, the request just activates the lookup, so K1 stays.
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K9"), QStringLiteral("ORVCONT"), {}, {});
    EXPECT_TRUE(attendi([&] { return QApplication::activeWindow() == &aiuto; }, 1000));
    EXPECT_EQ(gfrmRicalcOrd->osKeySec, QStringLiteral("K1"));  // the keys are left alone
    // No deferred focus is left pending: a later timer would take the focus away from the lookup.
    EXPECT_EQ(gfrmPrincipale()->oiFlagVarie, 0);
    gfrmAiuto = nullptr;
}

}  // namespace
