// A Ctrl key pressed in a work window reaches the stand-in menu server over the session bus,
// and the menu's answers act on the window.
#include <QDBusConnection>

#include "ambiente_finestre.h"
#include "finestra_prova.h"
#include "platform/ui/codici_tasti.h"
#include "platform/menu/menu_client_dbus.h"
#include "support/server_menu_prova.h"

namespace {
// The numbers under [TastiCtrl] are key codes: 75 is K and 76 is L. The leading N of the first
// answer marks a text for the field and is not part of it, so Ctrl+K puts ART001 there.
const char *IniMenu = R"([Menu]
Id=MENU01
Utente=mario

[TastiCtrl]
75=NART001
76=1
)";
}  // namespace

class TastiMenuVero : public AmbienteFinestre {
protected:
    // When there is no session bus the skip leaves both pointers null; googletest still calls
    // TearDown, which resets them without harm.
    void SetUp() override
    {
        AmbienteFinestre::SetUp();
        if (!ServerMenuDiProva::busDisponibile())
            GTEST_SKIP() << "nessun bus di sessione";
        server = std::make_unique<ServerMenuDiProva>(QString::fromUtf8(IniMenu));
        ASSERT_TRUE(server->pronto()) << server->errore().toStdString();
        client = std::make_unique<MenuClientDBus>(QDBusConnection::sessionBus(), server->servizio());
        impostaMenuClient(client.get());
        menuClient().Registra(QStringLiteral("MENU01"), QStringLiteral("ORV"), QStringLiteral("K1"));
    }
    void TearDown() override
    {
        // The global hook holds a raw pointer to an object this fixture owns, so it is cleared
        // before the client is destroyed. The server, whose service name the client was built
        // with, goes last.
        impostaMenuClient(nullptr);
        client.reset();
        server.reset();
        AmbienteFinestre::TearDown();
    }
    std::unique_ptr<ServerMenuDiProva> server;
    std::unique_ptr<MenuClientDBus> client;
};

TEST_F(TastiMenuVero, TastoCtrlAlMenuDiProva)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    f.codice->setText(QStringLiteral("vecchio"));

    QTest::keyClick(f.codice, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(f.codice->text(), QStringLiteral("ART001")) << "the menu's text goes into the field";
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("TastiCtrl [Tutti]: 75 -> NART001")));

    QTest::keyClick(f.codice, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("TastiCtrl [Tutti]: 76 -> 1")));
    EXPECT_EQ(f.codice->text(), QStringLiteral("ART001"));

    // 65 + 11 = 76, the code of L, passed straight to GestTasti to see its return value and the
    // code it sets to 0.
    int codice = Tasti::LetteraA + 11, shift = Tasti::Ctrl;
    EXPECT_EQ(GestTasti(codice, shift, &f), 1) << "answer 1: the menu acted on the key";
    EXPECT_EQ(codice, 0);
    // 77 has no entry in the menu's settings.
    codice = Tasti::LetteraA + 12;
    EXPECT_EQ(GestTasti(codice, shift, &f), 0) << "a key the menu does not know goes on";
}
