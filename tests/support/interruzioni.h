// Crash and recover: runs an operation (an order load, a document save, a movement save, a
// fulfilment run) from a fixture company, interrupted at each of its writes in turn (every one
// with ORV_INTERRUZIONI_TUTTE set, as scripts/check-all.sh runs the suite; else a sample of them
// spread over the operation: PuntiDaProvare), and checks the database afterwards.
//
// First the operation runs whole once, to count its writes and find its commits. Then, for each
// N tried:
//  - error: a fresh copy of the fixture (on the server, made ahead while the run before works),
//    the database layer's fault hook fails the N-th write or commit, the operation handles that
//    as it can, then the recovery the program offers runs;
//  - kill: a fresh copy, the operation runs in a child process that the fault hook ends
//    abruptly at its N-th write (no rollback, no destructor, nothing after it); the parent then
//    opens the database afresh and runs the recovery.
// After each run the operation's invariants are checked (rows posted exactly once, progressives
// equal to a recompute, nothing left in the lock, journal, saved-parameter or staging tables,
// ...). Adding an operation is filling one OperazioneInterrompibile.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/tipi.h"

struct OperazioneInterrompibile {
    std::string nome;
    // Fills the fixture company through the connection (once per engine: every run starts from
    // a copy of what it leaves).
    std::function<void(const QString &conn)> fixture;
    // Runs the operation on the company connection (gsNomeConn is set to it). Errors it lets
    // through are taken as its failure, not as a fault of the harness.
    // `cartella` is a folder of the run's own, laid out by preparaCartella before the run (the
    // files an operation reads and renames, such as order files).
    std::function<void(const QString &conn, const QString &cartella)> esegui;
    // The recovery the program offers for what an interruption left (runs after every
    // interrupted run, on a connection opened afresh; on an untouched or finished state it must
    // change nothing).
    std::function<void(const QString &conn, const QString &cartella)> recupera;
    // The broken invariants, each in a line; empty when all hold. Called after the recovery.
    std::function<QStringList(const QString &conn, const QString &cartella)> invarianti;
    // Lays out the run's folder (optional).
    std::function<void(const QString &cartella)> preparaCartella;
    // Releases what the program keeps between calls (open lock rows, recordset managers of its
    // own) before the harness closes a connection; optional.
    std::function<void()> pulisci;
    // When above 0, the recovery after each interruption is itself interrupted once, in the same
    // way as the operation was, at one of its first `interrompiRecupero` writes (another one from
    // point to point), and then runs again whole on a connection opened afresh: what it leaves
    // must be what an uninterrupted recovery leaves.
    int interrompiRecupero = 0;
    // Writes tried besides the sample, named by what they do as the connection's trace names
    // them ("DELETE MovMagTes"): a write the operation's test is about, which an even sample
    // of a longer run would pass by. Empty: the sample alone.
    std::function<bool(const QString &scrittura)> daProvareSempre;
};

// Errore: the N-th write fails with an error and the operation goes on as it can. Uscita: the
// process ends at the N-th write. Caduta: the connection drops at the N-th write (every later
// call on it fails, an open transaction is lost) and the operation goes on as it can.
enum class ModoInterruzione { Errore, Uscita, Caduta };

struct EsitoInterruzioni {
    long long scritture = 0;          // writes and commits of one whole run
    std::vector<int> puntiProvati;    // the N tried (each in both modes asked)
    bool campione = false;            // a sample of the writes, not every one
    QStringList violazioni;           // "N (errore|uscita|caduta): invariant"
    QString riepilogo() const;
};

// Runs the operation interrupted at its writes: at every one when TutteLeScritture (as
// scripts/check-all.sh runs the suite before each landing), else at a sample of them
// (PuntiDaProvare): at most
// `maxPuntiServer` on PostgreSQL, where each run opens connections afresh and the server makes and
// drops a database for it, a second or so in all; on SQLite at most PuntiSqliteCampione, or
// `maxPuntiServer` with `campionaSqlite`. Each call prints the writes it tried.
EsitoInterruzioni ProvaInterruzioni(const OperazioneInterrompibile &op, Motore motore,
                                    std::vector<ModoInterruzione> modi = {ModoInterruzione::Errore,
                                                                          ModoInterruzione::Uscita},
                                    int maxPuntiServer = 12, bool campionaSqlite = false);

// The everyday sample of an operation's writes on SQLite (a fixture copy there is a file copy).
inline constexpr int PuntiSqliteCampione = 24;

// Whether every write of an operation is to be tried on `motore`: ORV_INTERRUZIONI_TUTTE set to
// "sqlite" or "postgres" asks for it on that engine alone (scripts/sanitize.sh: every write on
// SQLite, as before the sample), set to anything else on both.
bool TutteLeScritture(Motore motore);

// The writes at which a run of `scritture` writes and commits is interrupted: every one when
// they are no more than `massimo`; else `massimo` of them, the
// same at every run, spread over the whole run: the first and the last; the end, where the last
// document closes (the last writes, the last commit and the write before it); the other commits
// (`commit`, 1-based, in order), each with the write before it, taken evenly from the last back;
// the rest evenly spaced from the first to the last. Sorted, each once.
std::vector<int> PuntiDaProvare(long long scritture, int massimo, const std::vector<int> &commit = {});

// How many of an operation's writes to try on `motore` (PuntiDaProvare): `sulServer` on
// PostgreSQL, `suSqlite` on SQLite, every one when TutteLeScritture.
int PuntiDaProvareSu(Motore motore, int sulServer, int suSqlite = PuntiSqliteCampione);

// Runs `esegui`, counting the writes and commits of the connection `conn` (`scritture`); answers
// which of them were commits (1-based, in order; none known when `esegui` traces the writes itself).
// `segna`, when given, picks writes by their trace: their numbers go into `segnate`.
std::vector<int> ContaScrittureECommit(const QString &conn, const std::function<void()> &esegui, long long &scritture,
                                       const std::function<bool(const QString &)> &segna = {},
                                       std::vector<int> *segnate = nullptr);

// The line a test prints of which of the `scritture` writes of `cosa` on `motore` it tries.
void DiciPuntiProvati(const std::string &cosa, Motore motore, long long scritture, const std::vector<int> &punti);

// Runs `esegui` in a process of its own that the database layer ends abruptly at its `n`-th write,
// as a crash would: `apri` first opens the child's own connection, which the fault is set on.
// Answers the child's exit status: 0 when it ended on its own before reaching the write,
// StatoUscitaGuasto when it ended there, -1 when it ended any other way (an exception it let
// through, a signal).
int InUnFiglioFinoAllaScrittura(const std::function<QString()> &apri, int n, const std::function<void()> &esegui);

// Invariant helpers shared by the operations.
// Tables that must be empty once no operation runs: the lock table, the run journal, the saved
// run parameters and every staging ("App") table of the company schema that exists.
QStringList TabelleCoordinamentoNonVuote(const QString &conn);
// Every row of every table of the company, table by table, each table's rows in order: equal
// before and after an operation that must write nothing. `traMotori`: comparable with the
// picture of the same company on the other engine (table names in lower case, as PostgreSQL's
// catalogue gives them), and a column with no value told from one holding an empty text.
QStringList FotoTabelle(const QString &conn, bool traMotori = false);
// The rows of `ora` that `prima` lacks, as "+row", then those of `prima` that `ora` lacks, as
// "-row", each row counted: a row found twice on one side and once on the other is one of them.
QStringList RigheDiverse(const QStringList &ora, const QStringList &prima);
// Adds to `rotti` the line "cosa: found invece di expected" (rows joined by commas) when the rows
// found are not the ones expected.
void Confronta(QStringList &rotti, const char *cosa, const QStringList &trovato, const QStringList &atteso);
// Invariants of an operation that, once recovered, must leave every table exactly as the operation
// left alone does: the first call (the harness runs the operation whole first, and recovers it)
// takes the picture of every table (FotoTabelle); each later call answers the rows that differ
// from it, a row found as "+row", a row missing as "-row" (at most `massimo` of them).
std::function<QStringList(const QString &conn, const QString &cartella)> ComeLaRunIntera(int massimo = 8);
// Rows of a query (the first column of each row as text), for set comparisons.
QStringList RigheQuery(const QString &conn, const QString &sql);
// Count of a "SELECT COUNT(*) ..." query.
long long Conta(const QString &conn, const QString &sql);
// The counts that differ from those expected, each "query: found invece di expected".
QStringList ConteggiDiversi(const QString &conn, std::initializer_list<std::pair<const char *, long long>> attesi);
