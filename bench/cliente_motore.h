// The engines' own clients the timed programs measure the program against: SQLite's C API and
// libpq, each on a connection of its own to the bench's database, every statement prepared once
// and run with its values bound.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace banco {

// The insert of a row with the given value texts (literals or "?"), one per column.
inline QString testoInsert(const QString &tabella, const QStringList &colonne, const QStringList &valori)
{
    return QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") + colonne.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + valori.join(QLatin1Char(',')) + QLatin1Char(')');
}

// "INSERT INTO t (the columns) VALUES (?, ...)".
inline QString insertDi(const QString &tabella, const QStringList &colonne)
{
    return testoInsert(tabella, colonne, QStringList(colonne.size(), QStringLiteral("?")));
}

// A value as an engine's own client binds it: SQLite's by the type it was stored with,
// PostgreSQL's as the text the server sent, for the server to take by the column's type.
struct Valore {
    enum Tipo { Nullo, Intero, Doppio, Testo } tipo = Nullo;
    int64_t intero = 0;
    double doppio = 0;
    std::string testo;

    bool operator==(const Valore &) const = default;
    auto operator<=>(const Valore &) const = default;
};
using RigaCopia = std::vector<Valore>;

// The engine's own client on the bench's database, on a connection of its own: statements
// prepared once and run with their values bound, one round trip each.
class Cliente {
public:
    virtual ~Cliente() = default;
    virtual void comando(const char *sql) = 0;
    // `sql` marks its values with "?".
    virtual void prepara(int id, const QString &sql) = 0;
    // Answers the rows the statement changed.
    virtual long long esegui(int id, const std::vector<const Valore *> &valori) = 0;
    // A query: every column of every row it answers is fetched; answers the rows.
    virtual long long leggi(int id, const std::vector<const Valore *> &valori) = 0;
    virtual Valore numero(int64_t n) const = 0;
    Valore testo(const char *t) const
    {
        Valore v;
        v.tipo = Valore::Testo;
        v.testo = t;
        return v;
    }
    // The engine's setting for commits that do not wait for the disk, as the load runs with.
    virtual void senzaAttesa() = 0;
    virtual int64_t intero(const Valore &v) const = 0;
    // A number with the opposite sign.
    virtual Valore opposto(const Valore &v) const = 0;
    // Every row of a table, every column, in the order the engine gives them.
    virtual void leggiTabella(const char *tabella, QStringList &colonne, std::vector<RigaCopia> &righe) = 0;
};

// SQLite's C API: texts bound from buffers that outlive the statement, as the layer binds them.
class ClienteSqlite : public Cliente {
public:
    explicit ClienteSqlite(const QString &file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(file));
        // The settings the layer gives its own connections.
        comando("PRAGMA synchronous = FULL");
        comando("PRAGMA foreign_keys = ON");
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~ClienteSqlite() override
    {
        for (auto &[id, s] : m_istruzioni)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    void comando(const char *sql) override
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
    }
    void prepara(int id, const QString &sql) override
    {
        sqlite3_stmt *&s = m_istruzioni[id];
        sqlite3_finalize(s);
        s = preparata(sql);
    }
    long long esegui(int id, const std::vector<const Valore *> &valori) override
    {
        sqlite3_stmt *s = legate(id, valori);
        if (sqlite3_step(s) != SQLITE_DONE)
            qFatal("%s: %s", sqlite3_sql(s), sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        return sqlite3_changes(m_db);
    }
    long long leggi(int id, const std::vector<const Valore *> &valori) override
    {
        sqlite3_stmt *s = legate(id, valori);
        long long righe = 0;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++righe;
            for (int c = 0, n = sqlite3_column_count(s); c < n; ++c)
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: (void)sqlite3_column_int64(s, c); break;
                case SQLITE_FLOAT: (void)sqlite3_column_double(s, c); break;
                case SQLITE_NULL: break;
                default: (void)sqlite3_column_text(s, c); break;
                }
        }
        if (rc != SQLITE_DONE)
            qFatal("%s: %s", sqlite3_sql(s), sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        return righe;
    }
    Valore opposto(const Valore &v) const override
    {
        Valore r = v;
        r.intero = -v.intero;
        r.doppio = -v.doppio;
        return r;
    }
    Valore numero(int64_t n) const override
    {
        Valore v;
        v.tipo = Valore::Intero;
        v.intero = n;
        return v;
    }
    int64_t intero(const Valore &v) const override { return v.intero; }
    void senzaAttesa() override { comando("PRAGMA synchronous = NORMAL"); }
    void leggiTabella(const char *tabella, QStringList &colonne, std::vector<RigaCopia> &righe) override
    {
        sqlite3_stmt *s = preparata(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabella)));
        const int n = sqlite3_column_count(s);
        for (int c = 0; c < n; ++c)
            colonne << QString::fromUtf8(sqlite3_column_name(s, c));
        while (sqlite3_step(s) == SQLITE_ROW) {
            RigaCopia &riga = righe.emplace_back();
            for (int c = 0; c < n; ++c) {
                Valore &v = riga.emplace_back();
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    v.tipo = Valore::Intero;
                    v.intero = sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT:
                    v.tipo = Valore::Doppio;
                    v.doppio = sqlite3_column_double(s, c);
                    break;
                case SQLITE_NULL: break;
                default:
                    v.tipo = Valore::Testo;
                    v.testo.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                   size_t(sqlite3_column_bytes(s, c)));
                    break;
                }
            }
        }
        sqlite3_finalize(s);
    }

private:
    // The prepared statement `id` with its values bound.
    sqlite3_stmt *legate(int id, const std::vector<const Valore *> &valori)
    {
        sqlite3_stmt *s = m_istruzioni.at(id);
        for (int c = 0; c < int(valori.size()); ++c) {
            const Valore &v = *valori[size_t(c)];
            switch (v.tipo) {
            case Valore::Intero: sqlite3_bind_int64(s, c + 1, v.intero); break;
            case Valore::Doppio: sqlite3_bind_double(s, c + 1, v.doppio); break;
            case Valore::Testo: sqlite3_bind_text(s, c + 1, v.testo.data(), int(v.testo.size()), SQLITE_STATIC); break;
            default: sqlite3_bind_null(s, c + 1); break;
            }
        }
        return s;
    }
    sqlite3_stmt *preparata(const QString &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_db));
        return s;
    }

    sqlite3 *m_db = nullptr;
    std::map<int, sqlite3_stmt *> m_istruzioni;
};

// libpq on the test database (the server reached through the PG* variables, as pg_virtualenv
// sets them): every value bound as text.
class ClientePostgres : public Cliente {
public:
    explicit ClientePostgres(const QString &nomeDb)
    {
        static const QRegularExpression db(QStringLiteral("(?:^|;)Database=([^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const QByteArray n = db.match(nomeDb).captured(1).toUtf8();
        const char *chiavi[] = {"dbname", nullptr};
        const char *valori[] = {n.constData(), nullptr};
        m_pg = PQconnectdbParams(chiavi, valori, 1);
        if (PQstatus(m_pg) != CONNECTION_OK)
            qFatal("libpq: %s", PQerrorMessage(m_pg));
    }
    ~ClientePostgres() override { PQfinish(m_pg); }
    void comando(const char *sql) override { verifica(PQexec(m_pg, sql), PGRES_COMMAND_OK, sql); }
    void prepara(int id, const QString &sql) override
    {
        QString numerato;
        int k = 0;
        for (QChar c : sql)
            numerato += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++k) : QString(c);
        const QByteArray nome = "i" + QByteArray::number(id);
        if (m_nomi.count(id))
            comando(("DEALLOCATE " + nome).constData());
        verifica(PQprepare(m_pg, nome.constData(), numerato.toUtf8().constData(), k, nullptr), PGRES_COMMAND_OK,
                 nome.constData());
        m_nomi[id] = nome;
    }
    long long esegui(int id, const std::vector<const Valore *> &valori) override
    {
        PGresult *r = eseguita(id, valori);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            qFatal("libpq: %s", PQerrorMessage(m_pg));
        const long long n = std::atoll(PQcmdTuples(r));
        PQclear(r);
        return n;
    }
    long long leggi(int id, const std::vector<const Valore *> &valori) override
    {
        PGresult *r = eseguita(id, valori);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("libpq: %s", PQerrorMessage(m_pg));
        const long long n = PQntuples(r);
        PQclear(r);
        return n;
    }
    Valore opposto(const Valore &v) const override
    {
        if (v.tipo == Valore::Nullo)
            return v;
        return testo((v.testo.rfind('-', 0) == 0 ? v.testo.substr(1) : "-" + v.testo).c_str());
    }
    Valore numero(int64_t n) const override { return testo(std::to_string(n).c_str()); }
    int64_t intero(const Valore &v) const override { return std::atoll(v.testo.c_str()); }
    void senzaAttesa() override { comando("SET synchronous_commit = off"); }
    void leggiTabella(const char *tabella, QStringList &colonne, std::vector<RigaCopia> &righe) override
    {
        const QByteArray sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabella)).toUtf8();
        PGresult *r = PQexec(m_pg, sql.constData());
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("libpq: %s", PQerrorMessage(m_pg));
        for (int c = 0; c < PQnfields(r); ++c)
            colonne << QString::fromUtf8(PQfname(r, c));
        for (int i = 0; i < PQntuples(r); ++i) {
            RigaCopia &riga = righe.emplace_back();
            for (int c = 0; c < PQnfields(r); ++c)
                riga.push_back(PQgetisnull(r, i, c) ? Valore() : testo(PQgetvalue(r, i, c)));
        }
        PQclear(r);
    }

private:
    PGresult *eseguita(int id, const std::vector<const Valore *> &valori)
    {
        m_valori.clear();
        for (const Valore *v : valori)
            m_valori.push_back(v->tipo == Valore::Nullo ? nullptr : v->testo.c_str());
        return PQexecPrepared(m_pg, m_nomi.at(id).constData(), int(m_valori.size()), m_valori.data(), nullptr,
                              nullptr, 0);
    }
    void verifica(PGresult *r, ExecStatusType atteso, const char *cosa)
    {
        if (PQresultStatus(r) != atteso)
            qFatal("libpq %s: %s", cosa, PQerrorMessage(m_pg));
        PQclear(r);
    }

    PGconn *m_pg = nullptr;
    std::map<int, QByteArray> m_nomi;
    std::vector<const char *> m_valori;
};

// A row's values as a statement takes them, in `v` (kept from row to row: no allocation in the
// timed parts).
inline const std::vector<const Valore *> &puntatori(const RigaCopia &r, std::vector<const Valore *> &v)
{
    v.clear();
    for (const Valore &x : r)
        v.push_back(&x);
    return v;
}

}  // namespace banco
