// Parameters, personal settings and every menu command over the real stand-in menu server.
#include <QDBusConnection>
#include <gtest/gtest.h>

#include "finestre_finte.h"
#include "platform/menu/menu_client_dbus.h"
#include "programma/globals.h"
#include "startup/menu_comandi.h"
#include "programma/parametri_azienda.h"
#include "support/scripted_messages.h"
#include "support/server_menu_prova.h"
#include "support/stampa_qt.h"

namespace {

const char *IniDitta = R"([Menu]
Id=MENU01
Utente=mario
Data=15/03/2024
NomeProgramma=ORVORDINI

[Parametri]
DescAzie=Azienda Demo S.r.l.
Mag.NumDecQta=2
Ditta.Moneta=Euro
Ditta.CodLira=L.
ColBackGotFocus=65280

[Personal.mario]
Tutti.Massimizzato=orvcont,ORVORDINI
Tutti.ArrotIvaEuro=S
EvasionePrev.CreaNotaAcq=N

[Lancio]
Finestra=frmCaricOrd
ChiLancia=ORVCONT
KeySecLancia=K2
ParamLancia=X=1
)";

// Runs the program's command object against a menu server reached over the session bus, with
// recording windows and messages in place of real ones.
class MenuVero : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves out the test body but not TearDown, which therefore has to work
        // with no server and no command object.
        if (!ServerMenuDiProva::busDisponibile())
            GTEST_SKIP() << "nessun bus di sessione";
        AzzeraGlobaliAvvio();
        server = std::make_unique<ServerMenuDiProva>(QString::fromUtf8(IniDitta));
        ASSERT_TRUE(server->pronto()) << server->errore().toStdString();
        // The client needs the service name of a running server, so the server comes first. The
        // command object keeps a plain pointer to finestre and must be gone before the fixture is
        // destroyed.
        goMenuComandi = std::make_unique<scMenuComandiClie>(
            std::make_unique<MenuClientDBus>(QDBusConnection::sessionBus(), server->servizio()), &finestre);
        // The global client is only a pointer into goMenuComandi, which stays the owner.
        impostaMenuClient(&goMenuComandi->ogMenuClient());
        menuClient().Registra(QStringLiteral("MENU01"), QStringLiteral("ORV"), QStringLiteral("K1"));
    }
    void TearDown() override
    {
        // The pointer is cleared before its owner is destroyed, otherwise menuClient() would refer
        // to a dead object.
        impostaMenuClient(nullptr);
        goMenuComandi.reset();
        serviziParametri() = ServiziParametri();
        AzzeraGlobaliAvvio();
    }

    std::unique_ptr<ServerMenuDiProva> server;
    FinestreFinte finestre;
    ScriptedMessages messaggi;
};

TEST_F(MenuVero, ParametriDellaDittaEImpostazioniPersonali)
{
    ServiziParametri &s = serviziParametri();
    s.leggiMoneta = [](const QString &, int16_t &gest, int16_t &dec) { gest = dec = 2; };
    s.creaConnOdbc = [](const QString &, const QString &, const QString &) {};
    s.leggiIni = [](const QString &, const QString &, const QString &predefinito) { return predefinito; };
    s.impostaAiutoSupp = [](MenuClient &) {};
    LeggiParAzie();
    EXPECT_EQ(gtDataMenu, VbDate::fromYmd(2024, 3, 15));
    EXPECT_EQ(gsDescAzie, QStringLiteral("Azienda Demo S.r.l."));
    EXPECT_EQ(giNumDecQta, 2);
    EXPECT_EQ(gsCodEuro, QStringLiteral("Euro"));       // not set: the default
    EXPECT_EQ(gsCambioLiraEuro, QStringLiteral("1936,27"));
    EXPECT_EQ(glColBackGotFocus, 65280);
    // "2" because ORVORDINI, the program name in the [Menu] section, is an entry of
    // Tutti.Massimizzato.
    EXPECT_EQ(gsStatoFinestra, QStringLiteral("2"));
    EXPECT_EQ(gsArrotIvaEuro, QStringLiteral("S"));      // stored
    EXPECT_EQ(gsDecodHelpAbil, QStringLiteral("N"));     // not stored: the default

    Variant grezzo;
    EXPECT_EQ(LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("DataMinima"), Variant(QStringLiteral("01/01/1900")),
                            &grezzo)
                  .text(),
              QStringLiteral("01/01/1900"));
    // The raw result keeps the marker for "not stored" even when a default is returned, so a
    // caller can tell a default from a stored value that happens to be equal. Without a default
    // the marker itself is returned, as the next check shows.
    EXPECT_EQ(grezzo.text(), QStringLiteral("§ç~$!^"));
    EXPECT_EQ(LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("DataMinima")).text(), QStringLiteral("§ç~$!^"));
    // Nothing is stored under "EvasionePre", so the second pair is tried. Its stored "N" wins over
    // the default "S".
    EXPECT_EQ(LeggiPersonal(QStringLiteral("EvasionePre"), QStringLiteral("CreaNotaAcq"), Variant(QStringLiteral("S")),
                            nullptr, Variant(QStringLiteral("EvasionePrev")), Variant(QStringLiteral("CreaNotaAcq")))
                  .text(),
              QStringLiteral("N"));
}

TEST_F(MenuVero, OgniComandoRispondeAlMenu)
{
    gsLanciaKeyPrim = QStringLiteral("ORVART");
    gsLanciaKeySec = QStringLiteral("A001");
    // After the close command one window is still loaded, and the expected reply to "fine" is "No
    // Chiudi".
    finestre.allaChiusura = [](FinestreFinte &f) { f.caricate = {QStringLiteral("frmPrincipale")}; };
    // The thousands separator is the opposite of the decimal one: with a decimal comma, 1234 is
    // shown as "1.234".
    const QString migliaia = separatoreDecimale() == QLatin1Char(',') ? QStringLiteral(".") : QStringLiteral(",");
    struct Caso {
        QStringList argomenti;
        QString risposta;
        QString chiamata;  // what the windows were asked, if anything
        QString messaggio; // what the message window showed, if anything
    };
    const QString p = QStringLiteral("--param");
    // "attiva" names no window, so it opens the Finestra of [Lancio] with True as second value;
    // "passaa" opens the window in its --param with False. Both join their own --key to the
    // ChiLancia, KeySecLancia and ParamLancia of [Lancio], while "ritornoa" leaves all four empty.
    // In the two FE commands the last --param is the count shown in the message.
    const std::vector<Caso> casi = {
        {{QStringLiteral("fine")}, QStringLiteral("No Chiudi"), QStringLiteral("ChiudiTutteFrm"), {}},
        {{QStringLiteral("esiste")}, Variant(true).toString(), {}, {}},
        {{QStringLiteral("ritornoa"), p, QStringLiteral("frmcaricord")}, {},
         QStringLiteral("ApriFrmDaNome(frmcaricord|False||||)"), {}},
        {{QStringLiteral("attiva"), QStringLiteral("--key"), QStringLiteral("K5")}, {},
         QStringLiteral("ApriFrmDaNome(frmCaricOrd|True|K5|ORVCONT|K2|X=1)"), {}},
        {{QStringLiteral("preppassaa")}, {}, QStringLiteral("PassaA(frmPrincipale);PassaA(frmCaricOrd)"), {}},
        {{QStringLiteral("passaa"), QStringLiteral("--key"), QStringLiteral("K6"), p, QStringLiteral("frmRicalcAcq")},
         {}, QStringLiteral("ApriFrmDaNome(frmRicalcAcq|False|K6|ORVCONT|K2|X=1)"), {}},
        {{QStringLiteral("keyprgprim")}, QStringLiteral("ORVART"), {}, {}},
        {{QStringLiteral("keyprgsec")}, QStringLiteral("A001"), {}, {}},
        {{QStringLiteral("paramprgclie")}, QStringLiteral("$Default$"), {}, {}},
        {{QStringLiteral("comandoprgclie")}, {}, {}, {}},
        {{QStringLiteral("FEInvio"), p, QStringLiteral("0"), p, QStringLiteral("0"), p, QStringLiteral("0"), p,
          QString(), p, QStringLiteral("0"), p, QStringLiteral("0"), p, QStringLiteral("1234")},
         {}, {}, QStringLiteral("Inviate 1") + migliaia + QStringLiteral("234 fatture")},
        {{QStringLiteral("FEAttesa"), p, QStringLiteral("0"), p, QStringLiteral("0"), p, QStringLiteral("0"), p,
          QStringLiteral("3")},
         {}, {}, QStringLiteral("Ci sono 3 fatture in attesa")},
    };
    for (const Caso &c : casi) {
        // Each case starts from the same two loaded windows and empty records, because "fine"
        // changes the window list and the checks compare everything recorded.
        finestre.chiamate.clear();
        finestre.caricate = {QStringLiteral("frmPrincipale"), QStringLiteral("frmCaricOrd")};
        messaggi.azzera();
        const auto e = server->invia(QStringList{QStringLiteral("--send")} + c.argomenti);
        const std::string nome = c.argomenti.first().toStdString();
        EXPECT_EQ(e.codice, 0) << nome << ": " << e.err.toStdString();
        EXPECT_EQ(e.out, c.risposta) << nome;
        EXPECT_EQ(finestre.chiamate.join(';'), c.chiamata) << nome;
        EXPECT_EQ(messaggi.testi().join(';'), c.messaggio) << nome;
    }
    // The "attiva" case with key K5 must also have reached the server as an activation. The line
    // is waited for, since it comes from the server's side.
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("AttivaKey: K5")));
}

}  // namespace
