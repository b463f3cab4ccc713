// Puts the program state the common rules read at the company defaults before each test (Euro
// company, Lira with 0 decimals, Euro with 2, rate "1936,27" with "/", VAT rounding "A"), with a
// scripted menu for the company parameters and scripted answers for the message window.
#pragma once

#include <gtest/gtest.h>

#include "programma/globals.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"
#include "support/valute_prova.h"

class ParametriPredefiniti : public ::testing::Test {
protected:
    void SetUp() override
    {
        AzzeraGlobaliAvvio();
        ImpostaValuteProva();
        giNumDecLire = 0;
        giNumDecEuro = 2;
        gsArrotIvaEuro = QStringLiteral("A");
        impostaMenuClient(&menu);
    }
    void TearDown() override
    {
        impostaMenuClient(nullptr);
        AzzeraGlobaliAvvio();
    }
    void imposta(const QString &chiave, const QString &valore) { menu.impostaParam(chiave, Variant(valore)); }

    MenuFinto menu;
    ScriptedMessages messaggi;
};
