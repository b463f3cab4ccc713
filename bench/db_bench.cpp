// The recordset layer against each engine's own client, one measurement per process (run by
// bench/run.sh, which alternates the implementations, repeats them and prints the medians):
//
//   bench_db riempi  sqlite <file> <rows>     fills the table read by "lettura" (then fsync)
//   bench_db riempi  pg <schema> <rows>       the same on the server (COPY, then VACUUM ANALYZE)
//   bench_db misura  sqlite <case> <impl> <file-or-folder> <rows>
//   bench_db misura  pg <case> <impl> <schema> <rows>
//
// Cases: lettura (every column of every row, forward), inserimento (new rows in transactions of
// 1,000), modifica (read a row by its key and save two columns, in transactions of 1,000),
// sulposto (every row of one query edited where it stands, two columns, in transactions of 1,000).
// Implementations: dbrs (DbConn/DbRs); on SQLite capi (the C API, prepared statements with bound
// values); on PostgreSQL libpq (row by row: single-row mode for reads, a prepared statement per
// row for writes), copy (COPY, for inserts) and odbc (an ODBC loop with its columns bound, for
// reads).
// Every value written is built before the clock starts. Output, one line:
//   <seconds> <peak RSS kB> <RSS kB before the timed part> <check sum> <processor seconds>
// (the processor time of the timed part).
// The server is the one of the PG* variables; DbRs reaches it through ORV_BENCH_PG (an
// "ODBC;..." connect text).
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "banco.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/schema.h"

namespace {

using banco::Orologio;
// Both the batched loops and the COPY loop use this as the transaction size, so the engines commit
// equally often. With 2,500 rows, COPY sends 1,000, 1,000 and 500.
constexpr long Lotto = 1000;

// The message goes to stderr, which keeps stdout for the result line alone. std::exit does not
// unwind the callers' locals, so nothing after the failing call runs, including the removal of the
// temporary database at the end of main.
[[noreturn]] void esci(const std::string &perche)
{
    std::fprintf(stderr, "bench_db: %s\n", perche.c_str());
    std::exit(1);
}

// `voce` must include the colon, because the whole prefix is cut off before the number is read:
// "VmRSS:   12345 kB" becomes "12345 kB" after trimming, and its first word gives 12345. Answers
// -1 when the file cannot be opened or no line starts with `voce`.
long statoKb(const char *voce)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &r : f.readAll().split('\n'))
        if (r.startsWith(voce))
            return r.mid(int(std::strlen(voce))).trimmed().split(' ').front().toLong();
    return -1;
}

// The processor time of this process so far (every thread, user and system): unlike the time
// on the clock, hardly moved by other work on the machine. On SQLite it is all the work of a
// measurement; on PostgreSQL the server's share is not in it.
double secondiCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The timed part of a measurement: its clock, and the processor time spent between the two.
double cpuTimed = 0;
// Processor time at the last avvia(), which ferma() subtracts. There is one pair of globals for
// the process, so timed parts cannot be nested.
double cpuAvvio = 0;
Orologio::time_point avvia()
{
    // The processor time is read before the clock here and after it in ferma(), so the processor
    // interval encloses the clock interval and no work timed by one is missed by the other.
    cpuAvvio = secondiCpu();
    return Orologio::now();
}
// Answers the elapsed seconds and leaves the processor seconds in cpuTimed, where main picks them
// up for the output line. It needs an avvia() before it.
double ferma(Orologio::time_point t0)
{
    const double t = banco::secondiDa(t0);
    cpuTimed = secondiCpu() - cpuAvvio;
    return t;
}

// One definition serves both engines: creaDatabase builds the SQLite file from it and ddl gives
// the PostgreSQL statements. The column order matters, because the engines' own clients read
// SELECT * by position: 0 to 2 the key, 3 Articolo, 4 Qta, 5 Prezzo, 6 DataCons.
Schema schemaBanco()
{
    return Schema::leggi(QStringLiteral(R"(
        TABLE Righe
          Anno      INTERO    NOT NULL
          NumReg    LUNGO     NOT NULL
          Riga      LUNGO     NOT NULL
          Articolo  TESTO(20)
          Qta       DOPPIO    DEFAULT 0
          Prezzo    VALUTA    DEFAULT 0
          DataCons  DATA
          PRIMARY KEY (Anno, NumReg, Riga)
    )"));
}

// The values of row i, the same for every implementation, built before the clock starts.
struct Valori {
    std::vector<std::string> articolo, qta, prezzo;  // as text, for the clients that send text
    std::vector<QString> articoloQ;
    std::vector<double> qtaD;
    std::vector<Currency> prezzoC;
    // With n = 0 every vector stays empty, which is what main asks for in the read case, where
    // nothing is written. Otherwise index i must stay below n in every function that takes a
    // Valori.
    explicit Valori(long n)
    {
        for (long i = 0; i < n; ++i) {
            articolo.push_back("ART" + std::to_string(i % 5000));
            articoloQ.push_back(QString::fromStdString(articolo.back()));
            // Quantities are quarters from 0 to 9 (i = 5 gives 1.25). Quarters are exact in binary
            // and fit the six decimals of std::to_string, so the text and the double hold the same
            // value.
            qtaD.push_back(double(i % 37) / 4);
            qta.push_back(std::to_string(qtaD.back()));
            // The raw value counts ten-thousandths, as the division by 10000 at the SQLite binds
            // shows: i = 250 gives raw 25000, that is 2.5. Prices run from 0 to 9.99 and then
            // repeat.
            prezzoC.push_back(Currency::fromRaw((i % 1000) * 100));
            prezzo.push_back(testoDaValuta(prezzoC.back()).toStdString());
        }
    }
};

// ---------------------------------------------------------------- SQLite, C API

void controlla(int rc, sqlite3 *db)
{
    // Accepts the success codes of every call it wraps: OK from open, prepare and exec, DONE or
    // ROW from step. Anything else ends the program with the connection's last message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        esci(std::string("SQLite: ") + sqlite3_errmsg(db));
}

sqlite3 *apriRaw(const QString &file)
{
    sqlite3 *db = nullptr;
    // Without the CREATE flag a missing file is an error, so creaDatabase has to run first.
    // NOMUTEX drops SQLite's own locking on the connection, which is allowed only while one thread
    // at a time uses it.
    controlla(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    // WAL mode is recorded in the database file and keeps "-wal" and "-shm" files beside it, which
    // is why main removes those two names as well.
    controlla(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Shared by the fill and the timed insert. Both bind parameters 1 to 7 in this column order, so a
// change here must be made in both loops.
const char *Inserisci = "INSERT INTO Righe (Anno, NumReg, Riga, Articolo, Qta, Prezzo, DataCons) VALUES (?,?,?,?,?,?,?)";

// Loads the n rows in a single transaction with one prepared statement, then empties the log into
// the database file. The table must already exist.
void riempiSqlite(const QString &file, long n, int anno)
{
    sqlite3 *db = apriRaw(file);
    const Valori v(n);
    sqlite3_stmt *st = nullptr;
    controlla(sqlite3_prepare_v2(db, Inserisci, -1, &st, nullptr), db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (long i = 0; i < n; ++i) {
        sqlite3_bind_int(st, 1, anno);
        // The row index is split into the key: i = 250 gives NumReg 2 and Riga 50. Each i gets a
        // key of its own within one year, and the edit cases rebuild the same key from the index.
        sqlite3_bind_int(st, 2, int(i / 100));
        sqlite3_bind_int(st, 3, int(i % 100));
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so `v` must
        // stay alive and unchanged while the statement uses it.
        sqlite3_bind_text(st, 4, v.articolo[size_t(i)].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, v.qtaD[size_t(i)]);
        sqlite3_bind_double(st, 6, double(v.prezzoC[size_t(i)].raw) / 10000);
        sqlite3_bind_text(st, 7, "2024-06-30", 10, SQLITE_STATIC);
        controlla(sqlite3_step(st), db);
        // A statement that has been stepped must be reset before its parameters can be bound again
        // for the next row.
        sqlite3_reset(st);
    }
    controlla(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(st);
    // TRUNCATE copies the whole log into the database file and cuts the log to zero length, so a
    // later measurement does not have to read or checkpoint pages left by the fill.
    controlla(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    // The fill reaches the disk before any measurement starts.
    sync();
}

// Opening the connection stays outside the clock, while preparing, stepping and finalizing are
// inside. `somma` takes something from every column, so each value is really fetched and the
// result can be compared between implementations.
double leggiCapi(const QString &file, double &somma)
{
    sqlite3 *db = apriRaw(file);
    auto t0 = avvia();
    sqlite3_stmt *st = nullptr;
    controlla(sqlite3_prepare_v2(db, "SELECT * FROM Righe", -1, &st, nullptr), db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        somma += sqlite3_column_int(st, 0) + sqlite3_column_int(st, 1) + sqlite3_column_int(st, 2);
        // The length in bytes stands for the text. The articles are plain ASCII, so it equals the
        // character count the other readers add: "ART12" adds 5.
        somma += sqlite3_column_bytes(st, 3);
        somma += sqlite3_column_double(st, 4) + sqlite3_column_double(st, 5);
        // A date adds 1 when present and 0 when null. Asking for the text makes the engine deliver
        // the value itself and not only its type.
        somma += sqlite3_column_text(st, 6) ? 1 : 0;
    }
    sqlite3_finalize(st);
    const double t = ferma(t0);
    sqlite3_close(db);
    return t;
}

// The rows carry the year 2025 and go into the empty table main has just created. Each article is
// bound with its known length, which spares SQLite a search for the terminator.
double inserisciCapi(const QString &file, const Valori &v, long n)
{
    sqlite3 *db = apriRaw(file);
    auto t0 = avvia();
    sqlite3_stmt *st = nullptr;
    controlla(sqlite3_prepare_v2(db, Inserisci, -1, &st, nullptr), db);
    // IMMEDIATE takes the write lock when the transaction begins, instead of at its first write.
    const auto inizia = [&] { controlla(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db); };
    const auto conferma = [&] { controlla(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db); };
    banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
        sqlite3_bind_int(st, 1, 2025);
        sqlite3_bind_int(st, 2, int(i / 100));
        sqlite3_bind_int(st, 3, int(i % 100));
        sqlite3_bind_text(st, 4, v.articolo[size_t(i)].c_str(), int(v.articolo[size_t(i)].size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 5, v.qtaD[size_t(i)]);
        sqlite3_bind_double(st, 6, double(v.prezzoC[size_t(i)].raw) / 10000);
        sqlite3_bind_text(st, 7, "2024-06-30", 10, SQLITE_STATIC);
        controlla(sqlite3_step(st), db);
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);
    const double t = ferma(t0);
    sqlite3_close(db);
    return t;
}

// Edit by key (each row looked up by its key with a prepared SELECT) or in place (the rows of
// one SELECT, each saved by the key it shows); either way a prepared UPDATE by key.
double modificaCapi(const QString &file, const Valori &v, long n, double &somma, bool sulPosto)
{
    sqlite3 *db = apriRaw(file);
    auto t0 = avvia();
    sqlite3_stmt *leggi = nullptr, *scrivi = nullptr;
    // The in-place SELECT has no parameters and is stepped once per edited row. The by-key one is
    // bound, stepped and reset for each row.
    controlla(sqlite3_prepare_v2(db, sulPosto ? "SELECT * FROM Righe" : "SELECT * FROM Righe WHERE Anno = ? AND NumReg = ? AND Riga = ?",
                                 -1, &leggi, nullptr),
              db);
    controlla(sqlite3_prepare_v2(db, "UPDATE Righe SET Qta = ?, Prezzo = ? WHERE Anno = ? AND NumReg = ? AND Riga = ?", -1,
                                 &scrivi, nullptr),
              db);
    const auto inizia = [&] { controlla(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db); };
    const auto conferma = [&] { controlla(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db); };
    banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
        // With n = 1000, i = 0 gives j = 999, so the first row edited has NumReg 9 and Riga 99.
        const long j = n - 1 - i;  // by key: not in the order of the fill
        if (!sulPosto) {
            sqlite3_bind_int(leggi, 1, 2024);
            sqlite3_bind_int(leggi, 2, int(j / 100));
            sqlite3_bind_int(leggi, 3, int(j % 100));
        }
        // In place, this moves the open SELECT one row on, and the statement stays active across
        // the commits, which SQLite permits for a pending read. The table must hold at least n
        // rows, or the program ends here.
        if (sqlite3_step(leggi) != SQLITE_ROW)
            esci("SQLite: riga non trovata");
        somma += sqlite3_column_double(leggi, 4) + sqlite3_column_bytes(leggi, 3);
        // The added 1 makes the saved quantity differ from the stored one even where the row was
        // filled from the same index: 1.25 becomes 2.25.
        sqlite3_bind_double(scrivi, 1, v.qtaD[size_t(i)] + 1);
        sqlite3_bind_double(scrivi, 2, double(v.prezzoC[size_t(i)].raw) / 10000);
        // Key columns 0 to 2 of the row just read become parameters 3 to 5, after the two new
        // values. They must be taken before `leggi` is reset, since a reset leaves no current row
        // to read.
        for (int c = 0; c < 3; ++c)
            sqlite3_bind_int(scrivi, c + 3, sqlite3_column_int(leggi, c));
        // By key, the reset is required before the next bind. In place it must not happen, because
        // it would send the scan back to the first row.
        if (!sulPosto)
            sqlite3_reset(leggi);
        controlla(sqlite3_step(scrivi), db);
        sqlite3_reset(scrivi);
    });
    sqlite3_finalize(leggi);
    sqlite3_finalize(scrivi);
    const double t = ferma(t0);
    sqlite3_close(db);
    return t;
}

// ---------------------------------------------------------------- DbRs, either engine

const QString Campi[] = {QStringLiteral("Anno"), QStringLiteral("NumReg"), QStringLiteral("Riga"), QStringLiteral("Articolo"),
                         QStringLiteral("Qta"),  QStringLiteral("Prezzo"), QStringLiteral("DataCons")};

// Reads through the layer what leggiCapi reads through the C API, with the same contribution from
// each column. ApriRs answers the key `k`, which every later call on the recordset needs; fields
// are asked for by name, not by position.
double leggiDbRs(const QString &db, double &somma)
{
    const QString conn = DbConn.Apri(db);
    scDbRs rs;
    auto t0 = avvia();
    QString k = rs.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT * FROM Righe"), false, 4);
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        somma += rs.LeggiCampo(k, Campi[0]).toDouble() + rs.LeggiCampo(k, Campi[1]).toDouble()
                 + rs.LeggiCampo(k, Campi[2]).toDouble();
        somma += rs.LeggiCampo(k, Campi[3]).toString().size();
        somma += rs.LeggiCampo(k, Campi[4]).toDouble() + rs.LeggiCampo(k, Campi[5]).toDouble();
        somma += rs.LeggiCampo(k, Campi[6]).toDate().serial > 0 ? 1 : 0;
    }
    rs.ChiudiRs(k);
    const double t = ferma(t0);
    DbConn.Chiudi(conn);
    return t;
}

double inserisciDbRs(const QString &db, const Valori &v, long n)
{
    const QString conn = DbConn.Apri(db);
    scDbRs rs;
    // The date is the same for every row, so its Variant is made once, before the clock starts.
    const Variant consegna(VbDate::fromYmd(2024, 6, 30));
    auto t0 = avvia();
    // The condition is never true, so the recordset opens without reading any rows and serves only
    // to add new ones.
    QString k = rs.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT * FROM Righe WHERE 1 = 0"), false, 2);
    const auto inizia = [&] { DbConn.IniziaTransazione(conn); };
    const auto conferma = [&] { DbConn.ConfermaTransazione(conn); };
    banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
        // Each row runs from NuovoRec through the seven fields to AggiornaRec, which saves it. The
        // field values are passed in native types, not as text.
        rs.NuovoRec(k);
        rs.ScriviCampo(k, Campi[0], int16_t(2025));
        rs.ScriviCampo(k, Campi[1], int32_t(i / 100));
        rs.ScriviCampo(k, Campi[2], int32_t(i % 100));
        rs.ScriviCampo(k, Campi[3], v.articoloQ[size_t(i)]);
        rs.ScriviCampo(k, Campi[4], v.qtaD[size_t(i)]);
        rs.ScriviCampo(k, Campi[5], v.prezzoC[size_t(i)]);
        rs.ScriviCampo(k, Campi[6], consegna);
        rs.AggiornaRec(k);
    });
    rs.ChiudiRs(k);
    const double t = ferma(t0);
    DbConn.Chiudi(conn);
    return t;
}

// The edit of both edit cases: two columns read, two saved.
void salvaDueCampi(scDbRs &rs, const QString &k, const Valori &v, long i, double &somma)
{
    // The old values are read before ModificaRec opens the edit, so the check sum is made of what
    // was stored and not of what is about to be written.
    somma += rs.LeggiCampo(k, Campi[4]).toDouble() + rs.LeggiCampo(k, Campi[3]).toString().size();
    rs.ModificaRec(k);
    rs.ScriviCampo(k, Campi[4], v.qtaD[size_t(i)] + 1);
    rs.ScriviCampo(k, Campi[5], v.prezzoC[size_t(i)]);
    rs.AggiornaRec(k);
}

double modificaDbRs(const QString &db, const Valori &v, long n, double &somma)
{
    const QString conn = DbConn.Apri(db);
    scDbRs rs;
    // The query texts are made before the clock starts, so formatting them is not timed. The first
    // one is used to open the recordset, so n must be at least 1: front() on an empty vector is
    // undefined.
    std::vector<QString> query;
    for (long i = 0; i < n; ++i) {
        const long j = n - 1 - i;
        query.push_back(QStringLiteral("SELECT * FROM Righe WHERE Anno = 2024 AND NumReg = %1 AND Riga = %2").arg(j / 100).arg(j % 100));
    }
    auto t0 = avvia();
    QString k = rs.ApriRs(DbConn, conn, QString(), query.front(), false, 2);
    const auto inizia = [&] { DbConn.IniziaTransazione(conn); };
    const auto conferma = [&] { DbConn.ConfermaTransazione(conn); };
    banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
        // ApriRs has already opened the query of row 0. From row 1 on the same recordset is opened
        // again under the same key `k` with the next text.
        if (i > 0)
            rs.RiapriRs(k, query[size_t(i)], 2);
        salvaDueCampi(rs, k, v, i, somma);
    });
    rs.ChiudiRs(k);
    const double t = ferma(t0);
    DbConn.Chiudi(conn);
    return t;
}

// One recordset stays open over all the transactions. Each row is saved before ProssimoRec moves
// on, because salvaDueCampi works on the current record.
double sulPostoDbRs(const QString &db, const Valori &v, long n, double &somma)
{
    const QString conn = DbConn.Apri(db);
    scDbRs rs;
    auto t0 = avvia();
    QString k = rs.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT * FROM Righe"), false, 2);
    const auto inizia = [&] { DbConn.IniziaTransazione(conn); };
    const auto conferma = [&] { DbConn.ConfermaTransazione(conn); };
    banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
        salvaDueCampi(rs, k, v, i, somma);
        rs.ProssimoRec(k);
    });
    rs.ChiudiRs(k);
    const double t = ferma(t0);
    DbConn.Chiudi(conn);
    return t;
}

// ---------------------------------------------------------------- PostgreSQL, libpq and ODBC

PGconn *apriPq(const std::string &schema)
{
    PGconn *c = PQconnectdb("");
    if (PQstatus(c) != CONNECTION_OK)
        esci(std::string("libpq: ") + PQerrorMessage(c));
    // The search path lets every statement name Righe without a schema: the bench's schema is
    // looked in first, then public.
    PGresult *r = PQexec(c, ("SET search_path TO " + schema + ", public").c_str());
    PQclear(r);
    return c;
}

void pq(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const ExecStatusType s = PQresultStatus(r);
    // Both statuses count as success, so the helper serves commands and also statements that
    // answer rows, which are discarded.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        esci(std::string("libpq: ") + PQerrorMessage(c) + " in " + sql);
    PQclear(r);
}

// Runs the prepared statement `nome` with the values; a write that fails ends the program.
void scriviPq(PGconn *c, const char *nome, int n, const char *const *valori)
{
    // With no types, lengths or formats given, all parameters travel as text and the server
    // converts them to the parameters' types. A null pointer in `valori` would be sent as NULL.
    PGresult *r = PQexecPrepared(c, nome, n, valori, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        esci(PQerrorMessage(c));
    PQclear(r);
}

// A fresh schema with the bench table (the company DDL of the server).
void nuovoSchemaPg(PGconn *c, const std::string &schema)
{
    // Keeps the server from sending notices for the DROP below, such as the one for a schema that
    // does not exist yet.
    pq(c, "SET client_min_messages = warning");
    // CASCADE removes everything in the schema, so the name given on the command line must be one
    // whose contents can be lost.
    pq(c, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE").c_str());
    pq(c, ("CREATE SCHEMA " + schema).c_str());
    // This has to follow CREATE SCHEMA and precede the DDL, whose unqualified table is then
    // created in the new schema.
    pq(c, ("SET search_path TO " + schema + ", public").c_str());
    for (const QString &s : schemaBanco().ddl(Motore::Postgres))
        pq(c, s.toUtf8().constData());
}

// Sends rows `da` up to but not including `a` in one COPY. The keys come from the absolute index,
// so successive batches do not collide: a batch from 1000 starts at NumReg 10, Riga 0.
void copiaPg(PGconn *c, const Valori &v, long da, long a, int anno)
{
    PGresult *inizio = PQexec(c, "COPY Righe (Anno, NumReg, Riga, Articolo, Qta, Prezzo, DataCons) FROM STDIN");
    if (PQresultStatus(inizio) != PGRES_COPY_IN)
        esci(std::string("COPY: ") + PQerrorMessage(c));
    PQclear(inizio);
    std::string riga;
    for (long i = da; i < a; ++i) {
        // COPY's text format separates columns with tabs and ends each row with a newline. The
        // articles are only "ART" and digits, so they need no escaping.
        riga = std::to_string(anno) + '\t' + std::to_string(i / 100) + '\t' + std::to_string(i % 100) + '\t'
               + v.articolo[size_t(i)] + '\t' + v.qta[size_t(i)] + '\t' + v.prezzo[size_t(i)] + "\t2024-06-30\n";
        if (PQputCopyData(c, riga.data(), int(riga.size())) != 1)
            esci(PQerrorMessage(c));
    }
    // A null message ends the data normally; a text here would make the server fail the COPY.
    if (PQputCopyEnd(c, nullptr) != 1)
        esci(PQerrorMessage(c));
    // The server's verdict on the rows arrives only now, so a duplicate key or a malformed value
    // shows up here and not at PQputCopyData.
    PGresult *r = PQgetResult(c);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        esci(std::string("COPY: ") + PQerrorMessage(c));
    PQclear(r);
    // libpq considers the command finished only when PQgetResult answers null, so the remaining
    // results are drained before the connection is used again.
    while ((r = PQgetResult(c)))
        PQclear(r);
}

void riempiPg(const std::string &schema, long n, int anno)
{
    // It connects on public because the bench's schema is created only by the next call, which
    // also switches the search path.
    PGconn *c = apriPq("public");
    nuovoSchemaPg(c, schema);
    const Valori v(n);
    copiaPg(c, v, 0, n, anno);
    // VACUUM cannot run inside a transaction block, so it is sent alone after the COPY has
    // committed. It leaves fresh statistics and spares the timed reads the first-visit work on new
    // rows.
    pq(c, "VACUUM ANALYZE Righe");
    // Has the server write its modified pages now, so that flushing the fill does not fall into
    // the timed part. The role must be allowed to run CHECKPOINT.
    pq(c, "CHECKPOINT");
    PQfinish(c);
}

double leggiLibpq(const std::string &schema, double &somma)
{
    PGconn *c = apriPq(schema);
    auto t0 = avvia();
    // Single-row mode can be chosen only right after the query is sent, before the first
    // PQgetResult. Without it libpq would hold the whole table in memory before giving any row.
    if (!PQsendQuery(c, "SELECT * FROM Righe") || !PQsetSingleRowMode(c))
        esci(PQerrorMessage(c));
    while (PGresult *r = PQgetResult(c)) {
        // After the last row libpq delivers one more result with no rows and another status, and
        // only then null. The test keeps that closing result from being read as a row.
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            somma += std::atoi(PQgetvalue(r, 0, 0)) + std::atoi(PQgetvalue(r, 0, 1)) + std::atoi(PQgetvalue(r, 0, 2));
            somma += PQgetlength(r, 0, 3);
            somma += std::strtod(PQgetvalue(r, 0, 4), nullptr) + std::strtod(PQgetvalue(r, 0, 5), nullptr);
            somma += PQgetisnull(r, 0, 6) ? 0 : 1;
        }
        PQclear(r);
    }
    const double t = ferma(t0);
    PQfinish(c);
    return t;
}

// With `copia` each batch is one COPY in its own transaction; otherwise each row is one execution
// of a prepared INSERT, with its own round trip.
double inserisciLibpq(const std::string &schema, const Valori &v, long n, bool copia)
{
    PGconn *c = apriPq(schema);
    auto t0 = avvia();
    if (copia) {
        for (long i = 0; i < n; i += Lotto) {
            pq(c, "BEGIN");
            copiaPg(c, v, i, std::min(n, i + Lotto), 2025);
            pq(c, "COMMIT");
        }
    } else {
        PGresult *p = PQprepare(c, "ins",
                                "INSERT INTO Righe (Anno, NumReg, Riga, Articolo, Qta, Prezzo, DataCons) "
                                "VALUES ($1,$2,$3,$4,$5,$6,$7)",
                                7, nullptr);
        PQclear(p);
        const auto inizia = [&] { pq(c, "BEGIN"); };
        const auto conferma = [&] { pq(c, "COMMIT"); };
        banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
            const std::string numReg = std::to_string(i / 100), riga = std::to_string(i % 100);
            // The array holds only pointers, so `numReg` and `riga` must live until scriviPq
            // returns; as locals of this body they do.
            const char *val[7] = {"2025", numReg.c_str(), riga.c_str(), v.articolo[size_t(i)].c_str(),
                                  v.qta[size_t(i)].c_str(), v.prezzo[size_t(i)].c_str(), "2024-06-30"};
            scriviPq(c, "ins", 7, val);
        });
    }
    const double t = ferma(t0);
    PQfinish(c);
    return t;
}

double modificaLibpq(const std::string &schema, const Valori &v, long n, double &somma)
{
    PGconn *c = apriPq(schema);
    auto t0 = avvia();
    // Statement names belong to the connection, so these last until PQfinish. Preparing them is
    // timed, as it is in modificaCapi.
    PQclear(PQprepare(c, "leggi", "SELECT * FROM Righe WHERE Anno = $1 AND NumReg = $2 AND Riga = $3", 3, nullptr));
    PQclear(PQprepare(c, "scrivi", "UPDATE Righe SET Qta = $1, Prezzo = $2 WHERE Anno = $3 AND NumReg = $4 AND Riga = $5", 5,
                      nullptr));
    const auto inizia = [&] { pq(c, "BEGIN"); };
    const auto conferma = [&] { pq(c, "COMMIT"); };
    banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
        const long j = n - 1 - i;
        const std::string numReg = std::to_string(j / 100), riga = std::to_string(j % 100);
        // The increased quantity is formatted inside the timed part, unlike the price, whose text
        // is already in `v`.
        const std::string qta = std::to_string(v.qtaD[size_t(i)] + 1);
        const char *chiave[3] = {"2024", numReg.c_str(), riga.c_str()};
        PGresult *r = PQexecPrepared(c, "leggi", 3, chiave, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            somma += std::strtod(PQgetvalue(r, 0, 4), nullptr) + PQgetlength(r, 0, 3);
        PQclear(r);
        const char *val[5] = {qta.c_str(), v.prezzo[size_t(i)].c_str(), "2024", numReg.c_str(), riga.c_str()};
        scriviPq(c, "scrivi", 5, val);
    });
    const double t = ferma(t0);
    PQfinish(c);
    return t;
}

// The rows read whole first (one connection cannot read and write at once row by row), then
// each saved by its key with a prepared statement.
double sulPostoLibpq(const std::string &schema, const Valori &v, long n, double &somma)
{
    PGconn *c = apriPq(schema);
    auto t0 = avvia();
    PQclear(PQprepare(c, "scrivi", "UPDATE Righe SET Qta = $1, Prezzo = $2 WHERE Anno = $3 AND NumReg = $4 AND Riga = $5", 5,
                      nullptr));
    PGresult *righe = PQexec(c, "SELECT * FROM Righe");
    // The loop below addresses rows 0 to n - 1 of this result, so fewer than n rows must stop the
    // program first.
    if (PQresultStatus(righe) != PGRES_TUPLES_OK || PQntuples(righe) < n)
        esci(PQerrorMessage(c));
    const auto inizia = [&] { pq(c, "BEGIN"); };
    const auto conferma = [&] { pq(c, "COMMIT"); };
    banco::aLotti(n, Lotto, inizia, conferma, [&](long i) {
        const int r = int(i);
        somma += std::strtod(PQgetvalue(righe, r, 4), nullptr) + PQgetlength(righe, r, 3);
        const std::string qta = std::to_string(v.qtaD[size_t(i)] + 1);
        // The key texts point straight into `righe`, which is why it is cleared only after the
        // last UPDATE.
        const char *val[5] = {qta.c_str(), v.prezzo[size_t(i)].c_str(), PQgetvalue(righe, r, 0), PQgetvalue(righe, r, 1),
                              PQgetvalue(righe, r, 2)};
        scriviPq(c, "scrivi", 5, val);
    });
    PQclear(righe);
    const double t = ferma(t0);
    PQfinish(c);
    return t;
}

double leggiOdbc(const QString &connect, double &somma)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version must be set on the environment before a connection handle can be allocated
    // from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // Drops the five characters of "ODBC;", the prefix of the layer's connect text, and leaves
    // what the driver manager expects.
    const QByteArray cs = connect.mid(5).toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR *)cs.constData(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        esci("ODBC: connessione non riuscita");
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    auto t0 = avvia();
    if (!SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR *)"SELECT * FROM Righe", SQL_NTS)))
        esci("ODBC: lettura non riuscita");
    // Every column bound once to a buffer of its own type: each fetch fills them all.
    SQLBIGINT intero[3] = {};
    SQLWCHAR testo[64];
    double doppio = 0;
    char importo[64];
    SQL_TIMESTAMP_STRUCT data{};
    SQLLEN ind[7] = {};
    // ODBC counts columns from 1 and the arrays from 0, hence the c - 1. The buffers and
    // indicators must stay in place until the last fetch, since the driver writes to the bound
    // addresses.
    for (SQLUSMALLINT c = 1; c <= 3; ++c)
        SQLBindCol(st, c, SQL_C_SBIGINT, &intero[c - 1], 0, &ind[c - 1]);
    SQLBindCol(st, 4, SQL_C_WCHAR, testo, sizeof testo, &ind[3]);
    SQLBindCol(st, 5, SQL_C_DOUBLE, &doppio, 0, &ind[4]);
    SQLBindCol(st, 6, SQL_C_CHAR, importo, sizeof importo, &ind[5]);
    SQLBindCol(st, 7, SQL_C_TYPE_TIMESTAMP, &data, sizeof data, &ind[6]);
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        somma += double(intero[0]) + double(intero[1]) + double(intero[2]);
        // The indicator gives the length in bytes. Dividing by the character size gives
        // characters: with two-byte units "ART12" reports 10 and adds 5, as in the other readers.
        somma += double(ind[3]) / sizeof(SQLWCHAR);
        somma += doppio;
        somma += std::strtod(importo, nullptr);
        somma += ind[6] == SQL_NULL_DATA ? 0 : 1;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    const double t = ferma(t0);
    // Handles are released from the inside out: the statement, then the connection once
    // disconnected, then the environment.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return t;
}

QString connectPg(const std::string &schema)
{
    const QString base = qEnvironmentVariable("ORV_BENCH_PG");
    if (base.isEmpty())
        esci("ORV_BENCH_PG non impostata");
    // The driver runs ConnSettings when it connects, which gives the ODBC connections the same
    // search path apriPq sets for libpq.
    return base + QStringLiteral(";ConnSettings=SET search_path TO %1,public").arg(QString::fromStdString(schema));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // The program name counts as an argument, so the fill has five and a measurement seven. In the
    // fill, any engine name other than "sqlite" means PostgreSQL.
    if (a.size() == 5 && a[1] == QLatin1String("riempi")) {
        const long n = a[4].toLong();
        if (a[2] == QLatin1String("sqlite")) {
            // An earlier file at this path is removed so that the schema is created in an empty
            // database.
            QFile::remove(a[3]);
            schemaBanco().creaDatabase(a[3]);
            riempiSqlite(a[3], n, 2024);
        } else {
            riempiPg(a[3].toStdString(), n, 2024);
        }
        return 0;
    }
    if (a.size() != 7 || a[1] != QLatin1String("misura"))
        esci("uso: bench_db riempi <sqlite|pg> <file|schema> <righe> | misura <sqlite|pg> <caso> <impl> <file|schema> <righe>");
    const bool pg = a[2] == QLatin1String("pg");
    const QString caso = a[3], impl = a[4], dove = a[5];
    const long n = a[6].toLong();
    const std::string schema = dove.toStdString();

    // What the timed part needs, made first: the values, and a fresh table for writes.
    const Valori v(caso == QLatin1String("lettura") ? 0 : n);
    // On PostgreSQL `db` is the connect text for dbrs and odbc, while libpq uses `schema`. The
    // text is built for every PostgreSQL measurement, so ORV_BENCH_PG must be set even for libpq
    // and copy.
    QString db = pg ? connectPg(schema) : dove;
    const bool modifica = caso == QLatin1String("modifica") || caso == QLatin1String("sulposto");
    if (caso != QLatin1String("lettura")) {
        if (pg) {
            // Inserts start from an empty table, so the fill gets 0 rows; the edit cases need the
            // n rows of 2024 they will change.
            riempiPg(schema, modifica ? n : 0, 2024);
        } else {
            // Here the argument is a folder. Case, implementation and process id make the name,
            // for example "modifica_capi_4321.db", so runs at the same time do not share a file.
            db = dove + QStringLiteral("/%1_%2_%3.db").arg(caso, impl).arg(getpid());
            schemaBanco().creaDatabase(db);
            if (modifica)
                riempiSqlite(db, n, 2024);
        }
    }
    // Taken after the values and the table are ready, so their memory is part of this figure and
    // not of the growth during the timed part.
    const long rssPrima = statoKb("VmRSS:");
    double somma = 0, t = 0;
    if (caso == QLatin1String("lettura")) {
        if (impl == QLatin1String("dbrs"))
            t = leggiDbRs(db, somma);
        else if (impl == QLatin1String("capi"))
            t = leggiCapi(db, somma);
        else if (impl == QLatin1String("libpq"))
            t = leggiLibpq(schema, somma);
        else if (impl == QLatin1String("odbc"))
            t = leggiOdbc(db, somma);
        else
            esci("implementazione sconosciuta");
    } else if (caso == QLatin1String("inserimento")) {
        // The insert functions take no check sum, so the output line shows 0 for this case.
        if (impl == QLatin1String("dbrs"))
            t = inserisciDbRs(db, v, n);
        else if (impl == QLatin1String("capi"))
            t = inserisciCapi(db, v, n);
        else if (impl == QLatin1String("libpq") || impl == QLatin1String("copy"))
            t = inserisciLibpq(schema, v, n, impl == QLatin1String("copy"));
        else
            esci("implementazione sconosciuta");
    } else if (caso == QLatin1String("modifica")) {
        if (impl == QLatin1String("dbrs"))
            t = modificaDbRs(db, v, n, somma);
        else if (impl == QLatin1String("capi"))
            t = modificaCapi(db, v, n, somma, false);
        else if (impl == QLatin1String("libpq"))
            t = modificaLibpq(schema, v, n, somma);
        else
            esci("implementazione sconosciuta");
    } else if (caso == QLatin1String("sulposto")) {
        // modificaCapi serves both edit cases on SQLite, and its last argument selects the single
        // scan instead of the lookups by key.
        if (impl == QLatin1String("dbrs"))
            t = sulPostoDbRs(db, v, n, somma);
        else if (impl == QLatin1String("capi"))
            t = modificaCapi(db, v, n, somma, true);
        else if (impl == QLatin1String("libpq"))
            t = sulPostoLibpq(schema, v, n, somma);
        else
            esci("implementazione sconosciuta");
    } else {
        esci("caso sconosciuto");
    }
    // VmHWM is the highest resident size since the process started, so it covers the preparation
    // as well as the timed part.
    std::printf("%.4f %ld %ld %.0f %.4f\n", t, statoKb("VmHWM:"), rssPrima, somma, cpuTimed);
    // Only the temporary databases of the write cases are deleted; in the read case `db` is the
    // caller's own filled file. A PostgreSQL schema stays on the server until the next fill under
    // that name drops it.
    if (!pg && caso != QLatin1String("lettura")) {
        QFile::remove(db);
        QFile::remove(db + QLatin1String("-wal"));
        QFile::remove(db + QLatin1String("-shm"));
    }
    return 0;
}
