// Values of every type cross the bus and come back as they were.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QObject>
#include <gtest/gtest.h>

#include "platform/menu/protocollo.h"
#include "support/server_menu_prova.h"

namespace {

// Sends values through a session bus to an object that hands them back, and compares what returns
// with what was sent. One connection exports the echo and a second one calls it, so a value is
// encoded and decoded on the way out and again on the way home, all on one thread. The other tests
// need no bus: one gives the decoder wire values it must refuse, the other indexes menu data where
// no element exists. Both expect a VbError.
class Eco : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "it.orvano.ProvaEco")
public slots:
    VarDBus Rimanda(const VarDBus &v) { return v; }
};

// The type is compared as well as the text, so a value that returns looking alike but under
// another type still counts as changed.
bool stessoValore(const Variant &a, const Variant &b)
{
    return a.type() == b.type() && a.debugText() == b.debugText();
}

TEST(FiloMenu, OgniTipoAttraversaIlBusEdEUguale)
{
    if (!ServerMenuDiProva::busDisponibile())
        GTEST_SKIP() << "nessun bus di sessione";
    // Qt D-Bus can marshal a custom type only once it is registered, so this comes before the echo
    // is exported and the first message is built.
    MenuDBus::registraTipi();
    Eco eco;
    QDBusConnection a = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("eco_a"));
    QDBusConnection b = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("eco_b"));
    ASSERT_TRUE(a.registerObject(QStringLiteral("/eco"), &eco, QDBusConnection::ExportAllSlots));

    const std::vector<std::pair<const char *, DatoMenu>> casi = {
        {"Empty", DatoMenu(Variant())},
        {"Null", DatoMenu(Variant::null())},
        {"Missing", DatoMenu()},
        {"Integer", DatoMenu(Variant(int16_t(-32768)))},
        {"Long", DatoMenu(Variant(int32_t(70000)))},
        {"Single", DatoMenu(Variant(1.5f))},
        {"Double", DatoMenu(Variant(1936.27))},
        {"Currency", DatoMenu(Variant(Currency::fromRaw(-123456789)))},
        {"Date", DatoMenu(Variant(VbDate::fromYmd(2024, 2, 29)))},
        {"String", DatoMenu(Variant(QStringLiteral("§ç~$!^ perché")))},
        {"True", DatoMenu(Variant(true))},
        {"False", DatoMenu(Variant(false))},
        {"Array", DatoMenu::vettore({Variant(int32_t(27)), Variant(QStringLiteral("Proc1")), Variant::null()})},
        {"EmptyArray", DatoMenu::vettore({})},
    };
    for (const auto &[nome, dato] : casi) {
        // The call is addressed to the unique bus name of the first connection, so no service name
        // has to be claimed. The interface text must match the one declared on the echo.
        QDBusMessage m = QDBusMessage::createMethodCall(a.baseService(), QStringLiteral("/eco"),
                                                        QStringLiteral("it.orvano.ProvaEco"), QStringLiteral("Rimanda"));
        m << QVariant::fromValue(MenuDBus::aDBus(dato));
        // The echo lives on this thread: the call goes out asynchronously while it answers.
        QDBusPendingCallWatcher attesa(b.asyncCall(m));
        QEventLoop loop;
        QObject::connect(&attesa, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // Bounds the wait: if no answer comes, the loop quits after five seconds and the check on
        // the reply type fails instead of the test hanging. The loop is the timer's context, so a
        // timer left from one value cannot fire into the loop of the next.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!attesa.isFinished())
            loop.exec();
        const QDBusMessage r = attesa.reply();
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << nome << ": " << r.errorMessage().toStdString();
        const DatoMenu torna = MenuDBus::daDBus(qdbus_cast<VarDBus>(r.arguments().value(0)));
        ASSERT_EQ(torna.isVettore(), dato.isVettore()) << nome;
        if (dato.isVettore()) {
            // This has to stop the test on a mismatch, since the loop below indexes both arrays by
            // the length of the one sent.
            ASSERT_EQ(torna.conta(), dato.conta()) << nome;
            for (qsizetype i = 0; i < dato.conta(); ++i)
                EXPECT_TRUE(stessoValore(torna[i], dato[i])) << nome << "[" << i << "]";
        } else {
            EXPECT_TRUE(stessoValore(torna.valore(), dato.valore()))
                << nome << ": " << torna.valore().debugText().toStdString();
        }
    }
    a.unregisterObject(QStringLiteral("/eco"));
    QDBusConnection::disconnectFromBus(QStringLiteral("eco_a"));
    QDBusConnection::disconnectFromBus(QStringLiteral("eco_b"));
}

TEST(FiloMenu, ValoreMalformatoEErrore13)
{
    VarDBus v;
    v.tipo = static_cast<int16_t>(VarType::Long);
    v.valore = QDBusVariant(QVariant(QStringLiteral("non un numero")));
    try {
        MenuDBus::daDBus(v);
        FAIL() << "nessun errore";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), ErrNum::TypeMismatch);
    }
    v.tipo = 99;
    EXPECT_THROW(MenuDBus::daDBus(v), VbError);
}

TEST(DatoMenu, ElementiFuoriDalVettoreENonVettore)
{
    const DatoMenu d = DatoMenu::vettore({Variant(int32_t(1))});
    try {
        d[1];
        FAIL();
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), ErrNum::SubscriptOutOfRange);
    }
    try {
        // A single value is not taken as an array of one: even index 0 is a type mismatch, while
        // index 1 on the one-element array above is out of range.
        DatoMenu(Variant(int32_t(1)))[0];
        FAIL();
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), ErrNum::TypeMismatch);
    }
}

}  // namespace

#include "filo_test.moc"
