// Program start-up: Main hands the program's identity to AvviaPrg, which reads the command
// line, links the program with the menu server, opens the company and common databases, loads
// the company parameters, settles the screen factors, prepares the code-lookup library and
// opens the first work window the menu asked for. A failure tells the user and starts the
// orderly close. FinePrg releases the program-wide objects when a start-up step must stop.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

// The program's number at the menu ("AddSeg").
constexpr int32_t NumeroProgramma = 27;

// The program's entry routine: the real message windows, the services plugged in, AvviaPrg.
void Main();
// The start-up sequence. Returns after the first work window has been asked for, or after a
// failure has started the orderly close.
void AvviaPrg(int32_t plNumPrg, QString &psNomePrg);
// This program's own part of start-up: company parameters, common database, order tables. False
// when the common database could not be opened (the user has been told).
bool InizVarPrg();
// With True, releases the program-wide objects (errors ignored).
Variant FinePrg(bool pbRilascia);

// Plugs start-up's services into the libraries that call them through hooks (company
// parameters, window framework, orderly close, lookup library). Main calls it; tests call it
// before AvviaPrg.
void CollegaServiziAvvio();
