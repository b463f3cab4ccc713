// The screen's mouse pointer as the program numbers it (0 default, 11 hourglass, ...). One
// application-wide override cursor stands for it: setting a pointer replaces the previous one
// instead of stacking, so switching back is always a single call.
#pragma once

namespace Puntatore {

constexpr int Predefinito = 0;
constexpr int Freccia = 1;
constexpr int Croce = 2;
constexpr int IBeam = 3;
constexpr int Clessidra = 11;
constexpr int NoDrop = 12;
constexpr int FrecciaClessidra = 13;

int corrente();
void imposta(int puntatore);

}  // namespace Puntatore
