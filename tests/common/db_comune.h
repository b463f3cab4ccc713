// A fresh company database built from the schema for each test, on SQLite and, when a server
// is given to the tests, on PostgreSQL; opened as the company connection of the common rules.
// SuDueMotori runs one test body on both engines, to compare what each leaves.
#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/valute.h"
#include "fixture_comune.h"
#include "platform/db/dbconn.h"
#include "programma/globals.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"

class DbComune : public ParametriPredefiniti, public ::testing::WithParamInterface<Motore> {
protected:
    void SetUp() override
    {
        ParametriPredefiniti::SetUp();
        if (!DatabaseProva::disponibile(motore()))
            GTEST_SKIP() << "no " << nomeMotore(motore()) << " server for the tests";
        db = std::make_unique<DatabaseProva>(motore());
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
    // The engine the company is made on.
    virtual Motore motore() const { return GetParam(); }

    std::unique_ptr<DatabaseProva> db;
    QString nome;
};

// A test (TEST_F) of the fixture `Base` whose body runs a scenario on SQLite and then on
// PostgreSQL, each on a company the fixture sets up afresh, and compares what they leave.
template <class Base>
class SuDueMotori : public Base {
protected:
    Motore motore() const override { return m_motore; }
    // Runs `scenario` (with its own checks, told apart by the engine) on each engine, then checks
    // that nothing of a run's coordination is left and that every table holds the same rows on
    // both. Without a server for the tests the test is skipped.
    void stessiDatiSuEntrambi(const std::function<void()> &scenario)
    {
        if (!DatabaseProva::disponibile(Motore::Postgres))
            GTEST_SKIP() << "no Postgres server for the tests";
        QStringList foto[2];
        for (int i = 0; i < 2; ++i) {
            if (i == 1) {
                this->TearDown();
                m_motore = Motore::Postgres;
                this->SetUp();
            }
            SCOPED_TRACE(nomeMotore(m_motore));
            scenario();
            EXPECT_EQ(TabelleCoordinamentoNonVuote(this->nome).join(QLatin1Char('\n')).toStdString(), "");
            foto[i] = FotoTabelle(this->nome, true);
        }
        // Each row named by its table and compared with its count: a row doubled on one engine,
        // or found in another table there, is a difference.
        QStringList righe[2];
        for (int i = 0; i < 2; ++i) {
            QString tabella;
            for (const QString &riga : foto[i]) {
                static const QRegularExpression testa(QStringLiteral("^(\\w+): \\d+$"));
                if (const QRegularExpressionMatch m = testa.match(riga); m.hasMatch())
                    tabella = m.captured(1);
                righe[i] << tabella + QStringLiteral(" | ") + riga;
            }
        }
        QStringList diverse;
        for (const QString &riga : RigheDiverse(righe[0], righe[1]))
            diverse << (riga.startsWith(QLatin1Char('+')) ? QStringLiteral("SQLite only: ") : QStringLiteral("PostgreSQL only: ")) +
                           riga.mid(1);
        EXPECT_EQ(diverse.join(QLatin1Char('\n')).toStdString(), "");
    }

private:
    Motore m_motore = Motore::Sqlite;
};
