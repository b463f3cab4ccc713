#include "support/db_prova.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include "platform/db/dao.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "support/fork_prova.h"

namespace {

QString connectPg() { return qEnvironmentVariable("ORV_TEST_PG"); }

// The test server's connect text aimed at one of its databases.
QString connectPg(const QString &db)
{
    QString c = connectPg();
    static const QRegularExpression campo(QStringLiteral("(^|;)Database=[^;]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (c.contains(campo))
        c.replace(campo, QStringLiteral("\\1Database=") + db);
    else
        c += QStringLiteral(";Database=") + db;
    return c;
}

QString casuale() { return QString::number(QRandomGenerator::global()->generate64(), 16); }

// What names one schema's model: its statements on that engine.
QString chiaveSchema(const Schema &schema, Motore m)
{
    const QByteArray testo = schema.ddl(m).join(QLatin1Char('\n')).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(testo, QCryptographicHash::Sha1).toHex().left(16));
}

// The server's administrative database, for creating and dropping the test databases.
class Server {
public:
    Server() : m_db(ApriDatabase(QString(), connectPg())) {}
    ~Server() { m_db.Close(); }
    // Tests run in parallel: a database that is being copied or was just left may be busy for a
    // moment, so a refusal is tried again.
    void esegui(const QString &sql, int tentativi = 6)
    {
        for (int i = 0;; ++i) {
            try {
                m_db.Execute(sql);
                return;
            } catch (const VbError &) {
                if (i + 1 >= tentativi)
                    throw;
                QThread::msleep(50 + 100 * i);
            }
        }
    }
    bool esiste(const QString &database)
    {
        auto q = m_db.connessione()->preparaLettura(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"));
        q->lega(1, Variant(database));
        q->esegui();
        const bool c = q->prossima() && q->valore(0).toLong() > 0;
        q->chiudi();
        return c;
    }

private:
    DbDatabase m_db;
};

// The model database of a schema on the server, made on first use. Tests that arrive at the
// same time may each build one; the first renamed into place stays, the others are dropped.
// The models stay on the server for the next run (their name changes with the schema).
QString modelloPg(Server &server, const Schema &schema)
{
    const QString nome = QStringLiteral("orv_modello_") + chiaveSchema(schema, Motore::Postgres);
    if (server.esiste(nome))
        return nome;
    const QString nuovo = nome + QLatin1Char('_') + casuale();
    server.esegui(QStringLiteral("CREATE DATABASE %1").arg(nuovo));
    try {
        DbDatabase db = ApriDatabase(QString(), connectPg(nuovo));
        db.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public"));
        db.Close();
        schema.creaDatabase(connectPg(nuovo));
    } catch (...) {
        server.esegui(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nuovo));
        throw;
    }
    try {
        server.esegui(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(nuovo, nome), 1);
    } catch (const VbError &) {
        server.esegui(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nuovo));
    }
    return nome;
}

// A new database on the server copied from `modello`; its name.
QString copiaPg(Server &server, const QString &modello)
{
    const QString nome = QStringLiteral("orv_prova_") + casuale();
    server.esegui(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, modello), 20);
    return nome;
}

// The model file of a schema under the build folder, made on first use and put in place whole
// (a rename), so that tests running at the same time never read one half written.
QString modelloSqlite(const Schema &schema)
{
    const QString cartella = QStringLiteral(ORV_BINARY_DIR "/tests/modelli");
    const QString nome = cartella + QLatin1Char('/') + chiaveSchema(schema, Motore::Sqlite) + QStringLiteral(".db");
    if (QFile::exists(nome))
        return nome;
    QDir().mkpath(cartella);
    const QString nuovo = nome + QLatin1Char('.') + casuale();
    schema.creaDatabase(nuovo);
    if (std::rename(QFile::encodeName(nuovo).constData(), QFile::encodeName(nome).constData()) != 0) {
        QFile::remove(nuovo);
        throw VbError(ErrNum::FileNotFound, QStringLiteral("modello della base dati di prova non salvato: ") + nome);
    }
    return nome;
}

}  // namespace

bool DatabaseProva::disponibile(Motore m) { return m == Motore::Sqlite || !connectPg().isEmpty(); }

DbDatabase *connessioneDiGuardia = nullptr;

void ApriConnessioneDiGuardia()
{
    // The PostgreSQL driver writes its logs as the connections a process has open ask: the
    // layer's connect text turns them off. Once the process's last connection has closed, the
    // driver goes back to its registration's setting (Debian's turns the communication log on)
    // and logs that close in a /tmp/psqlodbc_*.log. A test program closes connections all along
    // (its test databases, the server's administrative one), each of them the last at its
    // moment: one connection that is never closed keeps the driver's logs off for the whole
    // process, and for the processes it forks, whatever the registration says. A server
    // stopped and started again by a test leaves it dead, which changes nothing: it is never
    // used.
    if (connectPg().isEmpty())
        return;
    // Held by a global of the program, so that the leak checker of the sanitized test programs
    // still finds it in use at the end: a local static never read may be optimized away.
    try {
        if (!connessioneDiGuardia)
            connessioneDiGuardia = new DbDatabase(ApriDatabase(QString(), connectPg()));
    } catch (const VbError &) {
        // No server to reach: the tests that need it say so themselves.
    }
}

Schema DatabaseProva::schemaProva()
{
    Schema s = Schema::azienda();
    s.aggiungi(Schema::incorporato(QStringLiteral("prova")));
    return s;
}

DatabaseProva::DatabaseProva(Motore m, const Schema &schema) : m_motore(m)
{
    if (m == Motore::Sqlite) {
        copia(modelloSqlite(schema), QString());
    } else {
        Server server;
        m_dbPg = copiaPg(server, modelloPg(server, schema));
        m_nomeDb = connectPg(m_dbPg);
    }
}

std::unique_ptr<DatabaseProva> DatabaseProva::copiaDi(const DatabaseProva &modello)
{
    std::unique_ptr<DatabaseProva> d(new DatabaseProva(modello.m_motore, Vuota{}));
    d->copia(modello.m_motore == Motore::Sqlite ? modello.m_nomeDb : QString(), modello.m_dbPg);
    return d;
}

void DatabaseProva::copia(const QString &fileModello, const QString &dbModello)
{
    if (m_motore == Motore::Sqlite) {
        m_nomeDb = m_dir.filePath(QStringLiteral("azienda.db"));
        if (!QFile::copy(fileModello, m_nomeDb))
            throw VbError(ErrNum::FileNotFound, QStringLiteral("copia della base dati di prova non riuscita: ") + fileModello);
        QFile::setPermissions(m_nomeDb, QFile::permissions(m_nomeDb) | QFile::WriteOwner);
        return;
    }
    Server server;
    m_dbPg = copiaPg(server, dbModello);
    m_nomeDb = connectPg(m_dbPg);
}

DatabaseProva::~DatabaseProva()
{
    DbRs.ChiudiTutti();
    for (const QString &n : m_aperte)
        DbConn.Chiudi(n);
    if (m_motore == Motore::Postgres && !m_dbPg.isEmpty() && m_restituisci) {
        m_restituisci(m_dbPg);
    } else if (m_motore == Motore::Postgres && !m_dbPg.isEmpty()) {
        try {
            Server().esegui(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_dbPg), 3);
        } catch (const VbError &) {
        }
    }
}

namespace {

bool scriviTutto(int fd, const QByteArray &b)
{
    for (qsizetype fatto = 0; fatto < b.size();) {
        const ssize_t n = ::write(fd, b.constData() + fatto, size_t(b.size() - fatto));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fatto += n;
    }
    return true;
}

// A line without its end; false at the end of the stream.
bool leggiRiga(int fd, QByteArray &riga)
{
    riga.clear();
    for (char ch;;) {
        const ssize_t n = ::read(fd, &ch, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (ch == '\n')
            return true;
        riga.append(ch);
    }
}

// The process that makes and drops the copies: runs the commands in the order they come, and
// ends when the test closes its end of the pipe (or ends itself).
[[noreturn]] void processoCopie(int comandi, int risposte, const QString &modello)
{
    NelFiglioDopoLaFork();
    // An answer the test no longer reads (it is going) is no reason to stop dropping.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<Server> server;
    QString guasto;
    try {
        server = std::make_unique<Server>();
    } catch (const VbError &e) {
        guasto = e.descrizione();
    }
    for (QByteArray riga; leggiRiga(comandi, riga);) {
        const QString db = QString::fromUtf8(riga.mid(2));
        if (riga.startsWith("C ")) {
            QString errore = guasto;
            if (server && errore.isEmpty()) {
                try {
                    server->esegui(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, modello), 20);
                } catch (const VbError &e) {
                    errore = e.descrizione();
                    if (errore.isEmpty())
                        errore = QStringLiteral("errore %1").arg(e.numero());
                }
            }
            scriviTutto(risposte, (errore.isEmpty() ? db : QLatin1Char('!') + errore.simplified()).toUtf8() + '\n');
        } else if (riga == "Q") {
            break;
        } else if (riga.startsWith("D ") && server) {
            try {
                server->esegui(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db), 3);
            } catch (const VbError &) {
            }
        }
    }
    server.reset();
    _exit(0);
}

}  // namespace

CopieAnticipate::CopieAnticipate(const DatabaseProva &modello, int avanti) : m_modello(modello)
{
    if (modello.motore() != Motore::Postgres)
        return;
    int comandi[2], risposte[2];
    if (::pipe(comandi) != 0)
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("copie della base dati di prova: pipe non aperta"));
    if (::pipe(risposte) != 0) {
        ::close(comandi[0]);
        ::close(comandi[1]);
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("copie della base dati di prova: pipe non aperta"));
    }
    PrimaDellaFork();
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(comandi[1]);
        ::close(risposte[0]);
        processoCopie(comandi[0], risposte[1], modello.m_dbPg);
    }
    ::close(comandi[0]);
    ::close(risposte[1]);
    if (pid < 0) {
        ::close(comandi[1]);
        ::close(risposte[0]);
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("copie della base dati di prova: processo non avviato"));
    }
    m_processo = pid;
    m_aLui = comandi[1];
    m_daLui = risposte[0];
    // Programs the test starts do not keep the pipes open.
    ::fcntl(m_aLui, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_daLui, F_SETFD, FD_CLOEXEC);
    for (int i = 0; i < std::max(avanti, 1); ++i) {
        const QString db = QStringLiteral("orv_prova_") + casuale();
        chiedi('C', db);
        m_inCorso.push_back(db);  // a lost process is told by the first copy taken
    }
}

CopieAnticipate::~CopieAnticipate()
{
    if (m_processo < 0)
        return;
    for (const QString &db : m_inCorso)
        chiedi('D', db);
    // The end of its input would do, but a process the test forked meanwhile may still hold it.
    chiedi('Q', QString());
    ::close(m_aLui);
    int stato = 0;
    while (waitpid(m_processo, &stato, 0) < 0 && errno == EINTR) {
    }
    ::close(m_daLui);
}

bool CopieAnticipate::chiedi(char comando, const QString &db)
{
    return scriviTutto(m_aLui, db.isEmpty() ? QByteArray(1, comando) + '\n' : QByteArray(1, comando) + ' ' + db.toUtf8() + '\n');
}

std::unique_ptr<DatabaseProva> CopieAnticipate::prendi()
{
    if (m_processo < 0)
        return DatabaseProva::copiaDi(m_modello);
    if (m_inCorso.empty())
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("copie della base dati di prova: processo finito"));
    const QString db = m_inCorso.front();
    m_inCorso.pop_front();
    // The next one is asked for first: the server copies it while this one is in use.
    const QString prossima = QStringLiteral("orv_prova_") + casuale();
    if (chiedi('C', prossima))
        m_inCorso.push_back(prossima);
    QByteArray risposta;
    if (!leggiRiga(m_daLui, risposta))
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("copie della base dati di prova: processo finito"));
    if (QString::fromUtf8(risposta) != db)
        throw VbError(ErrNum::ServerCallFailed,
                      QStringLiteral("copia della base dati di prova %1 non fatta: %2").arg(db, QString::fromUtf8(risposta.mid(1))));
    std::unique_ptr<DatabaseProva> d(new DatabaseProva(Motore::Postgres, DatabaseProva::Vuota{}));
    d->m_dbPg = db;
    d->m_nomeDb = connectPg(db);
    d->m_restituisci = [this](const QString &n) { chiedi('D', n); };
    return d;
}

QString DatabaseProva::apri()
{
    QString n = DbConn.Apri(m_nomeDb);
    m_aperte << n;
    return n;
}

std::string nomeMotore(Motore m) { return m == Motore::Sqlite ? "Sqlite" : "Postgres"; }

QString AttesaDiscoDelMotore(const QString &nomeConn)
{
    auto c = DbConn.connessione(nomeConn);
    auto q = c->preparaLettura(c->motore() == Motore::Sqlite ? QStringLiteral("PRAGMA synchronous")
                                                             : QStringLiteral("SHOW synchronous_commit"));
    q->esegui();
    return q->prossima() ? q->valore(0).text() : QString();
}
