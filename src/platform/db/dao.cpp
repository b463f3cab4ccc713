/*
 * Gives access to an engine's database through DbDatabase, a light handle that shares a
 * Connessione and passes statements on to it. Each call reaches the connection through c(), which
 * raises 91 on an empty or closed handle. Table definitions are copied out into plain structures,
 * so they stay usable after the handle is closed.
 */
#include "platform/db/dao.h"

#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"

namespace {

[[noreturn]] void nonTrovato(const QString &cosa)
{
    throw VbError(ErrNum::ItemNotFound, QStringLiteral("Elemento non trovato: %1").arg(cosa), QStringLiteral("DAO"));
}

[[noreturn]] void nonImpostato()
{
    throw VbError(91, QStringLiteral("Database non aperto"), QStringLiteral("DAO"));
}

}  // namespace

const DbField &DbTableDef::Field(const QString &nome) const
{
    for (const DbField &f : Fields)
        if (f.Name.compare(nome, Qt::CaseInsensitive) == 0)
            return f;
    nonTrovato(Name + QLatin1Char('.') + nome);
}

const Connessione &DbDatabase::c() const
{
    if (!m_conn)
        nonImpostato();
    return *m_conn;
}

Connessione &DbDatabase::c()
{
    if (!m_conn)
        nonImpostato();
    return *m_conn;
}

long long DbDatabase::RecordsAffected() const { return c().righeModificate(); }

DbTableDef DbDatabase::TableDefs(const QString &tabella) const
{
    auto info = const_cast<Connessione &>(c()).infoTabella(tabella);
    if (!info)
        nonTrovato(tabella);
    DbTableDef t;
    t.Name = info->nome;
    for (const InfoCampo &f : info->campi)
        t.Fields.push_back(DbField{f.nome, f.tipo});
    for (const InfoIndice &ix : info->indici) {
        DbIndex i{ix.nome, ix.primario, ix.unico, {}};
        for (const QString &n : ix.campi) {
            // An index column not found among the table's fields is still listed, with an unknown
            // type.
            const InfoCampo *f = info->campo(n);
            i.Fields.push_back(DbField{n, f ? f->tipo : TipoCampo::Sconosciuto});
        }
        t.Indexes.push_back(std::move(i));
    }
    return t;
}

QStringList DbDatabase::NomiTabelle() const { return const_cast<Connessione &>(c()).tabelle(); }

void DbDatabase::Execute(const QString &sql) const { const_cast<Connessione &>(c()).esegui(sql); }

void DbDatabase::Close()
{
    // Only the last holder really closes the connection. A handle from scDbConn::DbDao shares it
    // with the registry, so closing that handle just lets go of it.
    if (m_conn && m_conn.use_count() == 1)
        m_conn->chiudi();
    m_conn.reset();
}

DbDatabase ApriDatabase(const QString &nomeDb, const QString &connect)
{
    return DbDatabase(std::make_shared<Connessione>(QString(), apriDriver(nomeDb, connect, {}, {})));
}
