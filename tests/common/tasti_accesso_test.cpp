// A button's access key in a work window, pressed while a field has the focus: the focus goes to
// the button first, so the field being left runs its exit, and the button then acts on what the
// exit decided; an exit that keeps the focus in its field stops the button; a key two buttons
// share only moves the focus between them.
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

protected:
    void controlloLostFocus(QWidget *w) override
    {
        if (w != codice)
            return;
        ++uscite;
        const bool noto = codice->text() == QStringLiteral("M1");
        descrizione->setText(noto ? QStringLiteral("Sede") : QStringLiteral("** INESISTENTE **"));
        if (!noto && trattieni)
            codice->setFocus();
    }
};

class TastiAccessoTest : public AmbienteFinestre {};

// The toolkit animates a press by its key: the button acts a moment later.
bool premutoEntro(const std::function<bool()> &fatto) { return QTest::qWaitFor(fatto, 2000); }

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
        QTest::keyClicks(f.codice, QString::fromLatin1(c.codice));
        QTest::keyClick(f.codice, Qt::Key_O, Qt::AltModifier);
        if (c.agisce) {
            EXPECT_TRUE(premutoEntro([&] { return !f.visteDaOk.isEmpty(); }));
        } else {
            QTest::qWait(300);
        }
        EXPECT_EQ(f.uscite, 1);
        EXPECT_EQ(f.descrizione->text(), QString::fromUtf8(c.descrizione));
        EXPECT_EQ(f.visteDaOk, c.agisce ? QStringList{QString::fromUtf8(c.descrizione)} : QStringList{});
        EXPECT_EQ(QApplication::focusWidget(), c.agisce ? static_cast<QWidget *>(f.ok) : f.codice);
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
