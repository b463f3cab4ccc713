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
#include <deque>
#include <functional>
#include <memory>
#include <sys/types.h>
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
    friend class CopieAnticipate;
    struct Vuota {};
    DatabaseProva(Motore m, Vuota) : m_motore(m) {}
    // Makes this the copy of a database file or of a server database.
    void copia(const QString &fileModello, const QString &dbModello);

    Motore m_motore;
    QTemporaryDir m_dir;
    QString m_nomeDb;
    QString m_dbPg;  // the server database's name
    QStringList m_aperte;
    // Who drops the server database when this goes, when not this itself.
    std::function<void(const QString &dbPg)> m_restituisci;
};

// Copies of one model made ahead. On the server a process of its own copies the next databases
// while the test works on the one before, and drops those given back: a test that goes through
// hundreds of copies (the crash tests) no longer waits a second for each. On SQLite a copy is a
// file copy, made when asked.
class CopieAnticipate {
public:
    // `modello` must stay, with no connection open on it, as long as this does; `avanti` copies
    // are kept made ahead.
    explicit CopieAnticipate(const DatabaseProva &modello, int avanti = 2);
    // Drops the copies made ahead and not taken, and waits for the process to end.
    ~CopieAnticipate();
    CopieAnticipate(const CopieAnticipate &) = delete;
    CopieAnticipate &operator=(const CopieAnticipate &) = delete;
    // A new database holding what the model holds; when it goes, the process drops it.
    std::unique_ptr<DatabaseProva> prendi();

private:
    // Sends a command; false when the process is gone.
    bool chiedi(char comando, const QString &db);

    const DatabaseProva &m_modello;
    pid_t m_processo = -1;
    int m_aLui = -1;   // commands: "C name" copy the model into name, "D name" drop name, "Q" end
    int m_daLui = -1;  // one answer per copy, in order: its name, or "!" and the error
    std::deque<QString> m_inCorso;  // copies asked for and not yet taken, oldest first
};

// When the tests have a PostgreSQL server: opens one connection to it that stays open, unused,
// until the process ends. The tests' main calls it before any test runs: see db_prova.cpp.
void ApriConnessioneDiGuardia();
// The connection it opened, or none.
extern DbDatabase *connessioneDiGuardia;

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
