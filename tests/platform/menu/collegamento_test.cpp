// The menu client against the real stand-in server, each in its own process on the session bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/menu/menu_client_dbus.h"
#include "support/server_menu_prova.h"

namespace {

// Feeds the server process. Some entries exist for a single check: Fat.Onlus and
// Tutti.ArrotIvaEuro are stored empty to differ from keys that are absent, DataMinima belongs to
// luigi so that mario must not see it, and SqlPwd holds the text that must not turn up in the
// server's output.
const char *IniProva = R"(; menu of the tests
[Menu]
Id=MENU01
Utente=mario
Data=15/03/2024
NomeProgramma=ORVORDINI
FileIni=/opt/orvano/orvano.ini

[Parametri]
Ditta.Moneta=Lire
Mag.NumDecQta=3
DescAzie=Azienda Demo S.r.l.
Fat.Onlus=
SqlPwd=segreta

[Personal.mario]
Tutti.Massimizzato=ORVORDINI,ALTRO
Tutti.ArrotIvaEuro=
EvasionePrev.CreaNotaAcq=N

[Personal.luigi]
Tutti.DataMinima=01/01/2000

[Lancio]
Finestra=frmCaricOrd
Help=/opt/orvano/aiuto.html
SolaLettura=S
ChiLancia=ORVCONT
KeySecLancia=K2
ParamLancia=X=1
TipoForm=2

[TastiCtrl]
65=Apri
)";

// One command as the handler saw it. The flag is worked out inside the handler, since the thread
// can't be told afterwards.
struct Ricevuto {
    QString idMenu, keySec, com;
    DatoMenu param;
    bool sulThreadPrincipale = false;
};

// Each test gets its own server process and an empty list of received commands. The clients are
// locals of the test bodies, so they go away before the fixture; that matters because their
// handler captures this.
class CollegamentoMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a machine without a session
        // bus reports a skip and not a failure.
        if (!ServerMenuDiProva::busDisponibile())
            GTEST_SKIP() << "nessun bus di sessione";
        server = std::make_unique<ServerMenuDiProva>(QString::fromUtf8(IniProva));
        // A fatal failure here stops the body too, so the tests may use server without checking
        // it.
        ASSERT_TRUE(server->pronto()) << server->errore().toStdString();
    }

    // A client that records every command and answers what rispondi() gives.
    std::unique_ptr<MenuClientDBus> clientRegistrato()
    {
        auto c = std::make_unique<MenuClientDBus>(QDBusConnection::sessionBus(), server->servizio());
        // The handler is in place before Registra, since the server may send a command as soon as
        // it knows the program.
        c->impostaGestoreComandi([this](const QString &idMenu, const QString &keySec, const QString &com,
                                        const DatoMenu &param, Variant &rit) {
            // Recorded before the answer is computed, so a command whose answer throws still
            // counts, and an outer command comes before one that arrives while it is being
            // answered.
            ricevuti.push_back({idMenu, keySec, com, param, QThread::currentThread() == qApp->thread()});
            rit = rispondi ? rispondi(com, param) : Variant(QString());
        });
        // The last two arguments reach the server's log joined by a blank, as "P=ORV 27 X".
        c->Registra(QStringLiteral("MENU01"), QStringLiteral("ORV"), QStringLiteral("27 X"));
        return c;
    }

    std::unique_ptr<ServerMenuDiProva> server;
    std::vector<Ricevuto> ricevuti;
    // Looked up when a command arrives, so a test may set it after the client is registered. While
    // it is empty, commands are answered with an empty string.
    std::function<Variant(const QString &, const DatoMenu &)> rispondi;
};

TEST_F(CollegamentoMenu, RegistraELeggeIValoriDelMenu)
{
    auto c = clientRegistrato();
    // The line is printed by another process and may arrive later than the reply to the call, so
    // it is waited for and not just looked up.
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("Registra: M=MENU01 P=ORV 27 X")));
    EXPECT_EQ(c->Utente(), QStringLiteral("mario"));
    EXPECT_EQ(c->NomeProgramma(), QStringLiteral("ORVORDINI"));
    EXPECT_EQ(c->FileIni(), QStringLiteral("/opt/orvano/orvano.ini"));
    EXPECT_EQ(c->DataMenu(), VbDate::fromYmd(2024, 3, 15));
    const DatiLancioMenu dl = c->DatiLancio();
    EXPECT_TRUE(dl.osParam.contains(QStringLiteral("frmCaricOrd"))) << dl.osParam.toStdString();
    EXPECT_EQ(dl.osChiLancia, QStringLiteral("ORVCONT"));
    EXPECT_EQ(dl.osKeySecLancia, QStringLiteral("K2"));
    EXPECT_EQ(dl.osParamLancia, QStringLiteral("X=1"));
    EXPECT_EQ(dl.osTipoForm, QStringLiteral("2"));
    c->Deregistra();
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("Deregistra")));
}

TEST_F(CollegamentoMenu, ParametriEImpostazioniPersonali)
{
    auto c = clientRegistrato();
    struct Caso {
        const char *chiave;
        Variant predefinito;
        QString atteso;
    };
    const Caso casi[] = {
        {"Ditta.Moneta", Variant(QString()), QStringLiteral("Lire")},
        {"ditta.moneta", Variant(QString()), QStringLiteral("Lire")},  // keys without regard to case
        {"DescAzie", Variant(QString()), QStringLiteral("Azienda Demo S.r.l.")},
        {"Fat.Onlus", Variant(QStringLiteral("x")), QString()},         // stored empty: not the default
        {"Mag.GesTaglie", Variant(QString()), QString()},               // not set: the default
        {"Mag.GesTaglie", Variant(QStringLiteral("N")), QStringLiteral("N")},
        {"VersMenu", Variant(QString()), QStringLiteral("1.07")},
        {"Personal.Tutti.§Massimizzato", Variant(QString()), QStringLiteral("ORVORDINI,ALTRO")},
        {"Personal.EvasionePrev.§CreaNotaAcq", Variant(QString()), QStringLiteral("N")},
        {"Personal.Tutti.§ArrotIvaEuro", Variant(QString()), QString()},              // stored empty
        {"Personal.Tutti.§DataMinima", Variant(QString()), QStringLiteral("§ç~$!^")},  // another user's
        {"Personal.Help.§HlpSpost", Variant(QStringLiteral("x")), QStringLiteral("§ç~$!^")},
    };
    // Ordinary keys fall back to the given default when absent. Personal keys don't: an absent
    // one, or one that belongs to another user, gives a fixed marker text even where the default
    // is "x", which keeps it apart from a value stored empty. VersMenu isn't in the ini, so the
    // server supplies it itself.
    for (const Caso &k : casi) {
        const Variant v = c->LeggiParam(QString::fromUtf8(k.chiave), k.predefinito);
        EXPECT_EQ(v.type(), VarType::String) << k.chiave;
        EXPECT_EQ(v.text(), k.atteso) << k.chiave;
    }
    // A default of another type comes back as it was given.
    const Variant n = c->LeggiParam(QStringLiteral("Non.Esiste"), Variant(int32_t(5)));
    // Stored values come back as strings, but a default keeps its type: the Long 5 isn't turned
    // into "5".
    EXPECT_EQ(n.type(), VarType::Long);
    EXPECT_EQ(n.toLong(), 5);
    // Parameter reads are never printed (the SQL password is one of them).
    c->LeggiParam(QStringLiteral("SqlPwd"));
    // The line isn't expected, so the result is ignored: the call serves as a short pause that
    // lets late output arrive before the lines are searched.
    server->attendiRiga(QStringLiteral("segreta"), 200);
    for (const QString &r : server->righe())
        EXPECT_FALSE(r.contains(QStringLiteral("segreta"))) << r.toStdString();
}

TEST_F(CollegamentoMenu, MessaggiEPassaggiSonoStampati)
{
    auto c = clientRegistrato();
    // The value isn't known beforehand; it is kept to be passed to AddSeg and to build the
    // expected line below.
    const QString proc = c->MsgMenu(QStringLiteral("PrepProcCorr"), QStringLiteral("Tutti"));
    EXPECT_FALSE(proc.isEmpty());
    // The two values travel as one array, and the server answers with the second of them.
    EXPECT_EQ(c->MsgMenu(QStringLiteral("AddSeg"), QStringLiteral("Tutti"),
                         DatoMenu::vettore({Variant(int32_t(27)), Variant(proc)})),
              proc);
    // The line break in the text is printed as a visible \n, which keeps the message on a single
    // line of output, the unit that attendiRiga looks for.
    EXPECT_EQ(c->MsgMenu(QStringLiteral("MsgBox"), QStringLiteral("Tutti"),
                         DatoMenu(QStringLiteral("frmCaricOrd\r\nErrore(13): Type mismatch"))),
              QString());
    // 65 is looked up in the [TastiCtrl] section of the ini, where it maps to Apri.
    EXPECT_EQ(c->MsgMenu(QStringLiteral("TastiCtrl"), QStringLiteral("Tutti"), DatoMenu(Variant(int32_t(65)))),
              QStringLiteral("Apri"));
    c->LanciaPrg(QStringLiteral("ORVCONT"), QStringLiteral("K2"), QStringLiteral("X=1"));
    c->PassaAFrm(QStringLiteral("Caricamento Ordini"), QStringLiteral("frmCaricOrd"), QStringLiteral("K1"));
    c->ChiudiKey(QStringLiteral("K1"));
    c->AttivaKey(QStringLiteral("K1"));
    c->MostraMenu(QStringLiteral("Tutti"));

    // The single arg(proc) fills both places marked %1 in the first text.
    const QStringList attese = {
        QStringLiteral("AddSeg [Tutti]: (27, %1) -> %1").arg(proc),
        QStringLiteral("MsgBox [Tutti]: frmCaricOrd\\nErrore(13): Type mismatch"),
        QStringLiteral("TastiCtrl [Tutti]: 65 -> Apri"),
        QStringLiteral("LanciaPrg: ORVCONT | K2 | X=1"),
        QStringLiteral("PassaAFrm: Caricamento Ordini | frmCaricOrd | K1"),
        QStringLiteral("ChiudiKey: K1"),
        QStringLiteral("AttivaKey: K1"),
        QStringLiteral("MostraMenu: Tutti"),
    };
    for (const QString &r : attese)
        EXPECT_TRUE(server->attendiRiga(r)) << r.toStdString() << "\n" << server->righe().join('\n').toStdString();
}

TEST_F(CollegamentoMenu, IComandiArrivanoSulThreadDelleFinestreEIlMenuLeggeLaRisposta)
{
    auto c = clientRegistrato();
    // A Boolean for one command and a string for the others, so that both types make the trip back
    // to the menu.
    rispondi = [](const QString &com, const DatoMenu &) {
        return com == QLatin1String("esiste") ? Variant(true) : Variant(QStringLiteral("fatto ") + com);
    };
    // The handler has to run on this same thread, so invia must let events through while it waits;
    // a plain blocking wait would leave the command unanswered.
    auto e = server->invia({QStringLiteral("--send"), QStringLiteral("passaa"), QStringLiteral("--key"),
                            QStringLiteral("K7"), QStringLiteral("--param"), QStringLiteral("frmRicalcAcq")});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_EQ(e.out, QStringLiteral("fatto passaa"));
    ASSERT_EQ(ricevuti.size(), 1u);
    EXPECT_EQ(ricevuti[0].idMenu, QStringLiteral("MENU01"));
    EXPECT_EQ(ricevuti[0].keySec, QStringLiteral("K7"));
    // A single --param arrives as a plain value, not as an array of one.
    EXPECT_EQ(ricevuti[0].param.valore().text(), QStringLiteral("frmRicalcAcq"));
    EXPECT_TRUE(ricevuti[0].sulThreadPrincipale);

    // Several values make an array; whole numbers travel as numbers.
    e = server->invia({QStringLiteral("--send"), QStringLiteral("FEInvio"), QStringLiteral("--param"),
                       QStringLiteral("a"), QStringLiteral("--param"), QStringLiteral("1234")});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    ASSERT_EQ(ricevuti.size(), 2u);
    ASSERT_TRUE(ricevuti[1].param.isVettore());
    // The command line holds just text, so the sender turned 1234 into a number; "a" beside it
    // doesn't stop the conversion.
    EXPECT_EQ(ricevuti[1].param[1].type(), VarType::Long);
    EXPECT_EQ(ricevuti[1].param[1].toLong(), 1234);

    e = server->invia({QStringLiteral("--send"), QStringLiteral("esiste")});
    EXPECT_EQ(e.out, Variant(true).toString());
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("Comando esiste: risposta")));
}

TEST_F(CollegamentoMenu, UnErroreDelComandoArrivaAlMenuComeErrore)
{
    auto c = clientRegistrato();
    // The return type is spelled out because the body only throws: it would otherwise be deduced
    // as void and wouldn't fit a function returning Variant.
    rispondi = [](const QString &, const DatoMenu &) -> Variant {
        throw VbError(ErrNum::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    };
    const auto e = server->invia({QStringLiteral("--send"), QStringLiteral("FEAttesa")});
    // The exception doesn't reach this test as a C++ error. It travels back as an error reply, and
    // the sending command ends with code 1 and prints the number and description, here 9.
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("9: Subscript out of range"))) << e.err.toStdString();
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("Comando FEAttesa: errore")));
}

TEST_F(CollegamentoMenu, UnComandoArrivaAncheDentroUnCicloAnnidato)
{
    auto c = clientRegistrato();
    bool esisteArrivato = false;
    ServerMenuDiProva::Esito secondo;
    rispondi = [&](const QString &com, const DatoMenu &) -> Variant {
        // The inner command is answered here without sending another; without this branch each
        // command would start a new one.
        if (com == QLatin1String("esiste")) {
            esisteArrivato = true;
            return Variant(true);
        }
        // A modal window of the program runs its own event loop; the menu sends a second
        // command meanwhile, and it is answered from inside that loop.
        secondo = server->invia({QStringLiteral("--send"), QStringLiteral("esiste")});
        QEventLoop modale;
        QTimer::singleShot(0, &modale, &QEventLoop::quit);
        modale.exec();
        return Variant(esisteArrivato ? QStringLiteral("visto") : QStringLiteral("mancato"));
    };
    const auto e = server->invia({QStringLiteral("--send"), QStringLiteral("FEInvio")});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_EQ(e.out, QStringLiteral("visto"));
    EXPECT_EQ(secondo.codice, 0) << secondo.err.toStdString();
    EXPECT_EQ(secondo.out, Variant(true).toString());
    // The outer command was recorded first, so index 1 is the nested one.
    ASSERT_EQ(ricevuti.size(), 2u);
    EXPECT_TRUE(ricevuti[1].sulThreadPrincipale);
}

TEST_F(CollegamentoMenu, UnComandoDaUnAltroMittenteERifiutato)
{
    auto c = clientRegistrato();
    // The unique name the bus gave to this process's default connection, the one the client was
    // created on, so the message can be addressed to the program directly.
    const QString programma = QDBusConnection::sessionBus().baseService();
    // A second connection of the same process has its own unique name on the bus, so the program
    // sees a sender different from the menu it registered with.
    QDBusConnection intruso = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruso"));
    ASSERT_TRUE(intruso.isConnected());
    QDBusMessage m = QDBusMessage::createMethodCall(programma, QString::fromLatin1(MenuDBus::PercorsoProgramma),
                                                    QString::fromLatin1(MenuDBus::InterfacciaProgramma),
                                                    QStringLiteral("EseguiComando"));
    m << QStringLiteral("MENU01") << QString() << QStringLiteral("fine")
      << QVariant::fromValue(MenuDBus::aDBus(DatoMenu()));
    // The call must be answered by this thread, so it goes out asynchronously.
    QDBusPendingCall attesa = intruso.asyncCall(m);
    // This thread both sends the call and has to answer it, so events are pumped until the reply
    // is in. With up to 10 ms of events and 2 ms of sleep a round, 500 rounds give up after
    // roughly 1 to 6 seconds.
    for (int i = 0; i < 500 && !attesa.isFinished(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    ASSERT_TRUE(attesa.isFinished());
    EXPECT_TRUE(attesa.isError());
    EXPECT_EQ(attesa.error().type(), QDBusError::AccessDenied) << attesa.error().message().toStdString();
    // The refusal comes before the handler: the program's own code doesn't get to see the command.
    EXPECT_TRUE(ricevuti.empty());
    // Qt keeps a named connection open until it is removed by name, even after the object here is
    // gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("intruso"));

    // The menu itself is still heard.
    const auto e = server->invia({QStringLiteral("--send"), QStringLiteral("esiste")});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    // One entry: the menu's command was recorded and the refused one left no trace.
    EXPECT_EQ(ricevuti.size(), 1u);
}

TEST_F(CollegamentoMenu, QuandoIlMenuSeNeVaLeChiamateDannoErrore462)
{
    auto c = clientRegistrato();
    // The process ends while the client is still registered, with no word to the client
    // beforehand.
    server->termina();
    struct Caso {
        const char *nome;
        std::function<void()> chiamata;
    };
    const Caso casi[] = {
        {"LeggiParam", [&] { c->LeggiParam(QStringLiteral("Ditta.Moneta")); }},
        {"MsgMenu", [&] { c->MsgMenu(QStringLiteral("MsgBox"), QStringLiteral("Tutti"), DatoMenu(QStringLiteral("x"))); }},
        {"MostraMenu", [&] { c->MostraMenu(QStringLiteral("Tutti")); }},
        {"Deregistra", [&] { c->Deregistra(); }},
    };
    // Each call is tried on its own, so a failure in one doesn't hide the others. Deregistra is in
    // the list too: a program that closes after its menu has gone must expect the error there as
    // well.
    for (const Caso &k : casi) {
        try {
            k.chiamata();
            ADD_FAILURE() << k.nome << ": nessun errore";
        } catch (const VbError &e) {
            EXPECT_EQ(e.numero(), ErrMenu::MenuNonDisponibile) << k.nome << ": " << e.descrizione().toStdString();
        }
    }
}

TEST_F(CollegamentoMenu, UnServerNuovoSottoLoStessoNomeNonEQuelloDelProgramma)
{
    auto c = clientRegistrato();
    // Ended before the other starts, because a bus name has one owner at a time.
    server->termina();
    ServerMenuDiProva altro(QString::fromUtf8(IniProva));
    ASSERT_TRUE(altro.pronto());
    // The client stays with the server it registered with: the newcomer is another menu.
    EXPECT_THROW(c->Utente(), VbError);
}

TEST_F(CollegamentoMenu, UnProgrammaCheLasciaIlBusVieneTolto)
{
    {
        // A connection of its own, so that dropping it later doesn't touch the default session
        // connection used by the rest of the process.
        MenuClientDBus c(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("uscente")),
                         server->servizio());
        c.Registra(QStringLiteral("MENU01"), QStringLiteral("ORV"), QString());
        EXPECT_TRUE(server->attendiRiga(QStringLiteral("Registra: M=MENU01")));
    }
    // Deregistra isn't called, so the server has to notice by itself that the program has left the
    // bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("uscente"));
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("Programma uscito dal bus")));
    // The server answers this one itself: it has dropped the program, so there is nobody to pass
    // the command to and the sender ends with code 1.
    const auto e = server->invia({QStringLiteral("--send"), QStringLiteral("esiste")});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Nessun programma registrato"))) << e.err.toStdString();
}

// A plain TEST without the fixture, as no server may be running for it; it therefore checks for
// the bus itself.
TEST(ClientMenu, SenzaMenuInEsecuzioneIlClientNonNasce)
{
    if (!ServerMenuDiProva::busDisponibile())
        GTEST_SKIP() << "nessun bus di sessione";
    try {
        // The constructor itself throws when nobody owns the service name, with a number of its
        // own, distinct from the one given when a menu disappears later.
        MenuClientDBus c(QDBusConnection::sessionBus(), QStringLiteral("it.orvano.Prova.NessunoQui"));
        FAIL() << "creato senza menu";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), ErrMenu::ClientNonCreato);
    }
}

}  // namespace

#include <QFile>
#include <QTemporaryDir>

#include "platform/switches.h"

namespace {

// A small shell script stands in for the launched program and writes down what it was given. The
// test waits for it to end, reads its files, then connects a client to the same server to read the
// launch data.
TEST(ServerMenu, LanciaIlProgrammaConLaSuaRigaDiComandoEIDatiDiLancio)
{
    if (!ServerMenuDiProva::busDisponibile())
        GTEST_SKIP() << "nessun bus di sessione";
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("programma.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The arguments are written one to a line under a temporary name and renamed last, so
        // argomenti.txt appears complete and after servizio.txt.
        f.write("#!/bin/sh\n"
                "d=$(dirname \"$0\")\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/argomenti.tmp\"\n"
                "printf '%s\\n' \"$ORVANO_MENU_SERVIZIO\" > \"$d/servizio.txt\"\n"
                "mv \"$d/argomenti.tmp\" \"$d/argomenti.txt\"\n");
        // Closed before the launch: Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        // Started directly as a program, the script needs the execute permission for its first
        // line to take effect.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString ini = QStringLiteral("[Menu]\nId=MENU07\n[Lancio]\nProgramma=%1\nParametro=ORV01 ORDVEN\n"
                                       "Finestra=frmCaricOrd\nFileIniSuite=/etc/orvano.ini\n"
                                       "Help=/opt/orvano/aiuto ordini.html\nSolaLettura=S\n")
                            .arg(script);
    ServerMenuDiProva server(ini, {QStringLiteral("--launch")});
    ASSERT_TRUE(server.pronto()) << server.errore().toStdString();
    // Exit code 0 is awaited before the files are read, so both are complete by then.
    ASSERT_TRUE(server.attendiRiga(QStringLiteral("Programma terminato (0)")))
        << server.righe().join('\n').toStdString();

    QFile argomenti(dir.filePath(QStringLiteral("argomenti.txt")));
    ASSERT_TRUE(argomenti.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(argomenti.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Joined again into the single line that leggiSwitch reads. "ORV01 ORDVEN" contains a blank
    // and must still come back whole under P, without being cut at the first word.
    const QString riga = rigaComando(args);
    EXPECT_EQ(leggiSwitch(riga, QStringLiteral("M")), QStringLiteral("MENU07")) << riga.toStdString();
    EXPECT_EQ(leggiSwitch(riga, QStringLiteral("P")), QStringLiteral("ORV01 ORDVEN")) << riga.toStdString();
    EXPECT_EQ(leggiSwitch(riga, QStringLiteral("F")), QStringLiteral("frmCaricOrd")) << riga.toStdString();
    EXPECT_EQ(leggiSwitch(riga, QStringLiteral("I")), QStringLiteral("/etc/orvano.ini")) << riga.toStdString();

    QFile servizio(dir.filePath(QStringLiteral("servizio.txt")));
    ASSERT_TRUE(servizio.open(QIODevice::ReadOnly));
    // The variable ORVANO_MENU_SERVIZIO tells the launched program which menu to contact; trimmed
    // removes the line end added by printf.
    EXPECT_EQ(QString::fromUtf8(servizio.readAll()).trimmed(), server.servizio());

    // The launch data carry the window, the help file (with its blank) and the read-only flag.
    MenuClientDBus c(QDBusConnection::sessionBus(), server.servizio());
    // Read without calling Registra, so the launch data don't depend on the program being
    // registered.
    const QString osParam = c.DatiLancio().osParam;
    EXPECT_EQ(leggiSwitch(osParam, QStringLiteral("F")), QStringLiteral("frmCaricOrd")) << osParam.toStdString();
    EXPECT_EQ(leggiSwitch(osParam, QStringLiteral("H")), QStringLiteral("/opt/orvano/aiuto ordini.html"));
    EXPECT_FALSE(leggiSwitch(osParam, QStringLiteral("RO")).isEmpty()) << osParam.toStdString();
}

}  // namespace
