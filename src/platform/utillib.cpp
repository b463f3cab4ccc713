// The program-wide utility library object. It holds only its hooks, so it is ready before
// main() and needs no set-up; the database and window layers fill the hooks at start-up.
#include "platform/utillib.h"

UtilLibrary UtilLib;
