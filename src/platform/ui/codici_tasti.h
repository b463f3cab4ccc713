// Key codes and shift states as the program's key handlers see them, and their one mapping to
// Qt's keys: the handlers keep comparing the program's codes (112 is F1, 13 Enter, 110 the
// keypad decimal key) while the events come from Qt.
#pragma once

#include <QKeyEvent>
#include <Qt>

namespace Tasti {

// Shift state: sum of these.
constexpr int Shift = 1;
constexpr int Ctrl = 2;
constexpr int Alt = 4;

constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Invio = 13;
constexpr int Esc = 27;
constexpr int Spazio = 32;
constexpr int PagSu = 33;
constexpr int PagGiu = 34;
constexpr int Fine = 35;
constexpr int Inizio = 36;
constexpr int Sinistra = 37;
constexpr int Su = 38;
constexpr int Destra = 39;
constexpr int Giu = 40;
constexpr int Ins = 45;
constexpr int Canc = 46;
constexpr int LetteraA = 65;  // letters are 65 to 90
constexpr int LetteraF = 70;
constexpr int LetteraS = 83;
constexpr int WinSinistro = 91;
constexpr int WinDestro = 92;
constexpr int Applicazioni = 93;
constexpr int Tastierino0 = 96;  // keypad digits are 96 to 105
constexpr int TastierinoPer = 106;
constexpr int TastierinoPiu = 107;
constexpr int TastierinoMeno = 109;
constexpr int TastierinoDecimale = 110;
constexpr int TastierinoDiviso = 111;
constexpr int F1 = 112;  // function keys are 112 to 123
constexpr int F2 = 113;
constexpr int F3 = 114;
constexpr int F4 = 115;
constexpr int F5 = 116;
constexpr int F12 = 123;

// Key code of a key event; 0 for a key that has none.
int codice(const QKeyEvent *e);
// Shift state of a key event's modifiers.
int statoShift(Qt::KeyboardModifiers m);
// The Qt key and modifiers that produce a key code and shift state (keypad codes carry the
// keypad modifier). Qt::Key_unknown for a code outside the table.
Qt::Key tastoQt(int codice);
Qt::KeyboardModifiers modificatori(int codice, int shift);

}  // namespace Tasti
