// Key handling of the work windows: every key reaches the window first (key preview). At key
// down GestTasti takes F1 (help), the Ctrl keys the menu answers ("TastiCtrl"), find and
// replace inside a text field (Ctrl+Alt with F, S, PageUp, PageDown) and Enter as a move to the
// next field; at key press TastoVirgola turns the keypad decimal key into a comma when the
// user wants it, and swallows Enter and Esc.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "platform/variant.h"

// Last key down not taken by the help key, and its shift state; read by the key press after it.
extern int16_t giUltimoKeyCode;
extern int16_t giUltimoShift;
// The Enter just pressed belongs to a multi-line field and must reach it.
extern bool gbInvioAlCampo;

// Memory of find and replace for the program's life.
struct CercaSost {
    QString sCerca;        // last text searched
    QString sSostituisci;  // last replacement
    Variant vConfronto;    // Empty at start, then 1 ignoring case, 0 exact
};
extern CercaSost grCercaSost;

// Key down: 1 when the key was handled (the key code is then 0), 0 otherwise. griglia: Enter
// moves the focus from a grid too; multiLinea: Enter stays in a multi-line field whose text is
// not all selected.
int GestTasti(int &keyCode, int &shift, QWidget *frm, bool griglia = false, bool multiLinea = true);
// Key press: the character to keep, 0 to swallow it.
int TastoVirgola(int keyAscii, QWidget *frm = nullptr);
// The toolbar keys: the work windows have no toolbar, so no key is taken (result 0).
int GestToolbar(int &keyCode, int &shift, QWidget *frm);
