// The tables of the company database, defined once in a neutral text (schema/*.schema) and
// rendered as DDL for SQLite and for PostgreSQL. The text, one block per table:
//
//   TABLE LockGest
//     Tipo      TESTO(1)  NOT NULL
//     Anno      INTERO    NOT NULL DEFAULT 0
//     PRIMARY KEY (Tipo, Anno)
//     INDEX (PadreTipo, PadreAnno)          -- or UNIQUE INDEX
//
// Types: TESTO(n), MEMO, INTERO (16-bit), LUNGO (32-bit), CONTATORE (32-bit, numbered by the
// engine), DOPPIO, VALUTA (4 decimals), DATA (date and time), SINO (-1 / 0). A line beginning
// with "#" is a comment.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/tipi.h"

class DbDatabase;

enum class TipoSchema { Testo, Memo, Intero, Lungo, Contatore, Doppio, Valuta, Data, SiNo };

struct DefColonna {
    QString nome;
    TipoSchema tipo = TipoSchema::Testo;
    int lunghezza = 0;
    bool obbligatoria = false;
    QString predefinito;  // the literal as written, or empty
};

struct DefIndice {
    QString nome;
    bool unico = false;
    QStringList campi;
};

struct DefTabellaSchema {
    QString nome;
    std::vector<DefColonna> colonne;
    QStringList chiave;
    std::vector<DefIndice> indici;
};

class Schema {
public:
    // Reads a schema text; raises 3000 with the line for any malformed line.
    static Schema leggi(const QString &testo, const QString &origine = {});
    // A schema built into the program by name ("azienda", ...).
    static Schema incorporato(const QString &nome);
    static Schema azienda() { return incorporato(QStringLiteral("azienda")); }

    Schema &aggiungi(const Schema &altro);
    const std::vector<DefTabellaSchema> &tabelle() const { return m_tabelle; }
    const DefTabellaSchema *tabella(const QString &nome) const;

    // The statements that create every table and index on an empty database.
    QStringList ddl(Motore m) const;
    // Creates every table on the database, all in one transaction.
    void crea(DbDatabase &db) const;
    // Creates a new database with every table: a SQLite file that must not exist yet, or the
    // ODBC source of a connect text beginning with "ODBC;" (an empty server database).
    void creaDatabase(const QString &destinazione) const;

private:
    std::vector<DefTabellaSchema> m_tabelle;
};
