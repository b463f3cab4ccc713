// Field colours, the date check, moving the focus by tab order, FocusTxt, and the lookups over
// the loaded windows and the hourglass pointer.
#include <QCheckBox>

#include "ambiente_finestre.h"
#include "finestra_prova.h"
#include "platform/ui/controlli.h"
#include "platform/ui/finestre.h"
#include "platform/utillib.h"
#include "support/scripted_messages.h"

using Controlli::coloreSfondo;

// Drives the field helpers against a live FrmProva window and reads the outcome back from the
// widgets: background colour, focus and recorded key events. Tests that use a window load it
// first, and those that depend on the focus also show it with a known starting field. Colours are
// numbers with red in the lowest byte, so 255 is pure red. ControllaData and the colour calls
// share one state, the field's background, which also serves to find a wrong field later. The
// window list and the hourglass pointer are state outside the window, so their tests compare
// against a starting point.
class CampiTest : public AmbienteFinestre {};

TEST_F(CampiTest, DataSbagliataInRossoEColoreDelFuoco)
{
    ScriptedMessages msg;
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);

    f.data->setText(QStringLiteral("31/02/2024"));
    // 31 February has the right shape but is not a day of the calendar, so the check must go
    // further than the format.
    EXPECT_EQ(ControllaData(f.data, -2, 1).toLong(), DataNonValida);
    EXPECT_EQ(*coloreSfondo(f.data), 255) << "a wrong date is shown in the error colour";
    // The palette is read as well, to prove that the colour reaches the widget and not just what
    // coloreSfondo reports.
    EXPECT_EQ(f.data->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(QApplication::focusWidget(), f.codice) << "action 1 does not move the focus";

    // Getting the focus keeps the error colour; losing it too.
    ColoriCampi(f.data, false);
    EXPECT_EQ(*coloreSfondo(f.data), 255);
    ColoreCampo(f.data, false);
    EXPECT_EQ(*coloreSfondo(f.data), 255);
    // Unless forced.
    ColoriCampi(f.data, true);
    // The second argument of ColoriCampi decides whether the error colour may be overwritten. With
    // true the field takes the focus colour even though its text is still a wrong date.
    EXPECT_EQ(*coloreSfondo(f.data), 0xFFFF80);

    // A good date takes the normal colour back; action 3 on a wrong one also moves the focus.
    f.data->setText(QStringLiteral("15/03/2024"));
    EXPECT_NE(ControllaData(f.data, -2, 3).toLong(), DataNonValida);
    EXPECT_EQ(*coloreSfondo(f.data), glColNormale);
    f.data->setText(QStringLiteral("abc"));
    // Action 3 marks the field as action 1 does and then also brings the focus to it.
    ControllaData(f.data, -2, 3);
    EXPECT_EQ(*coloreSfondo(f.data), 255);
    EXPECT_EQ(QApplication::focusWidget(), f.data);
    // No call here passes true as the last argument, so wrong dates are signalled by colour alone.
    EXPECT_TRUE(msg.mostrati().empty());
}

TEST_F(CampiTest, LeDateDelDicembre1899SonoDateValide)
{
    // 28/12/1899 is day -2 and 30/12/1899 day 0: a good date is never taken for "not a date".
    ScriptedMessages msg;
    // A minimum date would be checked too and could turn these very old days into
    // DataTroppoPiccola.
    gsDataMinima.clear();
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    // Day numbers count from 30/12/1899, so earlier dates are negative, down to -657433 for
    // 02/01/0100. A caller must compare the result with the named error codes and cannot take any
    // negative number as an error.
    for (const auto &[testo, giorno] : {std::pair{"28/12/1899", -2L}, std::pair{"29/12/1899", -1L},
                                        std::pair{"31/12/1899", 1L}, std::pair{"02/01/0100", -657433L}}) {
        f.data->setText(QString::fromLatin1(testo));
        QString messaggio;
        EXPECT_EQ(ControllaData(f.data, -2, 3, Variant::missing(), &messaggio, true).toLong(), giorno) << testo;
        EXPECT_EQ(*coloreSfondo(f.data), glColNormale) << testo;
        EXPECT_TRUE(messaggio.isEmpty()) << testo;
    }
    EXPECT_TRUE(msg.mostrati().empty());
    // The same period with an impossible day: accepting negative day numbers must not let wrong
    // dates through.
    f.data->setText(QStringLiteral("31/02/1899"));
    EXPECT_EQ(ControllaData(f.data, -2, 1).toLong(), DataNonValida);
    EXPECT_EQ(*coloreSfondo(f.data), 255);
}

TEST_F(CampiTest, DataPrimaDellaMinima)
{
    ScriptedMessages msg;
    gsDataMinima = QStringLiteral("01/01/2000");
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    // The last day before the minimum, so the limit is tested right at its edge.
    f.data->setText(QStringLiteral("31/12/1999"));
    QString messaggio;
    // With the last argument true, the text goes both to the caller's string and to the message
    // window. The return code differs from DataNonValida, so the caller can tell the two refusals
    // apart.
    EXPECT_EQ(ControllaData(f.data, -2, 1, Variant::missing(), &messaggio, true).toLong(),
              DataTroppoPiccola);
    EXPECT_EQ(messaggio, QStringLiteral("Data troppo piccola"));
    EXPECT_TRUE(msg.haMostrato(QStringLiteral("Data troppo piccola")));
    EXPECT_EQ(*coloreSfondo(f.data), 255);
    EXPECT_EQ(QApplication::focusWidget(), f.codice);

    // The first acceptable day, with a colour of the caller's.
    f.data->setText(QStringLiteral("01/01/2000"));
    // The fourth argument replaces glColNormale as the colour of an accepted date. The minimum
    // itself is accepted, so the comparison is strict.
    EXPECT_GT(ControllaData(f.data, -2, 1, Variant(int32_t(0x00FF00))).toLong(), 0);
    EXPECT_EQ(*coloreSfondo(f.data), 0x00FF00);

    // An empty field: normal colour, no message.
    msg.azzera();
    f.data->clear();
    ControllaData(f.data, -2, 1, Variant::missing(), nullptr, true);
    EXPECT_EQ(*coloreSfondo(f.data), glColNormale);
    EXPECT_TRUE(msg.mostrati().empty());
}

TEST_F(CampiTest, ColoriCampiRiportaGliAltriCampiAlNormale)
{
    FrmProva f;
    f.Load();
    ColoriCampi(f.codice, false);
    EXPECT_EQ(*coloreSfondo(f.codice), 0xFFFF80);
    // Nothing tells codice that it lost the focus: colouring data must itself put the previously
    // coloured field back.
    ColoriCampi(f.data, false);
    EXPECT_EQ(*coloreSfondo(f.codice), glColBackLostFocus) << "only one field shows the focus colour";
    EXPECT_EQ(*coloreSfondo(f.data), 0xFFFF80);
    ColoreCampo(f.data, false);
    EXPECT_EQ(*coloreSfondo(f.data), glColBackLostFocus);
}

TEST_F(CampiTest, SpostaFocusPerOrdineDiTabulazione)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    // The cases rely on the tab order codice, data, note, altro, ok. Without a direction the sign
    // of the step count decides, while direction 1 turns a positive count backwards, so one step
    // from codice wraps round to ok.
    struct Caso {
        QWidget *da;
        int passi;
        Variant direzione;
        QWidget *a;
        const char *nome;
    } casi[] = {
        {f.codice, 1, Variant::missing(), f.data, "next"},
        {f.data, -1, Variant::missing(), f.codice, "previous"},
        {f.codice, 1, Variant(int16_t(1)), f.ok, "direction 1 goes back and wraps to the last"},
        {f.ok, 1, Variant(int16_t(0)), f.codice, "the last wraps to the first"},
        {f.codice, 2, Variant::missing(), f.note, "two steps"},
    };
    for (const Caso &c : casi) {
        c.da->setFocus();
        // Lets the pending focus events run, so that the search starts from the control the case
        // names.
        QApplication::processEvents();
        EXPECT_TRUE(SpostaFocus(c.passi, c.direzione, &f).toBool()) << c.nome;
        EXPECT_EQ(QApplication::focusWidget(), c.a) << c.nome;
    }
    // Controls that cannot take the focus are passed over.
    f.data->setEnabled(false);
    // Disabled and hidden fields are both skipped: one step from codice passes data and note and
    // lands on altro.
    f.note->hide();
    f.codice->setFocus();
    EXPECT_TRUE(SpostaFocus(1, Variant::missing(), &f).toBool());
    EXPECT_EQ(QApplication::focusWidget(), f.altro);
    // Only the active control can take the focus: nothing moves.
    f.altro->setEnabled(false);
    f.ok->setEnabled(false);
    f.codice->setFocus();
    // The search comes back round to its own starting control, and this counts as failure, not as
    // a move.
    EXPECT_FALSE(SpostaFocus(1, Variant::missing(), &f).toBool());
    EXPECT_EQ(QApplication::focusWidget(), f.codice);
}

TEST_F(CampiTest, SpostaFocusDaUnControlloOltreLUltimaTappa)
{
    // The active control lies after the last tab stop and no other control can take the
    // focus: the search ends.
    FrmProva f;
    auto *spunta = new QCheckBox(&f);
    spunta->setObjectName(QStringLiteral("chkUltimo"));
    // ClickFocus lets the check box hold the focus but keeps it out of the Tab chain. A search
    // that stops only on meeting its start among the tab stops would not end here.
    spunta->setFocusPolicy(Qt::ClickFocus);
    f.Load();
    f.mostraConFocus(spunta);
    for (QWidget *w : {static_cast<QWidget *>(f.codice), static_cast<QWidget *>(f.data),
                       static_cast<QWidget *>(f.note), static_cast<QWidget *>(f.altro), static_cast<QWidget *>(f.ok)})
        w->setEnabled(false);
    EXPECT_FALSE(SpostaFocus(1, Variant::missing(), &f).toBool());
}

TEST_F(CampiTest, FocusTxtComeUnTastoNelCampo)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    // Index 1 of the txt fields is data. The call moves the focus there and then delivers the
    // given key as a key release without modifiers.
    FocusTxt(&f, 1, 113);
    EXPECT_EQ(QApplication::focusWidget(), f.data);
    // Stops the test here if no key arrived, because back() on an empty vector is undefined.
    ASSERT_FALSE(f.tastiSu.empty());
    EXPECT_EQ(f.tastiSu.back().index, 1);
    EXPECT_EQ(f.tastiSu.back().keyCode, 113);
    EXPECT_EQ(f.tastiSu.back().shift, 0);

    f.data->setEnabled(false);
    try {
        FocusTxt(&f, 1, 113);
        FAIL() << "a field that cannot take the focus raises";
    } catch (const VbError &) {
    }
    try {
        FocusTxt(&f, 9, 113);
        FAIL() << "a missing element raises";
    } catch (const VbError &e) {
        // 340 is the Visual Basic error for a control array element that does not exist.
        EXPECT_EQ(e.numero(), 340);
    }
}

TEST_F(CampiTest, FinestreCaricateECercaFrm)
{
    FrmProva a, b;
    a.Load();
    b.Load();
    b.setWindowTitle(QStringLiteral("Seconda copia"));
    // Other windows may already be loaded, so positions are counted from the two just added: a is
    // at base, b at base + 1.
    const int base = Finestre::conta() - 2;
    EXPECT_TRUE(FrmCaricata(QStringLiteral("FRMPROVA")));
    EXPECT_FALSE(FrmCaricata(QStringLiteral("frmAltro")));
    EXPECT_EQ(CercaFrm(QStringLiteral("frmprova")).toLong(), base);
    // The second argument narrows the search to windows whose caption contains the text, ignoring
    // case. Without it the first window with that name wins, and -1 means none matched.
    EXPECT_EQ(CercaFrm(QStringLiteral("frmprova"), Variant("SECONDA")).toLong(), base + 1);
    EXPECT_EQ(CercaFrm(QStringLiteral("frmprova"), Variant("terza")).toLong(), -1);
    a.Unload();
    // Removing a moves b down by one, so a position found earlier is no longer valid after an
    // unload.
    EXPECT_EQ(CercaFrm(QStringLiteral("frmprova")).toLong(), base);
    b.Unload();
    EXPECT_FALSE(FrmCaricata(QStringLiteral("frmProva")));
}

TEST_F(CampiTest, ClessidraUnSoloPuntatoreSalvato)
{
    Puntatore::imposta(Puntatore::IBeam);
    Clessidra(true);
    // The second call must not save the hourglass as the pointer to restore, or switching it off
    // would leave it on screen.
    Clessidra(true);
    EXPECT_EQ(Puntatore::corrente(), Puntatore::Clessidra);
    Clessidra(false);
    EXPECT_EQ(Puntatore::corrente(), Puntatore::IBeam) << "nested calls need one off";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    Puntatore::imposta(Puntatore::Predefinito);
    Clessidra(true);
    Clessidra(false);
    // The default pointer is the absence of an override cursor, so restoring it must leave Qt's
    // cursor stack empty.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CampiTest, IlCampoInErroreSiTrovaDalColore)
{
    FrmProva f;
    f.Load();
    QString nome;
    // Starts at a value the search should not return, so the 1 checked below can only come from
    // the search.
    int indice = 9;
    EXPECT_FALSE(UtilLib.CercaCampoErrato(&f, glColErrore, nome, indice));
    f.data->setText(QStringLiteral("99/99/2024"));
    ControllaData(f.data, -2, 1);
    // The search looks for the error colour that ControllaData left on the field, and returns the
    // array name and index, the same pair that FocusTxt uses to reach a field.
    EXPECT_TRUE(UtilLib.CercaCampoErrato(&f, glColErrore, nome, indice));
    EXPECT_EQ(nome, QStringLiteral("txt"));
    EXPECT_EQ(indice, 1);
}
