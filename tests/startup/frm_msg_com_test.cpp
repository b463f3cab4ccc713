// The message window: layout by buttons, by message and by text box, default and cancel
// buttons, focus, busy pointer, the already-open answer, and the error texts.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "platform/ui/puntatore.h"
#include "startup/avvio_globali.h"
#include "startup/frm_msg_com.h"
#include "startup/schermo_prova.h"

namespace {
// What a test sees of the window while it is open.
struct Vista {
    QRect finestra;
    QList<QRect> bottoni;
    QRect etichetta;
    bool etichettaVisibile = false;
    bool testoVisibile = false;
    QRect testo;
    QWidget *focus = nullptr;
    int focusIndice = -1;
    bool predefinito1 = false;
    int puntatore = -1;
};

// Shows the message; while it is open reads it and then runs the action (which must close it).
int mostra(const RichiestaMsg &r, Vista &v, const std::function<void(FrmMsgCom *)> &azione)
{
    QTimer::singleShot(0, [&] {
        FrmMsgCom *f = FrmMsgCom::corrente();
        ASSERT_NE(f, nullptr);
        v.finestra = f->geometry();
        for (int i = 0; i < f->numeroBottoni(); ++i)
            v.bottoni << f->comEsegui(i)->geometry();
        v.etichetta = f->LabMessaggio->geometry();
        v.etichettaVisibile = f->LabMessaggio->isVisible();
        v.testoVisibile = f->txtMessaggio->isVisible();
        v.testo = f->txtMessaggio->geometry();
        v.focus = f->focusWidget();
        for (int i = 0; i < f->numeroBottoni(); ++i)
            if (f->comEsegui(i) == v.focus)
                v.focusIndice = i;
        v.predefinito1 = f->comEsegui(0)->isDefault();
        v.puntatore = Puntatore::corrente();
        azione(f);
    });
    return FrmMsgCom::msgCom(r);
}

RichiestaMsg richiesta(const QString &testo, const QString &c1, const Variant &c2 = Variant::missing(),
                       const Variant &c3 = Variant::missing())
{
    RichiestaMsg r;
    r.testo = testo;
    r.com1 = c1;
    r.com2 = c2;
    r.com3 = c3;
    return r;
}

void premi(FrmMsgCom *f, Qt::Key tasto)
{
    QWidget *dest = f->focusWidget() ? f->focusWidget() : f;
    QTest::keyClick(dest, tasto);
}

void clicca(FrmMsgCom *f, int indice) { QTest::mouseClick(f->comEsegui(indice), Qt::LeftButton); }

constexpr int tw = 15;  // twips per pixel on the test screen

class FrmMsgComTest : public ::testing::Test {
protected:
    void SetUp() override { gdRisVidMsgCom = 1; }
    SchermoProva schermo;
};

TEST_F(FrmMsgComTest, DueBottoniDistanziatiDaiBottoni_InvioEsc)
{
    Vista v;
    int r = mostra(richiesta(QStringLiteral("Confermi?"), QStringLiteral("&Si"), QStringLiteral("&No")), v,
                   [](FrmMsgCom *f) { premi(f, Qt::Key_Return); });
    EXPECT_EQ(r, 1);
    ASSERT_EQ(v.bottoni.size(), 2);
    // T = 2 x (1515 + 400) = 3830 twips: the window is as wide as the buttons need.
    EXPECT_NEAR(v.finestra.width() * tw, 3830, tw);
    EXPECT_NEAR(v.bottoni[0].width() * tw, 1515, tw);
    EXPECT_NEAR(v.bottoni[0].x() * tw, 200, tw);
    EXPECT_NEAR((v.bottoni[1].x() - v.bottoni[0].right() - 1) * tw, 400, tw);
    EXPECT_NEAR((v.finestra.width() - v.bottoni[1].right() - 1) * tw, 200, 2 * tw);
    EXPECT_EQ(v.focusIndice, 0);
    EXPECT_TRUE(v.predefinito1);

    Vista v2;
    r = mostra(richiesta(QStringLiteral("Confermi?"), QStringLiteral("&Si"), QStringLiteral("&No")), v2,
               [](FrmMsgCom *f) { premi(f, Qt::Key_Escape); });
    EXPECT_EQ(r, 2);
}

TEST_F(FrmMsgComTest, BottoneConIlFocus)
{
    struct Caso {
        int comDefault;
        int focusAtteso;
        int rispostaInvio;
    };
    const Caso casi[] = {{2, 1, 2}, {0, 0, 1}, {4, 0, 1}, {1, 0, 1}};
    for (const Caso &c : casi) {
        Vista v;
        RichiestaMsg rq = richiesta(QStringLiteral("Salvare?"), QStringLiteral("&Si"), QStringLiteral("&No"));
        rq.comDefault = c.comDefault;
        const int r = mostra(rq, v, [](FrmMsgCom *f) { premi(f, Qt::Key_Return); });
        EXPECT_EQ(v.focusIndice, c.focusAtteso) << "piComDefault " << c.comDefault;
        EXPECT_EQ(r, c.rispostaInvio) << "piComDefault " << c.comDefault;
    }
}

// The order load's question on a record it cannot read: three buttons, neither default nor
// cancel. Enter presses the button that has the focus, as the question opens and after Tab moved
// it; Esc does nothing; the space bar presses the focused button too.
TEST_F(FrmMsgComTest, TreBottoni_InvioPremeQuelloColFocus_EscNiente)
{
    const auto domanda = [](int comDefault = 1) {
        RichiestaMsg r = richiesta(QStringLiteral("Prosegui con l'elaborazione"), QStringLiteral("&Sì"),
                                   QStringLiteral("&No"), QStringLiteral("Sì non chiederlo più"));
        r.comDefault = comDefault;
        return r;
    };
    const struct Caso {
        const char *nome;
        int comDefault;
        std::vector<Qt::Key> tasti;  // before the last key, which answers
        Qt::Key risponde;
        int atteso;
    } casi[] = {
        {"Enter as it opens", 1, {}, Qt::Key_Return, 1},
        {"keypad Enter as it opens", 1, {}, Qt::Key_Enter, 1},
        {"Esc, then Enter", 1, {Qt::Key_Escape}, Qt::Key_Return, 1},
        {"Tab, then Enter", 1, {Qt::Key_Tab}, Qt::Key_Return, 2},
        {"Tab twice, then Enter", 1, {Qt::Key_Tab, Qt::Key_Tab}, Qt::Key_Return, 3},
        {"Tab three times, then Enter", 1, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab}, Qt::Key_Return, 1},
        {"Shift+Tab, then Enter", 1, {Qt::Key_Backtab}, Qt::Key_Return, 3},
        {"opened on the third, Enter", 3, {}, Qt::Key_Return, 3},
        {"opened on the third, space", 3, {}, Qt::Key_Space, 3},
    };
    for (const Caso &c : casi) {
        Vista v;
        bool apertaDopoITasti = false, chiusaDalTasto = false;
        const int r = mostra(domanda(c.comDefault), v, [&](FrmMsgCom *f) {
            for (Qt::Key t : c.tasti)
                premi(f, t);
            apertaDopoITasti = f->isVisible();
            premi(f, c.risponde);
            chiusaDalTasto = !f->isVisible();
            if (!chiusaDalTasto)
                clicca(f, 0);
        });
        EXPECT_TRUE(apertaDopoITasti) << c.nome;
        EXPECT_TRUE(chiusaDalTasto) << c.nome;
        EXPECT_EQ(r, c.atteso) << c.nome;
        EXPECT_EQ(v.focusIndice, c.comDefault - 1) << c.nome;
        ASSERT_EQ(v.bottoni.size(), 3) << c.nome;
    }
}

// The recovery's question whose second and third buttons share Alt+A: the key moves the focus
// between them without pressing either, and Enter then presses the one it reached; Alt+S, the
// first button's own key, presses it.
TEST_F(FrmMsgComTest, TreBottoni_TastoDiAccessoCondiviso_SpostaIlFocusEInvioPremeQuello)
{
    const auto domanda = [] {
        return richiesta(QStringLiteral("Ordine in gestione"), QStringLiteral("&Salva"), QStringLiteral("&Azzera"),
                         QStringLiteral("&Annulla"));
    };
    // Which of the two the first press reaches is the toolkit's; the next press reaches the other.
    for (int volte : {1, 2}) {
        Vista v;
        bool aperta = false;
        int condiviso[2] = {-1, -1};  // the button each press reached
        int focusInvio = -1;
        const int r = mostra(domanda(), v, [&](FrmMsgCom *f) {
            // Access keys reach the active window only.
            f->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            for (int i = 0; i < volte; ++i) {
                QTest::keyClick(f->focusWidget(), Qt::Key_A, Qt::AltModifier);
                for (int b = 0; b < f->numeroBottoni(); ++b)
                    if (f->focusWidget() == f->comEsegui(b))
                        condiviso[i] = b;
            }
            // An ambiguous key presses nothing, not even a moment later.
            QTest::qWait(300);
            aperta = f->isVisible();
            if (!aperta)
                return;
            focusInvio = condiviso[volte - 1];
            premi(f, Qt::Key_Return);
            if (f->isVisible())
                clicca(f, 0);
        });
        EXPECT_TRUE(aperta) << volte << " times Alt+A";
        EXPECT_TRUE(condiviso[0] == 1 || condiviso[0] == 2) << condiviso[0];
        if (volte == 2) {
            EXPECT_TRUE(condiviso[1] == 1 || condiviso[1] == 2) << condiviso[1];
            EXPECT_NE(condiviso[1], condiviso[0]);
        }
        EXPECT_EQ(r, focusInvio + 1) << volte << " times Alt+A: Enter answers the button reached";
    }

    Vista v2;
    const int r = mostra(domanda(), v2, [](FrmMsgCom *f) {
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        QTest::keyClick(f->focusWidget(), Qt::Key_A, Qt::AltModifier);
        QTest::keyClick(f->focusWidget(), Qt::Key_S, Qt::AltModifier);
        // An access key's press is animated: the answer comes a moment later.
        const bool chiusa = QTest::qWaitFor([f] { return !f->isVisible(); }, 2000);
        EXPECT_TRUE(chiusa) << "Alt+S did not press \"&Salva\"";
        // Left open, it is closed by "&Annulla", whose answer is not the one expected.
        if (!chiusa)
            clicca(f, 2);
    });
    EXPECT_EQ(r, 1);
}

TEST_F(FrmMsgComTest, MessaggioPiuLargoDelloSchermo_VaACapo)
{
    Vista v;
    const QString lungo = QString(QStringLiteral("parola ")).repeated(200);
    int r = mostra(richiesta(lungo, QStringLiteral("&Ok")), v, [](FrmMsgCom *f) { clicca(f, 0); });
    EXPECT_EQ(r, 1);
    // 80% of 1024 pixels; the label takes the whole client width and grows in height.
    EXPECT_NEAR(v.finestra.width(), 1024 * 80 / 100, 1);
    EXPECT_EQ(v.etichetta.width(), v.finestra.width());
    EXPECT_GT(v.etichetta.height(), 40);
    EXPECT_TRUE(v.etichettaVisibile);
    EXPECT_FALSE(v.testoVisibile);
}

TEST_F(FrmMsgComTest, MessaggioBreve_FinestraStrettaAlTesto)
{
    Vista v;
    const QString testo = QStringLiteral("Elaborazione terminata correttamente, tutte le righe sono state scritte");
    mostra(richiesta(testo, QStringLiteral("&Ok")), v, [](FrmMsgCom *f) { clicca(f, 0); });
    // L = label + 600 twips, wider than one button's 1915.
    EXPECT_NEAR(v.finestra.width(), v.etichetta.width() + 40, 1);
    EXPECT_NEAR(v.etichetta.x(), (v.finestra.width() - v.etichetta.width()) / 2, 1);
    // Buttons 290 twips under the label, 150 above the bottom.
    EXPECT_NEAR((v.bottoni[0].y() - v.etichetta.bottom() - 1) * tw, 290, tw);
    EXPECT_NEAR((v.finestra.height() - v.bottoni[0].bottom() - 1) * tw, 150, tw);
    // One button centred: half the gap on each side.
    EXPECT_NEAR(v.bottoni[0].x(), (v.finestra.width() - v.bottoni[0].width()) / 2, 1);
}

TEST_F(FrmMsgComTest, CentoRigheOTestoForzato_CasellaDiTestoATuttaAltezza)
{
    QStringList righe;
    for (int i = 1; i <= 100; ++i)
        righe << QStringLiteral("Riga %1").arg(i);
    struct Caso {
        const char *nome;
        QString testo;
        bool sempreTxt;
    };
    const Caso casi[] = {{"cento righe", righe.join(QStringLiteral("\r\n")), false},
                         {"una riga con pbSempreTxt", QStringLiteral("Una riga sola"), true}};
    for (const Caso &c : casi) {
        Vista v;
        RichiestaMsg rq = richiesta(c.testo, QStringLiteral("&Ok"));
        rq.sempreTxt = c.sempreTxt;
        mostra(rq, v, [](FrmMsgCom *f) { clicca(f, 0); });
        // The usable height: the screen less the 40-pixel panel.
        EXPECT_EQ(v.finestra.height(), 728) << c.nome;
        EXPECT_TRUE(v.testoVisibile) << c.nome;
        EXPECT_FALSE(v.etichettaVisibile) << c.nome;
        EXPECT_NEAR((v.finestra.height() - v.bottoni[0].bottom() - 1) * tw, 290, tw) << c.nome;
        EXPECT_EQ(v.testo.width(), v.finestra.width()) << c.nome;
        EXPECT_NEAR((v.bottoni[0].y() - v.testo.bottom() - 1) * tw, 290, tw) << c.nome;
    }
}

TEST_F(FrmMsgComTest, ClessidraSospesaDuranteIlMessaggio)
{
    Puntatore::imposta(Puntatore::Clessidra);
    Vista v;
    mostra(richiesta(QStringLiteral("Attenzione"), QStringLiteral("&Ok")), v, [](FrmMsgCom *f) { clicca(f, 0); });
    EXPECT_EQ(v.puntatore, Puntatore::Predefinito);
    EXPECT_EQ(Puntatore::corrente(), Puntatore::Clessidra);
    Puntatore::imposta(Puntatore::Predefinito);
}

TEST_F(FrmMsgComTest, SecondoMessaggioMentreUnoEAperto_Zero)
{
    Vista v;
    int interno = -1;
    int r = mostra(richiesta(QStringLiteral("Primo"), QStringLiteral("&Ok")), v, [&](FrmMsgCom *f) {
        interno = FrmMsgCom::msgCom(richiesta(QStringLiteral("Secondo"), QStringLiteral("&Ok")));
        clicca(f, 0);
    });
    EXPECT_EQ(interno, 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(FrmMsgCom::corrente(), nullptr);
}

// A box of the message-box seam is the program's message window with the program's captions,
// and it shows even over an open message (which msgCom itself would refuse).
TEST_F(FrmMsgComTest, MsgBoxInTheMessageWindowEvenOverAnOpenMessage)
{
    InstallaFinestreMessaggi();
    Vista v;
    int interno = -1;
    QStringList bottoni;
    QString titolo;
    int r = mostra(richiesta(QStringLiteral("Primo"), QStringLiteral("&Ok")), v, [&](FrmMsgCom *f) {
        QTimer::singleShot(0, [&] {
            FrmMsgCom *box = FrmMsgCom::corrente();
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box, f);
            titolo = box->windowTitle();
            for (int i = 0; i < box->numeroBottoni(); ++i)
                bottoni << box->comEsegui(i)->text();
            clicca(box, 1);
        });
        interno = MsgBox(QStringLiteral("Riprovo?"), MsgBoxStile::SiNo + MsgBoxStile::Domanda, QStringLiteral("Titolo"));
        clicca(f, 0);
    });
    impostaGestoreMsg({});
    impostaGestoreMsgBox({});
    impostaGestoreInput({});
    impostaGestoreFile({});
    EXPECT_EQ(interno, MsgBoxRisposta::No);
    EXPECT_EQ(bottoni, (QStringList{QStringLiteral("&Sì"), QStringLiteral("&No")}));
    EXPECT_EQ(titolo, QStringLiteral("Titolo"));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(FrmMsgCom::corrente(), nullptr);
}

TEST_F(FrmMsgComTest, ChiusaSenzaBottone_Zero)
{
    Vista v;
    int r = mostra(richiesta(QStringLiteral("Chiudimi"), QStringLiteral("&Ok")), v, [](FrmMsgCom *f) { f->done(0); });
    EXPECT_EQ(r, 0);
}

TEST(TestoErrore, DalErroreInCorso)
{
    struct Caso {
        VbError errore;
        QString prima, dopo, atteso;
    };
    const Caso casi[] = {
        {VbError(3260, QStringLiteral("Riga bloccata"), QStringLiteral("DbRs")), QStringLiteral("P"), QString(),
         QStringLiteral("PErrore(3260): Riga bloccata - DbRs")},
        {VbError(13, QStringLiteral("Tipo non corrispondente")), QString(), QStringLiteral("!"),
         QStringLiteral("Errore(13): Tipo non corrispondente!")},
    };
    for (const Caso &c : casi) {
        try {
            throw c.errore;
        } catch (const VbError &) {
            EXPECT_EQ(TestoErrore(Variant::missing(), Variant::missing(), c.prima, c.dopo), c.atteso);
        }
    }
    EXPECT_EQ(TestoErrore(QStringLiteral("testo"), 5, QString(), QString()), QStringLiteral("Errore(5): testo"));
}

TEST(MsgErrore, MessageBoxDiSistemaConEsclamativo)
{
    std::vector<RichiestaMsgBox> visti;
    impostaGestoreMsgBox([&](const RichiestaMsgBox &r) {
        visti.push_back(r);
        return MsgBoxRisposta::Ok;
    });
    try {
        throw VbError(3022, QStringLiteral("Chiave doppia"));
    } catch (const VbError &) {
        MsgErrore();
    }
    impostaGestoreMsgBox({});
    ASSERT_EQ(visti.size(), 1u);
    EXPECT_EQ(visti[0].testo, QStringLiteral("Errore(3022): Chiave doppia"));
    EXPECT_EQ(visti[0].stile, MsgBoxStile::Esclamativo);
}
}  // namespace
