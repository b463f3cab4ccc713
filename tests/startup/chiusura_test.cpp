// The orderly close: the close timer and its wait for busy windows, the single attempt, the
// closing pass of the menu's "fine" with its answers, the windows that refuse, and the release.
#include <gtest/gtest.h>

#include "ambiente_finestre_lavoro.h"
#include "support/scripted_messages.h"

namespace {

FrmCaricOrdSegnaposto *finestraCarico() { return static_cast<FrmCaricOrdSegnaposto *>(gfrmCaricOrd.data()); }

// A window with an unload of its own that fails.
class FinestraCheFallisce : public QWidget, public ScaricabileDaChiusura {
public:
    FinestraCheFallisce() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("frmGuasta"));
        Finestre::registra(this);
    }
    bool scarica() override { throw VbError(3021, QStringLiteral("Nessun record corrente")); }
};

TEST(Chiusura, IlTimerAttendeLeFinestreOccupatePoiChiudeTutto)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmCaricOrd"), true, QStringLiteral("K1"), {}, {}, {});
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K2"), {}, {}, {});
    finestraCarico()->impostaCaricamentoInCorso(true);

    ChiudiProgramma(0);
    frmPrincipale *p = gfrmPrincipale();
    EXPECT_EQ(p->timChiudi->interval(), 1);  // the first attempt comes at once
    lascia(260);
    // Busy: no pass ran, every window is still there and the timer asks again every 100 ms.
    EXPECT_FALSE(prg.finito());
    EXPECT_EQ(prg.caricate().size(), 3);
    EXPECT_TRUE(p->timChiudi->isActive());
    EXPECT_EQ(p->timChiudi->interval(), 100);
    EXPECT_EQ(p->oiChiudi, 1);

    finestraCarico()->impostaCaricamentoInCorso(false);
    EXPECT_TRUE(attendi([&] { return prg.finito(); }, 1000));
    EXPECT_TRUE(prg.caricate().isEmpty());
    EXPECT_FALSE(p->timChiudi->isActive());
    EXPECT_EQ(prg.chiamateMenu().last(), QStringLiteral("Deregistra()"));
}

TEST(Chiusura, TentativoUnicoConUnaFinestraOccupataNonFaNulla)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmCaricOrd"), true, QStringLiteral("K1"), {}, {}, {});
    finestraCarico()->impostaCaricamentoInCorso(true);
    ChiudiProgramma(-1);
    EXPECT_FALSE(gfrmPrincipale()->timChiudi->isActive());
    lascia(120);
    EXPECT_FALSE(prg.finito());
    EXPECT_EQ(prg.caricate().size(), 2);
    EXPECT_FALSE(prg.menu.chiamate.contains(QStringLiteral("Deregistra()")));
}

TEST(Chiusura, ChiudiPrgChiudeAlProssimoTickSenzaChiedere)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    UtilLib.agganci.formOccupate = [](const QList<QObject *> &) { return true; };
    ApriFrmDaNome(QStringLiteral("frmUnLockPrev"), true, QStringLiteral("K1"), {}, {}, {});
    EXPECT_TRUE(ChiudiPrg());
    EXPECT_TRUE(attendi([&] { return prg.finito(); }, 1000));
    EXPECT_TRUE(prg.caricate().isEmpty());
}

TEST(Chiusura, FineSenzaFinestreChiudeERisponde)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    const Variant risposta = prg.menu.invia(QStringLiteral("fine"));
    EXPECT_EQ(risposta, Variant(QString()));
    EXPECT_TRUE(prg.finito());
    EXPECT_EQ(prg.chiamateMenu(), QStringList{QStringLiteral("Deregistra()")});
    EXPECT_FALSE(gbInChiusura);
}

TEST(Chiusura, FineConDueFinestreNonRestituisceIlControlloPerNessuna)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmRicalcAcq"), true, QStringLiteral("K1"), QStringLiteral("ORVCONT"), {}, {});
    ApriFrmDaNome(QStringLiteral("frmUnLockOrdAcq"), true, QStringLiteral("K2"), QStringLiteral("ORVMAG"), {}, {});
    prg.menu.chiamate.clear();
    const Variant risposta = prg.menu.invia(QStringLiteral("fine"));
    EXPECT_EQ(risposta, Variant(QString()));
    EXPECT_TRUE(prg.finito());
    // Newest first; both report their key, neither hands control back.
    EXPECT_EQ(prg.chiamateMenu(), QStringList({QStringLiteral("ChiudiKey(K2)"), QStringLiteral("ChiudiKey(K1)"),
                                               QStringLiteral("Deregistra()")}));
    EXPECT_FALSE(gbInChiusura);
    lascia(20);
    EXPECT_EQ(prg.fine, 1);  // the close the windows asked for does not come back
}

TEST(Chiusura, UnaFinestraChiusaDallUtenteRestituisceIlControlloSoloPerSe)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmRicalcAcq"), true, QStringLiteral("K1"), QStringLiteral("ORVCONT"), {}, {});
    ApriFrmDaNome(QStringLiteral("frmUnLockOrdAcq"), true, QStringLiteral("K2"), QStringLiteral("ORVMAG"), {}, {});
    prg.menu.chiamate.clear();
    // The user closes the newest window: it hands control back to its launcher; the timed pass
    // that follows takes the other one without a hand-back of its own.
    ASSERT_TRUE(gfrmUnLockOrdAcq->Unload());
    EXPECT_TRUE(attendi([&] { return prg.finito(); }, 1000));
    EXPECT_EQ(prg.chiamateMenu(), QStringList({QStringLiteral("LanciaPrg(ORVMAG||)"), QStringLiteral("ChiudiKey(K2)"),
                                               QStringLiteral("ChiudiKey(K1)"), QStringLiteral("Deregistra()")}));
    EXPECT_FALSE(gbInChiusura);
}

TEST(Chiusura, FineConModaleRispondeMascheraModalPoiUnaFinestraCheRifiutaNoChiudi)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmricalcord"), true, QStringLiteral("K1"), {}, {}, {});
    ApriFrmDaNome(QStringLiteral("frmCaricOrd"), true, QStringLiteral("K2"), {}, {}, {});
    ApriFrmDaNome(QStringLiteral("frmRicalcAcq"), true, QStringLiteral("K3"), {}, {}, {});
    finestraCarico()->impostaCaricamentoInCorso(true);
    const QStringList tutte = prg.caricate();
    {
        FinestraModale modale;
        EXPECT_EQ(prg.menu.invia(QStringLiteral("fine")), Variant(QStringLiteral("Maschera Modal")));
        EXPECT_EQ(prg.caricate(), tutte);  // nothing closed
        EXPECT_EQ(gsMotivoNoChiusura, QStringLiteral("Maschera Modal"));
    }
    // The order load refuses: the newer window has gone, the pass stops at the refusing one,
    // which is shown again, and the older one stays. The modal reason is old news.
    EXPECT_EQ(prg.menu.invia(QStringLiteral("fine")), Variant(QStringLiteral("No Chiudi")));
    EXPECT_EQ(prg.caricate(),
              QStringList({QStringLiteral("frmPrincipale"), QStringLiteral("frmRicalcOrd"), QStringLiteral("frmCaricOrd")}));
    EXPECT_TRUE(gfrmCaricOrd->isVisible());
    EXPECT_FALSE(gfrmPrincipale()->isVisible()) << "no closing notice for a close that did not happen";
    EXPECT_FALSE(prg.finito());

    // The window that went armed the timed close: it waits while the load runs, then ends.
    finestraCarico()->impostaCaricamentoInCorso(false);
    EXPECT_TRUE(attendi([&] { return prg.finito(); }, 1000));
    EXPECT_TRUE(prg.caricate().isEmpty());
}

// A close refused, by a window that cancels its unload or by a modal window, leaves nothing of
// itself on the screen: neither the notice "Chiusura in corso" nor the hidden main window.
TEST(Chiusura, UnaChiusuraRifiutataNonLasciaNullaSulloSchermo)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmCaricOrd"), true, QStringLiteral("K1"), {}, {}, {});
    finestraCarico()->impostaCaricamentoInCorso(true);
    frmPrincipale *p = gfrmPrincipale();
    EXPECT_EQ(prg.menu.invia(QStringLiteral("fine")), Variant(QStringLiteral("No Chiudi")));
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(p->lblChiusura->isVisible());
    EXPECT_TRUE(gfrmCaricOrd->isVisible()) << "the window that refused is shown";
    {
        FinestraModale modale;
        EXPECT_EQ(prg.menu.invia(QStringLiteral("fine")), Variant(QStringLiteral("Maschera Modal")));
        EXPECT_FALSE(p->isVisible());
    }
    EXPECT_FALSE(prg.finito());
    finestraCarico()->impostaCaricamentoInCorso(false);
}

TEST(Chiusura, IlTentativoATempoConUnaModaleRestaApertoESenzaRitentare)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    ApriFrmDaNome(QStringLiteral("frmUnLockOrdVen"), true, QStringLiteral("K1"), {}, {}, {});
    FinestraModale modale;
    ChiudiProgramma(0);
    EXPECT_TRUE(attendi([] { return !gsMotivoNoChiusura.isEmpty(); }, 1000));
    EXPECT_EQ(gsMotivoNoChiusura, QStringLiteral("Maschera Modal"));
    lascia(150);
    EXPECT_FALSE(gfrmPrincipale()->timChiudi->isActive());
    EXPECT_FALSE(prg.finito());
    EXPECT_EQ(prg.caricate().size(), 2);
}

TEST(Chiusura, UnErroreNelloScaricareNonEUnSuccesso)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    FinestraCheFallisce guasta;
    EXPECT_FALSE(ChiudiAiuti(gfrmPrincipale()->windowTitle()));
    EXPECT_EQ(prg.menu.invia(QStringLiteral("fine")), Variant(QStringLiteral("No Chiudi")));
    EXPECT_FALSE(prg.finito());
    EXPECT_FALSE(prg.menu.chiamate.contains(QStringLiteral("Deregistra()")));
    EXPECT_NE(goMenuComandi, nullptr);
    Finestre::rimuovi(&guasta);
}

TEST(Chiusura, RilasciaSeRichiestoSoloConLaMarca)
{
    ScriptedMessages messaggi;
    ProgrammaDiProva prg;
    RilasciaSeRichiesto(false);
    EXPECT_TRUE(prg.menu.chiamate.isEmpty());
    EXPECT_NE(goMenuComandi, nullptr);

    int rilasci = 0;
    GanciChiusura::rilasciaDbDao = [&] {
        ++rilasci;
        throw VbError(91, QStringLiteral("Variabile oggetto non impostata"));
    };
    GanciChiusura::rilasciaDbConn = [&] { ++rilasci; };
    RilasciaSeRichiesto(true);
    GanciChiusura::rilasciaDbDao = {};
    GanciChiusura::rilasciaDbConn = {};
    EXPECT_EQ(rilasci, 2);  // a failing release does not stop the next one
    EXPECT_EQ(prg.menu.chiamate, QStringList{QStringLiteral("Deregistra()")});
    EXPECT_EQ(goMenuComandi, nullptr);
    EXPECT_EQ(menuClientAttuale(), nullptr);
    EXPECT_FALSE(prg.finito());  // the windows are the start-up's to close
}

}  // namespace
