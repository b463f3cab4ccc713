// A button's access key in a work window, pressed while a field has the focus: the focus goes to
// the button first, so the field being left runs its exit, and the button then acts on what the
// exit decided; an exit that keeps the focus in its field stops the button; a key two buttons
// share only moves the focus between them.
#include <QMessageBox>
#include <QTimer>

#include "ambiente_finestre.h"
#include "finestra_prova.h"

namespace tasti_accesso_test {

// The code field's exit decodes the code into the description beside it ("** INESISTENTE **"
// for a code it does not know) and, when asked to, keeps the focus in the field while the code
// is unknown. "&Ok" records the description it finds as it acts; "&Annulla" and "&Azzera" share
// Alt+A.
class FrmDecodifica : public FrmProva {
public:
    FrmDecodifica()
    {
        descrizione = new QLabel(this);
        descrizione->setObjectName(QStringLiteral("lab(20)"));
        descrizione->setGeometry(280, 20, 200, 24);
        annulla = new QPushButton(QStringLiteral("&Annulla"), this);
        annulla->setObjectName(QStringLiteral("ComAnnulla"));
        annulla->setGeometry(300, 250, 80, 30);
        azzera = new QPushButton(QStringLiteral("&Azzera"), this);
        azzera->setObjectName(QStringLiteral("ComAzzera"));
        azzera->setGeometry(200, 250, 80, 30);
        connect(ok, &QPushButton::clicked, this, [this] { visteDaOk << descrizione->text(); });
        connect(annulla, &QPushButton::clicked, this, [this] { ++premuti; });
        connect(azzera, &QPushButton::clicked, this, [this] { ++premuti; });
    }

    QLabel *descrizione;
    QPushButton *annulla, *azzera;
    QStringList visteDaOk;
    int premuti = 0;
    int uscite = 0;
    bool trattieni = false;
    // What the exit does besides, for an unknown code.
    enum class Altro { Niente, DisabilitaOk, Chiude, Domanda };
    Altro altro = Altro::Niente;
    // The question's answer, given by keyboard while it is open: Enter ("&Sì", the default
    // button, goes on) or Esc ("&No", back to the field).
    bool rispondiSi = true;
    QStringList domande;

protected:
    void controlloLostFocus(QWidget *w) override
    {
        if (w != codice)
            return;
        ++uscite;
        const bool noto = codice->text() == QStringLiteral("M1");
        descrizione->setText(noto ? QStringLiteral("Sede") : QStringLiteral("** INESISTENTE **"));
        if (noto)
            return;
        if (trattieni)
            codice->setFocus();
        switch (altro) {
        case Altro::Niente:
            break;
        case Altro::DisabilitaOk:
            ok->setEnabled(false);
            break;
        case Altro::Chiude:
            close();
            break;
        case Altro::Domanda:
            if (!domanda())
                codice->setFocus();
            break;
        }
    }

private:
    // A modal question over the window, answered by keyboard as soon as it has the focus.
    bool domanda()
    {
        QMessageBox d(QMessageBox::Question, QStringLiteral("Prova"), QStringLiteral("Codice inesistente: prosegui?"),
                      QMessageBox::NoButton, this);
        QPushButton *si = d.addButton(QStringLiteral("&Sì"), QMessageBox::YesRole);
        QPushButton *no = d.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        d.setDefaultButton(si);
        d.setEscapeButton(no);
        const bool conSi = rispondiSi;
        QTimer::singleShot(0, &d, [this, &d, conSi] {
            (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &d; }, 2000);
            domande << d.text();
            QWidget *dove = d.focusWidget() ? d.focusWidget() : static_cast<QWidget *>(&d);
            QTest::keyClick(dove, conSi ? Qt::Key_Return : Qt::Key_Escape);
        });
        d.exec();
        return d.clickedButton() == si && d.clickedButton() != no;
    }
};

class TastiAccessoTest : public AmbienteFinestre {};

// The toolkit animates a press by its key: the button acts a moment later.
bool premutoEntro(const std::function<bool()> &fatto) { return QTest::qWaitFor(fatto, 2000); }

// Types the code into the field and presses Alt+O: "&Ok" acts within a moment, or (when it
// must not) has not acted a while later.
void scriviEPremiOk(FrmDecodifica &f, const QString &codice, bool agisce)
{
    QTest::keyClicks(f.codice, codice);
    QTest::keyClick(f.codice, Qt::Key_O, Qt::AltModifier);
    if (agisce)
        EXPECT_TRUE(premutoEntro([&] { return !f.visteDaOk.isEmpty(); }));
    else
        QTest::qWait(300);
}

TEST_F(TastiAccessoTest, TheButtonActsOnWhatTheExitOfTheFieldBeingLeftDecided)
{
    const struct Caso {
        const char *nome;
        const char *codice;
        bool trattieni;
        bool agisce;
        const char *descrizione;
    } casi[] = {
        {"known code", "M1", false, true, "Sede"},
        {"unknown code, left", "ZZ9", false, true, "** INESISTENTE **"},
        {"unknown code, kept", "ZZ9", true, false, "** INESISTENTE **"},
        {"known code, an exit that keeps only unknown ones", "M1", true, true, "Sede"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        FrmDecodifica f;
        f.Load();
        f.trattieni = c.trattieni;
        f.mostraConFocus(f.codice);
        scriviEPremiOk(f, QString::fromLatin1(c.codice), c.agisce);
        EXPECT_EQ(f.uscite, 1);
        EXPECT_EQ(f.descrizione->text(), QString::fromUtf8(c.descrizione));
        EXPECT_EQ(f.visteDaOk, c.agisce ? QStringList{QString::fromUtf8(c.descrizione)} : QStringList{});
        EXPECT_EQ(QApplication::focusWidget(), c.agisce ? static_cast<QWidget *>(f.ok) : f.codice);
    }
}

// The exit of the field being left may do more than keep the focus: disable the button, close
// the window, or ask a question. The button acts only when, after the exit, it is still enabled,
// in sight and has the focus: a question answered to go on leaves it to act, one answered to go
// back to the field stops it.
TEST_F(TastiAccessoTest, AnExitThatDisablesTheButtonClosesTheWindowOrAsksStopsItUnlessTheAnswerGoesOn)
{
    using Altro = FrmDecodifica::Altro;
    const struct Caso {
        const char *nome;
        Altro altro;
        bool rispondiSi;
        bool agisce;
    } casi[] = {
        {"the exit disables the button", Altro::DisabilitaOk, true, false},
        {"the exit closes the window", Altro::Chiude, true, false},
        {"the exit asks, answered to go on", Altro::Domanda, true, true},
        {"the exit asks, answered to go back to the field", Altro::Domanda, false, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        FrmDecodifica f;
        f.Load();
        f.altro = c.altro;
        f.rispondiSi = c.rispondiSi;
        f.mostraConFocus(f.codice);
        scriviEPremiOk(f, QStringLiteral("ZZ9"), c.agisce);
        EXPECT_EQ(f.uscite, 1);
        EXPECT_EQ(f.descrizione->text(), QStringLiteral("** INESISTENTE **"));
        EXPECT_EQ(f.visteDaOk, c.agisce ? QStringList{QStringLiteral("** INESISTENTE **")} : QStringList{});
        EXPECT_EQ(f.domande, c.altro == Altro::Domanda ? QStringList{QStringLiteral("Codice inesistente: prosegui?")}
                                                       : QStringList{});
        switch (c.altro) {
        case Altro::DisabilitaOk:
            EXPECT_FALSE(f.ok->isEnabled());
            EXPECT_TRUE(f.isVisible());
            break;
        case Altro::Chiude:
            EXPECT_FALSE(f.isVisible());
            break;
        default:
            // The window's own focus: it may wait to be made active again after the question.
            EXPECT_EQ(f.focusWidget(), c.agisce ? static_cast<QWidget *>(f.ok) : f.codice);
            break;
        }
    }
}

TEST_F(TastiAccessoTest, AKeyTwoButtonsShareMovesTheFocusAndPressesNeither)
{
    FrmDecodifica f;
    f.Load();
    f.mostraConFocus(f.codice);
    QTest::keyClicks(f.codice, QStringLiteral("ZZ9"));
    QTest::keyClick(f.codice, Qt::Key_A, Qt::AltModifier);
    QWidget *primo = QApplication::focusWidget();
    EXPECT_TRUE(primo == f.annulla || primo == f.azzera);
    EXPECT_EQ(f.uscite, 1) << "the field's exit ran";
    EXPECT_EQ(f.descrizione->text(), QStringLiteral("** INESISTENTE **"));
    QTest::keyClick(primo, Qt::Key_A, Qt::AltModifier);
    QWidget *secondo = QApplication::focusWidget();
    EXPECT_TRUE(secondo == f.annulla || secondo == f.azzera);
    EXPECT_NE(secondo, primo);
    QTest::qWait(300);
    EXPECT_EQ(f.premuti, 0);

    // From a button, whose leaving runs no field's exit, the key of another presses it.
    QTest::keyClick(secondo, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(premutoEntro([&] { return !f.visteDaOk.isEmpty(); }));
    EXPECT_EQ(f.uscite, 1);
    EXPECT_EQ(QApplication::focusWidget(), f.ok);
}

}  // namespace tasti_accesso_test
