// Keys and clicks made while a run works reach no work window until the run has ended: they are
// dropped, so they neither edit a field, move the focus nor press a button in the middle of the
// run, and they do not land in the window once it has ended either. The controls the run names
// ("&Interrompi") and the windows it opens to ask stay usable. An Alt+letter never types its
// letter, also outside runs.
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "ambiente_finestre.h"
#include "common/lavoro_in_corso.h"
#include "finestra_prova.h"

namespace lavoro_in_corso_test {

// A work window whose "&Esegui" runs a stand-in for a run: it disables "&Esegui" and
// "&Annulla" as the runs do, lets pending events run as a run does, and then calls `durante`,
// where the test acts as the user; what `durante` leaves queued is still there as the run ends.
// "&Interrompi" stays usable.
class FrmConLavoro : public FrmProva {
public:
    FrmConLavoro()
    {
        annulla = new QPushButton(QStringLiteral("&Annulla"), this);
        annulla->setObjectName(QStringLiteral("ComAnnulla"));
        annulla->setGeometry(300, 250, 80, 30);
        esegui = new QPushButton(QStringLiteral("&Esegui"), this);
        esegui->setObjectName(QStringLiteral("ComEsegui"));
        esegui->setGeometry(200, 250, 80, 30);
        stop = new QPushButton(QStringLiteral("&Interrompi"), this);
        stop->setObjectName(QStringLiteral("comStop"));
        stop->setGeometry(10, 250, 80, 30);
        connect(ok, &QPushButton::clicked, this, [this] { ++premutiOk; });
        connect(annulla, &QPushButton::clicked, this, [this] { ++premutiAnnulla; });
        connect(stop, &QPushButton::clicked, this, [this] { ++premutiStop; });
        connect(esegui, &QPushButton::clicked, this, [this] { lavora(); });
    }

    QPushButton *annulla, *esegui, *stop;
    int premutiOk = 0, premutiAnnulla = 0, premutiStop = 0, lavori = 0;
    std::function<void()> durante;

    void lavora()
    {
        ++lavori;
        esegui->setEnabled(false);
        annulla->setEnabled(false);
        {
            const LavoroInCorso lavoro{stop};
            QApplication::processEvents();
            if (durante)
                durante();
        }
        esegui->setEnabled(true);
        annulla->setEnabled(true);
    }
};

class LavoroInCorsoTest : public AmbienteFinestre {};

// A click as the window system delivers it: to the window, at the control's place.
void clic(QWidget *w)
{
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
}

// The toolkit animates a press by its key: a button pressed by one has acted a moment later.
void attendiPressioni() { QTest::qWait(300); }

TEST_F(LavoroInCorsoTest, InputMadeWhileARunWorksReachesNoWorkWindowButWhatTheRunLeavesUsable)
{
    const struct Caso {
        const char *nome;
        std::function<void(FrmConLavoro &)> utente;  // what the user does while the run works
        int premutiOk, premutiAnnulla, premutiStop;
    } casi[] = {
        {"a digit typed into the field", [](FrmConLavoro &f) { QTest::keyClicks(f.codice, QStringLiteral("7")); }, 0, 0,
         0},
        {"Enter in the field", [](FrmConLavoro &f) { QTest::keyClick(f.codice, Qt::Key_Return); }, 0, 0, 0},
        {"Alt+A, whose button is greyed out",
         [](FrmConLavoro &f) { QTest::keyClick(f.codice, Qt::Key_A, Qt::AltModifier); }, 0, 0, 0},
        {"Alt+O, whose button is enabled",
         [](FrmConLavoro &f) { QTest::keyClick(f.codice, Qt::Key_O, Qt::AltModifier); }, 0, 0, 0},
        {"a click on an enabled button", [](FrmConLavoro &f) { clic(f.ok); }, 0, 0, 0},
        {"a click into another field", [](FrmConLavoro &f) { clic(f.data); }, 0, 0, 0},
        {"a click on \"&Interrompi\"", [](FrmConLavoro &f) { clic(f.stop); }, 0, 0, 1},
        {"Alt+I, the access key of \"&Interrompi\"",
         [](FrmConLavoro &f) { QTest::keyClick(f.codice, Qt::Key_I, Qt::AltModifier); }, 0, 0, 1},
        // Input the window system holds back while a statement waits arrives once events run
        // in full: at the latest as the run ends, and it is dropped then too.
        {"keys still held when the run ends",
         [](FrmConLavoro &f) {
             for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                 QCoreApplication::postEvent(f.codice, new QKeyEvent(t, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
             QCoreApplication::postEvent(f.codice,
                                         new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
         },
         0, 0, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        FrmConLavoro f;
        f.Load();
        f.mostraConFocus(f.codice);
        QTest::keyClicks(f.codice, QStringLiteral("M1"));
        bool duranteIlLavoro = false;
        f.durante = [&] {
            duranteIlLavoro = LavoroInCorso::attivo() && !f.esegui->isEnabled();
            c.utente(f);
        };
        f.esegui->click();
        attendiPressioni();
        EXPECT_TRUE(duranteIlLavoro);
        EXPECT_EQ(f.lavori, 1);
        EXPECT_EQ(f.codice->text(), QStringLiteral("M1"));
        EXPECT_EQ(f.data->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), c.premutiStop ? static_cast<QWidget *>(f.stop) : f.codice);
        EXPECT_EQ(f.premutiOk, c.premutiOk);
        EXPECT_EQ(f.premutiAnnulla, c.premutiAnnulla);
        EXPECT_EQ(f.premutiStop, c.premutiStop);
        EXPECT_FALSE(LavoroInCorso::attivo());

        // Once the run has ended, the window takes the user's keys again.
        f.codice->setFocus();
        QTest::keyClicks(f.codice, QStringLiteral("9"));
        EXPECT_EQ(f.codice->text(), QStringLiteral("M19"));
    }
}

// A window the run opens to ask (a question, an input box) is not the run's window: the user
// answers it while the run works.
TEST_F(LavoroInCorsoTest, AWindowTheRunOpensTakesTheUsersKeys)
{
    FrmConLavoro f;
    f.Load();
    f.mostraConFocus(f.codice);
    QString risposta;
    f.durante = [&] {
        QDialog domanda;
        auto *campo = new QLineEdit(&domanda);
        QObject::connect(campo, &QLineEdit::returnPressed, &domanda, &QDialog::accept);
        QTimer::singleShot(0, &domanda, [&] {
            (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &domanda; }, 2000);
            campo->setFocus();
            QTest::keyClicks(campo, QStringLiteral("42"));
            QTest::keyClick(campo, Qt::Key_Return);
        });
        domanda.exec();
        risposta = campo->text();
    };
    f.esegui->click();
    EXPECT_EQ(risposta, QStringLiteral("42"));
}

// Runs nest (a step of a run that is itself guarded): the user's input stays dropped until
// the outermost one has ended.
TEST_F(LavoroInCorsoTest, NestedRunsDropInputUntilTheOutermostEnds)
{
    FrmConLavoro f;
    f.Load();
    f.mostraConFocus(f.codice);
    f.durante = [&] {
        { const LavoroInCorso interno; }
        EXPECT_TRUE(LavoroInCorso::attivo());
        QTest::keyClicks(f.codice, QStringLiteral("7"));
    };
    f.esegui->click();
    EXPECT_EQ(f.codice->text(), QString());
    EXPECT_FALSE(LavoroInCorso::attivo());
}

// Alt with a letter is an access key, never a letter typed into the field with the focus:
// whether its button is greyed out, hidden or missing, and outside any run.
TEST_F(LavoroInCorsoTest, AnAltLetterNeverTypesItsLetterIntoAField)
{
    const struct Caso {
        const char *nome;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        std::function<void(FrmConLavoro &)> prima;
    } casi[] = {
        {"its button greyed out", Qt::Key_A, Qt::AltModifier, [](FrmConLavoro &f) { f.annulla->setEnabled(false); }},
        {"its button hidden", Qt::Key_I, Qt::AltModifier, [](FrmConLavoro &f) { f.stop->hide(); }},
        {"no button of that letter", Qt::Key_Z, Qt::AltModifier, [](FrmConLavoro &) {}},
        {"a digit", Qt::Key_7, Qt::AltModifier, [](FrmConLavoro &) {}},
        {"with Shift", Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier,
         [](FrmConLavoro &f) { f.annulla->setEnabled(false); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        FrmConLavoro f;
        f.Load();
        f.mostraConFocus(f.codice);
        c.prima(f);
        QTest::keyClick(f.codice, c.tasto, c.modificatori);
        attendiPressioni();
        EXPECT_EQ(f.codice->text(), QString());
        EXPECT_EQ(f.premutiAnnulla + f.premutiStop + f.premutiOk, 0);
        // The field goes on taking what is typed.
        QTest::keyClicks(f.codice, QStringLiteral("a"));
        EXPECT_EQ(f.codice->text(), QStringLiteral("a"));
    }
}

}  // namespace lavoro_in_corso_test
