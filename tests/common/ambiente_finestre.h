// Program-wide settings of the window framework put back to known values for each test.
#pragma once

#include <gtest/gtest.h>

#include "common/frm_help.h"
#include "common/frm_lavoro.h"
#include "common/frm_standard.h"
#include "common/tasti.h"
#include "platform/ui/puntatore.h"
#include "platform/ui/schermo.h"
#include "platform/ui/visore_help.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "support/menu_finto.h"

// Gives every window test the same starting point by resetting the program's globals, hooks and
// service objects before it runs. SetUp also registers the fixture's own menu as the program's
// menu client, and TearDown detaches it and resets the replaceable services. A derived fixture
// calls this SetUp before its own work and this TearDown after it.
class AmbienteFinestre : public ::testing::Test {
protected:
    MenuFinto menu;

    void SetUp() override
    {
        gsDescAzie = QStringLiteral("Ditta Prova Srl");
        glColBackForm = 0;
        glColBackGotFocus = 0xFFFF80;
        glColBackLostFocus = static_cast<int32_t>(0x80000005u);
        glColErrore = 255;
        glColNormale = static_cast<int32_t>(0x80000005u);
        gsStatoFinestra.clear();
        gsDataMinima = QStringLiteral("01/01/1900");
        gsTastierinoVirgola.clear();
        // The automatic lookup starts switched off, so a test that needs it must set another value
        // itself.
        gsDecodHelpAbil = QStringLiteral("N");
        gbDecodHelpPersKey = false;
        gdRisVidGenerale = -1;  // windows keep their designed size unless a test says otherwise
        gdRisVidPersBase = -1;
        gsParPrg.clear();
        gbInChiusura = false;
        gsFileHelp.clear();
        serviziParametri() = ServiziParametri();
        // The program keeps a pointer to a member of this fixture, so it must be cleared in
        // TearDown before the menu is destroyed.
        impostaMenuClient(&menu);
        GanciFinestre::tornaAlChiamante = {};
        GanciFinestre::gestErrFrm = {};
        grCercaSost = CercaSost{};
        giUltimoKeyCode = 0;
        giUltimoShift = 0;
        gbInvioAlCampo = false;
        Schermo::impostaSorgente({});
        // An empty handler receives the help requests and does nothing with them.
        VisoreHelp::imposta([](const VisoreHelp::Richiesta &) {});
        Puntatore::imposta(Puntatore::Predefinito);
        giPuntatoreSalvato = 0;
    }
    void TearDown() override
    {
        impostaMenuClient(nullptr);
        serviziParametri() = ServiziParametri();
        Schermo::impostaSorgente({});
        VisoreHelp::imposta({});
        Puntatore::imposta(Puntatore::Predefinito);
    }
};
