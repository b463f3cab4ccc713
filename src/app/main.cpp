// Entry point of the order-cycle utility program: the menu starts it with its command line;
// start-up links it with the menu and opens the first window, then the program lives on the
// menu's commands and its windows until the orderly close ends the event loop.
#include <QApplication>

#include "app/finestre_programma.h"
#include "platform/ui/caratteri.h"
#include "platform/ui/schermo.h"
#include "platform/ui/tasti_accesso.h"
#include "platform/ui/traduzioni.h"
#include "startup/avvio.h"
#include "startup/chiusura.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvordini"));
    QApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));
    Caratteri::applicaPredefinito();
    // The file dialog and the toolkit's other texts in Italian, as the program's own.
    Traduzioni::installaToolkit();
    // Every window opens wholly on the usable screen, whatever it is placed over.
    Schermo::tieniFinestreDentro();
    // A button's access key leaves the field with the focus (its exit runs) before it acts.
    TastiAccesso::installa();
    RegistraFinestreProgramma();
    Main();
    // A close that ended the program during start-up has no running loop to end.
    const int stato = ProgrammaTerminato() ? 0 : app.exec();
    // Every window and program-wide object goes while the application still exists.
    RilasciaProgramma();
    return stato != 0 ? stato : CodiceUscitaProgramma();
}
