// The company databases of the timed programs that build on the test fixtures: one on SQLite
// in a folder of its own, and the run on each engine that is there.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <initializer_list>

#include "banco.h"
#include "platform/db/dbconn.h"
#include "platform/db/schema.h"
#include "programma/globals.h"
#include "support/db_prova.h"

namespace banco {

// misura(m) on SQLite and on PostgreSQL, or only on the one named by `motore` (any case); an
// engine without a server is passed over, saying `senzaServer` (a printf format taking the
// engine's name).
template <class F>
void suOgniMotore(const QString &motore, const char *senzaServer, F &&misura)
{
    for (Motore m : {Motore::Sqlite, Motore::Postgres}) {
        if (!motore.isEmpty() && motore.compare(QString::fromStdString(nomeMotore(m)), Qt::CaseInsensitive) != 0)
            continue;
        if (!DatabaseProva::disponibile(m)) {
            std::printf(senzaServer, nomeMotore(m).c_str());
            continue;
        }
        misura(m);
    }
}

// A company database on SQLite, in a temporary folder removed with it; it becomes the open
// connection gsNomeConn.
class AziendaSqlite {
public:
    AziendaSqlite()
    {
        const QString file = m_dir.filePath(QStringLiteral("banco.db"));
        Schema::azienda().creaDatabase(file);
        gsNomeConn = DbConn.Apri(file);
    }
    // The database file, for a peer that opens it with the engine's own client.
    QString file() const { return m_dir.filePath(QStringLiteral("banco.db")); }

private:
    QTemporaryDir m_dir;
};

}  // namespace banco
