// The company database of the common rules' tests (SQLite, and PostgreSQL when the tests have a
// server) with two small test families: a charge table of the common charge-row layout, and
// lines and levels with their staging twins.
#pragma once

#include "common/db_comune.h"
#include "platform/db/schema.h"

// Lines and levels of a small document family with its staging twins, for the staging routines.
#define RIGA_PROVA                                                                                   \
    "  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  RigLiv LUNGO NOT NULL\n  Articolo TESTO(30)\n" \
    "  Qta DOPPIO DEFAULT 0\n  DataCons DATA\n  PRIMARY KEY (Anno, NumRif, RigLiv)\n"
#define LIVELLO_PROVA                                                                                \
    "  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  RigLiv LUNGO NOT NULL\n  Livello1 TESTO(20) NOT NULL\n" \
    "  Qta DOPPIO DEFAULT 0\n  PRIMARY KEY (Anno, NumRif, RigLiv, Livello1)\n"

class DbDocumenti : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        if (IsSkipped())
            return;
        const Schema prova = Schema::leggi(QStringLiteral("TABLE ProvaDocSpese\n"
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
                                                          "TABLE ProvaLiv\n" LIVELLO_PROVA "TABLE ProvaLivApp\n" LIVELLO_PROVA));
        for (const QString &sql : prova.ddl(GetParam()))
            esegui(sql);
    }
};

// The rows a query gives, each as its columns' texts joined with "|" (Null as empty), to compare
// a table's content with what a case expects.
QStringList righeDi(const QString &sql);
