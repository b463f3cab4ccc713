// The real work windows of the program, handed to start-up before it runs so that the menu
// can open them by name (start-up knows windows only by name and never depends on them).
#pragma once

void RegistraFinestreProgramma();
