// Resets the program state the common rules read, so each test starts from the company defaults
// (Euro company, Lira 0 decimals, Euro 2, rate "1936,27" with "/", VAT rounding "A").
#pragma once

#include <QHash>
#include <gtest/gtest.h>

#include "common/contesto.h"
#include "common/messaggio.h"

class ParametriPredefiniti : public ::testing::Test {
protected:
    void SetUp() override
    {
        comune::parametriComuni() = comune::ParametriComuni{};
        comune::parametriComuni().leggiParam = [this](const QString &chiave) {
            return Variant(parametri.value(chiave.toLower()));
        };
        comune::impostaMostraMessaggio({});
    }
    void TearDown() override
    {
        comune::parametriComuni() = comune::ParametriComuni{};
        comune::impostaMostraMessaggio({});
    }
    void imposta(const QString &chiave, const QString &valore) { parametri.insert(chiave.toLower(), valore); }

    QHash<QString, QString> parametri;
};
