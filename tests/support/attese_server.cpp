/*
 * Takes the watched session's backend pid once, then looks it up in pg_locks from the other
 * connection, where the start time of an ungranted request tells one wait from the next.
 */
#include "support/attese_server.h"

#include "platform/db/dbconn.h"

namespace {
QString primoValore(const QString &conn, const QString &sql)
{
    auto q = DbConn.connessione(conn)->preparaLettura(sql);
    q->esegui();
    if (!q->prossima())
        return {};
    const Variant v = q->valore(0);  // a column is read once
    return v.isNull() ? QString() : v.text();
}
}  // namespace

AtteseSulServer::AtteseSulServer(const QString &conn, QString osserva) : m_osserva(std::move(osserva))
{
    m_pid = primoValore(conn, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
}

void AtteseSulServer::guarda()
{
    const QString inizio =
        primoValore(m_osserva, QStringLiteral("SELECT waitstart::text FROM pg_locks WHERE NOT granted AND pid = %1").arg(m_pid));
    // Also empty when waitstart is briefly Null as a wait begins.
    if (inizio.isEmpty())
        return;
    m_inizi.insert(inizio);
    ++m_volte;
}
