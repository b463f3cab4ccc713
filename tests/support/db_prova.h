// Test databases: a fresh company database per test, built from schema/, on SQLite (a file in
// a temporary folder) or on the PostgreSQL server named by ORV_TEST_PG (a database of its own,
// dropped at the end). Connections opened through it are closed when it goes.
//
// Creating several hundred tables takes far longer than copying them: each schema is created
// once (a file under the build folder, a template database on the server) and every test
// database starts as a copy of it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>

#include "platform/db/schema.h"
#include "platform/db/tipi.h"

class DatabaseProva {
public:
    // Whether the engine can be tested here (PostgreSQL: ORV_TEST_PG is set).
    static bool disponibile(Motore m);
    // The company schema with the library's test tables.
    static Schema schemaProva();

    DatabaseProva(Motore m, const Schema &schema = schemaProva());
    // A new database holding what `modello` holds now; no connection may be open on `modello`.
    static std::unique_ptr<DatabaseProva> copiaDi(const DatabaseProva &modello);
    ~DatabaseProva();
    DatabaseProva(const DatabaseProva &) = delete;
    DatabaseProva &operator=(const DatabaseProva &) = delete;

    Motore motore() const { return m_motore; }
    // A new connection on DbConn to this database; its name.
    QString apri();
    // What DbConn.Apri takes as database name for this database (a path, or "ODBC;...").
    const QString &nomeDb() const { return m_nomeDb; }

private:
    struct Vuota {};
    DatabaseProva(Motore m, Vuota) : m_motore(m) {}
    // Makes this the copy of a database file or of a server database.
    void copia(const QString &fileModello, const QString &dbModello);

    Motore m_motore;
    QTemporaryDir m_dir;
    QString m_nomeDb;
    QString m_dbPg;  // the server database's name
    QStringList m_aperte;
};

// The engine's own setting of whether a connection's commits wait for the disk: SQLite's
// "synchronous" (2 when they wait), PostgreSQL's "synchronous_commit" ("on").
QString AttesaDiscoDelMotore(const QString &nomeConn);
inline QString AttesaDiscoPredefinita(Motore m) { return m == Motore::Sqlite ? QStringLiteral("2") : QStringLiteral("on"); }
inline QString AttesaDiscoTolta(Motore m) { return m == Motore::Sqlite ? QStringLiteral("1") : QStringLiteral("off"); }

// "Sqlite" / "Postgres", for the names of parameterised tests.
std::string nomeMotore(Motore m);
inline void PrintTo(Motore m, std::ostream *os) { *os << nomeMotore(m); }

// Runs the parameterised suite on SQLite and on PostgreSQL, its instances named after the engine.
#define ORV_SU_OGNI_MOTORE(suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Motori, suite, ::testing::Values(Motore::Sqlite, Motore::Postgres), \
                             [](const auto &info) { return nomeMotore(info.param); })
