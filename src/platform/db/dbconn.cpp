/*
 * Keeps the open connections under names it makes up itself (Db1, Db2 and so on), together with a
 * table of properties. Apri picks the driver from the database name and connect text and returns
 * the name, which the other calls pass back to reach their Connessione. Most of those calls only
 * look the connection up and forward to it, or ask Dialetto for SQL suited to its engine. An
 * unknown name raises, except in Chiudi and Aperta. CommitSenzaAttesa ties a begin and end pair on
 * a connection to a scope.
 */
#include "platform/db/dbconn.h"

#include "platform/db/dialetto.h"

// Allocated and never deleted, so no destructor runs at exit and objects destroyed late can still
// reach it.
scDbConn &DbConn = *new scDbConn;

namespace {

// The key of a property: its name without regard to case. The names are plain ASCII, lowered
// here at once (a transaction step asks one); any other text goes by the Unicode rules.
QString chiaveProprieta(const QString &nome)
{
    const qsizetype n = nome.size();
    const char16_t *p = reinterpret_cast<const char16_t *>(nome.constData());
    // One character outside ASCII sends the whole name to toLower; the loop below then deals with
    // A to Z alone.
    for (qsizetype k = 0; k < n; ++k)
        if (p[k] >= 0x80)
            return nome.toLower();
    // The buffer starts uninitialized, and the loop below must write all n characters.
    QString r(n, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype k = 0; k < n; ++k)
        d[k] = p[k] >= u'A' && p[k] <= u'Z' ? char16_t(p[k] + (u'a' - u'A')) : p[k];
    return r;
}

bool iniziaCon(const QString &s, const char *p) { return s.startsWith(QLatin1String(p), Qt::CaseInsensitive); }

// Quotes a value for a connection string. Without braces a semicolon would end the value early,
// and inside them a closing brace has to be doubled: p;w}d becomes {p;w}}d}.
QString valoreOdbc(const QString &v)
{
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}')))
        return v;
    QString r = v;
    r.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + r + QLatin1Char('}');
}

// Starts with a semicolon because it is appended to a DSN or FILEDSN part. Without a user the
// password is left out too.
QString login(const QString &utente, const QString &password)
{
    if (utente.isEmpty())
        return {};
    QString s = QStringLiteral(";UID=") + valoreOdbc(utente);
    if (!password.isEmpty())
        s += QStringLiteral(";PWD=") + valoreOdbc(password);
    return s;
}

}  // namespace

std::unique_ptr<Driver> apriDriver(const QString &nomeDb, const QString &connect, const QString &utente,
                                   const QString &password)
{
    const QString c = connect.trimmed();
    const QString n = nomeDb.trimmed();
    // A full ODBC text wins over the database name, and its first five characters, the prefix, are
    // cut off. The user and password are not added in this case or the next, so the text has to
    // carry its own.
    if (iniziaCon(c, "ODBC;"))
        return apriOdbc(c.mid(5));
    if (iniziaCon(n, "ODBC;"))
        return apriOdbc(n.mid(5));
    // Tested only now, because a connect text with the prefix is enough without any name.
    if (n.isEmpty())
        throw VbError(3024, QStringLiteral("Database non indicato"), QStringLiteral("DbConn"));
    // Has to come before the test for a dot, which such a file name would also pass, ending up
    // opened as an SQLite file.
    if (n.endsWith(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return apriOdbc(QStringLiteral("FILEDSN=") + valoreOdbc(n) + login(utente, password));
    // The dot is what tells a file from a data source: archivio opens DSN=archivio, archivio.db
    // opens an SQLite file. A database file therefore needs a dot somewhere in its path.
    if (!n.contains(QLatin1Char('.')))
        return apriOdbc(QStringLiteral("DSN=") + valoreOdbc(n) + login(utente, password));
    return apriSqlite(n, false);
}

scDbConn::scDbConn() = default;
scDbConn::~scDbConn() = default;

QString scDbConn::Apri(const QString &nomeDb, const Variant &, const Variant &, const Variant &, const Variant &connect)
{
    const QString c = (connect.isMissing() || connect.isNull() || connect.isEmpty()) ? QString() : connect.toString();
    // The login comes from two properties, so they have to be written before this call. The driver
    // is opened first: if that raises, neither the counter nor the tables have changed.
    auto driver = apriDriver(nomeDb, c, LeggiProprieta(QStringLiteral("DbSqlPubUID")).text(),
                             LeggiProprieta(QStringLiteral("DbSqlPubPWD")).text());
    QString nome;
    // The counter only goes up, so the name of a closed connection is not handed out again while
    // it runs on, and an old name cannot reach a newer connection.
    do
        nome = QStringLiteral("Db%1").arg(++m_contatore);
    while (m_conn.contains(nome));
    auto conn = std::make_shared<Connessione>(nome, std::move(driver));
    // True for every engine but SQLite. It must precede the next line, which moves conn away, and
    // Chiudi removes it along with the connection.
    m_proprieta.insert(chiaveProprieta(nome + QLatin1String(":DbTipoSql")), Variant(conn->motore() != Motore::Sqlite));
    m_conn.insert(nome, std::move(conn));
    return nome;
}

void scDbConn::Chiudi(const QString &nomeConn)
{
    auto it = m_conn.find(nomeConn);
    // An unknown name, or one already closed, is silently accepted, so closing twice does no harm.
    if (it == m_conn.end())
        return;
    (*it)->chiudi();
    // This drops only the registry's share. A DbDatabase may still hold the object, but by now it
    // has been closed.
    m_conn.erase(it);
    m_proprieta.remove(chiaveProprieta(nomeConn + QLatin1String(":DbTipoSql")));
}

void scDbConn::ChiudiTutte()
{
    // Works on a copy of the names, because Chiudi erases from m_conn during the loop.
    const QStringList nomi = m_conn.keys();
    for (const QString &n : nomi)
        Chiudi(n);
}

// Answers false for an unknown name instead of raising, so it can be asked about a connection that
// may be gone.
bool scDbConn::Aperta(const QString &nomeConn) const
{
    auto it = m_conn.find(nomeConn);
    return it != m_conn.end() && (*it)->aperta();
}

// Returns a shared pointer, so the connection stays alive for the caller even if its name is
// closed meanwhile.
std::shared_ptr<Connessione> scDbConn::connessione(const QString &nomeConn) const
{
    auto it = m_conn.find(nomeConn);
    if (it == m_conn.end())
        throw VbError(ErrNum::ItemNotFound, QStringLiteral("Connessione \"%1\" inesistente").arg(nomeConn),
                      QStringLiteral("DbConn"));
    return *it;
}

void scDbConn::EseguiSql(const QString &nomeConn, const QString &sql, const Variant &)
{
    connessione(nomeConn)->esegui(sql);
}

void scDbConn::EseguiSqlPar(const QString &nomeConn, const QString &sql, const ParametriSql &parametri)
{
    connessione(nomeConn)->esegui(sql, parametri);
}

long long scDbConn::RigheModificate(const QString &nomeConn) const { return connessione(nomeConn)->righeModificate(); }

Variant scDbConn::LeggiProprieta(const QString &nome, const Variant &) const
{
    // A property never written gives a default Variant, not an error.
    return m_proprieta.value(chiaveProprieta(nome));
}

void scDbConn::ScriviProprieta(const QString &nome, const Variant &valore, const Variant &)
{
    m_proprieta.insert(chiaveProprieta(nome), valore);
}

DbDatabase scDbConn::DbDao(const QString &nomeConn) const { return DbDatabase(connessione(nomeConn)); }

DbTableDef scDbConn::DefTabella(const QString &nomeConn, const QString &tabella) const
{
    return DbDao(nomeConn).TableDefs(tabella);
}

void scDbConn::IniziaTransazione(const QString &nomeConn) { connessione(nomeConn)->inizia(); }
void scDbConn::ConfermaTransazione(const QString &nomeConn) { connessione(nomeConn)->conferma(); }
void scDbConn::AnnullaTransazione(const QString &nomeConn) { connessione(nomeConn)->annulla(); }
int scDbConn::LivelloTransazione(const QString &nomeConn) const { return connessione(nomeConn)->livelloTransazione(); }

void scDbConn::BloccaScritture(const QString &nomeConn, const QString &tabella)
{
    // Refused at level 0, where there is no transaction for the lock to belong to.
    if (LivelloTransazione(nomeConn) == 0)
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Blocco della tabella %1 fuori da una transazione").arg(tabella),
                      QStringLiteral("DbConn"));
    const QString sql = Dialetto::bloccaScritture(MotoreDi(nomeConn), tabella);
    // An empty text from Dialetto means there is no statement to run for this engine.
    if (!sql.isEmpty())
        EseguiSql(nomeConn, sql);
}

Motore scDbConn::MotoreDi(const QString &nomeConn) const { return connessione(nomeConn)->motore(); }

// Like the Sql functions below, it only builds text and runs nothing. The connection serves to
// tell the engine, so the result should be run on that same connection.
QString scDbConn::SqlPrimaRiga(const QString &nomeConn, const QString &select) const
{
    return Dialetto::primaRiga(MotoreDi(nomeConn), select);
}

QString scDbConn::SqlOrdinaPer(const QString &nomeConn, const QStringList &chiavi) const
{
    return Dialetto::ordinaPer(MotoreDi(nomeConn), chiavi);
}

QString scDbConn::SqlConcatena(const QString &nomeConn, const QStringList &parti) const
{
    return Dialetto::concatena(MotoreDi(nomeConn), parti);
}

QString scDbConn::SqlLike(const QString &nomeConn, const QString &espressione, const QString &modello) const
{
    return Dialetto::like(MotoreDi(nomeConn), espressione, modello);
}

QString scDbConn::SqlLunghezza(const QString &nomeConn, const QString &espressione) const
{
    return Dialetto::lunghezza(MotoreDi(nomeConn), espressione);
}

QString scDbConn::SqlAggiornaConJoin(const QString &nomeConn, const QString &tabella, const QString &assegnazioni,
                                     const QString &altreTabelle, const QString &condizione) const
{
    return Dialetto::aggiornaConJoin(MotoreDi(nomeConn), tabella, assegnazioni, altreTabelle, condizione);
}

QString scDbConn::SqlCancellaConJoin(const QString &nomeConn, const QString &tabella, const QString &altreTabelle,
                                     const QString &condizione) const
{
    return Dialetto::cancellaConJoin(MotoreDi(nomeConn), tabella, altreTabelle, condizione);
}

QString scDbConn::SqlData(const QString &nomeConn, const VbDate &data) const
{
    return Dialetto::data(MotoreDi(nomeConn), data);
}

void scDbConn::ImpostaAttesaBlocco(const QString &nomeConn, int ms) { connessione(nomeConn)->impostaAttesaBlocco(ms); }

void scDbConn::IniziaCommitSenzaAttesa(const QString &nomeConn, bool primaDeiMessaggi)
{
    connessione(nomeConn)->iniziaCommitSenzaAttesa(primaDeiMessaggi);
}

void scDbConn::FineCommitSenzaAttesa(const QString &nomeConn, bool primaDeiMessaggi)
{
    connessione(nomeConn)->fineCommitSenzaAttesa(primaDeiMessaggi);
}

void scDbConn::AttendiDisco(const QString &nomeConn) { connessione(nomeConn)->attendiDisco(); }

CommitSenzaAttesa::CommitSenzaAttesa(QString nomeConn, bool primaDeiMessaggi)
    : m_nomeConn(std::move(nomeConn)), m_primaDeiMessaggi(primaDeiMessaggi)
{
    DbConn.IniziaCommitSenzaAttesa(m_nomeConn, m_primaDeiMessaggi);
    // Set only after the begin has succeeded. If that raises, the object is never built and its
    // destructor does not run, so no end is sent without a begin.
    m_attivo = true;
}

CommitSenzaAttesa::~CommitSenzaAttesa()
{
    if (!m_attivo)
        return;
    // A VbError leaving a destructor would end the program, so it is dropped here. A caller who
    // needs to know of a failure has to call Fine itself.
    try {
        Fine();
    } catch (const VbError &) {
    }
}

void CommitSenzaAttesa::Fine()
{
    if (!m_attivo)
        return;
    // Cleared before the work, so that if the end raises, the destructor does not try it a second
    // time.
    m_attivo = false;
    // The connection may have been closed meanwhile: nothing of it is left to wait for.
    if (DbConn.Aperta(m_nomeConn))
        DbConn.FineCommitSenzaAttesa(m_nomeConn, m_primaDeiMessaggi);
}

// This and the calls below keep nothing here: the settings and the count belong to the
// Connessione, and a connection opened later does not inherit them.
void scDbConn::ImpostaGuasto(const QString &nomeConn, int n, TipoGuasto tipo, long numero)
{
    connessione(nomeConn)->impostaGuasto(n, tipo, numero);
}

void scDbConn::TogliGuasto(const QString &nomeConn) { connessione(nomeConn)->togliGuasto(); }

void scDbConn::ImpostaRichiamo(const QString &nomeConn, int n, std::function<void()> richiamo)
{
    connessione(nomeConn)->impostaRichiamo(n, std::move(richiamo));
}

long long scDbConn::ScrittureContate(const QString &nomeConn) const { return connessione(nomeConn)->scrittureContate(); }

void scDbConn::ImpostaTraccia(const QString &nomeConn, std::function<void(const QString &)> traccia)
{
    connessione(nomeConn)->impostaTraccia(std::move(traccia));
}
