// A fresh company database built from the schema for each test, on SQLite and, when a server
// is given to the tests, on PostgreSQL; opened as the company connection of the common rules.
#pragma once

#include <memory>

#include "common/valute.h"
#include "fixture_comune.h"
#include "platform/db/dbconn.h"
#include "programma/globals.h"
#include "support/db_prova.h"

class DbComune : public ParametriPredefiniti, public ::testing::WithParamInterface<Motore> {
protected:
    void SetUp() override
    {
        ParametriPredefiniti::SetUp();
        if (!DatabaseProva::disponibile(GetParam()))
            GTEST_SKIP() << "no " << nomeMotore(GetParam()) << " server for the tests";
        db = std::make_unique<DatabaseProva>(GetParam());
        nome = db->apri();
        gsNomeConn = nome;
        DimenticaTabArrot();
    }
    void TearDown() override
    {
        DimenticaTabArrot();
        db.reset();
        gsNomeConn.clear();
        ParametriPredefiniti::TearDown();
    }
    void esegui(const QString &sql) { DbConn.EseguiSql(nome, sql); }

    std::unique_ptr<DatabaseProva> db;
    QString nome;
};
