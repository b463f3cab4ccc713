// The tests' own PostgreSQL cluster stopped at once (as a power cut stops it) while a run tells
// the user something, then started again: what the run said it had done must all be there.
//
// The log writer of the server is slowed down meanwhile, so that a commit left in memory stays
// there until the stop instead of reaching the disk by luck.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>

#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"
#include "support/interruzioni.h"
#include "support/scripted_messages.h"

namespace arresto {

// The tests' cluster as the throw-away environment made it: its version and name.
inline bool ClusterGestibile()
{
    return !qEnvironmentVariable("PG_CLUSTER_CONF_ROOT").isEmpty() && !qEnvironmentVariable("PGVERSION").isEmpty();
}

inline void Cluster(const QStringList &comando)
{
    QStringList argomenti{qEnvironmentVariable("PGVERSION"), QStringLiteral("regress")};
    argomenti << comando;
    QProcess p;
    p.start(QStringLiteral("pg_ctlcluster"), argomenti);
    ASSERT_TRUE(p.waitForFinished(120000)) << "pg_ctlcluster " << comando.join(' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

inline void Ferma() { Cluster({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")}); }
inline void Avvia() { Cluster({QStringLiteral("start")}); }

// The log writer slowed down (true) or as configured (false), for the whole server.
inline void LogLento(const QString &conn, bool lento)
{
    DbConn.EseguiSql(conn, lento ? QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'")
                                 : QStringLiteral("ALTER SYSTEM RESET wal_writer_delay"));
    DbConn.EseguiSql(conn, QStringLiteral("SELECT pg_reload_conf()"));
}

// A run whose server was stopped while it told the user it had ended.
struct Esito {
    bool fermato = false;
    QStringList prima;  // every row of every table, as the run had committed them when it said so
    QStringList dopo;   // the same once the server came back
    QString conn;       // a connection to the server started again (empty when it was not stopped)
};

// Runs `lancia`; when a message beginning with `fine` is shown, every table is read on a
// connection of another user (what the run has committed, on disk or not) and the server is
// stopped at once; once the run returns, the server is started again and every table read on a
// new connection from `apri`. Whatever else is shown is answered as `messaggi` answered it.
inline Esito FermaAllaFine(ScriptedMessages &messaggi, const QString &fine, const std::function<QString()> &apri,
                           const std::function<void()> &lancia)
{
    Esito e;
    const QString lettore = apri();
    const auto prima = messaggi.mentreMostra;
    messaggi.mentreMostra = [&](const QString &testo) {
        if (prima)
            prima(testo);
        if (!e.fermato && testo.startsWith(fine)) {
            e.fermato = true;
            e.prima = FotoTabelle(lettore);
            Ferma();
        }
    };
    lancia();
    messaggi.mentreMostra = prima;
    if (e.fermato)
        Avvia();
    DbConn.Chiudi(lettore);
    if (e.fermato) {
        e.conn = apri();
        e.dopo = FotoTabelle(e.conn);
    }
    return e;
}

}  // namespace arresto
