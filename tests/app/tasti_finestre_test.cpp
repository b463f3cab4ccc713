// The keyboard in every window of the program, opened as the program opens them and with no
// window manager: every access key pressed with the focus on each kind of control the window has
// (a text field, the file list, a grid, an option, a button) presses the button whose caption
// underlines the letter, and a letter two buttons share only moves the focus between them; the
// window takes the keys again after any sequence of messages, questions, input boxes and
// lookups; the lookup opens again where it opened before.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/programma_prova.h"
#include "common/ambiente_finestre.h"
#include "platform/db/dbconn.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/ui/schermo.h"
#include "platform/utillib.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_msg_com.h"
#include "support/db_prova.h"
#include "support/scripted_messages.h"

namespace tasti_finestre_test {

class TastiFinestre : public AmbienteFinestre {
protected:
    void SetUp() override
    {
        AmbienteFinestre::SetUp();
        programma = std::make_unique<ProgrammaProva>(menu);
        // A run's lock with its delivery note, so that each recovery window lists rows.
        const QString ora = UtilLib.SqlVal(Variant(VbDate::fromSerial(VbDate::fromYmd(2024, 12, 31).serial + 0.99)), 7);
        for (const char *riga : {"'O', 2024, 1, '', 0, 0, '3', '4'", "'D', 2024, 17, 'O', 2024, 1, '3', '1'",
                                 "'P', 2024, 2, '', 0, 0, '5', '5'", "'A', 2024, 3, '', 0, 0, '6', '0'"})
            DbConn.EseguiSql(gsNomeConn,
                             QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, PadreTipo, PadreAnno, PadreNumReg, "
                                            "Gestione, Stato, Utente, Ora, Varie) VALUES (%1, 'amministratore', %2, '')")
                                 .arg(QString::fromLatin1(riga), ora));
    }
    void TearDown() override
    {
        programma.reset();
        AmbienteFinestre::TearDown();
    }
    // The real message, input and file windows, until the guard goes.
    [[nodiscard]] static auto finestreMessaggiVere()
    {
        InstallaFinestreMessaggi();
        return qScopeGuard([] {
            impostaGestoreMsg({});
            impostaGestoreMsgBox({});
            impostaGestoreInput({});
            impostaGestoreFile({});
        });
    }
    std::unique_ptr<ProgrammaProva> programma;
};

// Calls `fai` once with the lookup window, as soon as it is up and active.
struct SuRicercaAttiva {
    QTimer sonda;
    explicit SuRicercaAttiva(std::function<void(FrmAiuto *)> fai)
    {
        sonda.setInterval(10);
        QObject::connect(&sonda, &QTimer::timeout, [this, fai] {
            auto *a = qobject_cast<FrmAiuto *>(QApplication::activeModalWidget());
            if (!a || QApplication::activeWindow() != a)
                return;
            sonda.stop();
            fai(a);
        });
        sonda.start();
    }
};

// The kind of control the focus is on, as a user tells them apart.
QString tipo(const QWidget *w)
{
    if (qobject_cast<const QRadioButton *>(w))
        return QStringLiteral("option");
    if (qobject_cast<const QCheckBox *>(w))
        return QStringLiteral("check box");
    if (qobject_cast<const QAbstractButton *>(w))
        return QStringLiteral("button");
    if (qobject_cast<const QComboBox *>(w))
        return QStringLiteral("combo");
    if (qobject_cast<const QLineEdit *>(w))
        return QStringLiteral("text field");
    if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w))
        return QStringLiteral("text area");
    if (qobject_cast<const QTableView *>(w))
        return QStringLiteral("grid");
    if (qobject_cast<const QAbstractItemView *>(w))
        return QStringLiteral("list");
    return QString();
}

// One control of each kind that the keyboard can reach in the window.
std::map<QString, QWidget *> unoPerTipo(QWidget *finestra)
{
    std::map<QString, QWidget *> controlli;
    for (QWidget *w : finestra->findChildren<QWidget *>()) {
        if (w->window() != finestra || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const QString t = tipo(w);
        if (!t.isEmpty() && !controlli.count(t))
            controlli[t] = w;
    }
    return controlli;
}

// The window's buttons in sight by the letter of their access key.
std::map<QString, QList<QAbstractButton *>> bottoniPerTasto(QWidget *finestra)
{
    std::map<QString, QList<QAbstractButton *>> tasti;
    for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>()) {
        const QKeySequence m = QKeySequence::mnemonic(b->text());
        if (b->window() == finestra && b->isVisible() && b->isEnabled() && !m.isEmpty())
            tasti[m.toString()] << b;
    }
    return tasti;
}

QString descrivi(const QWidget *w) { return w ? tipo(w) + QLatin1Char(' ') + w->objectName() : QStringLiteral("none"); }

// Presses each access key of the window with the focus on each kind of control, the buttons'
// own actions held back (a press shows as the button going down). The failures, one a line.
QStringList provaTasti(QWidget *finestra)
{
    QStringList errori;
    const auto tasti = bottoniPerTasto(finestra);
    if (tasti.empty())
        errori << QStringLiteral("no access key");
    std::vector<std::unique_ptr<QSignalBlocker>> fermi;
    for (const auto &[lettera, bottoni] : tasti)
        for (QAbstractButton *b : bottoni)
            fermi.push_back(std::make_unique<QSignalBlocker>(b));
    for (const auto &[nomeTipo, controllo] : unoPerTipo(finestra)) {
        for (const auto &[lettera, bottoni] : tasti) {
            if (bottoni.contains(controllo))
                continue;
            controllo->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            const QString dove = QStringLiteral("%1 from the %2").arg(lettera, descrivi(controllo));
            if (QApplication::focusWidget() != controllo) {
                errori << dove + QStringLiteral(": the control does not take the focus (it is on the ") +
                              descrivi(QApplication::focusWidget()) + QLatin1Char(')');
                continue;
            }
            const QKeySequence sequenza = QKeySequence::fromString(lettera);
            const QKeyCombination c = sequenza[0];
            QTest::keyClick(controllo, c.key(), c.keyboardModifiers());
            if (bottoni.size() == 1) {
                QAbstractButton *b = bottoni.first();
                if (!b->isDown())
                    errori << dove + QStringLiteral(": ") + descrivi(b) + QStringLiteral(" not pressed, focus on the ") +
                                  descrivi(QApplication::focusWidget());
                (void)QTest::qWaitFor([b] { return !b->isDown(); }, 1000);
            } else if (!bottoni.contains(QApplication::focusWidget())) {
                errori << dove + QStringLiteral(": the focus went to the ") + descrivi(QApplication::focusWidget()) +
                              QStringLiteral(", not to a button of the key");
            }
        }
    }
    return errori;
}

TEST_F(TastiFinestre, EveryAccessKeyOfEveryWorkWindowPressesItsButtonFromEveryKindOfControl)
{
    ScriptedMessages msg;
    std::set<QString> tipiProvati;
    for (const QString &richiesta : RichiesteFinestreLavoro()) {
        SCOPED_TRACE(richiesta.toStdString());
        std::unique_ptr<FrmLavoro> f(NuovaFinestraLavoro(richiesta));
        ASSERT_NE(f, nullptr);
        f->osKeySec = QStringLiteral("K1");
        f->Load();
        ASSERT_EQ(f->oiLoadOk, 1) << msg.tuttiITesti().join(QLatin1Char('|')).toStdString();
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        EXPECT_TRUE(f->testAttribute(Qt::WA_KeyboardFocusChange)) << "the window opens without showing its focus";
        for (const auto &[nomeTipo, controllo] : unoPerTipo(f.get()))
            tipiProvati.insert(nomeTipo);
        const QStringList errori = provaTasti(f.get());
        EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString();
        f->hide();
    }
    // The windows hold these kinds of control a key may come from (none has a check box).
    QStringList tipi(tipiProvati.begin(), tipiProvati.end());
    EXPECT_EQ(tipi.join(QStringLiteral(", ")).toStdString(), "button, grid, option, text area, text field");
}

// The lookup window, opened over the recompute window's warehouse field as its button opens it.
TEST_F(TastiFinestre, EveryAccessKeyOfTheLookupPressesItsButtonFromEveryKindOfControl)
{
    ScriptedMessages msg;
    std::unique_ptr<FrmLavoro> f(NuovaFinestraLavoro(QStringLiteral("frmRicalcOrd")));
    ASSERT_NE(f, nullptr);
    f->Load();
    f->show();
    QApplication::setActiveWindow(f.get());
    QStringList errori;
    bool aperta = false;
    SuRicercaAttiva prova([&](FrmAiuto *a) {
        aperta = true;
        if (!a->testAttribute(Qt::WA_KeyboardFocusChange))
            errori << QStringLiteral("the lookup opens without showing its focus");
        errori << provaTasti(a);
        a->HideFrm();
    });
    f->findChild<QPushButton *>(QStringLiteral("ComHlp(20)"))->click();
    ASSERT_TRUE(aperta);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString();
}

// While it lives, Enter is pressed from the keyboard in each modal window (a message, a question,
// an input box, a lookup) once it is up and active; `aperte` names them in order. A lookup is
// left alone while `trattieniRicerca` holds.
struct InvioAiModali {
    QStringList aperte;
    bool trattieniRicerca = false;
    std::function<void(QWidget *)> prima;  // sees each modal window before the Enter
    QTimer timer;
    InvioAiModali()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || !m->isVisible() || QApplication::activeWindow() != m || !QApplication::focusWidget())
                return;
            if (trattieniRicerca && qobject_cast<FrmAiuto *>(m))
                return;
            if (prima)
                prima(m);
            aperte << (m->objectName().isEmpty() ? QString::fromLatin1(m->metaObject()->className()) : m->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        timer.start(20);
    }
};

// A message, a question, an error, an input box or a lookup over the window, one after another
// or one opened from another (a message over a lookup): once the last has gone, the window takes
// the keys again, with the focus on the field that had it, with no window manager to give the
// activation back.
TEST_F(TastiFinestre, TheWindowTakesTheKeysAgainAfterAnySequenceOfMessagesQuestionsInputBoxesAndLookups)
{
    const auto messaggi = finestreMessaggiVere();
    std::unique_ptr<FrmLavoro> f(NuovaFinestraLavoro(QStringLiteral("frmRicalcOrd")));
    ASSERT_NE(f, nullptr);
    f->Load();
    ASSERT_EQ(f->oiLoadOk, 1);
    f->show();
    QWidget *campo = f->controllo(QStringLiteral("txt"), 20);
    ASSERT_NE(campo, nullptr);
    FrmLavoro *w = f.get();
    InvioAiModali invio;
    // Each of them shows its focus as it opens.
    QStringList senzaFocus;
    invio.prima = [&](QWidget *m) {
        if (!m->testAttribute(Qt::WA_KeyboardFocusChange))
            senzaFocus << m->objectName() + QLatin1Char(' ') + QString::fromLatin1(m->metaObject()->className());
    };

    using Passo = std::function<void()>;
    const Passo messaggio = [] { msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok")); };
    const Passo domanda = [] {
        msgCom(QStringLiteral("Dati in uso da altri: RIPROVARE"), QStringLiteral("&Sì"), QStringLiteral("&No"));
    };
    const Passo errore = [] { MsgErrfrm(Variant(QStringLiteral("Record bloccato")), Variant(int16_t(3260))); };
    const Passo input = [] { inputBox(QStringLiteral("Stringa da cercare")); };
    const Passo ricerca = [w] { w->findChild<QPushButton *>(QStringLiteral("ComHlp(20)"))->click(); };
    // A lookup with a message opened over it while it is open, then the lookup chosen from.
    const Passo messaggioSullaRicerca = [w, &invio] {
        invio.trattieniRicerca = true;
        SuRicercaAttiva sopra([&](FrmAiuto *a) {
            msgCom(QStringLiteral("Testo non trovato"), QStringLiteral("&Ok"));
            invio.trattieniRicerca = false;
            // The lookup takes the keys again; one that does not would wait for ever.
            const QPointer<FrmAiuto> ricerca(a);
            if (!QTest::qWaitFor([&] { return !ricerca || QApplication::activeWindow() == ricerca; }, 2000)) {
                ADD_FAILURE() << "the lookup is not active again after the message";
                ricerca->HideFrm();
            }
        });
        w->findChild<QPushButton *>(QStringLiteral("ComHlp(20)"))->click();
    };
    const QString msg = QStringLiteral("frmMsgCom"), aiuto = QStringLiteral("frmAiuto"),
                  box = QStringLiteral("QInputDialog");
    const struct Caso {
        const char *nome;
        std::vector<Passo> passi;
        QStringList aperte;
    } casi[] = {
        {"one message", {messaggio}, {msg}},
        {"two messages", {messaggio, messaggio}, {msg, msg}},
        {"three messages", {messaggio, messaggio, messaggio}, {msg, msg, msg}},
        {"a question, then an error", {domanda, errore}, {msg, msg}},
        {"an input box, then a message", {input, messaggio}, {box, msg}},
        {"a lookup, then a message", {ricerca, messaggio}, {aiuto, msg}},
        {"a message, then a lookup", {messaggio, ricerca}, {msg, aiuto}},
        {"a question, an input box and a lookup", {domanda, input, ricerca}, {msg, box, aiuto}},
        {"a message over a lookup", {messaggioSullaRicerca}, {msg, aiuto}},
        {"a message over a lookup, then a message", {messaggioSullaRicerca, messaggio}, {msg, aiuto, msg}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        campo->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), campo);
        invio.aperte.clear();
        for (const Passo &p : c.passi)
            p();
        EXPECT_EQ(invio.aperte, c.aperte);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 2000))
            << "the window is not active again";
        EXPECT_EQ(QApplication::focusWidget(), campo) << descrivi(QApplication::focusWidget()).toStdString();
        if (QApplication::focusWidget()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), campo) << "Tab did not reach the window";
        }
    }
    EXPECT_TRUE(senzaFocus.isEmpty()) << senzaFocus.join(QStringLiteral(", ")).toStdString();
}

// The lookup opened again and again over the same window, chosen from by keyboard each time and
// now and then with a message between two lookups, opens where it opened the first time, wholly
// on the screen: with the screen factor start-up gives it, and whatever window the activation
// still lags on.
TEST_F(TastiFinestre, TheLookupOpensAgainWhereItOpenedBeforeWhollyOnTheScreen)
{
    const auto messaggi = finestreMessaggiVere();
    AiutoLib->FrmAiuto()->odRisVid = 1.25;
    std::unique_ptr<FrmLavoro> f(NuovaFinestraLavoro(QStringLiteral("frmRicalcOrd")));
    ASSERT_NE(f, nullptr);
    f->Load();
    ASSERT_EQ(f->oiLoadOk, 1);
    f->show();
    f->activateWindow();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QWidget *campo = f->controllo(QStringLiteral("txt"), 20);
    campo->setFocus();
    const QRect utile = Schermo::datiDi(f.get()).disponibile;
    QList<QRect> posti;
    InvioAiModali invio;
    invio.prima = [&](QWidget *m) {
        if (qobject_cast<FrmAiuto *>(m))
            posti << m->frameGeometry();
    };
    for (int volta = 0; volta < 4; ++volta) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == campo; }, 2000));
        if (volta == 2)
            msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok"));
        QTest::keyClick(campo, Qt::Key_F2);
    }
    ASSERT_EQ(posti.size(), 4);
    const auto descriviPosto = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    for (const QRect &r : posti) {
        EXPECT_EQ(descriviPosto(r), descriviPosto(posti.first()));
        EXPECT_TRUE(utile.contains(r)) << descriviPosto(r);
    }
}

}  // namespace tasti_finestre_test
