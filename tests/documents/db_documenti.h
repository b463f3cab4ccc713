// A fresh company database per test (SQLite, and PostgreSQL when the tests have a server), with
// the company defaults of the common rules and a charge table of the common charge-row layout
// for the charge-row tests.
#pragma once

#include <memory>

#include "common/fixture_comune.h"
#include "platform/db/dbconn.h"
#include "platform/db/schema.h"
#include "programma/globals.h"
#include "support/db_prova.h"

// Lines and levels of a small document family with its staging twins, for the staging routines.
#define RIGA_PROVA                                                                                   \
    "  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  RigLiv LUNGO NOT NULL\n  Articolo TESTO(30)\n" \
    "  Qta DOPPIO DEFAULT 0\n  DataCons DATA\n  PRIMARY KEY (Anno, NumRif, RigLiv)\n"
#define LIVELLO_PROVA                                                                                \
    "  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  RigLiv LUNGO NOT NULL\n  Livello1 TESTO(20) NOT NULL\n" \
    "  Qta DOPPIO DEFAULT 0\n  PRIMARY KEY (Anno, NumRif, RigLiv, Livello1)\n"

class DbDocumenti : public ParametriPredefiniti, public ::testing::WithParamInterface<Motore> {
protected:
    void SetUp() override
    {
        ParametriPredefiniti::SetUp();
        if (!DatabaseProva::disponibile(GetParam()))
            GTEST_SKIP() << "no " << nomeMotore(GetParam()) << " server for the tests";
        Schema s = DatabaseProva::schemaProva();
        s.aggiungi(Schema::leggi(QStringLiteral("TABLE ProvaDocSpese\n"
                                                "  Anno         INTERO      NOT NULL\n"
                                                "  NumRif       LUNGO       NOT NULL\n"
                                                "  Riga         LUNGO       NOT NULL\n"
                                                "  Spesa        TESTO(10)\n"
                                                "  Iva          TESTO(10)\n"
                                                "  Percentuale  DOPPIO      DEFAULT 0\n"
                                                "  Importo      DOPPIO      DEFAULT 0\n"
                                                "  ImportoMax   DOPPIO      DEFAULT 0\n"
                                                "  ImportoMin   DOPPIO      DEFAULT 0\n"
                                                "  SoggRitAcc   TESTO(1)\n"
                                                "  PRIMARY KEY (Anno, NumRif, Riga)\n"
                                                "TABLE ProvaDett\n" RIGA_PROVA "TABLE ProvaDettApp\n" RIGA_PROVA
                                                "TABLE ProvaLiv\n" LIVELLO_PROVA "TABLE ProvaLivApp\n" LIVELLO_PROVA)));
        db = std::make_unique<DatabaseProva>(GetParam(), s);
        nome = db->apri();
        gsNomeConn = nome;
    }
    void TearDown() override
    {
        db.reset();
        gsNomeConn.clear();
        ParametriPredefiniti::TearDown();
    }
    void esegui(const QString &sql) { DbConn.EseguiSql(nome, sql); }

    std::unique_ptr<DatabaseProva> db;
    QString nome;
};

#define ORV_DOC_SU_OGNI_MOTORE(suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Motori, suite, ::testing::Values(Motore::Sqlite, Motore::Postgres), \
                             [](const auto &info) { return nomeMotore(info.param); })

// The rows a query gives, each as its columns' texts joined with "|" (Null as empty), to compare
// a table's content with what a case expects.
QStringList righeDi(const QString &sql);
