// The recordset layer against the engine's own C API, on SQLite: reading 1,000,000 rows
// forward and writing 100,000 new rows in transactions of 1,000. Prints the best of three
// times of each, their ratios and the memory of the process along the first forward read.
//
//   bench_db [rows-to-read] [rows-to-write]
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/schema.h"

namespace {

using Orologio = std::chrono::steady_clock;

double secondi(const std::function<void()> &f)
{
    auto t0 = Orologio::now();
    f();
    return std::chrono::duration<double>(Orologio::now() - t0).count();
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &r : f.readAll().split('\n'))
        if (r.startsWith("VmRSS:"))
            return r.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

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

void controlla(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "SQLite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3 *apriRaw(const QString &file)
{
    sqlite3 *db = nullptr;
    controlla(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    controlla(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
    return db;
}

const char *Inserisci = "INSERT INTO Righe (Anno, NumReg, Riga, Articolo, Qta, Prezzo, DataCons) VALUES (?,?,?,?,?,?,?)";

void riempi(const QString &file, long n)
{
    sqlite3 *db = apriRaw(file);
    sqlite3_stmt *st = nullptr;
    controlla(sqlite3_prepare_v2(db, Inserisci, -1, &st, nullptr), db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (long i = 0; i < n; ++i) {
        QByteArray art = QByteArray("ART") + QByteArray::number(qlonglong(i % 5000));
        sqlite3_bind_int(st, 1, 2024);
        sqlite3_bind_int(st, 2, int(i / 100));
        sqlite3_bind_int(st, 3, int(i % 100));
        sqlite3_bind_text(st, 4, art.constData(), int(art.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, double(i % 37) / 4);
        sqlite3_bind_double(st, 6, double(i % 1000) / 100);
        sqlite3_bind_text(st, 7, "2024-06-30", 10, SQLITE_STATIC);
        controlla(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Reading: every column of every row, as numbers, text and date.
double leggiRaw(const QString &file, double &somma)
{
    sqlite3 *db = apriRaw(file);
    double t = secondi([&] {
        sqlite3_stmt *st = nullptr;
        controlla(sqlite3_prepare_v2(db, "SELECT * FROM Righe", -1, &st, nullptr), db);
        while (sqlite3_step(st) == SQLITE_ROW) {
            somma += sqlite3_column_int(st, 0) + sqlite3_column_int(st, 1) + sqlite3_column_int(st, 2);
            somma += sqlite3_column_bytes(st, 3) + (sqlite3_column_text(st, 3) ? 0 : 1);
            somma += sqlite3_column_double(st, 4) + sqlite3_column_double(st, 5);
            somma += sqlite3_column_text(st, 6) ? 1 : 0;  // a date read
        }
        sqlite3_finalize(st);
    });
    sqlite3_close(db);
    return t;
}

double leggiDbRs(const QString &file, double &somma, long &rssInizio, long &rssMeta, long &rssFine)
{
    const QString conn = DbConn.Apri(file);
    scDbRs rs;
    const QString anno = QStringLiteral("Anno"), numReg = QStringLiteral("NumReg"), riga = QStringLiteral("Riga"),
                  articolo = QStringLiteral("Articolo"), qta = QStringLiteral("Qta"), prezzo = QStringLiteral("Prezzo"),
                  data = QStringLiteral("DataCons");
    rssInizio = rssKb();
    long letti = 0;
    double t = secondi([&] {
        QString k = rs.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT * FROM Righe"), false, 4);
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            somma += rs.LeggiCampo(k, anno).toDouble() + rs.LeggiCampo(k, numReg).toDouble()
                     + rs.LeggiCampo(k, riga).toDouble();
            somma += rs.LeggiCampo(k, articolo).toString().size();
            somma += rs.LeggiCampo(k, qta).toDouble() + rs.LeggiCampo(k, prezzo).toDouble();
            somma += rs.LeggiCampo(k, data).toDate().serial > 0 ? 1 : 0;
            if (++letti == 100000)
                rssMeta = rssKb();
        }
        rssFine = rssKb();
        rs.ChiudiRs(k);
    });
    DbConn.Chiudi(conn);
    return t;
}

double scriviRaw(const QString &file, long n, long lotto)
{
    sqlite3 *db = apriRaw(file);
    double t = secondi([&] {
        sqlite3_stmt *st = nullptr;
        controlla(sqlite3_prepare_v2(db, Inserisci, -1, &st, nullptr), db);
        for (long i = 0; i < n; ++i) {
            if (i % lotto == 0)
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            QByteArray art = QByteArray("ART") + QByteArray::number(qlonglong(i % 5000));
            sqlite3_bind_int(st, 1, 2025);
            sqlite3_bind_int(st, 2, int(i / 100));
            sqlite3_bind_int(st, 3, int(i % 100));
            sqlite3_bind_text(st, 4, art.constData(), int(art.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 5, double(i % 37) / 4);
            sqlite3_bind_double(st, 6, double(i % 1000) / 100);
            sqlite3_bind_text(st, 7, "2024-06-30", 10, SQLITE_STATIC);
            controlla(sqlite3_step(st), db);
            sqlite3_reset(st);
            if (i % lotto == lotto - 1 || i == n - 1)
                controlla(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        }
        sqlite3_finalize(st);
    });
    sqlite3_close(db);
    return t;
}

double scriviDbRs(const QString &file, long n, long lotto)
{
    const QString conn = DbConn.Apri(file);
    scDbRs rs;
    const VbDate consegna = VbDate::fromYmd(2024, 6, 30);
    double t = secondi([&] {
        QString k = rs.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT * FROM Righe WHERE 1 = 0"), false, 2);
        for (long i = 0; i < n; ++i) {
            if (i % lotto == 0)
                DbConn.IniziaTransazione(conn);
            rs.NuovoRec(k);
            rs.ScriviCampo(k, QStringLiteral("Anno"), int16_t(2025));
            rs.ScriviCampo(k, QStringLiteral("NumReg"), int32_t(i / 100));
            rs.ScriviCampo(k, QStringLiteral("Riga"), int32_t(i % 100));
            rs.ScriviCampo(k, QStringLiteral("Articolo"), QStringLiteral("ART%1").arg(i % 5000));
            rs.ScriviCampo(k, QStringLiteral("Qta"), double(i % 37) / 4);
            rs.ScriviCampo(k, QStringLiteral("Prezzo"), Currency::fromDouble(double(i % 1000) / 100));
            rs.ScriviCampo(k, QStringLiteral("DataCons"), consegna);
            rs.AggiornaRec(k);
            if (i % lotto == lotto - 1 || i == n - 1)
                DbConn.ConfermaTransazione(conn);
        }
        rs.ChiudiRs(k);
    });
    DbConn.Chiudi(conn);
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long nLettura = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long nScrittura = argc > 2 ? std::atol(argv[2]) : 100000;
    const long lotto = 1000;
    QTemporaryDir dir;
    const Schema schema = schemaBanco();
    const QString lettura = dir.filePath(QStringLiteral("lettura.db"));
    schema.creaDatabase(lettura);
    riempi(lettura, nLettura);

    // Each read three times, alternating, the best time of each (the first also warms the cache).
    double sommaRaw = 0, sommaRs = 0, tLetturaRaw = 1e9, tLetturaRs = 1e9;
    long rss0 = 0, rssMeta = 0, rssFine = 0;
    for (int volta = 0; volta < 3; ++volta) {
        sommaRaw = sommaRs = 0;
        tLetturaRaw = std::min(tLetturaRaw, leggiRaw(lettura, sommaRaw));
        long a = 0, b = 0, c = 0;
        tLetturaRs = std::min(tLetturaRs, leggiDbRs(lettura, sommaRs, a, b, c));
        if (volta == 0) {  // the memory of the first read, before any row was ever held
            rss0 = a;
            rssMeta = b;
            rssFine = c;
        }
    }

    // Writes likewise, each run into a new database.
    double tScritturaRaw = 1e9, tScritturaRs = 1e9;
    for (int volta = 0; volta < 3; ++volta) {
        const QString scritturaRaw = dir.filePath(QStringLiteral("scrittura_raw%1.db").arg(volta));
        const QString scritturaRs = dir.filePath(QStringLiteral("scrittura_rs%1.db").arg(volta));
        schema.creaDatabase(scritturaRaw);
        schema.creaDatabase(scritturaRs);
        tScritturaRaw = std::min(tScritturaRaw, scriviRaw(scritturaRaw, nScrittura, lotto));
        tScritturaRs = std::min(tScritturaRs, scriviDbRs(scritturaRs, nScrittura, lotto));
    }

    std::printf("Lettura di %ld righe:   C API %.3f s, DbRs %.3f s, rapporto %.2f (obiettivo <= 2)%s\n", nLettura,
                tLetturaRaw, tLetturaRs, tLetturaRs / tLetturaRaw,
                qFuzzyCompare(sommaRaw + 1, sommaRs + 1) ? "" : "  [SOMME DIVERSE]");
    std::printf("Memoria (RSS) durante la lettura: inizio %ld kB, dopo 100000 righe %ld kB, alla fine %ld kB\n", rss0,
                rssMeta, rssFine);
    std::printf("Scrittura di %ld righe in transazioni di %ld:   C API %.3f s, DbRs %.3f s, rapporto %.2f (obiettivo <= 3)\n",
                nScrittura, lotto, tScritturaRaw, tScritturaRs, tScritturaRs / tScritturaRaw);
    return 0;
}
