// The system's standard message box (icon, prompt, a fixed set of buttons), kept apart from the
// program's own message window. Like the other questions to the user it goes through a seam:
// the program installs a real dialog at start-up, tests answer from a script.
#pragma once

#include <QString>
#include <functional>

// Button sets and icons, added together as the buttons argument.
namespace MsgBoxStile {
constexpr int Ok = 0;
constexpr int OkAnnulla = 1;
constexpr int InterrompiRiprovaIgnora = 2;
constexpr int SiNoAnnulla = 3;
constexpr int SiNo = 4;
constexpr int RiprovaAnnulla = 5;
constexpr int Critico = 16;
constexpr int Domanda = 32;
constexpr int Esclamativo = 48;
constexpr int Informazione = 64;

constexpr int bottoni(int stile) { return stile & 0x0F; }
constexpr int icona(int stile) { return stile & 0x70; }
}  // namespace MsgBoxStile

// The button pressed.
namespace MsgBoxRisposta {
constexpr int Ok = 1;
constexpr int Annulla = 2;
constexpr int Interrompi = 3;
constexpr int Riprova = 4;
constexpr int Ignora = 5;
constexpr int Si = 6;
constexpr int No = 7;
}  // namespace MsgBoxRisposta

struct RichiestaMsgBox {
    QString testo;
    int stile = MsgBoxStile::Ok;
    QString titolo;  // empty: the application's title
};

// With no handler installed the text goes to stderr and the first button of the set is the
// answer, so that a run without windows never blocks.
using GestoreMsgBox = std::function<int(const RichiestaMsgBox &)>;
void impostaGestoreMsgBox(GestoreMsgBox gestore);
int MsgBox(const QString &testo, int stile = MsgBoxStile::Ok, const QString &titolo = {});

// The first button of a set: what Enter presses when nothing else has the focus.
int primoBottone(int stile);
