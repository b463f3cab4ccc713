// A test run on each engine: a fresh database per test (m_db) and a connection on it (m_c).
// The PostgreSQL instance is skipped when no server is given to the tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/db_prova.h"

class ProvaSuMotore : public ::testing::TestWithParam<Motore> {
protected:
    // First thing in SetUp, followed by `if (IsSkipped()) return;` where more follows.
    void apriDatabase(const Schema &schema = DatabaseProva::schemaProva())
    {
        if (!DatabaseProva::disponibile(GetParam()))
            GTEST_SKIP() << "ORV_TEST_PG non impostata: nessun server PostgreSQL per questa prova";
        m_db = std::make_unique<DatabaseProva>(GetParam(), schema);
        m_c = m_db->apri();
    }

    std::unique_ptr<DatabaseProva> m_db;
    QString m_c;
};
