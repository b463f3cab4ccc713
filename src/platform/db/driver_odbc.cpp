// A server database through ODBC (unixODBC). The server engine we support is PostgreSQL with
// its ODBC driver: the catalogue queries and the few statements the layer writes itself are
// PostgreSQL's. Values travel as UTF-16 text both ways and parameters are cast to the column's
// own type in the statement, so no value depends on the driver's type guesses.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

#include "platform/db/attesa_altri.h"
#include "platform/db/driver.h"
#include "platform/db/lessico_sql.h"
#include "platform/db/letterali_sql.h"
#include "platform/db/registrazione_odbc.h"
#include "platform/utillib.h"

namespace {

SQLHENV ambiente()
{
    // One environment for the whole program, never freed: connections may outlive any owner.
    static SQLHENV env = [] {
        // Before the driver manager first reads its files, which it then keeps to.
        PreparaRegistrazioneSenzaLog(QDir::tempPath());
        SQLHENV e = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e);
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

const SQLWCHAR *w(const QString &s) { return reinterpret_cast<const SQLWCHAR *>(s.utf16()); }

QString daW(const SQLWCHAR *p, int n) { return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), n); }

bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Whether the driver knows the connection gone: a server that ends the session while a
// statement runs is reported by the statement with a general state of its own.
bool connessioneMorta(SQLHDBC dbc)
{
    SQLUINTEGER morta = SQL_CD_FALSE;
    return dbc != SQL_NULL_HDBC && ok(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &morta, 0, nullptr)) &&
           morta == SQL_CD_TRUE;
}

// At the login, a refused user or password asks the program to obtain the login again (3059).
// `dbc`: the connection of a statement's handle, asked whether it is gone.
// comePreparata: a statement sent as its text, whose error reads as the prepared statement's
// would (the driver tells the two apart in its note after the server's message: an error the
// server finds in the text, before running anything, is one "while preparing").
[[noreturn]] void solleva(SQLSMALLINT tipo, SQLHANDLE h, bool login = false, SQLHDBC dbc = SQL_NULL_HDBC,
                          bool comePreparata = false)
{
    SQLWCHAR stato[6] = {};
    SQLINTEGER nativo = 0;
    SQLWCHAR msg[2048];
    SQLSMALLINT len = 0;
    QString s, m;
    if (ok(SQLGetDiagRecW(tipo, h, 1, stato, &nativo, msg, SQLSMALLINT(std::size(msg)), &len))) {
        s = daW(stato, 5);
        m = daW(msg, std::min<int>(len, int(std::size(msg)) - 1));
    } else {
        s = QStringLiteral("HY000");
        m = QStringLiteral("Errore ODBC");
    }
    if (comePreparata && s.startsWith(QLatin1String("42")))
        m.replace(QLatin1String("Error while executing the query"), QLatin1String("Error while preparing parameters"));
    const bool loginRifiutato =
        login && (s.startsWith(QLatin1String("28")) || m.contains(QLatin1String("authentication"), Qt::CaseInsensitive)
                  || m.contains(QLatin1String("password"), Qt::CaseInsensitive));
    long numero = loginRifiutato ? ErrNum::Cancelled : UtilLibrary::NumErroreSqlState(s);
    QString testo = QStringLiteral("%1 (ODBC %2)").arg(m.trimmed(), s);
    // The number stays the one of a failed call, which callers already handle as they did.
    if (!login && (UtilLibrary::ConnessionePersaSqlState(s) ||
                   connessioneMorta(tipo == SQL_HANDLE_DBC ? static_cast<SQLHDBC>(h) : dbc))) {
        testo = UtilLibrary::TestoConnessionePersa(testo);
        UtilLibrary::NotaLavoroIncerto();
    }
    throw VbError(numero, testo, QStringLiteral("ODBC"));
}

TipoCampo tipoDaOdbc(SQLSMALLINT t, SQLULEN dimensione, SQLSMALLINT decimali)
{
    switch (t) {
    case SQL_SMALLINT:
    case SQL_TINYINT:
        return TipoCampo::Intero;
    case SQL_INTEGER:
    case SQL_BIGINT:
        return TipoCampo::Lungo;
    case SQL_BIT:
        return TipoCampo::SiNo;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return TipoCampo::Doppio;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (decimali == 0 && dimensione > 0 && dimensione <= 18)
            return TipoCampo::Lungo;
        return decimali <= 4 ? TipoCampo::Valuta : TipoCampo::Doppio;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
        return TipoCampo::Data;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return TipoCampo::Binario;
    default:
        return TipoCampo::Testo;
    }
}

// The text a parameter travels as, written into the parameter's own buffers: they keep their
// place from one row to the next, so the driver is told where they stand only once. Numbers,
// amounts and dates are plain ASCII, written straight from their digits and sent as 8-bit text
// (ASCII reads the same in any client encoding, and the driver converts no UTF-16 for them);
// texts go as UTF-16. Answers whether the value went to the 8-bit buffer.
bool testoParametro(const Variant &v, std::u16string &testo, std::string &ascii)
{
    char buf[32];
    int n = 0;
    switch (v.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Boolean:
        n = int(std::to_chars(buf, buf + sizeof buf, v.rawInt()).ptr - buf);
        break;
    case VarType::Single:
    case VarType::Double:
        n = testoDaDoppio(v.rawDouble(), buf);
        break;
    case VarType::Currency:
        n = testoDaValuta(Currency::fromRaw(v.rawInt()), buf);
        break;
    case VarType::Date:
        n = isoDaData(v.toDate(), buf);
        if (n == 0) {
            // A year the short form does not write.
            const QString t = v.toDate().toIso();
            testo.assign(reinterpret_cast<const char16_t *>(t.utf16()), size_t(t.size()));
            return false;
        }
        break;
    case VarType::String: {
        const QString t = UtilLibrary::TestoBenFormato(v.rawString());
        testo.assign(reinterpret_cast<const char16_t *>(t.utf16()), size_t(t.size()));
        return false;
    }
    default:
        testo.clear();
        return false;
    }
    ascii.assign(buf, size_t(n));
    return true;
}

// The statement savepoint (see StatoOdbc) and its moves. Nearly every statement in a
// transaction carries one of these, and the driver reads every text it sends character by
// character: the name is kept short.
constexpr QLatin1StringView PrendiPunto("SAVEPOINT orv_i");
constexpr QLatin1StringView LasciaPunto("RELEASE orv_i");
constexpr QLatin1StringView SpostaPunto("RELEASE orv_i;SAVEPOINT orv_i");
constexpr QLatin1StringView TornaAlPunto("ROLLBACK TO orv_i");

// A wait for another session's lock is one wait on the server: lock_timeout is the whole wait,
// so the statement keeps its place in the lock queue and the server's deadlock detection runs
// for it. A call of the driver that sends a statement blocks its thread until the server
// answers; on a thread the program is served on (its windows), the call runs on a thread of the
// connection's own instead, and the calling thread is served until the call returns.
// A process forked from one whose connection has its thread has no such thread: there the calls
// run on the calling thread, and the thread's object is left as it is.
// Most statements are answered at once: the two threads hand a call over and back by spinning a
// little (yielding the processor meanwhile) before they sleep, so that a statement that does not
// wait is seldom held up by a thread's waking.
class EsecutoreServito {
public:
    ~EsecutoreServito()
    {
        if (!m_filo)
            return;
        if (m_processo != getpid()) {
            (void)m_filo.release();
            return;
        }
        {
            std::lock_guard<std::mutex> l(m_m);
            m_fine.store(true);
        }
        m_cv.notify_all();
        m_filo->join();
    }

    SQLRETURN esegui(const std::function<SQLRETURN()> &f)
    {
        if (!m_filo) {
            m_processo = getpid();
            m_filo = std::make_unique<std::thread>([this] { lavora(); });
        } else if (m_processo != getpid()) {
            return f();
        }
        m_lavoro = &f;
        m_errore = nullptr;
        m_fatto.store(false);
        {
            std::lock_guard<std::mutex> l(m_m);
            m_posto.store(true);
        }
        m_cv.notify_all();
        if (!gira([this] { return m_fatto.load(); }, std::chrono::microseconds(500))) {
            std::unique_lock<std::mutex> l(m_m);
            while (!m_cv.wait_for(l, std::chrono::milliseconds(AttesaAltri::IntervalloMs), [this] { return m_fatto.load(); })) {
                l.unlock();
                AttesaAltri::servi();
                l.lock();
            }
        }
        m_lavoro = nullptr;
        if (m_errore)
            std::rethrow_exception(std::exchange(m_errore, nullptr));
        return m_esito;
    }

    // Returns once no call of the connection is on its way (a call made while the program is
    // served, on the connection whose statement waits, goes after that statement).
    void attendiLibero()
    {
        if (!m_filo || m_processo != getpid() || !m_lavoro)
            return;
        std::unique_lock<std::mutex> l(m_m);
        m_cv.wait(l, [this] { return m_fatto.load(); });
    }

private:
    // Whether pronto() came true within the time, the processor yielded meanwhile.
    template <class P>
    static bool gira(P pronto, std::chrono::microseconds per)
    {
        const auto fine = std::chrono::steady_clock::now() + per;
        for (;;) {
            if (pronto())
                return true;
            if (std::chrono::steady_clock::now() >= fine)
                return false;
            std::this_thread::yield();
        }
    }

    void lavora()
    {
        for (;;) {
            if (!gira([this] { return m_posto.load() || m_fine.load(); }, std::chrono::microseconds(500))) {
                std::unique_lock<std::mutex> l(m_m);
                m_cv.wait(l, [this] { return m_posto.load() || m_fine.load(); });
            }
            if (m_fine.load())
                return;
            m_posto.store(false);
            try {
                m_esito = (*m_lavoro)();
            } catch (...) {
                m_esito = SQL_ERROR;
                m_errore = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> l(m_m);
                m_fatto.store(true);
            }
            m_cv.notify_all();
        }
    }

    std::mutex m_m;
    std::condition_variable m_cv;
    std::unique_ptr<std::thread> m_filo;
    pid_t m_processo = 0;
    // The call handed over, and what it gave: written by one thread before the flag that hands
    // them to the other.
    const std::function<SQLRETURN()> *m_lavoro = nullptr;
    SQLRETURN m_esito = SQL_SUCCESS;
    std::exception_ptr m_errore;
    std::atomic<bool> m_posto{false};  // a call handed over, not yet taken
    std::atomic<bool> m_fatto{false};  // the call handed over has returned
    std::atomic<bool> m_fine{false};
};

// What the statements of one connection share: the handle, whether it is still open, and the
// transaction. The driver is told to undo nothing on its own after an error (its own savepoints
// cost a round trip each): inside a transaction the layer keeps a savepoint of its own,
// orv_i, and before each statement that may fail sees that it stands where the
// transaction stands, so that a statement that fails is undone alone by going back to it and
// leaves the transaction usable.
// A statement sent as plain text carries the savepoint's move in its own text, after it
// ("…; RELEASE orv_i; SAVEPOINT orv_i"): one round trip. Whatever
// makes the statement fail (its text, the statement itself) stops the text before the move, so
// the savepoint still stands where the statement found the transaction. A change with bound
// values is prepared on the server once under a name of the layer's own and run there as
// "EXECUTE name(values); RELEASE …; SAVEPOINT …", one text (the driver writes the values into
// it as literals, and the server does not plan the statement again); any other statement with
// bound values cannot carry the move, and after one that may have changed anything the
// savepoint is moved on its own before the next statement that needs it. A read leaves it where
// it stands. The layer's own appends, which meet a duplicate key without an error, are not
// guarded: when one of them fails otherwise, the transaction is rolled back at once and
// reported lost.
struct StatoOdbc {
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool vivo = true;
    bool transazione = false;
    bool persa = false;
    // orv_i is there, and it stands where the transaction stands now.
    bool punto = false;
    bool puntoPreso = false;
    // Nothing has been sent in the transaction yet (the driver begins it with its first statement).
    bool vuota = false;
    // The transaction's opening (the choice of its isolation level) while it waits for the
    // transaction's first statement: it goes in front of that statement's text, with the
    // savepoint, in the same round trip; on its own before a statement that cannot carry it. A
    // transaction that sends nothing never sends it, and costs no round trip at all.
    // A level of the layer's nesting begun or ended (a savepoint taken or let go) waits here
    // too, after the opening if that still waits: the server meets the same statements in the
    // same order, one round trip later, and a level costs no round trip of its own.
    QString apertura;
    int istruzioniApertura = 0;  // the statements in it, each with a result of its own
    // Changes with bound values prepared on the server under a name of the layer's own (see
    // IstruzioneOdbc::nomeSulServer): the name by text, empty for a text the server would not
    // prepare. Names are never used twice on a connection.
    QHash<QString, QString> preparateSulServer;
    // The same for changes whose literals are passed on as they are written (see
    // DriverOdbc::eseguiDiretto), by the types of their literals and their numbered text.
    QHash<QString, QString> letteraliSulServer;
    QSet<QString> letteraliVisti;  // the changes of this kind run once as they are
    long long ultimaPreparata = 0;
    // Transactions begun, and rollbacks (whole, or to a savepoint of the layer's nesting), on the
    // connection.
    unsigned long long idTransazione = 0;
    unsigned long long annullamenti = 0;
    // Where a statement is sent from while the program is served (see EsecutoreServito).
    std::unique_ptr<EsecutoreServito> esecutore;
};

// Sends a statement by f (a call of the driver that may wait on the server for another
// session's lock), the program served meanwhile when the thread at hand is one it serves.
template <class F>
SQLRETURN inviaServito(StatoOdbc &s, F &&f)
{
    if (!AttesaAltri::servita()) {
        if (s.esecutore)
            s.esecutore->attendiLibero();
        return f();
    }
    if (!s.esecutore)
        s.esecutore = std::make_unique<EsecutoreServito>();
    return s.esecutore->esegui(std::function<SQLRETURN()>(std::forward<F>(f)));
}

long long eseguiSemplice(SQLHDBC dbc, const QString &sql, int salta = 0, StatoOdbc *servito = nullptr);

// Nothing waits in front of the next statement any more.
void senzaApertura(StatoOdbc &s)
{
    s.apertura.clear();
    s.istruzioniApertura = 0;
}

void autocommit(SQLHDBC dbc, bool acceso)
{
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(acceso ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

void perdiTransazione(StatoOdbc &s)
{
    SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_ROLLBACK);
    autocommit(s.dbc, true);
    s.transazione = false;
    s.persa = true;
    s.punto = false;
    s.puntoPreso = false;
    s.vuota = false;
    senzaApertura(s);
    ++s.annullamenti;
}

// A query that only reads: it leaves the transaction as it found it, so the savepoint still
// stands where the transaction stands after it. A query that locks rows (FOR UPDATE, FOR SHARE,
// ...) is not one.
bool soloLettura(const QString &sql)
{
    static const QRegularExpression blocca(QStringLiteral("\\sFOR\\s"), QRegularExpression::CaseInsensitiveOption);
    const QString t = sql.trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !t.contains(blocca);
}

// The text that moves the savepoint past a statement, written after it: a newline first, so that
// a comment at the end of the statement does not swallow it, and the statement's own closing
// semicolons dropped, so that no empty statement stands between.
QString senzaFine(const QString &sql)
{
    qsizetype fine = sql.size();
    while (fine > 0 && (sql[fine - 1].isSpace() || sql[fine - 1] == QLatin1Char(';')))
        --fine;
    return sql.left(fine);
}

QString conSpostamento(const QString &sql, bool preso)
{
    return senzaFine(sql) + QLatin1StringView("\n;") + (preso ? SpostaPunto : PrendiPunto);
}

// What waits in front of the next statement (see StatoOdbc::apertura) with the statement
// savepoint after it, taken out of the waiting state; risultati: the results of the text.
QString prendiApertura(StatoOdbc &s, int *risultati = nullptr)
{
    const QString testo = senzaFine(s.apertura) + QLatin1StringView("\n;") + PrendiPunto;
    if (risultati)
        *risultati = s.istruzioniApertura + 1;
    senzaApertura(s);
    return testo;
}

// A level of the layer's nesting begun or ended, to wait in front of the next statement. The
// statement savepoint must not stand inside the level's own, nor be lost with it: it is let go
// first, and taken again after whatever waits.
void rinviaLivello(StatoOdbc &s, const QString &sql)
{
    QString testo = s.puntoPreso ? LasciaPunto + QLatin1StringView("; ") + sql : sql;
    s.istruzioniApertura += s.puntoPreso ? 2 : 1;
    s.apertura = s.apertura.isEmpty() ? testo : senzaFine(s.apertura) + QLatin1String("\n;") + testo;
    s.vuota = false;
    s.punto = false;
    s.puntoPreso = false;
}

// The transaction's opening still waiting, sent on its own.
void inviaApertura(StatoOdbc &s)
{
    if (s.apertura.isEmpty())
        return;
    const QString testo = prendiApertura(s);
    s.vuota = false;
    try {
        eseguiSemplice(s.dbc, testo);
    } catch (...) {
        perdiTransazione(s);
        throw;
    }
    s.punto = true;
    s.puntoPreso = true;
}

// Before a statement that may fail inside a transaction: the savepoint is brought to where the
// transaction stands, on its own, when it is not there already.
void assicuraPunto(StatoOdbc &s)
{
    if (!s.transazione || s.punto)
        return;
    eseguiSemplice(s.dbc, s.puntoPreso ? SpostaPunto : PrendiPunto);
    s.punto = true;
    s.puntoPreso = true;
}

// Runs esegui(testo) for a statement. Inside a transaction: a protected statement finds the
// savepoint where the transaction stands, and a failure goes back to it (or loses the
// transaction when even that fails); an unprotected one loses the transaction when it fails.
// A statement sent as plain text (piega) that may change anything carries the savepoint's move
// after it; one that cannot leaves the savepoint behind it. The transaction's opening, while it
// waits, goes in front of a statement sent as plain text, the savepoint after it: esegui is told
// how many results of the text come before the statement's own.
template <class F>
void eseguiProtettoUnaVolta(StatoOdbc &s, const QString &sql, bool proteggi, bool lettura, bool piega, F &&esegui)
{
    if (!s.transazione) {
        esegui(sql, 0);
        return;
    }
    QString prima;
    int salta = 0;
    if (!s.apertura.isEmpty()) {
        if (piega) {
            // A failure of what waited leaves no savepoint to go back to: the transaction is
            // then lost, as when it is sent on its own.
            prima = prendiApertura(s, &salta) + QLatin1String("\n;");
            s.punto = true;
            s.puntoPreso = true;
        } else {
            inviaApertura(s);
        }
    }
    s.vuota = false;
    if (proteggi)
        assicuraPunto(s);
    const bool sposta = piega && !(lettura && s.punto);
    try {
        esegui(prima + (sposta ? conSpostamento(sql, s.puntoPreso) : sql), salta);
    } catch (...) {
        if (!s.transazione)
            throw;
        if (!proteggi) {
            perdiTransazione(s);
            throw;
        }
        try {
            eseguiSemplice(s.dbc, TornaAlPunto);
        } catch (const VbError &) {
            perdiTransazione(s);
        }
        throw;
    }
    if (sposta) {
        s.punto = true;
        s.puntoPreso = true;
    } else if (!lettura) {
        s.punto = false;
    }
}

// A deadlock the server broke: the statement's own rollback to its savepoint leaves the
// transaction holding the rows it had, which the other session waits for. The whole transaction
// is rolled back, so that the other goes on at once; the caller finds its transaction lost, as
// the server's advice for a deadlock is to run the transaction again from its beginning.
template <class F>
void eseguiProtetto(StatoOdbc &s, const QString &sql, bool proteggi, bool lettura, bool piega, F &&esegui)
{
    try {
        eseguiProtettoUnaVolta(s, sql, proteggi, lettura, piega, esegui);
    } catch (const VbError &e) {
        if (s.transazione && e.descrizione().endsWith(QLatin1String("(ODBC 40P01)")))
            perdiTransazione(s);
        throw;
    }
}

// The layer's own transaction statements run as they are: a savepoint around them would undo
// them. So does the choice of a transaction's isolation level, which the server takes only as
// the transaction's first statement, never inside a savepoint.
bool istruzioneDiTransazione(const QString &sql)
{
    const QString t = sql.trimmed().left(15).toUpper();
    return t.startsWith(QLatin1String("SAVEPOINT")) || t.startsWith(QLatin1String("RELEASE"))
           || t.startsWith(QLatin1String("ROLLBACK")) || t.startsWith(QLatin1String("SET TRANSACTION"));
}

long long eseguiSu(StatoOdbc &s, const QString &sql)
{
    long long righe = 0;
    if (!istruzioneDiTransazione(sql)) {
        eseguiProtetto(s, sql, true, false, true,
                       [&](const QString &testo, int salta) { righe = eseguiSemplice(s.dbc, testo, salta, &s); });
        return righe;
    }
    // The choice of the isolation level, as a transaction's first statement, waits for the next.
    if (s.transazione && s.vuota && s.apertura.isEmpty()
        && sql.trimmed().startsWith(QLatin1String("SET TRANSACTION"), Qt::CaseInsensitive)) {
        s.apertura = sql;
        s.istruzioniApertura = 1;
        return 0;
    }
    // So does a savepoint taken or let go; a rollback to one goes at once.
    if (s.transazione) {
        const QString t = sql.trimmed();
        if (t.startsWith(QLatin1String("SAVEPOINT"), Qt::CaseInsensitive)
            || t.startsWith(QLatin1String("RELEASE"), Qt::CaseInsensitive)) {
            rinviaLivello(s, sql);
            return 0;
        }
    }
    inviaApertura(s);
    s.vuota = false;
    // A savepoint of the layer's nesting must not stand inside the statement savepoint, nor the
    // statement savepoint be lost with it: the statement savepoint is released first and taken
    // again after, in the same round trip.
    QString testo = sql;
    if (s.puntoPreso)
        testo = LasciaPunto + QLatin1StringView("; ") + sql;
    s.punto = false;
    s.puntoPreso = false;
    const bool dentro = s.transazione;
    if (dentro)
        testo += QLatin1StringView("; ") + PrendiPunto;
    try {
        righe = eseguiSemplice(s.dbc, testo);
    } catch (...) {
        if (s.transazione)
            perdiTransazione(s);
        throw;
    }
    s.punto = s.puntoPreso = dentro && s.transazione;
    if (sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive))
        ++s.annullamenti;
    return righe;
}

// Runs a statement without parameters on its own handle; answers the rows it touched (the
// statement after the first salta of the text). servito: a statement that may wait for another
// session, sent as inviaServito sends it.
long long eseguiSemplice(SQLHDBC dbc, const QString &sql, int salta, StatoOdbc *servito)
{
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st)))
        solleva(SQL_HANDLE_DBC, dbc);
    const auto invia = [&] { return SQLExecDirectW(st, const_cast<SQLWCHAR *>(w(sql)), SQL_NTS); };
    SQLRETURN rc = servito ? inviaServito(*servito, invia) : invia();
    if (!ok(rc) && rc != SQL_NO_DATA) {
        try {
            solleva(SQL_HANDLE_STMT, st, false, dbc);
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            throw;
        }
    }
    for (int i = 0; i < salta; ++i)
        SQLMoreResults(st);
    SQLLEN righe = 0;
    SQLRowCount(st, &righe);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return righe;
}

// Statement handles kept prepared by their text, as the SQLite cache keeps its statements: the
// driver prepares a statement on the server at its first run and lets it go (one more round
// trip) when its handle is freed, so a text run again and again (a query with its keys bound,
// row after row) keeps one prepared statement instead. A handle in use belongs to its user
// alone and comes back here, closed and without bound values, when done with; a handle whose
// run failed is freed instead (the server may have let its statement go, or its table may have
// changed under it); the least recently used go when the cache is full, and all of them when
// the schema changes.
// A column as the driver tells it from the result alone: its name, type, size and decimals.
// Asking for the full description makes the driver look up the column's base table (the costly
// part of a description); this does not, so it checks at little cost that kept descriptions
// still hold for a new run.
struct FirmaColonna {
    QString nome;
    SQLLEN tipo = 0;
    SQLULEN dimensione = 0;
    SQLSMALLINT decimali = 0;
    bool operator==(const FirmaColonna &) const = default;
};

// The descriptions of a statement's result columns go and come back with its handle: asked of
// the driver once (three calls a column, the base table and column among them), not at every
// opening of the same text. See IstruzioneOdbc::colonne() for when they are checked again.
struct DescrizioneOdbc {
    int colonne = -1;  // result columns, -1 before the first run
    std::shared_ptr<const std::vector<InfoColonna>> descritte;  // as the driver gave them; null: not asked yet
    // What the driver told of the same result from it alone, before describing it (see
    // FirmaColonna); only for descriptions kept by a text or query, which are checked again.
    std::shared_ptr<const std::vector<FirmaColonna>> firme;
};

// The key of a text's kept descriptions: the text with its literals left out. A record read by a
// key written in the text is then one key, whatever the key; a literal that does change the
// result (a constant read as a column) is caught by the check of the descriptions.
QString senzaLetterali(const QString &sql)
{
    const auto parole = LessicoSql::scomponi(sql);
    if (!parole)
        return sql;
    QString r;
    r.reserve(sql.size());
    int da = 0;
    for (const LessicoSql::Token &p : *parole) {
        if (p.tipo != LessicoSql::Token::Tipo::Testo && p.tipo != LessicoSql::Token::Tipo::Numero)
            continue;
        r += QStringView(sql).mid(da, p.inizio - da);
        r += QChar(0x1A);
        da = p.fine;
    }
    if (da == 0)
        return sql;
    r += QStringView(sql).mid(da);
    return r;
}

class CacheOdbc {
public:
    explicit CacheOdbc(std::shared_ptr<StatoOdbc> stato) : m_stato(std::move(stato)) {}
    ~CacheOdbc() { svuota(); }

    unsigned generazione() const { return m_generazione; }

    // The handle of this text, taken out of the cache with its descriptions; null when there is none.
    SQLHSTMT prendi(const QString &sql, DescrizioneOdbc &descrizione)
    {
        auto it = m_voci.find(sql);
        if (it == m_voci.end())
            return SQL_NULL_HSTMT;
        SQLHSTMT st = it->st;
        descrizione = std::move(it->descrizione);
        m_uso.erase(it->posizione);
        m_voci.erase(it);
        return st;
    }

    void rendi(const QString &sql, SQLHSTMT st, unsigned generazione, DescrizioneOdbc descrizione)
    {
        if (!m_stato->vivo)
            return;  // freed with the connection
        SQLFreeStmt(st, SQL_CLOSE);
        SQLFreeStmt(st, SQL_RESET_PARAMS);
        if (generazione != m_generazione || m_voci.contains(sql)) {
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            return;
        }
        if (m_voci.size() >= Capienza) {
            auto vecchia = m_voci.find(m_uso.front());
            SQLFreeHandle(SQL_HANDLE_STMT, vecchia->st);
            m_voci.erase(vecchia);
            m_uso.pop_front();
        }
        m_uso.push_back(sql);
        m_voci.insert(sql, Elemento{st, std::prev(m_uso.end()), std::move(descrizione)});
    }

    // The descriptions of statements sent as their text, by a key (the text, or the query a
    // cursor reads, without its literals: see senzaLetterali): nothing on the server keeps such
    // a statement's shape, so they are checked against what the driver tells of the result
    // before use (see IstruzioneOdbc::colonne()).
    DescrizioneOdbc descrizioneDi(const QString &chiave) const { return m_descrizioni.value(chiave); }
    void ricordaDescrizione(const QString &chiave, const DescrizioneOdbc &d)
    {
        // Texts with their keys written in them would pile up: all go when too many are kept.
        if (m_descrizioni.size() >= 256 && !m_descrizioni.contains(chiave))
            m_descrizioni.clear();
        m_descrizioni.insert(chiave, d);
    }

    void svuota()
    {
        if (m_stato->vivo)
            for (const Elemento &e : std::as_const(m_voci))
                SQLFreeHandle(SQL_HANDLE_STMT, e.st);
        m_voci.clear();
        m_uso.clear();
        m_descrizioni.clear();
        ++m_generazione;
    }

private:
    static constexpr qsizetype Capienza = 64;
    struct Elemento {
        SQLHSTMT st;
        std::list<QString>::iterator posizione;
        DescrizioneOdbc descrizione;
    };
    std::shared_ptr<StatoOdbc> m_stato;
    QHash<QString, Elemento> m_voci;
    std::list<QString> m_uso;  // least recently returned first
    QHash<QString, DescrizioneOdbc> m_descrizioni;
    unsigned m_generazione = 0;
};

class IstruzioneOdbc final : public Istruzione {
public:
    // stato: vivo is false once the connection is gone, and with it every handle of its statements.
    // With a cache, the handle comes from it when it holds one for the text a run sends, and goes
    // back to it. The handle is prepared at the first run, for the text that run sends: the
    // statement as it is, or followed by the move of the statement savepoint (see StatoOdbc).
    // salta: results of the text before the one to read (a statement of several).
    // formaVariabile: the shape of the result is not the statement's own (a fetch from a cursor
    // declared anew at each read), so descriptions kept from an earlier run are checked by name
    // and type before they are used.
    IstruzioneOdbc(SQLHDBC dbc, const QString &sql, std::shared_ptr<StatoOdbc> stato, bool proteggi = true,
                   std::shared_ptr<CacheOdbc> cache = nullptr, int salta = 0, bool formaVariabile = false)
        : m_dbc(dbc), m_sql(sql), m_stato(std::move(stato)), m_proteggi(proteggi), m_lettura(soloLettura(sql)),
          m_formaVariabile(formaVariabile), m_cache(std::move(cache)), m_salta(salta)
    {
    }
    ~IstruzioneOdbc() override
    {
        // A handle freed with its connection may already stand for another statement.
        if (m_stato->vivo)
            lascia();
    }

    void lega(int i, const Variant &v) override
    {
        if (int(m_param.size()) < i)
            m_param.resize(i);
        Parametro &p = m_param[i - 1];
        p.nullo = v.isNull() || v.isEmpty() || v.isMissing();
        if (!p.nullo)
            p.stretto = testoParametro(v, p.testo, p.ascii);
    }

    void esegui() override
    {
        connessioneViva();
        if (m_cursore) {
            SQLFreeStmt(m_st, SQL_CLOSE);
            m_cursore = false;
        }
        SQLRETURN rc = SQL_SUCCESS;
        bool altriRisultati = false;
        // A statement without values to bind is sent as its text, in one round trip: prepared,
        // it would cost the server's preparation, its description and its release besides, for
        // a text (a read by key, the key written in it) that is seldom run again.
        const bool diretto = m_param.empty();
        const QString esegui = diretto ? QString() : eseguiSulServer();
        const bool piega = diretto || !esegui.isEmpty();
        eseguiProtetto(*m_stato, esegui.isEmpty() ? m_sql : esegui, m_proteggi, m_lettura, piega,
                       [&](const QString &testo, int prima) {
            // The savepoint's move after the statement leaves results of its own.
            altriRisultati = testo.size() != m_sql.size();
            if (diretto) {
                maniglia();
                if (m_cache && !m_descrizione.descritte && !m_contate) {
                    m_descrizione = m_cache->descrizioneDi(chiaveTesto());
                    m_daVerificare = m_descrizione.descritte != nullptr;
                }
                m_cursore = true;
                rc = inviaServito(*m_stato, [&] { return SQLExecDirectW(m_st, const_cast<SQLWCHAR *>(w(testo)), SQL_NTS); });
            } else {
                preparaPer(testo);
                legaParametri();
                // Until the run is known to have left no result open, the next run closes it first.
                m_cursore = true;
                rc = inviaServito(*m_stato, [&] { return SQLExecute(m_st); });
            }
            if (!ok(rc) && rc != SQL_NO_DATA) {
                m_fallita = true;
                // A read prepared on the server keeps the shape of its result: once a table it
                // reads has changed under it, it fails at every run. It is prepared anew the
                // next time.
                if (m_lettura && !esegui.isEmpty())
                    m_stato->preparateSulServer.remove(m_sql);
                solleva(SQL_HANDLE_STMT, m_st, false, m_stato->dbc, diretto);
            }
            for (int i = 0; i < m_salta + prima; ++i)
                rc = SQLMoreResults(m_st);
        });
        SQLLEN righe = 0;
        SQLRowCount(m_st, &righe);
        m_righe = righe;
        // The number of result columns is the statement's own: asked of the driver once for
        // each use of the handle. Descriptions kept for another number are asked again.
        if (!m_contate) {
            SQLSMALLINT n = 0;
            SQLNumResultCols(m_st, &n);
            if (n != m_descrizione.colonne) {
                m_descrizione.colonne = n;
                m_descrizione.descritte.reset();
                m_daVerificare = false;
                m_vista = nullptr;
            }
            m_contate = true;
        }
        const int n = m_descrizione.colonne;
        // A statement without result columns leaves nothing to close; one that returns rows
        // but found none may come back as "no data", its (empty) result still open.
        m_cursore = n > 0 || altriRisultati;
        m_aperta = n > 0 && rc != SQL_NO_DATA;
    }

    bool prossima() override
    {
        if (!m_aperta)
            return false;
        connessioneViva();
        SQLRETURN rc = SQLFetch(m_st);
        if (rc == SQL_NO_DATA) {
            m_aperta = false;
            SQLFreeStmt(m_st, SQL_CLOSE);
            m_cursore = false;
            return false;
        }
        if (!ok(rc))
            solleva(SQL_HANDLE_STMT, m_st, false, m_stato->dbc);
        return true;
    }

    // The descriptions of a prepared statement's result are learnt at its first run and kept
    // with its handle while the handle is kept: until the schema changes through this
    // connection (the cache then lets every handle go) or a run fails. Another connection's
    // change of a table cannot change them unseen: the server refuses to run a prepared
    // statement whose result would change shape ("cached plan must not change result type"),
    // the failed handle is freed, and the next opening prepares and describes anew. A statement
    // sent as its text, and a fetch from a cursor (declared anew at each read, on the tables as
    // they are then), have no such guard: the descriptions kept for them (by their text, or by the
    // query the cursor reads) serve only when the driver gives the same count, names and types
    // again, and lend them the base tables and columns.
    const std::vector<InfoColonna> &colonne() override
    {
        if (!m_vista) {
            std::shared_ptr<const std::vector<FirmaColonna>> firme;
            if (m_daVerificare && !stesseDescritte(firme))
                m_descrizione.descritte.reset();
            m_daVerificare = false;
            if (!m_descrizione.descritte) {
                const bool ricorda = m_proprio && m_cache && m_descrizione.colonne >= 0;
                // Told before the description: once described, the driver answers from what it
                // learnt of the base tables, and a later check would not compare alike.
                if (ricorda && !firme)
                    firme = std::make_shared<const std::vector<FirmaColonna>>(firmeLette());
                m_descrizione.descritte = std::make_shared<const std::vector<InfoColonna>>(descrivi());
                m_descrizione.firme = ricorda ? std::move(firme) : nullptr;
                if (ricorda)
                    m_cache->ricordaDescrizione(chiaveTesto(), m_descrizione);
            }
            m_vista = m_descrizione.descritte.get();
        }
        return *m_vista;
    }

    Variant valore(int i) override
    {
        if (!m_vista)
            colonne();
        const SQLUSMALLINT col = SQLUSMALLINT(i + 1);
        const TipoCampo tipo = (*m_vista)[size_t(i)].tipo;
        SQLLEN ind = 0;
        switch (tipo) {
        case TipoCampo::Intero:
        case TipoCampo::Lungo:
        case TipoCampo::SiNo: {
            SQLBIGINT v = 0;
            controlla(SQLGetData(m_st, col, SQL_C_SBIGINT, &v, 0, &ind));
            return ind == SQL_NULL_DATA ? Variant::null() : valoreDaIntero(tipo, v);
        }
        case TipoCampo::Doppio: {
            double v = 0;
            controlla(SQLGetData(m_st, col, SQL_C_DOUBLE, &v, 0, &ind));
            return ind == SQL_NULL_DATA ? Variant::null() : Variant(v);
        }
        case TipoCampo::Data: {
            SQL_TIMESTAMP_STRUCT t{};
            controlla(SQLGetData(m_st, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind));
            if (ind == SQL_NULL_DATA)
                return Variant::null();
            // Built from the driver's own parts; only a date outside the value type's years is
            // kept as its text.
            if (auto d = dataDaCampi(t.year, t.month, t.day, t.hour, t.minute, t.second))
                return Variant(*d);
            QByteArray iso = QStringLiteral("%1-%2-%3 %4:%5:%6")
                                 .arg(t.year, 4, 10, QLatin1Char('0'))
                                 .arg(t.month, 2, 10, QLatin1Char('0'))
                                 .arg(t.day, 2, 10, QLatin1Char('0'))
                                 .arg(t.hour, 2, 10, QLatin1Char('0'))
                                 .arg(t.minute, 2, 10, QLatin1Char('0'))
                                 .arg(t.second, 2, 10, QLatin1Char('0'))
                                 .toLatin1();
            if (t.hour == 0 && t.minute == 0 && t.second == 0)
                iso.truncate(10);
            if (auto d = dataDaIso(iso.constData(), int(iso.size())))
                return Variant(*d);
            return Variant(QString::fromLatin1(iso));
        }
        case TipoCampo::Valuta: {
            // The server's decimal text read as it comes, without a detour through UTF-16.
            char buf[64];
            controlla(SQLGetData(m_st, col, SQL_C_CHAR, buf, sizeof buf, &ind));
            if (ind == SQL_NULL_DATA)
                return Variant::null();
            if (ind >= 0 && ind < SQLLEN(sizeof buf))
                return valoreDaTesto(tipo, buf, int(ind));
            throw VbError(ErrNum::Overflow, QStringLiteral("Importo fuori dall'intervallo della valuta"), QStringLiteral("ODBC"));
        }
        default: {
            QString testo;
            if (!leggiTesto(col, testo))
                return Variant::null();
            return valoreDaTesto(tipo, testo);
        }
        }
    }

    // The key of a statement sent as its text among the descriptions kept (see CacheOdbc): its
    // text, unless the caller names another; without its literals either way (see senzaLetterali).
    void chiaveDescrizione(const QString &chiave) { m_chiave = senzaLetterali(chiave); }

    // The type set holds for this use of the statement only: the kept descriptions stay the
    // driver's own.
    void impostaTipo(int i, TipoCampo tipo) override
    {
        colonne();
        if ((*m_vista)[size_t(i)].tipo == tipo)
            return;
        if (m_vista != &m_tipizzate) {
            m_tipizzate = *m_vista;
            m_vista = &m_tipizzate;
        }
        m_tipizzate[size_t(i)].tipo = tipo;
    }

    long long righeToccate() override { return m_righe; }
    long long righeRisultato() override { return m_aperta ? m_righe : -1; }

    void chiudi() override
    {
        if (m_stato->vivo && m_cursore)
            SQLFreeStmt(m_st, SQL_CLOSE);
        m_cursore = false;
        m_aperta = false;
    }

private:
    struct Parametro {
        std::u16string testo;
        std::string ascii;
        bool stretto = false;  // the value stands in ascii, else in testo (a Null keeps the last)
        bool nullo = true;
        SQLLEN ind = SQL_NULL_DATA;
        // Where the driver was last told the value and its indicator stand, and the size given.
        const void *legatoA = nullptr;
        const SQLLEN *legatoInd = nullptr;
        SQLULEN legatoDim = 0;
    };

    // Inside a transaction, a change with bound values runs as "EXECUTE name(?, ...)" of the
    // statement prepared on the server under that name, so that it can carry the savepoint's
    // move in its own round trip (see StatoOdbc): the text to run, or empty when the change runs
    // as it is (outside a transaction, a read, a text the server would not prepare). The first
    // time, the statement is prepared on the server, in a round trip of its own.
    // A read with bound values runs so only as its transaction's first statement, so that the
    // transaction's opening goes in its round trip; any other time the driver's own preparation
    // serves it as well, in one round trip.
    QString eseguiSulServer()
    {
        if (!m_stato->transazione || (m_lettura && m_stato->apertura.isEmpty()))
            return {};
        auto it = m_stato->preparateSulServer.constFind(m_sql);
        if (it == m_stato->preparateSulServer.constEnd()) {
            if (m_stato->preparateSulServer.size() >= MassimoSulServer)
                return {};
            it = m_stato->preparateSulServer.insert(m_sql, preparaSulServer());
        }
        // A read's EXECUTE must go with the opening in front of it (alone, the driver would
        // prepare it as a statement of its own, its values without a type): when the preparation
        // took the opening into its round trip, the read runs as the driver prepares it.
        if (it->isEmpty() || (m_lettura && m_stato->apertura.isEmpty()))
            return {};
        QString t = QStringLiteral("EXECUTE ") + *it + QLatin1Char('(');
        for (size_t i = 0; i < m_param.size(); ++i)
            t += i ? QLatin1String(",?") : QLatin1String("?");
        return t + QLatin1Char(')');
    }

    // Prepares the statement on the server under a new name, its "?" numbered; the name, or
    // empty when it is not a plain INSERT, UPDATE, DELETE or read with as many "?" as values bound, or
    // when the server refuses it (a value whose type it cannot tell: the statement then runs as
    // it is, and its own error, if any, is the one the caller sees).
    QString preparaSulServer()
    {
        const QString t = m_sql.trimmed();
        if (!(m_lettura || t.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)
              || t.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
              || t.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)))
            return {};
        const auto parole = LessicoSql::scomponi(m_sql);
        if (!parole)
            return {};
        QString numerato;
        int da = 0;
        size_t n = 0;
        for (const LessicoSql::Token &p : *parole) {
            if (p.tipo != LessicoSql::Token::Tipo::Simbolo || p.fine - p.inizio != 1 || m_sql[p.inizio] != QLatin1Char('?'))
                continue;
            numerato += QStringView(m_sql).mid(da, p.inizio - da);
            numerato += QLatin1Char('$') + QString::number(++n);
            da = p.fine;
        }
        numerato += QStringView(m_sql).mid(da);
        if (n == 0 || n != m_param.size())
            return {};
        const QString nome = QStringLiteral("orv_prep%1").arg(++m_stato->ultimaPreparata);
        try {
            eseguiProtetto(*m_stato, QStringLiteral("PREPARE %1 AS %2").arg(nome, numerato), true, true, true,
                           [&](const QString &testo, int) { eseguiSemplice(m_dbc, testo, 0, m_stato.get()); });
        } catch (const VbError &e) {
            if (!m_stato->transazione)
                throw;  // the transaction is lost: the statement must not run outside it
            // The preparation waited for a table another session holds, and ran out of its wait:
            // the statement is not sent again to wait once more.
            if (e.numero() == ErrNum::RowLocked || e.numero() == ErrNum::RowChanged)
                throw;
            return {};
        }
        return nome;
    }
    static constexpr qsizetype MassimoSulServer = 500;

    // The handle of the text to send, prepared: the one in hand when it is for that text, else
    // one from the cache or a new one (the one in hand going back).
    void preparaPer(const QString &testo)
    {
        if (m_st != SQL_NULL_HSTMT && !m_proprio && testo == m_testo)
            return;
        lascia();
        m_testo = testo;
        if (m_cache) {
            m_generazione = m_cache->generazione();
            DescrizioneOdbc kept;
            m_st = m_cache->prendi(testo, kept);
            if (!m_descrizione.descritte && !m_contate && kept.descritte) {
                m_descrizione = std::move(kept);
                m_daVerificare = true;
            }
            if (m_st != SQL_NULL_HSTMT)
                return;
        }
        SQLHSTMT st = SQL_NULL_HSTMT;
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st)))
            solleva(SQL_HANDLE_DBC, m_dbc);
        if (!ok(SQLPrepareW(st, const_cast<SQLWCHAR *>(w(testo)), SQL_NTS))) {
            try {
                solleva(SQL_HANDLE_STMT, st, false, m_stato->dbc);
            } catch (...) {
                SQLFreeHandle(SQL_HANDLE_STMT, st);
                throw;
            }
        }
        m_st = st;
    }

    // A handle of its own for a statement sent as its text: nothing prepared goes with it.
    void maniglia()
    {
        if (m_st != SQL_NULL_HSTMT)
            return;
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_st)))
            solleva(SQL_HANDLE_DBC, m_dbc);
        m_testo.clear();
        m_proprio = true;
    }

    // The handle goes back to the cache, or is freed after a failed run; the parameters are bound
    // again on the next.
    void lascia()
    {
        if (m_st == SQL_NULL_HSTMT)
            return;
        // Descriptions learnt on a handle whose run failed go with it, and are counted again on
        // the next run.
        if (m_fallita) {
            m_descrizioneDubbia = true;
            m_contate = false;
        }
        if (m_cache && !m_fallita && !m_proprio)
            m_cache->rendi(m_testo, m_st, m_generazione, m_descrizioneDubbia ? DescrizioneOdbc{} : m_descrizione);
        else
            SQLFreeHandle(SQL_HANDLE_STMT, m_st);
        m_st = SQL_NULL_HSTMT;
        m_proprio = false;
        m_fallita = false;
        m_cursore = false;
        m_aperta = false;
        for (Parametro &p : m_param)
            p.legatoA = nullptr;
    }

    // A parameter is bound again only when its buffer moved or grew: run after run, the driver
    // reads the new values where it was told they stand, their lengths from the indicators.
    void legaParametri()
    {
        for (size_t i = 0; i < m_param.size(); ++i) {
            Parametro &p = m_param[i];
            const size_t unita = p.stretto ? 1 : sizeof(SQLWCHAR);
            const void *dati = p.stretto ? static_cast<const void *>(p.ascii.data()) : p.testo.data();
            const SQLULEN dim = std::max<size_t>(1, p.stretto ? p.ascii.capacity() : p.testo.capacity());
            p.ind = p.nullo ? SQL_NULL_DATA : SQLLEN((p.stretto ? p.ascii.size() : p.testo.size()) * unita);
            if (p.legatoA == dati && p.legatoInd == &p.ind && p.legatoDim == dim)
                continue;
            p.legatoA = nullptr;
            SQLRETURN rc = SQLBindParameter(m_st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.stretto ? SQL_C_CHAR : SQL_C_WCHAR,
                                            p.stretto ? SQL_VARCHAR : SQL_WVARCHAR, dim, 0, const_cast<void *>(dati),
                                            SQLLEN(dim * unita), &p.ind);
            if (!ok(rc))
                solleva(SQL_HANDLE_STMT, m_st, false, m_stato->dbc);
            p.legatoA = dati;
            p.legatoInd = &p.ind;
            p.legatoDim = dim;
        }
    }

    void connessioneViva() const
    {
        if (!m_stato->vivo)
            throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Connessione chiusa"), QStringLiteral("ODBC"));
    }

    void controlla(SQLRETURN rc)
    {
        if (!ok(rc))
            solleva(SQL_HANDLE_STMT, m_st, false, m_stato->dbc);
    }

    // The name and type of a result column as the driver describes it.
    InfoColonna nomeETipo(SQLUSMALLINT col)
    {
        SQLWCHAR nome[512];
        SQLSMALLINT lnome = 0, tipo = 0, dec = 0, nullo = 0;
        SQLULEN dim = 0;
        SQLDescribeColW(m_st, col, nome, SQLSMALLINT(std::size(nome)), &lnome, &tipo, &dim, &dec, &nullo);
        InfoColonna c;
        c.nome = daW(nome, std::min<int>(lnome, int(std::size(nome)) - 1));
        c.tipo = tipoDaOdbc(tipo, dim, dec);
        return c;
    }

    std::vector<InfoColonna> descrivi()
    {
        SQLSMALLINT n = 0;
        SQLNumResultCols(m_st, &n);
        std::vector<InfoColonna> r(size_t(std::max<SQLSMALLINT>(n, 0)));
        for (SQLSMALLINT i = 0; i < n; ++i) {
            InfoColonna &c = r[size_t(i)];
            c = nomeETipo(SQLUSMALLINT(i + 1));
            c.tabella = attributo(i + 1, SQL_DESC_BASE_TABLE_NAME);
            c.colonnaBase = attributo(i + 1, SQL_DESC_BASE_COLUMN_NAME);
            if (c.tabella.isEmpty())
                c.colonnaBase.clear();
        }
        return r;
    }

    // Whether the kept descriptions still hold for this run: always for a prepared statement
    // (see colonne()); for a text, or a fetch from a cursor, when the driver tells the same
    // count, names, types, sizes and decimals as when they were kept. lette: what it told now.
    bool stesseDescritte(std::shared_ptr<const std::vector<FirmaColonna>> &lette)
    {
        if (!m_formaVariabile && !m_proprio)
            return true;
        if (!m_descrizione.firme)
            return false;
        lette = std::make_shared<const std::vector<FirmaColonna>>(firmeLette());
        return *lette == *m_descrizione.firme;
    }

    // What the driver tells of each result column from the result alone (see FirmaColonna): no
    // type asked of the description, nor whether it takes nulls, which would make the driver
    // look up the base table.
    std::vector<FirmaColonna> firmeLette()
    {
        SQLSMALLINT n = 0;
        SQLNumResultCols(m_st, &n);
        std::vector<FirmaColonna> r(size_t(std::max<SQLSMALLINT>(n, 0)));
        for (SQLSMALLINT i = 0; i < n; ++i) {
            FirmaColonna &f = r[size_t(i)];
            SQLWCHAR nome[512];
            SQLSMALLINT lnome = 0;
            SQLDescribeColW(m_st, SQLUSMALLINT(i + 1), nome, SQLSMALLINT(std::size(nome)), &lnome, nullptr,
                            &f.dimensione, &f.decimali, nullptr);
            f.nome = daW(nome, std::min<int>(lnome, int(std::size(nome)) - 1));
            SQLColAttributeW(m_st, SQLUSMALLINT(i + 1), SQL_DESC_TYPE, nullptr, 0, nullptr, &f.tipo);
        }
        return r;
    }

    QString attributo(SQLUSMALLINT col, SQLUSMALLINT campo)
    {
        SQLWCHAR buf[512];
        SQLSMALLINT len = 0;
        if (!ok(SQLColAttributeW(m_st, col, campo, buf, sizeof buf, &len, nullptr)))
            return {};
        return daW(buf, std::min<int>(len / int(sizeof(SQLWCHAR)), int(std::size(buf)) - 1));
    }

    bool leggiTesto(SQLUSMALLINT col, QString &testo)
    {
        SQLWCHAR buf[1024];
        for (;;) {
            SQLLEN ind = 0;
            SQLRETURN rc = SQLGetData(m_st, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA)
                return true;
            controlla(rc);
            if (ind == SQL_NULL_DATA)
                return false;
            const int pieno = int(std::size(buf)) - 1;
            int n = (ind == SQL_NO_TOTAL || ind / SQLLEN(sizeof(SQLWCHAR)) > pieno) ? pieno : int(ind / sizeof(SQLWCHAR));
            testo += daW(buf, n);
            if (rc == SQL_SUCCESS)
                return true;
        }
    }

    const QString &chiaveTesto()
    {
        if (m_chiave.isEmpty())
            m_chiave = senzaLetterali(m_sql);
        return m_chiave;
    }

    SQLHDBC m_dbc;
    QString m_sql;
    QString m_chiave;  // the key of its descriptions, when not the text (see chiaveDescrizione)
    QString m_testo;  // the text the handle in hand is prepared for
    bool m_proprio = false;  // the handle in hand is prepared for nothing, and never goes to the cache
    std::shared_ptr<StatoOdbc> m_stato;
    bool m_proteggi = true;
    bool m_lettura = false;
    bool m_formaVariabile = false;
    std::shared_ptr<CacheOdbc> m_cache;  // null: freed when done with
    int m_salta = 0;
    unsigned m_generazione = 0;
    bool m_fallita = false;
    SQLHSTMT m_st = SQL_NULL_HSTMT;
    std::vector<Parametro> m_param;
    DescrizioneOdbc m_descrizione;
    bool m_daVerificare = false;  // the descriptions came from the cache and are not checked yet
    bool m_descrizioneDubbia = false;  // a run of this statement failed: its descriptions are not kept
    bool m_contate = false;  // the result columns were counted on this use of the handle
    const std::vector<InfoColonna> *m_vista = nullptr;  // the columns as read: null before they are asked
    std::vector<InfoColonna> m_tipizzate;  // the descriptions with the types set by impostaTipo
    bool m_aperta = false;
    bool m_cursore = false;  // the driver may hold a result of the last run: closed before the next
    long long m_righe = 0;
};

// A forward read in blocks of a server cursor: the driver holds one block, never the whole
// result. The cursor is declared WITH HOLD, so that commits and rollbacks of transactions begun
// after it leave it open; one declared inside a transaction ends with that transaction's
// rollback (the layer reads it through first).
// The names of the server cursors, by query: a read takes the name of an earlier read of the
// same query whose cursor was closed, so that its declaration and its fetch are the same texts
// (and the same prepared handles) from one read to the next. A name serves one query only, so a
// kept fetch always reads rows of the shape it was prepared for.
class NomiFlussi {
public:
    QString prendi(const QString &sql)
    {
        auto it = m_liberi.find(sql);
        if (it != m_liberi.end() && !it->isEmpty())
            return it->takeLast();
        return QStringLiteral("orv_flusso%1").arg(++m_ultimo);
    }
    void rendi(const QString &sql, const QString &nome)
    {
        // Names of many queries are forgotten rather than kept: new ones are never used before.
        if (m_liberi.size() > 256)
            m_liberi.clear();
        m_liberi[sql].push_back(nome);
    }

    // A cursor read to its end (or let go) is closed in the round trip of the next cursor's
    // declaration, not in one of its own. It waits here with the transaction it was declared in
    // (0: none, or committed since) and the count of the connection's rollbacks then: one declared
    // in a transaction that has not committed is sure to be still open only while nothing has been
    // rolled back since (a statement's own rollback to its savepoint never reaches back past a
    // declaration, which moves the savepoint past itself).
    struct DaChiudere {
        QString nome, sql;
        unsigned long long transazione = 0;
        unsigned long long annullamenti = 0;
        bool incerta = false;  // a statement that closed it may or may not have run
    };
    void rinvia(const QString &sql, const QString &nome, const StatoOdbc &s)
    {
        m_daChiudere.push_back({nome, sql, s.transazione ? s.idTransazione : 0, s.annullamenti, false});
    }
    // The transaction committed: its cursors are held past it.
    void confermata(unsigned long long transazione)
    {
        for (DaChiudere &d : m_daChiudere)
            if (d.transazione == transazione)
                d.transazione = 0;
    }
    // The waiting cursors that are sure to be open, into certe, and the others, into incerte, all
    // taken out.
    void daChiudere(const StatoOdbc &s, std::vector<DaChiudere> &certe, std::vector<DaChiudere> &incerte)
    {
        for (DaChiudere &d : m_daChiudere) {
            const bool certa = !d.incerta && (d.transazione == 0 || d.annullamenti == s.annullamenti);
            (certa ? certe : incerte).push_back(std::move(d));
        }
        m_daChiudere.clear();
    }
    // Closed: the names are free again.
    void chiusi(std::vector<DaChiudere> &lista)
    {
        for (const DaChiudere &d : lista)
            rendi(d.sql, d.nome);
        lista.clear();
    }
    // The statement that closed them failed: nothing tells whether the closes ran before it.
    void forse(std::vector<DaChiudere> &lista)
    {
        for (DaChiudere &d : lista) {
            d.incerta = true;
            m_daChiudere.push_back(std::move(d));
        }
        lista.clear();
    }

private:
    QHash<QString, QStringList> m_liberi;
    long long m_ultimo = 0;
    std::vector<DaChiudere> m_daChiudere;
};

class FlussoOdbc final : public Istruzione {
public:
    static constexpr int Blocco = 2000;

    FlussoOdbc(SQLHDBC dbc, const QString &sql, std::shared_ptr<NomiFlussi> nomi, std::shared_ptr<StatoOdbc> stato,
               std::shared_ptr<CacheOdbc> cache)
        : m_dbc(dbc), m_sql(sql), m_nomi(std::move(nomi)), m_stato(stato), m_cache(cache)
    {
        nuovoNome();
    }
    ~FlussoOdbc() override
    {
        try {
            chiudi();
        } catch (const VbError &) {
        }
        // A cursor that may still be open keeps its name.
        if (m_nomeLibero)
            m_nomi->rendi(m_sql, m_nome);
    }

    // The values go with the cursor's declaration (and with the plain statement, when the query
    // cannot be a cursor).
    void lega(int i, const Variant &v) override
    {
        if (int(m_parametri.size()) < i)
            m_parametri.resize(size_t(i));
        m_parametri[size_t(i - 1)] = v;
    }

    void esegui() override
    {
        chiudi();
        if (!m_stato->vivo)
            throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Connessione chiusa"), QStringLiteral("ODBC"));
        // The name of this read's last cursor, still waiting to be closed, is not used again.
        if (!m_nomeLibero)
            nuovoNome();
        const QString dichiara = QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR %2").arg(m_nome, m_sql);
        m_tipi.clear();
        try {
            m_nomeLibero = false;
            if (m_parametri.empty()) {
                // The cursors waiting to be closed, the declaration and the first block: one
                // round trip. The block's rows are the result after the others. A cursor that a
                // rollback may have closed already is closed on its own, its error passed over.
                std::vector<NomiFlussi::DaChiudere> certe, incerte;
                m_nomi->daChiudere(*m_stato, certe, incerte);
                chiudiIncerte(incerte);
                QString testo;
                for (const NomiFlussi::DaChiudere &d : certe)
                    testo += QStringLiteral("CLOSE %1;").arg(d.nome);
                testo += senzaFine(dichiara) + QStringLiteral("\n;FETCH FORWARD %1 FROM %2").arg(Blocco).arg(m_nome);
                // Its handle is its own (the text changes from read to read); its descriptions are
                // kept by the query.
                m_primo = std::make_unique<IstruzioneOdbc>(m_dbc, testo, m_stato, true, m_cache, int(certe.size()) + 1, true);
                m_primo->chiaveDescrizione(QStringLiteral("DECLARE ") + m_sql);
                try {
                    m_primo->esegui();
                } catch (...) {
                    m_nomi->forse(certe);
                    throw;
                }
                m_nomi->chiusi(certe);
                m_dichiarato = true;
                m_comeTesto = true;
                m_righeBlocco = 0;
                return;
            }
            IstruzioneOdbc d(m_dbc, dichiara, m_stato, true, m_cache);
            d.legaTutti(m_parametri);
            d.esegui();
        } catch (const VbError &e) {
            m_primo.reset();
            m_nomeLibero = true;  // nothing was declared
            // A read that waited for another session and ran out of its wait has waited its
            // whole wait: it is not run again to wait once more.
            if (e.numero() == ErrNum::RowLocked || e.numero() == ErrNum::RowChanged)
                throw;
            // Not a query a cursor can hold (a statement that is no plain SELECT): it runs as
            // it is, and its own error, if any, is the one the caller sees.
            m_semplice = std::make_unique<IstruzioneOdbc>(m_dbc, m_sql, m_stato);
            m_semplice->legaTutti(m_parametri);
            m_semplice->esegui();
            return;
        }
        m_dichiarato = true;
        m_comeTesto = false;
        prossimoBlocco();
    }

    bool prossima() override
    {
        if (m_semplice)
            return m_semplice->prossima();
        while (m_dichiarato) {
            if (blocco().prossima()) {
                ++m_righeBlocco;
                return true;
            }
            // A block shorter than asked was the last one.
            if (m_righeBlocco < Blocco) {
                chiudi();
                return false;
            }
            prossimoBlocco();
        }
        return false;
    }

    const std::vector<InfoColonna> &colonne() override { return attiva().colonne(); }
    Variant valore(int colonna) override { return attiva().valore(colonna); }
    void leggiRiga(std::vector<Variant> &r) override { attiva().leggiRiga(r); }
    void impostaTipo(int colonna, TipoCampo tipo) override
    {
        // Kept for the blocks read after the first.
        m_tipi.emplace_back(colonna, tipo);
        attiva().impostaTipo(colonna, tipo);
    }
    long long righeToccate() override { return m_semplice ? m_semplice->righeToccate() : 0; }
    long long righeRisultato() override { return m_semplice ? m_semplice->righeRisultato() : -1; }

    void chiudi() override
    {
        m_semplice.reset();
        m_primo.reset();
        m_blocco->chiudi();
        if (m_dichiarato && m_stato->vivo) {
            if (m_comeTesto) {
                m_nomi->rinvia(m_sql, m_nome, *m_stato);  // the name goes with it
            } else {
                // A declaration with bound values runs as a prepared text that names its cursor,
                // and carries no other statement: its cursor is closed at once, so that the next
                // read of the query declares it again under the same name, by the same prepared
                // text (left waiting, every read would take a new name, prepare its declaration
                // anew and leave one more cursor open on the server).
                m_dichiarato = false;
                eseguiSu(*m_stato, QStringLiteral("CLOSE %1").arg(m_nome));
                m_nomeLibero = true;
            }
        }
        m_dichiarato = false;
    }

private:
    // Cursors that a rollback, or a statement that failed after closing them, may have closed
    // already: the server is asked which are still open, and only those are closed (closing one
    // that is gone would be an error of the server's, in its log and, inside a transaction, a
    // rollback to the savepoint). A name the server's answer leaves in doubt is not used again.
    void chiudiIncerte(std::vector<NomiFlussi::DaChiudere> &incerte)
    {
        if (incerte.empty())
            return;
        QStringList nomi;
        for (const NomiFlussi::DaChiudere &d : incerte)
            nomi << QLatin1Char('\'') + d.nome + QLatin1Char('\'');
        QSet<QString> aperti;
        try {
            IstruzioneOdbc q(m_dbc, QStringLiteral("SELECT name FROM pg_cursors WHERE name IN (%1)").arg(nomi.join(QLatin1Char(','))),
                             m_stato);
            q.esegui();
            while (q.prossima())
                aperti.insert(q.valore(0).text());
            QString testo;
            for (const QString &n : std::as_const(aperti))
                testo += QStringLiteral("CLOSE %1;").arg(n);
            if (!testo.isEmpty())
                eseguiSu(*m_stato, testo);
        } catch (const VbError &) {
            incerte.clear();
            return;
        }
        m_nomi->chiusi(incerte);
    }

    void nuovoNome()
    {
        m_nome = m_nomi->prendi(m_sql);
        m_nomeLibero = true;
        m_blocco = std::make_unique<IstruzioneOdbc>(m_dbc, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(Blocco).arg(m_nome),
                                                    m_stato, true, m_cache, 0, true);
    }
    void prossimoBlocco()
    {
        m_primo.reset();
        m_righeBlocco = 0;
        m_blocco->esegui();
        for (const auto &[colonna, tipo] : m_tipi)
            m_blocco->impostaTipo(colonna, tipo);
    }
    IstruzioneOdbc &blocco() { return m_primo ? *m_primo : *m_blocco; }
    IstruzioneOdbc &attiva() { return m_semplice ? *m_semplice : blocco(); }

    SQLHDBC m_dbc;
    QString m_sql;
    std::shared_ptr<NomiFlussi> m_nomi;
    QString m_nome;
    bool m_nomeLibero = true;  // no cursor of this name is open on the server, nor waits to be closed
    std::shared_ptr<StatoOdbc> m_stato;
    std::shared_ptr<CacheOdbc> m_cache;
    std::unique_ptr<IstruzioneOdbc> m_blocco;  // the blocks after the first
    std::unique_ptr<IstruzioneOdbc> m_primo;   // the first block, read with the declaration
    std::unique_ptr<IstruzioneOdbc> m_semplice;
    std::vector<std::pair<int, TipoCampo>> m_tipi;
    ParametriSql m_parametri;
    bool m_dichiarato = false;
    bool m_comeTesto = false;  // the cursor was declared by a text without bound values
    int m_righeBlocco = 0;
};

class DriverOdbc final : public Driver {
public:
    DriverOdbc(SQLHDBC dbc, QString stringa) : m_dbc(dbc), m_stringa(std::move(stringa)) { m_stato->dbc = dbc; }
    ~DriverOdbc() override
    {
        // The kept handles go with the connection, without a round trip each.
        m_stato->vivo = false;
        m_cache->svuota();
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    }

    Motore motore() const override { return Motore::Postgres; }

    std::unique_ptr<Istruzione> prepara(const QString &sql) override
    {
        return std::make_unique<IstruzioneOdbc>(m_dbc, sql, m_stato, true, m_cache);
    }

    // The statements prepared on the server under the layer's names are forgotten with them (and
    // left there until the connection ends: the schema they were prepared on has gone).
    void dimenticaPreparate() override
    {
        m_cache->svuota();
        m_stato->preparateSulServer.clear();
        m_stato->letteraliSulServer.clear();
        m_stato->letteraliVisti.clear();
    }

    std::unique_ptr<Istruzione> preparaInserimento(const QString &sql) override
    {
        return std::make_unique<IstruzioneOdbc>(m_dbc, sql, m_stato, false);
    }
    QString senzaConflitto() const override { return QStringLiteral(" ON CONFLICT DO NOTHING"); }

    std::unique_ptr<Istruzione> preparaFlusso(const QString &sql) override
    {
        return std::make_unique<FlussoOdbc>(m_dbc, sql, m_nomiFlussi, m_stato, m_cache);
    }

    // Inside a transaction, a change of a record by its key written with literals ("UPDATE T SET
    // Qta = 5 WHERE Anno = 2024 AND NumRif = 7") runs as "EXECUTE name(5, 2024, 7)" of the same
    // change prepared on the server once, with a parameter for each of those literals: the server
    // then plans it once, not at every record. The literals go into the EXECUTE as they are
    // written, and each parameter is given the type the server gives such a literal in a text (a
    // whole number "integer", a number with a point "numeric", a quoted text none, so that it
    // takes the type its place in the statement asks, as the literal does): the change means what
    // its text means. A text the server will not prepare so runs as it is.
    long long eseguiDiretto(const QString &sql) override
    {
        if (m_stato->transazione && !istruzioneDiTransazione(sql)) {
            const QString esecuzione = comeEsecuzione(sql);
            if (!esecuzione.isEmpty())
                return eseguiSu(*m_stato, esecuzione);
        }
        return eseguiSu(*m_stato, sql);
    }

    void inizia() override
    {
        if (!ok(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
            solleva(SQL_HANDLE_DBC, m_dbc);
        m_stato->transazione = true;
        ++m_stato->idTransazione;
        m_stato->persa = false;
        m_stato->punto = false;
        m_stato->puntoPreso = false;
        m_stato->vuota = true;
        senzaApertura(*m_stato);
    }
    void conferma() override { fine(SQL_COMMIT); }
    void annulla() override { fine(SQL_ROLLBACK); }
    bool transazioneAperta() const override { return !m_stato->persa; }

    bool cursoriStabili() const override { return true; }

    // One wait on the server, of the whole length (see EsecutoreServito).
    void impostaAttesaBlocco(int ms) override
    {
        eseguiDiretto(QStringLiteral("SET lock_timeout = %1").arg(std::max(ms, 1)));
    }

    void impostaAttesaDisco(bool attendi) override
    {
        // Set between transactions, so that it holds for the session and no rollback undoes it.
        if (!attendi) {
            if (m_sincronoPrima.isEmpty()) {
                auto st = prepara(QStringLiteral("SHOW synchronous_commit"));
                st->esegui();
                m_sincronoPrima = st->prossima() ? st->valore(0).text() : QStringLiteral("on");
            }
            eseguiDiretto(QStringLiteral("SET synchronous_commit = off"));
        } else if (!m_sincronoPrima.isEmpty()) {
            const QString prima = m_sincronoPrima;
            m_sincronoPrima.clear();
            // Only the server's own names of the setting are written back.
            static const QStringList noti = {QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("local"),
                                             QStringLiteral("remote_write"), QStringLiteral("remote_apply")};
            eseguiDiretto(QStringLiteral("SET synchronous_commit = ") +
                          (noti.contains(prima) ? prima : QStringLiteral("on")));
        }
    }

    void attendiDisco() override
    {
        // A commit that waits for the disk flushes the whole log up to its own record, every
        // earlier commit of every session with it; but a transaction that wrote nothing to the
        // log commits without waiting, whatever the setting. So the wait is a transaction of its
        // own that writes one small record (a message in the log: no table is touched, and any
        // number of users may do it at once) and commits waiting, also where the session's
        // setting is not to wait.
        if (m_stato->transazione) {
            // This session cannot commit while its transaction is open (and that transaction may
            // yet be undone): a session of its own, opened for the wait, commits the record.
            apriOdbc(m_stringa)->attendiDisco();
            return;
        }
        auto st = prepara(QStringLiteral(
            "SELECT pg_logical_emit_message(true, 'orv', ''), set_config('synchronous_commit', "
            "CASE current_setting('synchronous_commit') WHEN 'off' THEN 'on' "
            "ELSE current_setting('synchronous_commit') END, true)"));
        st->esegui();
        while (st->prossima()) {
        }
    }

    QStringList tabelle() override
    {
        QStringList r;
        auto st = prepara(QStringLiteral(
            "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() ORDER BY 1"));
        st->esegui();
        while (st->prossima())
            r << st->valore(0).text();
        return r;
    }

    std::optional<InfoTabella> infoTabella(const QString &nome) override
    {
        auto trova = prepara(QStringLiteral(
            "SELECT c.oid::bigint, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND lower(c.relname) = lower(?) AND c.relkind IN ('r','v','p','m')"));
        trova->lega(1, Variant(nome));
        trova->esegui();
        if (!trova->prossima())
            return std::nullopt;
        const QString oid = trova->valore(0).toString();
        InfoTabella t;
        t.nome = trova->valore(1).text();
        trova->chiudi();

        auto campi = prepara(QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull::int, pg_get_expr(d.adbin, d.adrelid) "
            "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum").arg(oid));
        campi->esegui();
        while (campi->prossima()) {
            InfoCampo c;
            c.nome = campi->valore(0).text();
            c.tipoSql = campi->valore(1).text();
            c.tipo = tipoDaNomeSql(c.tipoSql);
            c.obbligatorio = campi->valore(2).toLong() != 0;
            c.predefinito = predefinitoDaSql(campi->valore(3).text(), c.tipo);
            t.campi.push_back(std::move(c));
        }

        auto indici = prepara(QStringLiteral(
            "SELECT ic.relname, x.indisprimary::int, x.indisunique::int, a.attname "
            "FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid "
            "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
            "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
            "WHERE x.indrelid = %1 ORDER BY x.indisprimary DESC, ic.relname, k.ord").arg(oid));
        indici->esegui();
        while (indici->prossima()) {
            QString nomeIx = indici->valore(0).text();
            if (t.indici.empty() || t.indici.back().nome != nomeIx) {
                InfoIndice ix;
                ix.nome = nomeIx;
                ix.primario = indici->valore(1).toLong() != 0;
                ix.unico = indici->valore(2).toLong() != 0;
                t.indici.push_back(std::move(ix));
            }
            t.indici.back().campi << indici->valore(3).text();
        }
        return t;
    }

    QString segnaposto(const InfoCampo &campo) const override
    {
        if (campo.tipoSql.isEmpty())
            return QStringLiteral("?");
        return QStringLiteral("CAST(? AS %1)").arg(campo.tipoSql);
    }

    QString confrontoSicuro(const InfoCampo &campo, const QString &colonna) const override
    {
        // Texts as stored: a change of letter case by another user is a change too.
        if (campo.tipoSql.contains(QLatin1String("citext"), Qt::CaseInsensitive))
            return QStringLiteral("CAST(%1 AS text) IS NOT DISTINCT FROM CAST(? AS text)").arg(colonna);
        return QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(colonna, segnaposto(campo));
    }

private:
    QString comeEsecuzione(const QString &sql)
    {
        const std::optional<LetteraliNumerati> l = letteraliScritturaNumerati(sql);
        if (!l)
            return {};
        QString dichiarati;
        for (const QString &v : l->letterali) {
            if (!dichiarati.isEmpty())
                dichiarati += QLatin1Char(',');
            dichiarati += v.startsWith(QLatin1Char('\'')) ? QLatin1String("unknown")
                          : v.contains(QLatin1Char('.')) ? QLatin1String("numeric") : QLatin1String("integer");
        }
        const QString chiave = dichiarati + QLatin1Char(' ') + l->testo;
        auto it = m_stato->letteraliSulServer.constFind(chiave);
        if (it == m_stato->letteraliSulServer.constEnd()) {
            if (m_stato->letteraliSulServer.size() >= MassimoLetteraliSulServer)
                return {};
            // A change seen for the first time runs as it is: only one met again (another record
            // changed the same way) is worth its preparation's round trip and its place on the
            // server.
            if (!m_stato->letteraliVisti.contains(chiave)) {
                if (m_stato->letteraliVisti.size() >= 1000)
                    m_stato->letteraliVisti.clear();
                m_stato->letteraliVisti.insert(chiave);
                return {};
            }
            const QString nome = QStringLiteral("orv_prep%1").arg(++m_stato->ultimaPreparata);
            QString preparata = nome;
            try {
                eseguiSu(*m_stato, QStringLiteral("PREPARE %1 (%2) AS %3").arg(nome, dichiarati, l->testo));
            } catch (const VbError &e) {
                if (!m_stato->transazione)
                    throw;  // the transaction is lost: the change must not run outside it
                // Its wait for a table another session holds ran out: not sent again to wait
                // once more.
                if (e.numero() == ErrNum::RowLocked || e.numero() == ErrNum::RowChanged)
                    throw;
                preparata.clear();
            }
            it = m_stato->letteraliSulServer.insert(chiave, preparata);
        }
        if (it->isEmpty())
            return {};
        return QStringLiteral("EXECUTE ") + *it + QLatin1Char('(') + l->letterali.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    static constexpr qsizetype MassimoLetteraliSulServer = 500;

    void fine(SQLSMALLINT come)
    {
        // A transaction that sent nothing was never begun: the driver ends it without a round trip.
        m_stato->transazione = false;
        m_stato->persa = false;
        m_stato->punto = false;
        m_stato->puntoPreso = false;
        m_stato->vuota = false;
        senzaApertura(*m_stato);
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, come);
        autocommit(m_dbc, true);
        // The cursors declared in the transaction and waiting to be closed are held past a
        // commit; a rollback, or a commit that fails, closes them.
        if (come == SQL_COMMIT && ok(rc))
            m_nomiFlussi->confermata(m_stato->idTransazione);
        else
            ++m_stato->annullamenti;
        if (!ok(rc))
            solleva(SQL_HANDLE_DBC, m_dbc);
    }

    SQLHDBC m_dbc;
    QString m_stringa;  // the connect string it was opened with: a wait inside a transaction opens another
    std::shared_ptr<StatoOdbc> m_stato = std::make_shared<StatoOdbc>();
    std::shared_ptr<CacheOdbc> m_cache = std::make_shared<CacheOdbc>(m_stato);
    std::shared_ptr<NomiFlussi> m_nomiFlussi = std::make_shared<NomiFlussi>();
    QString m_sincronoPrima;  // the setting to go back to once commits wait for the disk again
};

// Adds a keyword to a connect string unless it is there already, by its name or by the short
// name the driver also reads for it (breve).
QString conParola(QString s, const QString &chiave, const QString &valore, const QString &breve = QString())
{
    for (const QString &parte : s.split(QLatin1Char(';'))) {
        const QString nome = parte.section(QLatin1Char('='), 0, 0).trimmed();
        if (parte.contains(QLatin1Char('=')) &&
            (nome.compare(chiave, Qt::CaseInsensitive) == 0 ||
             (!breve.isEmpty() && nome.compare(breve, Qt::CaseInsensitive) == 0)))
            return s;
    }
    if (!s.isEmpty() && !s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');
    return s + chiave + QLatin1Char('=') + valore;
}

}  // namespace

std::unique_ptr<Driver> apriOdbc(const QString &stringaConnessione)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, ambiente(), &dbc)))
        solleva(SQL_HANDLE_ENV, ambiente());
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    // The driver's log files (communication and trace) would hold the connect string and every
    // statement: they stay off unless the connect text itself asks for them (by either name).
    // Before the first connection and after the last the driver follows its registration, which
    // the process reads with the logs off (registrazioneSenzaLog).
    QString s = conParola(conParola(stringaConnessione, QStringLiteral("CommLog"), QStringLiteral("0"),
                                    QStringLiteral("B3")),
                          QStringLiteral("Debug"), QStringLiteral("0"), QStringLiteral("B2"));
    // The driver undoes nothing by itself after an error: the layer keeps each statement of a
    // transaction in a savepoint where one is needed (see StatoOdbc). A connect text that asks
    // the driver to undo the whole transaction still loses nothing: the layer then finds its
    // savepoint gone and reports the transaction lost.
    s = conParola(s, QStringLiteral("Protocol"), QStringLiteral("7.4-0"));
    SQLWCHAR esito[1024];
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(w(s)), SQL_NTS, esito,
                                     SQLSMALLINT(std::size(esito)), &len, SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        try {
            solleva(SQL_HANDLE_DBC, dbc, true);
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            throw;
        }
    }
    auto d = std::make_unique<DriverOdbc>(dbc, stringaConnessione);
    // Literals are written with '' for a quote and nothing else escaped: a server that still
    // read a backslash as an escape would let a text end its literal and go on as SQL.
    d->eseguiDiretto(QStringLiteral("SET standard_conforming_strings = on"));
    d->impostaAttesaBlocco(5000);
    return d;
}
