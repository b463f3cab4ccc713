/*
 * Translates Qt key events into integer key codes and shift bits, and back again. Letters, digits
 * and function keys are computed by offset, since both sides number them in unbroken runs; other
 * keys go through kTabella, which codice() searches by Qt key and tastoQt() by code. Qt gives a
 * keypad digit the same key as the main one and marks it with a modifier, so the way back needs
 * both tastoQt() and modificatori().
 */
#include "platform/ui/codici_tasti.h"

#include <array>

namespace Tasti {
namespace {
// A false tastierino does not shut out the keypad: such a row matches with or without the
// modifier.
struct Voce {
    int codice;
    Qt::Key tasto;
    bool tastierino;  // only with the keypad modifier
};

// Keys whose code is not a letter, digit or function key. Keypad keys come first so that a
// key with the keypad modifier finds its keypad code before the main keyboard's.
constexpr std::array kTabella{
    Voce{TastierinoDecimale, Qt::Key_Period, true},
    Voce{TastierinoDecimale, Qt::Key_Comma, true},
    Voce{TastierinoPer, Qt::Key_Asterisk, true},
    Voce{TastierinoPiu, Qt::Key_Plus, true},
    Voce{TastierinoMeno, Qt::Key_Minus, true},
    Voce{TastierinoDiviso, Qt::Key_Slash, true},
    Voce{Invio, Qt::Key_Enter, true},
    Voce{Backspace, Qt::Key_Backspace, false},
    Voce{Tab, Qt::Key_Tab, false},
    Voce{Tab, Qt::Key_Backtab, false},
    Voce{Invio, Qt::Key_Return, false},
    Voce{Invio, Qt::Key_Enter, false},
    Voce{16, Qt::Key_Shift, false},
    Voce{17, Qt::Key_Control, false},
    Voce{18, Qt::Key_Alt, false},
    Voce{19, Qt::Key_Pause, false},
    Voce{20, Qt::Key_CapsLock, false},
    Voce{Esc, Qt::Key_Escape, false},
    Voce{Spazio, Qt::Key_Space, false},
    Voce{PagSu, Qt::Key_PageUp, false},
    Voce{PagGiu, Qt::Key_PageDown, false},
    Voce{Fine, Qt::Key_End, false},
    Voce{Inizio, Qt::Key_Home, false},
    Voce{Sinistra, Qt::Key_Left, false},
    Voce{Su, Qt::Key_Up, false},
    Voce{Destra, Qt::Key_Right, false},
    Voce{Giu, Qt::Key_Down, false},
    Voce{44, Qt::Key_Print, false},
    Voce{Ins, Qt::Key_Insert, false},
    Voce{Canc, Qt::Key_Delete, false},
    Voce{WinSinistro, Qt::Key_Super_L, false},
    Voce{WinDestro, Qt::Key_Super_R, false},
    Voce{Applicazioni, Qt::Key_Menu, false},
    Voce{144, Qt::Key_NumLock, false},
    Voce{145, Qt::Key_ScrollLock, false},
    Voce{186, Qt::Key_Semicolon, false},
    Voce{187, Qt::Key_Equal, false},
    Voce{188, Qt::Key_Comma, false},
    Voce{189, Qt::Key_Minus, false},
    Voce{190, Qt::Key_Period, false},
    Voce{191, Qt::Key_Slash, false},
    Voce{192, Qt::Key_QuoteLeft, false},
    Voce{219, Qt::Key_BracketLeft, false},
    Voce{220, Qt::Key_Backslash, false},
    Voce{221, Qt::Key_BracketRight, false},
    Voce{222, Qt::Key_Apostrophe, false},
};
}  // namespace

int codice(const QKeyEvent *e)
{
    const int k = e->key();
    const bool tastierino = e->modifiers().testFlag(Qt::KeypadModifier);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return LetteraA + (k - Qt::Key_A);
    // The modifier alone picks the base: a keypad 5 gives 96 + 5 = 101, the main one 48 + 5 = 53.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (tastierino ? Tastierino0 : 48) + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return F1 + (k - Qt::Key_F1);
    // The first match wins, so row order matters: Key_Comma with the keypad modifier gives 110,
    // and without it falls through to the later row, 188.
    for (const Voce &v : kTabella)
        if (v.tasto == k && (!v.tastierino || tastierino))
            return v.codice;
    return 0;
}

// Shift and Alt together give 1 + 4 = 5; modifiers without a bit here, such as the keypad's, are
// dropped.
int statoShift(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m.testFlag(Qt::ShiftModifier))
        s |= Shift;
    if (m.testFlag(Qt::ControlModifier))
        s |= Ctrl;
    if (m.testFlag(Qt::AltModifier))
        s |= Alt;
    return s;
}

// Where a code has several rows of the same sort, the first is returned: 9 gives Key_Tab, not
// Key_Backtab.
Qt::Key tastoQt(int c)
{
    if (c >= LetteraA && c <= LetteraA + 25)
        return Qt::Key(Qt::Key_A + (c - LetteraA));
    if (c >= 48 && c <= 57)
        return Qt::Key(Qt::Key_0 + (c - 48));
    // 101 gives Key_5, just as 53 does; only modificatori() keeps the two apart.
    if (c >= Tastierino0 && c <= Tastierino0 + 9)
        return Qt::Key(Qt::Key_0 + (c - Tastierino0));
    if (c >= F1 && c <= F1 + 23)
        return Qt::Key(Qt::Key_F1 + (c - F1));
    // The main keyboard's key first: Enter is Return, not the keypad's Enter.
    for (bool tastierino : {false, true})
        for (const Voce &v : kTabella)
            if (v.codice == c && v.tastierino == tastierino)
                return v.tasto;
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers modificatori(int c, int shift)
{
    Qt::KeyboardModifiers m;
    if (shift & Shift)
        m |= Qt::ShiftModifier;
    if (shift & Ctrl)
        m |= Qt::ControlModifier;
    if (shift & Alt)
        m |= Qt::AltModifier;
    if ((c >= Tastierino0 && c <= TastierinoDiviso) || c == TastierinoDecimale)
        m |= Qt::KeypadModifier;
    return m;
}

}  // namespace Tasti
