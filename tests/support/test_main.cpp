// One main for every test program: a QApplication exists for the tests that build windows,
// and Qt runs offscreen unless the caller chose a platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ui/caratteri.h"
#include "platform/ui/schermo.h"
#include "platform/ui/tasti_accesso.h"
#include "support/db_prova.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows' fonts as the program has them.
    Caratteri::applicaPredefinito();
    // The windows' places as the program keeps them: wholly on the usable screen.
    Schermo::tieniFinestreDentro();
    // The buttons' access keys as the program has them: the focus first, then the press.
    TastiAccesso::installa();
    ::testing::InitGoogleTest(&argc, argv);
    // No driver log files in /tmp from the tests' connections.
    ApriConnessioneDiGuardia();
    return RUN_ALL_TESTS();
}
