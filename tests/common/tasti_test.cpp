// Keys of the work windows, pressed as the user presses them: Enter and Shift+Enter move by
// tab order, Enter stays in a multi-line field, Esc is swallowed, the keypad decimal key gives
// a comma, Ctrl keys go to the menu, and find and replace works inside a field.
#include "ambiente_finestre.h"
#include "finestra_prova.h"
#include "platform/ui/codici_tasti.h"
#include "support/scripted_messages.h"

// Sets the answers of the in-process menu and reads back what it was sent, so these tests need no
// session bus.
class TastiTest : public AmbienteFinestre {
protected:
    // Holds for every Ctrl key sent from then on, until a later call puts another answer in its
    // place.
    void rispondi(const QString &risposta) { menu.risposteMsg.insert(QStringLiteral("tastictrl"), risposta); }
    // The messages sent to the menu, as the in-process menu records them.
    QStringList messaggi() const { return menu.chiamate.filter(QStringLiteral("MsgMenu(")); }
};

TEST_F(TastiTest, InvioSpostaIlFuoco)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    f.codice->setText(QStringLiteral("A1"));
    QTest::keyClick(f.codice, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.data);
    EXPECT_EQ(f.codice->text(), QStringLiteral("A1"));
    QTest::keyClick(f.data, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.note) << "the keypad Enter moves too";
    QTest::keyClick(f.note, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.data) << "Shift+Enter goes back";
    // Where Tab lands is not checked; the next line sets the focus explicitly.
    QTest::keyClick(f.data, Qt::Key_Tab);
    f.ok->setFocus();
    QTest::keyClick(f.ok, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.codice) << "from the last control the focus wraps";
    // While this flag is false Enter is used for moving and never reaches the field as a
    // character; EscEPuntoDelTastierino shows the other case.
    EXPECT_FALSE(gbInvioAlCampo);
}

TEST_F(TastiTest, InvioInUnCampoSuPiuRighe)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.note);
    f.note->setPlainText(QStringLiteral("riga"));
    // The new line goes in at the cursor, so it must stand at the end for the text to become
    // "riga" plus a line break.
    f.note->moveCursor(QTextCursor::End);
    QTest::keyClick(f.note, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.note) << "nothing selected: a new line";
    EXPECT_EQ(f.note->toPlainText(), QStringLiteral("riga\n"));
    // With the whole text selected, an Enter that reached the field would replace it all with a
    // line break; the unchanged text below shows that the key was used only to move.
    f.note->selectAll();
    QTest::keyClick(f.note, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.altro) << "all the text selected: the focus moves";
    EXPECT_EQ(f.note->toPlainText(), QStringLiteral("riga\n"));
}

TEST_F(TastiTest, EscEPuntoDelTastierino)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    // Esc must leave no character behind: the text checked below starts with the 1.
    QTest::keyClick(f.codice, Qt::Key_Escape);
    QTest::keyClick(f.codice, Qt::Key_1);
    QTest::keyClick(f.codice, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(f.codice, Qt::Key_5);
    EXPECT_EQ(f.codice->text(), QStringLiteral("1.5")) << "without the setting the keypad gives a point";
    // The setting is read at each key press, so the change takes effect on a window that is
    // already open.
    gsTastierinoVirgola = QStringLiteral("s");
    f.codice->clear();
    QTest::keyClick(f.codice, Qt::Key_1);
    QTest::keyClick(f.codice, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(f.codice, Qt::Key_5);
    QTest::keyClick(f.codice, Qt::Key_Period);
    EXPECT_EQ(f.codice->text(), QStringLiteral("1,5.")) << "the keypad key gives a comma, the main one a point";

    // TastoVirgola itself, after the key down it follows.
    giUltimoKeyCode = Tasti::TastierinoDecimale;
    giUltimoShift = Tasti::Shift;
    EXPECT_EQ(TastoVirgola('.'), '.') << "with a shift key the point stays";
    // A result of 0 drops the character, which is how Esc and Enter are kept out of the field.
    EXPECT_EQ(TastoVirgola(Tasti::Esc), 0);
    EXPECT_EQ(TastoVirgola(Tasti::Invio), 0);
    // With the flag set, Enter comes back unchanged so that the field can use it.
    gbInvioAlCampo = true;
    EXPECT_EQ(TastoVirgola(Tasti::Invio), Tasti::Invio);
    EXPECT_EQ(TastoVirgola('a'), 'a');
}

TEST_F(TastiTest, TastoCtrlArrivaAlMenu)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    f.codice->setText(QStringLiteral("vecchio"));

    // Answer 1 means that the menu has dealt with the key itself, so the field keeps its text.
    rispondi(QStringLiteral("1"));
    QTest::keyClick(f.codice, Qt::Key_K, Qt::ControlModifier);
    // The Ctrl key itself goes first (code 17), then Ctrl+K.
    EXPECT_EQ(messaggi(), (QStringList{QStringLiteral("MsgMenu(TastiCtrl|Tutti|17)"),
                                       QStringLiteral("MsgMenu(TastiCtrl|Tutti|75)")}));
    EXPECT_EQ(f.codice->text(), QStringLiteral("vecchio"));

    // N marks a text for the field; the blanks around it are trimmed, so "N  ART001 " leaves
    // ART001 in place of "vecchio".
    rispondi(QStringLiteral("N  ART001 "));
    QTest::keyClick(f.codice, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(messaggi().back(), QStringLiteral("MsgMenu(TastiCtrl|Tutti|-75)")) << "Ctrl+Shift sends the negative code";
    EXPECT_EQ(f.codice->text(), QStringLiteral("ART001")) << "a text for the field replaces it";

    f.note->setPlainText(QStringLiteral("uno due"));
    f.note->setFocus();
    auto c = f.note->textCursor();
    // Positions 4 to 7 of "uno due" select "due", the part that the answer is to replace.
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    f.note->setTextCursor(c);
    // The leading d also marks a text for the field and is dropped: "tre" takes the place of
    // "due".
    rispondi(QStringLiteral("dtre"));
    // 65 + 10 = 75, the code of K. GestTasti changes its arguments, so they have to be variables.
    int codice = Tasti::LetteraA + 10, shift = Tasti::Ctrl;
    EXPECT_EQ(GestTasti(codice, shift, &f), 1);
    EXPECT_EQ(codice, 0);
    EXPECT_EQ(f.note->toPlainText(), QStringLiteral("uno tre")) << "a multi-line field takes it at the selection";

    rispondi(QStringLiteral("0"));
    // The call before set the code to 0, so it is filled in again.
    codice = Tasti::LetteraA + 10;
    EXPECT_EQ(GestTasti(codice, shift, &f), 0) << "an answer the program does not know leaves the key";
    EXPECT_EQ(codice, Tasti::LetteraA + 10);
}

// The steps build on each other: the last text searched, the way of comparing and the selection
// carry over from one key to the next, so their order matters.
TEST_F(TastiTest, CercaESostituisci)
{
    // Answers the input boxes in the order in which the replies were queued, so each reply must be
    // queued before the key that asks for it.
    ScriptedMessages msg;
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    f.codice->setText(QStringLiteral("alfa beta Alfa gamma alfa"));
    f.codice->setCursorPosition(0);

    // Also checks the rule of GestTasti on every call: a key it takes returns 1 and has its code
    // set to 0, a key it leaves returns 0 with the code intact.
    auto premi = [&](int keyCode, int shift) {
        int k = keyCode, s = shift;
        const int r = GestTasti(k, s, &f);
        EXPECT_EQ(k, r == 1 ? 0 : keyCode);
        return r;
    };
    constexpr int ca = Tasti::Ctrl | Tasti::Alt, cas = ca | Tasti::Shift;

    EXPECT_EQ(premi(Tasti::PagGiu, ca), 1) << "before any search the key is only taken";
    EXPECT_EQ(f.codice->selectedText(), QString());

    // In "alfa beta Alfa gamma alfa" the word starts at 0, 10 and 21, the positions expected in
    // the steps below.
    msg.rispondiInput(QStringLiteral("ALFA"));
    EXPECT_EQ(premi(Tasti::LetteraF, ca), 1);
    EXPECT_EQ(f.codice->selectionStart(), 0) << "first occurrence, ignoring case";
    EXPECT_EQ(premi(Tasti::PagGiu, ca), 1);
    EXPECT_EQ(f.codice->selectionStart(), 10);
    EXPECT_EQ(premi(Tasti::PagGiu, ca), 1);
    EXPECT_EQ(f.codice->selectionStart(), 21);
    // The search does not wrap: after the match at 21 it reports that nothing was found.
    EXPECT_EQ(premi(Tasti::PagGiu, ca), 1);
    EXPECT_TRUE(msg.haMostrato(QStringLiteral("Testo non trovato")));
    EXPECT_EQ(f.codice->selectionStart(), 21) << "the selection stays";
    // Page Up searches backwards from the selection, from 21 to 10.
    EXPECT_EQ(premi(Tasti::PagSu, ca), 1);
    EXPECT_EQ(f.codice->selectionStart(), 10);

    // Exact comparison from now on.
    EXPECT_EQ(premi(Tasti::WinDestro, cas), 0);
    // The failed search above has already shown the same message; it is cleared so that the check
    // below can only be met by a new one.
    msg.azzera();
    msg.rispondiInput(QStringLiteral("GAMMA"));
    premi(Tasti::LetteraF, ca);
    EXPECT_TRUE(msg.haMostrato(QStringLiteral("Testo non trovato")));
    EXPECT_EQ(msg.inputChiesti().back().predefinito, QStringLiteral("ALFA")) << "the last text is the default";

    // Replace: nothing matching selected, so the first occurrence is replaced and selected.
    f.codice->setText(QStringLiteral("uno X due X"));
    f.codice->setCursorPosition(0);
    // Replace asks twice, first for the text to find and then for the one to put in its place.
    msg.rispondiInput(QStringLiteral("X"));
    msg.rispondiInput(QStringLiteral("Yy"));
    premi(Tasti::LetteraS, ca);
    EXPECT_EQ(f.codice->text(), QStringLiteral("uno Yy due X"));
    EXPECT_EQ(f.codice->selectedText(), QStringLiteral("Yy"));
    // The selected "Yy" is not the text searched for, so the search goes on after it and finds the
    // X at 11.
    msg.rispondiInput(QStringLiteral("X"));
    msg.rispondiInput(QStringLiteral("Yy"));
    premi(Tasti::LetteraS, ca);
    EXPECT_EQ(f.codice->text(), QStringLiteral("uno Yy due Yy")) << "the next occurrence";
    EXPECT_EQ(f.codice->selectionStart(), 11);

    // An empty answer ends the key without change; a check box is not searched.
    msg.rispondiInput(QString());
    EXPECT_EQ(premi(Tasti::LetteraF, ca), 1);
    EXPECT_EQ(f.codice->text(), QStringLiteral("uno Yy due Yy"));
    // Find works on the control with the focus; ok holds no text to search, so the key is left to
    // it and no input box is asked for.
    f.ok->setFocus();
    EXPECT_EQ(premi(Tasti::LetteraF, ca), 0);
}

TEST_F(TastiTest, F1SenzaFileDiHelpPassaAlControllo)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.codice);
    int k = Tasti::F1, s = 0;
    EXPECT_EQ(GestTasti(k, s, &f), 0);
    EXPECT_EQ(k, Tasti::F1);
}

TEST_F(TastiTest, RilascioDelTastoNelCampo)
{
    FrmProva f;
    f.Load();
    f.mostraConFocus(f.data);
    // A click is a press and a release; the form records the release with the index of the field,
    // 1 for this one, and the key code.
    QTest::keyClick(f.data, Qt::Key_F3);
    ASSERT_FALSE(f.tastiSu.empty());
    EXPECT_EQ(f.tastiSu.back().index, 1);
    EXPECT_EQ(f.tastiSu.back().keyCode, Tasti::F3);
}

// Checks the table both ways, from a Qt key event to the numeric code and back.
TEST(CodiciTasti, TabellaQt)
{
    struct Caso {
        Qt::Key tasto;
        Qt::KeyboardModifiers mod;
        int codice;
    } casi[] = {
        {Qt::Key_F1, {}, 112},          {Qt::Key_F12, {}, 123},
        {Qt::Key_Return, {}, 13},       {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, {}, 27},       {Qt::Key_PageUp, {}, 33},
        {Qt::Key_PageDown, {}, 34},     {Qt::Key_A, {}, 65},
        {Qt::Key_F, {}, 70},            {Qt::Key_S, {}, 83},
        {Qt::Key_Super_R, {}, 92},      {Qt::Key_Period, Qt::KeypadModifier, 110},
        {Qt::Key_Period, {}, 190},      {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_5, {}, 53},
    };
    for (const Caso &c : casi) {
        QKeyEvent e(QEvent::KeyPress, c.tasto, c.mod);
        EXPECT_EQ(Tasti::codice(&e), c.codice) << c.codice;
        // Going back loses what the code does not hold: 13 stands for both Enter keys and gives
        // the main one, while 110 and 190 both give the period, without the keypad modifier.
        EXPECT_EQ(Tasti::tastoQt(c.codice), c.codice == 13 ? Qt::Key_Return : c.tasto) << c.codice;
    }
    // The three modifiers are separate bits, 1, 2 and 4, which together make 7.
    EXPECT_EQ(Tasti::statoShift(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier), 7);
}
