// The toolkit's own texts (the file dialog's buttons and labels, the standard buttons and the
// context menus of text fields) in the program's language, Italian, whatever the desktop's.
#pragma once

namespace Traduzioni {

// Installs the toolkit's Italian translation in the application (once; the application must
// exist). False when the translation is not installed on this machine (scripts/setup.sh installs
// it): the toolkit's texts then stay in English.
bool installaToolkit();

}  // namespace Traduzioni
