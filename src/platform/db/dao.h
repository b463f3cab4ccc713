// The database engine's objects as the program reaches them directly: a database with the rows
// its last statement touched and its table definitions (fields, indexes, the primary one).
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/tipi.h"

class Connessione;

struct DbField {
    QString Name;
    TipoCampo Tipo = TipoCampo::Sconosciuto;
};

struct DbIndex {
    QString Name;
    bool Primary = false;
    bool Unique = false;
    std::vector<DbField> Fields;  // in index order
};

struct DbTableDef {
    QString Name;
    std::vector<DbField> Fields;
    std::vector<DbIndex> Indexes;
    // A field by name without regard to case; raises 3265 when there is none.
    const DbField &Field(const QString &nome) const;
};

class DbDatabase {
public:
    DbDatabase() = default;
    explicit DbDatabase(std::shared_ptr<Connessione> conn) : m_conn(std::move(conn)) {}

    bool valido() const { return m_conn != nullptr; }
    // Rows touched by the last action statement of the connection.
    long long RecordsAffected() const;
    // A table definition by name without regard to case; raises 3265 when there is none.
    DbTableDef TableDefs(const QString &tabella) const;
    QStringList NomiTabelle() const;
    void Execute(const QString &sql) const;
    void Close();

    const std::shared_ptr<Connessione> &connessione() const { return m_conn; }

private:
    const Connessione &c() const;
    Connessione &c();
    std::shared_ptr<Connessione> m_conn;
};

// Opens a database of its own, outside the named connections: a file database by its path, or
// an ODBC source when the connect text begins with "ODBC;".
DbDatabase ApriDatabase(const QString &nomeDb, const QString &connect = {});
