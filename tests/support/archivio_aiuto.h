// A company database with the coded tables the lookup library knows (warehouses, document
// types, causals, currencies with rates, articles, accounts) and a few rows, on each engine;
// the lookup library initialised on it.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "platform/db/dbconn.h"
#include "platform/db/schema.h"
#include "platform/lookup/aiuto_lib.h"
#include "support/db_prova.h"
#include "support/prova_su_motore.h"

// The INSERT statements in SetUp name no columns, so the column order of each table here must
// match the order of their values. The key of Cambi is currency plus date, which lets one currency
// hold several rates.
inline Schema schemaAiuto()
{
    return Schema::leggi(QStringLiteral(R"(
TABLE Magazzini
  Magazzino     TESTO(4)    NOT NULL
  Descrizione   TESTO(40)
  Indirizzo     TESTO(40)
  PRIMARY KEY (Magazzino)

TABLE FattDocumenti
  FattDocumento TESTO(4)    NOT NULL
  Descrizione   TESTO(40)
  Tipo          TESTO(1)
  MagCausale    TESTO(4)
  PRIMARY KEY (FattDocumento)

TABLE Monete
  Moneta        TESTO(4)    NOT NULL
  Descrizione   TESTO(40)
  NumDec        INTERO      DEFAULT 2
  NumDecGest    INTERO      DEFAULT 2
  PRIMARY KEY (Moneta)

TABLE Cambi
  Moneta        TESTO(4)    NOT NULL
  Data          DATA        NOT NULL
  Cambio        DOPPIO      DEFAULT 0
  PRIMARY KEY (Moneta, Data)

TABLE Articoli
  Articolo      TESTO(20)   NOT NULL
  Descrizione   TESTO(60)
  Inattivo      TESTO(1)
  PRIMARY KEY (Articolo)

TABLE PianoConti
  Gruppo        TESTO(2)    NOT NULL
  Mastro        TESTO(2)    NOT NULL
  Conto         TESTO(6)    NOT NULL
  Descrizione   TESTO(60)
  PRIMARY KEY (Gruppo, Mastro, Conto)
)"),
                         QStringLiteral("prova aiuto"));
}

class ArchivioAiuto : public ProvaSuMotore {
protected:
    void SetUp() override
    {
        apriDatabase(schemaAiuto());
        // A skip raised inside apriDatabase returns only from that call, so it is checked here
        // before any row is written. TearDown still runs after a skip, and its resets then find
        // null pointers.
        if (IsSkipped())
            return;
        // The rows differ on purpose in what lookups can meet: a Null address, an article with
        // Inattivo 'S', Euro without any rate, and USD with two, so that a date such as 2024-02-15
        // falls between 1.10 and 1.08.
        for (const char *s : {
                 "INSERT INTO Magazzini VALUES ('01', 'Sede', 'Via Roma 1')",
                 "INSERT INTO Magazzini VALUES ('02', 'Deposito Nord', 'Via Po 2')",
                 "INSERT INTO Magazzini VALUES ('10', 'Negozio', NULL)",
                 "INSERT INTO FattDocumenti VALUES ('FT', 'Fattura', 'F', 'VEN')",
                 "INSERT INTO FattDocumenti VALUES ('DDT', 'Documento di trasporto', 'B', 'VEN')",
                 "INSERT INTO Monete VALUES ('Euro', 'Euro', 2, 5)",
                 "INSERT INTO Monete VALUES ('USD', 'Dollaro', 2, 4)",
                 "INSERT INTO Cambi VALUES ('USD', '2024-01-01', 1.10)",
                 "INSERT INTO Cambi VALUES ('USD', '2024-03-01', 1.08)",
                 "INSERT INTO Articoli VALUES ('ART1', 'Vite', 'N')",
                 "INSERT INTO Articoli VALUES ('ART2', 'Dado', 'S')",
                 "INSERT INTO PianoConti VALUES ('01', '02', '0003', 'Cliente Rossi')",
             })
            DbConn.EseguiSql(m_c, QString::fromUtf8(s));
        lib = std::make_unique<AiutoLibreria>();
        lib->Inizializza(nullptr, nullptr, nullptr, DbConn, m_c, DbConn.DbDao(m_c), kNormale, kErrore,
                         QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        // Neither widget gets a parent, so the unique_ptr is its sole owner. Both object names
        // carry the same index, 20.
        codice = std::make_unique<QLineEdit>();
        codice->setObjectName(QStringLiteral("txt(20)"));
        descrizione = std::make_unique<QLabel>();
        descrizione->setObjectName(QStringLiteral("lab(20)"));
    }
    void TearDown() override
    {
        // Without these resets the members would live until the fixture is destroyed, after m_db
        // had gone; the library, initialised on connection m_c, has to go before it.
        descrizione.reset();
        codice.reset();
        lib.reset();
        m_db.reset();
    }

    // The value exceeds the int32_t range, so the cast wraps it to -2147483643.
    static constexpr int32_t kNormale = static_cast<int32_t>(0x80000005u);
    static constexpr int32_t kErrore = 255;

    std::unique_ptr<AiutoLibreria> lib;
    std::unique_ptr<QLineEdit> codice;
    std::unique_ptr<QLabel> descrizione;
};
