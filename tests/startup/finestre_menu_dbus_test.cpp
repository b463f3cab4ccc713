// The work windows and the orderly close driven by the stand-in menu server over the session
// bus: "attiva" opens the window the launch data name, "fine" closes or answers why not, and a
// work window closed by the user hands control back and ends the program.
#include <QDBusConnection>
#include <gtest/gtest.h>

#include "ambiente_finestre_lavoro.h"
#include "platform/menu/menu_client_dbus.h"
#include "support/scripted_messages.h"
#include "support/server_menu_prova.h"
#include "support/stampa_qt.h"

namespace {

// Runs this test process as the program behind the menu while a separate server process plays the
// menu. Each test hands a window name and a launcher to ProgrammaSulMenu, which writes them into
// launch data through iniMenu, starts the server and registers with it. Commands then travel out
// through the server's sender and back as printed text, while their effect on windows is read
// straight from this process's globals. What the menu saw is read from the server's printed lines,
// which arrive on their own time, so the tests wait for "Deregistra" before judging those lines.
QString iniMenu(const QString &finestra, const QString &chiLancia)
{
    // The value of ParamLancia itself holds an equals sign: the first test expects "X=1" in the
    // window, so a reader must split that line at the first one only.
    return QStringLiteral(R"([Menu]
Id=MENU01
Utente=mario
Data=15/03/2024
NomeProgramma=ORVORDINI

[Lancio]
Finestra=%1
ChiLancia=%2
KeySecLancia=K2
ParamLancia=X=1
)")
        .arg(finestra, chiLancia);
}

// The stand-in menu server in a process of its own, and this process as the program it talks to.
class ProgrammaSulMenu {
public:
    explicit ProgrammaSulMenu(const QString &finestra, const QString &chiLancia = QStringLiteral("ORVCONT"))
        : server(iniMenu(finestra, chiLancia))
    {
        // Leaves prg null when the server did not start; AVVIA turns that into a test failure,
        // which a constructor cannot do with ASSERT.
        if (!server.pronto())
            return;
        prg = std::make_unique<ProgrammaDiProva>(
            std::make_unique<MenuClientDBus>(QDBusConnection::sessionBus(), server.servizio()));
        // K1 belongs to this registration; the windows are later checked against K5, the key sent
        // with "attiva".
        menuClient().Registra(QStringLiteral("MENU01"), QStringLiteral("ORV"), QStringLiteral("K1"));
    }
    ~ProgrammaSulMenu()
    {
        // The program goes first, while its server still runs. Member destruction would come too
        // late, because termina() already runs in this body.
        prg.reset();
        server.termina();
    }

    // Sends a command through "menuserver --send" and answers what the program answered.
    QString invia(const QStringList &argomenti)
    {
        const auto e = server.invia(QStringList{QStringLiteral("--send")} + argomenti);
        // EXPECT rather than ASSERT, since a fatal check cannot return from a function that yields
        // a value. After a failed send the output is still returned.
        EXPECT_EQ(e.codice, 0) << argomenti.join(QLatin1Char(' ')).toStdString() << ": " << e.err.toStdString();
        return e.out;
    }
    // Looks for a fragment in the lines printed so far and does not wait, so a false result means
    // little until a later line is known to have arrived.
    bool haStampato(const QString &frammento)
    {
        for (const QString &r : server.righe())
            if (r.contains(frammento))
                return true;
        return false;
    }

    // Declared before prg because the client needs the name of a running service.
    ServerMenuDiProva server;
    std::unique_ptr<ProgrammaDiProva> prg;
};

class FinestreMenuDbus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ServerMenuDiProva::busDisponibile())
            GTEST_SKIP() << "nessun bus di sessione";
    }
    ScriptedMessages messaggi;
};

// A macro, because ASSERT must return from the test itself; inside a helper function it would
// leave only the helper. The first check comes first so that a failed start shows the server's own
// error.
#define AVVIA(p)                                                           \
    ASSERT_TRUE((p).server.pronto()) << (p).server.errore().toStdString(); \
    ASSERT_TRUE((p).prg)

TEST_F(FinestreMenuDbus, AttivaApreOgniNomeEFineLoChiude)
{
    struct Caso {
        QString finestra;
        // Address of the global pointer, not its value: the window does not exist yet when the
        // table is built, and is read after "attiva".
        QPointer<FrmLavoro> *istanza;
        QString nome;
    };
    // The odd capitals are deliberate inputs: "FRMCARICORD" must still open frmCaricOrd. Both
    // frmcancord names give the object name frmCancOrdini, so only the global tells them apart.
    const std::vector<Caso> casi = {
        {QStringLiteral("frmricalcord"), &gfrmRicalcOrd, QStringLiteral("frmRicalcOrd")},
        {QStringLiteral("frmcancordacq"), &gfrmCancOrdAcq, QStringLiteral("frmCancOrdini")},
        {QStringLiteral("frmcancordprev"), &gfrmCancOrdPrev, QStringLiteral("frmCancOrdini")},
        {QStringLiteral("frmUnLockOrdVen"), &gfrmUnLockOrdVen, QStringLiteral("frmUnLockOrdVen")},
        {QStringLiteral("frmUnLockPrev"), &gfrmUnLockPrev, QStringLiteral("frmUnLockPrev")},
        {QStringLiteral("frmUnLockOrdAcq"), &gfrmUnLockOrdAcq, QStringLiteral("frmUnLockOrdAcq")},
        {QStringLiteral("frmRicalcAcq"), &gfrmRicalcAcq, QStringLiteral("frmRicalcAcq")},
        {QStringLiteral("FRMCARICORD"), &gfrmCaricOrd, QStringLiteral("frmCaricOrd")},
    };
    for (const Caso &c : casi) {
        const std::string caso = c.finestra.toStdString();
        // A fresh server and registration for each case, torn down at the end of the pass, so
        // printed lines do not carry over.
        ProgrammaSulMenu p(c.finestra);
        AVVIA(p);
        EXPECT_EQ(p.invia({QStringLiteral("attiva"), QStringLiteral("--key"), QStringLiteral("K5")}), QString()) << caso;
        FrmLavoro *f = c.istanza->data();
        ASSERT_NE(f, nullptr) << caso;
        EXPECT_TRUE(f->caricata() && f->isVisible()) << caso;
        EXPECT_EQ(f->objectName(), c.nome) << caso;
        // K5 comes from the command; the other three values come from the launch data, ORVCONT
        // being the default launcher.
        EXPECT_EQ(QStringList({f->osKeySec, f->osKeyLancia, f->osKeySecLancia, f->osParamLancia}),
                  QStringList({QStringLiteral("K5"), QStringLiteral("ORVCONT"), QStringLiteral("K2"),
                               QStringLiteral("X=1")}))
            << caso;

        EXPECT_EQ(p.invia({QStringLiteral("fine")}), QString()) << caso;
        EXPECT_TRUE(p.prg->finito()) << caso;
        EXPECT_TRUE(p.server.attendiRiga(QStringLiteral("Deregistra"))) << caso;
        // Closed by the menu: the window's key is reported, control is not handed back.
        EXPECT_TRUE(p.haStampato(QStringLiteral("ChiudiKey: K5"))) << caso;
        EXPECT_FALSE(p.haStampato(QStringLiteral("LanciaPrg"))) << caso;
    }
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
}

TEST_F(FinestreMenuDbus, AttivaConUnNomeSconosciutoAvvisaEChiude)
{
    ProgrammaSulMenu p(QStringLiteral("frmNonCe"));
    AVVIA(p);
    EXPECT_EQ(p.invia({QStringLiteral("attiva"), QStringLiteral("--key"), QStringLiteral("K5")}), QString());
    EXPECT_EQ(messaggi.tuttiITesti(), QStringList{QStringLiteral("La form richiesta e' inesistente")});
    // The command has already been answered at this point, so the end of the program is waited for
    // rather than read at once.
    EXPECT_TRUE(attendi([&] { return p.prg->finito(); }));
    EXPECT_TRUE(p.server.attendiRiga(QStringLiteral("Deregistra")));
    EXPECT_TRUE(p.prg->caricate().isEmpty());
}

TEST_F(FinestreMenuDbus, FineSenzaFinestreChiudeSubito)
{
    ProgrammaSulMenu p(QStringLiteral("frmCaricOrd"));
    AVVIA(p);
    EXPECT_EQ(p.invia({QStringLiteral("fine")}), QString());
    EXPECT_TRUE(p.prg->finito());
    EXPECT_TRUE(p.server.attendiRiga(QStringLiteral("Deregistra")));
    EXPECT_EQ(goMenuComandi, nullptr);
}

TEST_F(FinestreMenuDbus, FineConUnaModaleApertaRestaPoiChiudeQuandoEChiusa)
{
    ProgrammaSulMenu p(QStringLiteral("frmUnLockOrdVen"));
    AVVIA(p);
    p.invia({QStringLiteral("attiva"), QStringLiteral("--key"), QStringLiteral("K5")});
    ASSERT_TRUE(gfrmUnLockOrdVen && gfrmUnLockOrdVen->caricata());
    {
        // Lives only to the end of this block; the second "fine" below succeeds because the modal
        // window is gone by then.
        FinestraModale modale;
        EXPECT_EQ(p.invia({QStringLiteral("fine")}), QStringLiteral("Maschera Modal"));
        EXPECT_FALSE(p.prg->finito());
        EXPECT_TRUE(gfrmUnLockOrdVen->caricata());
        // The program still answers the menu.
        EXPECT_EQ(p.invia({QStringLiteral("paramprgclie")}), QStringLiteral("$Default$"));
    }
    EXPECT_EQ(p.invia({QStringLiteral("fine")}), QString());
    EXPECT_TRUE(p.prg->finito());
    EXPECT_TRUE(p.server.attendiRiga(QStringLiteral("Deregistra")));
    EXPECT_FALSE(p.haStampato(QStringLiteral("LanciaPrg")));
}

TEST_F(FinestreMenuDbus, FinestraChiusaDallUtenteRestituisceIlControlloEIlProgrammaFinisce)
{
    struct Caso {
        QString chiLancia;
        QString ritorno;  // what the menu prints for the hand-back
    };
    const std::vector<Caso> casi = {
        {QStringLiteral("ORVCONT"), QStringLiteral("LanciaPrg: ORVCONT | K2 | X=1")},
        {QString(), QStringLiteral("MostraMenu: Tutti")},
    };
    for (const Caso &c : casi) {
        // Labelled by the expected line, as the launcher is empty in the second case.
        const std::string caso = c.ritorno.toStdString();
        ProgrammaSulMenu p(QStringLiteral("frmCaricOrd"), c.chiLancia);
        AVVIA(p);
        p.invia({QStringLiteral("attiva"), QStringLiteral("--key"), QStringLiteral("K5")});
        ASSERT_TRUE(gfrmCaricOrd && gfrmCaricOrd->isVisible()) << caso;
        gfrmCaricOrd->close();
        EXPECT_TRUE(attendi([&] { return p.prg->finito(); })) << caso;
        EXPECT_TRUE(p.server.attendiRiga(QStringLiteral("Deregistra"))) << caso;
        // One snapshot, so that the positions compared below refer to the same list.
        const QStringList righe = p.server.righe();
        // Index of the first line containing the text, or -1. A missing hand-back would give -1
        // and pass the "less than" check, hence the separate check for at least 0. A missing
        // ChiudiKey fails by itself: with the hand-back at 2, 2 < -1 is false.
        const auto riga = [&righe](const QString &t) {
            for (int i = 0; i < righe.size(); ++i)
                if (righe.at(i).contains(t))
                    return i;
            return -1;
        };
        // Hand-back first, then the key reported closed, then the end of the registration.
        EXPECT_GE(riga(c.ritorno), 0) << caso;
        EXPECT_LT(riga(c.ritorno), riga(QStringLiteral("ChiudiKey: K5"))) << caso;
        EXPECT_LT(riga(QStringLiteral("ChiudiKey: K5")), riga(QStringLiteral("Deregistra"))) << caso;
        EXPECT_TRUE(p.prg->caricate().isEmpty()) << caso;
    }
}

}  // namespace
