// Order loading from files on a generated company, on SQLite and (when ORV_TEST_PG names a
// server, as scripts/bench-caricamento.sh arranges) on PostgreSQL: an order file of N orders,
// each of R lines of an article with size levels and L levels per line and one charge, loaded
// as the window loads it (check pass, then load pass with each order's header, lock, staged
// rows and save), against its peer: the very rows the load wrote (read back after it, every
// column with a value) inserted again into the same real tables with one prepared statement
// per table, the values bound, in one transaction, through the engine's own client (SQLite's C
// API, libpq). Prints order lines per second of each pass and the ratio of the whole load to
// that peer (goal: 3x at most); also, for comparison, the same rows inserted through the
// database layer with their values bound in one transaction, and with their values written
// into the text one transaction per order. The data, the file and the rows to insert are made
// outside the timed parts; each run is on a fresh database; with --volte V the whole measure
// runs V times and the medians are printed.
//
//   bench_caricamento [--ordini N] [--righe R] [--livelli L] [--articoli A] [--volte V] [--motore sqlite|postgres]
// Defaults are small (100 orders of 20 lines of 3 levels over 500 articles); the size to report
// is --ordini 1000 --articoli 5000.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

#include "banco_azienda.h"
#include "commitments/com_lock.h"
#include "orderload/carica_ordini.h"
#include "orderload/testo_1252.h"
#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"
#include "platform/db/recordset.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "support/db_prova.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"

namespace {

struct Parametri {
    int ordini = 100;
    int righe = 20;
    int livelli = 3;
    int articoli = 500;
    int volte = 1;  // runs, each on a fresh database; the medians are printed
    QString motore;  // empty: both when a server is there
};

// A record: the type, then `numero` fields (the given ones set, the rest empty).
QString record(const char *tipo, int numero, std::initializer_list<std::pair<int, QString>> campi)
{
    QStringList f(numero);
    for (const auto &[n, v] : campi)
        f[n - 1] = v;
    return QLatin1String(tipo) + QLatin1Char('\t') + f.join(QLatin1Char('\t'));
}

QString articolo(int a) { return QStringLiteral("ART%1").arg(a, 5, 10, QLatin1Char('0')); }
QString livello(int l) { return QStringLiteral("L%1").arg(l); }

void esegui(const QString &sql) { DbConn.EseguiSql(gsNomeConn, sql); }

void azienda(const Parametri &p)
{
    DbConn.IniziaTransazione(gsNomeConn);
    esegui(QStringLiteral("INSERT INTO ditta (Ditta) VALUES ('BENCH')"));
    esegui(QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, PrezzoDDT) VALUES ('OV', 'L')"));
    esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo) VALUES ('01', '02', '0001', 'C')"));
    esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo) VALUES ('04', '01', '0001', 'M')"));
    esegui(QStringLiteral("INSERT INTO Tabiva (Iva, Aliquota) VALUES ('22', 22)"));
    esegui(QStringLiteral("INSERT INTO Monete (Moneta, NumDec, NumDecGest) VALUES ('Euro', 2, 4)"));
    esegui(QStringLiteral("INSERT INTO Magazzini (Magazzino) VALUES ('M1')"));
    esegui(QStringLiteral("INSERT INTO ArtUnitaMisura (ArtUM) VALUES ('PZ')"));
    esegui(QStringLiteral("INSERT INTO Spese (Spesa) VALUES ('TR')"));
    for (int l = 1; l <= p.livelli; ++l)
        esegui(QStringLiteral("INSERT INTO LivComp (LivGruppo, Livello) VALUES ('TG', '%1')").arg(livello(l)));
    for (int a = 0; a < p.articoli; ++a)
        esegui(QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag, LivGruppo1, LivGruppo2, IvaVendite, "
                              "GruppoMerVen, MastroMerVen, ContoMerVen) VALUES ('%1', 'S', 'TG', '', '22', '04', "
                              "'01', '0001')")
                   .arg(articolo(a)));
    DbConn.ConfermaTransazione(gsNomeConn);
}

void scriviFile(const QString &percorso, const Parametri &p)
{
    QStringList r{QStringLiteral("Azienda:BENCH")};
    int a = 0;
    for (int o = 0; o < p.ordini; ++o) {
        r << record("T", 91,
                    {{1, "10/03/2024"}, {2, "OV"}, {6, "01"}, {7, "02"}, {8, "0001"}, {9, "C"},
                     {17, QStringLiteral("Ordine %1").arg(o + 1)}, {21, "22"}, {25, "Euro"}, {26, "1"}, {33, "M1"}});
        r << record("S", 7, {{1, "TR"}, {2, "22"}, {4, "7,5"}});
        for (int d = 0; d < p.righe; ++d, a = (a + 1) % p.articoli) {
            r << record("D", 63,
                        {{2, "A"}, {4, articolo(a)}, {5, "riga"}, {8, "PZ"}, {9, QString::number(p.livelli)},
                         {12, "1"}, {14, "2,5"}, {22, "7,5"}, {23, "22"}});
            for (int l = 1; l <= p.livelli; ++l)
                r << record("L", 16, {{1, livello(l)}, {4, "PZ"}, {5, "1"}, {6, "1"}});
        }
    }
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(percorso));
    f.write(Codifica1252(r.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// The rows the load wrote into the real order tables, each kind of row in full: every column
// that has a value, and those left Null that have a default (left out, they would get it), so
// that a row inserted again is the same row. Read back after the load, outside the timed parts;
// the copies take order numbers past the loaded ones.
struct RigaScritta {
    QString tabella;
    QStringList colonne;
    std::vector<Variant> valori;
    std::vector<int> tipi;  // SqlVal's type codes
};
using OrdineScritto = std::vector<RigaScritta>;

int codiceSql(TipoCampo t)
{
    switch (t) {
    case TipoCampo::Intero: return 2;
    case TipoCampo::Lungo: return 3;
    case TipoCampo::Doppio: return 5;
    case TipoCampo::Valuta: return 6;
    case TipoCampo::Data: return 7;
    case TipoCampo::SiNo: return 11;
    default: return 8;
    }
}

std::vector<OrdineScritto> righeCaricate(int scostamento)
{
    std::map<long, OrdineScritto> ordini;
    auto conn = DbConn.connessione(gsNomeConn);
    for (const QString &t : {QStringLiteral("OrdVenTest"), QStringLiteral("OrdVenSpese"), QStringLiteral("OrdVenDett"),
                             QStringLiteral("OrdVenLiv")}) {
        const auto info = conn->infoTabella(t);
        Recordset rs(conn, QStringLiteral("SELECT * FROM ") + t, false);
        const auto &col = rs.colonne();
        for (; !rs.fine(); rs.prossimo()) {
            const Recordset::Riga &r = *rs.rigaCorrente();
            RigaScritta w;
            w.tabella = t;
            long numRif = 0;
            for (size_t i = 0; i < col.size(); ++i) {
                Variant v = r[i];
                const InfoCampo *f = info ? info->campo(col[i].colonnaBase) : nullptr;
                if (v.isNull() && !(f && !f->predefinito.isNull()))
                    continue;
                if (col[i].nome.compare(QLatin1String("NumRif"), Qt::CaseInsensitive) == 0) {
                    numRif = v.toLong();
                    v = Variant(int32_t(numRif + scostamento));
                }
                w.colonne << col[i].nome;
                w.valori.push_back(v);
                w.tipi.push_back(codiceSql(f ? f->tipo : col[i].tipo));
            }
            ordini[numRif].push_back(std::move(w));
        }
    }
    std::vector<OrdineScritto> r;
    for (auto &[n, o] : ordini)
        r.push_back(std::move(o));
    return r;
}

// An empty text is stored as such (SqlVal and SqlPar would make it Null).
bool vuoto(const Variant &v) { return v.isString() && v.rawString().isEmpty(); }

// The insert of a row with the given value texts (literals or "?"), one per column.
QString testoInsert(const RigaScritta &w, const QStringList &valori)
{
    return QStringLiteral("INSERT INTO ") + w.tabella + QStringLiteral(" (") + w.colonne.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + valori.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The rows above inserted with literal texts (as a hand-written insert would), one transaction
// per order. The texts are made before the clock starts.
double inserimentoStesseRighe(const std::vector<OrdineScritto> &ordini)
{
    std::vector<QStringList> testi;
    for (const OrdineScritto &o : ordini) {
        QStringList l;
        for (const RigaScritta &w : o) {
            QStringList v;
            for (size_t i = 0; i < w.valori.size(); ++i)
                v << (vuoto(w.valori[i]) ? QStringLiteral("''") : UtilLib.SqlVal(w.valori[i], w.tipi[i]));
            l << testoInsert(w, v);
        }
        testi.push_back(std::move(l));
    }
    QElapsedTimer t;
    t.start();
    for (const QStringList &o : testi) {
        DbConn.IniziaTransazione(gsNomeConn);
        for (const QString &sql : o)
            esegui(sql);
        DbConn.ConfermaTransazione(gsNomeConn);
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// The same rows with their values bound through the database layer, in one transaction: one
// text per kind of row.
double inserimentoStesseRigheLegate(const std::vector<OrdineScritto> &ordini)
{
    std::vector<std::vector<std::pair<QString, ParametriSql>>> istruzioni;
    for (const OrdineScritto &o : ordini) {
        std::vector<std::pair<QString, ParametriSql>> l;
        for (const RigaScritta &w : o) {
            ParametriSql par;
            for (size_t i = 0; i < w.valori.size(); ++i)
                par.push_back(vuoto(w.valori[i]) ? Variant(QString()) : UtilLib.SqlPar(w.valori[i], w.tipi[i]));
            l.emplace_back(testoInsert(w, QStringList(qsizetype(w.valori.size()), QStringLiteral("?"))), std::move(par));
        }
        istruzioni.push_back(std::move(l));
    }
    QElapsedTimer t;
    t.start();
    DbConn.IniziaTransazione(gsNomeConn);
    for (const auto &o : istruzioni)
        for (const auto &[sql, par] : o)
            DbConn.EseguiSqlPar(gsNomeConn, sql, par);
    DbConn.ConfermaTransazione(gsNomeConn);
    return double(t.nsecsElapsed()) / 1e9;
}

const char *const kTabelleOrdine[] = {"OrdVenTest", "OrdVenSpese", "OrdVenDett", "OrdVenLiv"};

// The columns of a table's rows a copy inserts, as the copies through the layer do: those with
// a value in some row, and those with a default (left out, a Null would become it).
std::vector<int> colonneDaCopiare(const QString &tabella, const QStringList &colonne, const std::vector<bool> &conValore)
{
    const auto info = DbConn.connessione(gsNomeConn)->infoTabella(tabella);
    std::vector<int> r;
    for (int c = 0; c < int(colonne.size()); ++c) {
        const InfoCampo *f = info ? info->campo(colonne[c]) : nullptr;
        if (conValore[size_t(c)] || (f && !f->predefinito.isNull()))
            r.push_back(c);
    }
    return r;
}

// "INSERT INTO t (the columns) VALUES (one mark each)"; segno(i) makes the mark of the i-th.
template <class S>
QString insertDi(const char *tabella, const QStringList &colonne, const std::vector<int> &scelte, S &&segno)
{
    QStringList nomi, segni;
    for (size_t i = 0; i < scelte.size(); ++i) {
        nomi << colonne[scelte[i]];
        segni << segno(int(i));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(tabella), nomi.join(QLatin1Char(',')), segni.join(QLatin1Char(',')));
}

// The loaded rows inserted again with SQLite's C API: every column of each row read back as
// stored, then one prepared INSERT per table, the values bound (texts from buffers that outlive
// the statement, as the layer binds them), one transaction. The rows are read when the copy is
// made, the clock runs over the inserts only.
class CopiaSqlite {
public:
    CopiaSqlite(const QString &file, int scostamento)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(file));
        // The settings the layer gives its own connections.
        esegui("PRAGMA synchronous = FULL");
        esegui("PRAGMA foreign_keys = ON");
        sqlite3_busy_timeout(m_db, 10000);
        for (const char *t : kTabelleOrdine) {
            Tabella &tab = m_tabelle.emplace_back();
            sqlite3_stmt *s = prepara(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
            const int n = sqlite3_column_count(s);
            QStringList colonne;
            for (int c = 0; c < n; ++c)
                colonne << QString::fromUtf8(sqlite3_column_name(s, c));
            std::vector<bool> conValore(size_t(n), false);
            std::vector<std::vector<Valore>> righe;
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::vector<Valore> &riga = righe.emplace_back();
                for (int c = 0; c < n; ++c) {
                    Valore &v = riga.emplace_back();
                    v.tipo = sqlite3_column_type(s, c);
                    switch (v.tipo) {
                    case SQLITE_INTEGER: v.intero = sqlite3_column_int64(s, c); break;
                    case SQLITE_FLOAT: v.doppio = sqlite3_column_double(s, c); break;
                    case SQLITE_NULL: break;
                    default:
                        v.tipo = SQLITE_TEXT;
                        v.testo.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                       size_t(sqlite3_column_bytes(s, c)));
                        break;
                    }
                    if (v.tipo != SQLITE_NULL)
                        conValore[size_t(c)] = true;
                }
            }
            sqlite3_finalize(s);
            const std::vector<int> scelte = colonneDaCopiare(QLatin1String(t), colonne, conValore);
            for (size_t i = 0; i < scelte.size(); ++i)
                if (colonne[scelte[i]].compare(QLatin1String("NumRif"), Qt::CaseInsensitive) == 0)
                    tab.numRif = int(i);
            for (auto &r : righe) {
                std::vector<Valore> &riga = tab.righe.emplace_back();
                for (int c : scelte)
                    riga.push_back(std::move(r[size_t(c)]));
            }
            tab.scostamento = scostamento;
            tab.insert = prepara(insertDi(t, colonne, scelte, [](int) { return QStringLiteral("?"); }));
        }
    }
    ~CopiaSqlite()
    {
        for (Tabella &t : m_tabelle)
            sqlite3_finalize(t.insert);
        sqlite3_close(m_db);
    }

    double inserisci()
    {
        QElapsedTimer t;
        t.start();
        esegui("BEGIN");
        for (Tabella &tab : m_tabelle)
            for (const auto &riga : tab.righe) {
                for (int c = 0; c < int(riga.size()); ++c) {
                    const Valore &v = riga[size_t(c)];
                    switch (v.tipo) {
                    case SQLITE_INTEGER:
                        sqlite3_bind_int64(tab.insert, c + 1, c == tab.numRif ? v.intero + tab.scostamento : v.intero);
                        break;
                    case SQLITE_FLOAT: sqlite3_bind_double(tab.insert, c + 1, v.doppio); break;
                    case SQLITE_TEXT:
                        sqlite3_bind_text(tab.insert, c + 1, v.testo.data(), int(v.testo.size()), SQLITE_STATIC);
                        break;
                    default: sqlite3_bind_null(tab.insert, c + 1); break;
                    }
                }
                if (sqlite3_step(tab.insert) != SQLITE_DONE)
                    qFatal("insert: %s", sqlite3_errmsg(m_db));
                sqlite3_reset(tab.insert);
            }
        esegui("COMMIT");
        return double(t.nsecsElapsed()) / 1e9;
    }

private:
    struct Valore {
        int tipo = SQLITE_NULL;
        int64_t intero = 0;
        double doppio = 0;
        std::string testo;
    };
    struct Tabella {
        sqlite3_stmt *insert = nullptr;
        std::vector<std::vector<Valore>> righe;
        int numRif = -1;
        int scostamento = 0;
    };
    void esegui(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
    }
    sqlite3_stmt *prepara(const QString &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_db));
        return s;
    }

    sqlite3 *m_db = nullptr;
    std::vector<Tabella> m_tabelle;
};

// The same with libpq on the test database (the server reached through the PG* variables, as
// pg_virtualenv sets them): the rows read back as text, then one prepared INSERT per table,
// the values bound as text for the server to take by the column's type, one transaction.
class CopiaPostgres {
public:
    CopiaPostgres(const QString &nomeDb, int scostamento)
    {
        static const QRegularExpression db(QStringLiteral("(?:^|;)Database=([^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const QString nome = db.match(nomeDb).captured(1);
        const char *chiavi[] = {"dbname", nullptr};
        const QByteArray n = nome.toUtf8();
        const char *valori[] = {n.constData(), nullptr};
        m_pg = PQconnectdbParams(chiavi, valori, 1);
        if (PQstatus(m_pg) != CONNECTION_OK)
            qFatal("libpq: %s", PQerrorMessage(m_pg));
        int k = 0;
        for (const char *t : kTabelleOrdine) {
            Tabella &tab = m_tabelle.emplace_back();
            PGresult *r = PQexec(m_pg, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)).toUtf8().constData());
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                qFatal("libpq: %s", PQerrorMessage(m_pg));
            const int n = PQnfields(r);
            QStringList colonne;
            std::vector<bool> conValore(size_t(n), false);
            for (int c = 0; c < n; ++c) {
                colonne << QString::fromUtf8(PQfname(r, c));
                for (int i = 0; i < PQntuples(r) && !conValore[size_t(c)]; ++i)
                    conValore[size_t(c)] = !PQgetisnull(r, i, c);
            }
            const std::vector<int> scelte = colonneDaCopiare(QLatin1String(t), colonne, conValore);
            for (int i = 0; i < PQntuples(r); ++i) {
                auto &riga = tab.righe.emplace_back();
                for (int c : scelte) {
                    if (PQgetisnull(r, i, c))
                        riga.emplace_back();
                    else if (colonne[c].compare(QLatin1String("NumRif"), Qt::CaseInsensitive) == 0)
                        riga.emplace_back(QByteArray::number(QByteArray(PQgetvalue(r, i, c)).toLongLong() + scostamento));
                    else
                        riga.emplace_back(PQgetvalue(r, i, c), PQgetlength(r, i, c));
                }
            }
            PQclear(r);
            tab.nome = "ins" + QByteArray::number(k++);
            r = PQprepare(m_pg, tab.nome.constData(),
                          insertDi(t, colonne, scelte, [](int i) { return QStringLiteral("$%1").arg(i + 1); })
                              .toUtf8()
                              .constData(),
                          int(scelte.size()), nullptr);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                qFatal("libpq: %s", PQerrorMessage(m_pg));
            PQclear(r);
        }
    }
    ~CopiaPostgres() { PQfinish(m_pg); }

    double inserisci()
    {
        QElapsedTimer t;
        t.start();
        comando("BEGIN");
        std::vector<const char *> valori;
        for (const Tabella &tab : m_tabelle)
            for (const auto &riga : tab.righe) {
                valori.clear();
                for (const QByteArray &v : riga)
                    valori.push_back(v.isNull() ? nullptr : v.constData());
                PGresult *r = PQexecPrepared(m_pg, tab.nome.constData(), int(valori.size()), valori.data(), nullptr,
                                             nullptr, 0);
                if (PQresultStatus(r) != PGRES_COMMAND_OK)
                    qFatal("libpq: %s", PQerrorMessage(m_pg));
                PQclear(r);
            }
        comando("COMMIT");
        return double(t.nsecsElapsed()) / 1e9;
    }

private:
    struct Tabella {
        QByteArray nome;
        std::vector<std::vector<QByteArray>> righe;  // a null QByteArray is Null
    };
    void comando(const char *sql)
    {
        PGresult *r = PQexec(m_pg, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            qFatal("libpq %s: %s", sql, PQerrorMessage(m_pg));
        PQclear(r);
    }

    PGconn *m_pg = nullptr;
    std::vector<Tabella> m_tabelle;
};

// One run's times, in seconds.
struct Tempi {
    double controllo = 0, carico = 0;
    double pari = 0;                      // the peer: the loaded rows bound, one transaction, engine's client
    double stesse = 0, stesseLegate = 0;  // the loaded rows again through the layer, texts / bound
};

bool misura(Motore m, const Parametri &p, const ScriptedMessages &messaggi, Tempi &t)
{
    const bool sqlite = m == Motore::Sqlite;
    DatabaseProva db(m, Schema::azienda());
    gsNomeConn = db.apri();
    azienda(p);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.ord"));
    scriviFile(file, p);

    // The load and each insert start from an empty write-ahead log on SQLite, none paying for
    // what the one before left in it.
    const auto azzeraLog = [&] {
        if (sqlite)
            esegui(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    };
    azzeraLog();
    CaricaOrdini c;
    c.miStatoElab = 1;
    QElapsedTimer orologio;
    qint64 inizioControllo = 0, inizioCarico = 0;
    c.MostraFase = [&](const QString &fase) {
        if (fase.startsWith(QLatin1String("Controllo")))
            inizioControllo = orologio.nsecsElapsed();
        else if (fase.startsWith(QLatin1String("In Elaborazione")))
            inizioCarico = orologio.nsecsElapsed();
    };
    orologio.start();
    const bool ok = c.Elabora(file);
    const qint64 fine = orologio.nsecsElapsed();
    goRsLock.reset();
    if (!ok) {
        std::fprintf(stderr, "%s: the load failed\n", nomeMotore(m).c_str());
        for (const QString &testo : messaggi.tuttiITesti())
            std::fprintf(stderr, "  %s\n", qPrintable(testo));
        DbConn.Chiudi(gsNomeConn);
        return false;
    }
    t.controllo = double(inizioCarico - inizioControllo) / 1e9;
    t.carico = double(fine - inizioCarico) / 1e9;
    // Every copy is read before any is inserted, so that each holds the loaded rows only.
    const std::vector<OrdineScritto> prima = righeCaricate(1000000);
    const std::vector<OrdineScritto> seconda = righeCaricate(2000000);
    std::unique_ptr<CopiaSqlite> copiaSqlite;
    std::unique_ptr<CopiaPostgres> copiaPg;
    if (sqlite)
        copiaSqlite = std::make_unique<CopiaSqlite>(db.nomeDb(), 3000000);
    else
        copiaPg = std::make_unique<CopiaPostgres>(db.nomeDb(), 3000000);
    // The peer goes first, right after the load: its connection's pages are then still its
    // own. After another connection's writes SQLite reads them all again, which made it up to
    // half as slow again when it went second.
    azzeraLog();
    t.pari = sqlite ? copiaSqlite->inserisci() : copiaPg->inserisci();
    copiaSqlite.reset();
    copiaPg.reset();
    azzeraLog();
    t.stesseLegate = inserimentoStesseRigheLegate(seconda);
    azzeraLog();
    t.stesse = inserimentoStesseRighe(prima);
    DbConn.Chiudi(gsNomeConn);
    gsNomeConn.clear();
    return true;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void stampa(Motore m, const Parametri &p, const std::vector<Tempi> &corse)
{
    const auto med = [&](double Tempi::*campo) {
        std::vector<double> v;
        for (const Tempi &t : corse)
            v.push_back(t.*campo);
        return mediana(v);
    };
    std::vector<double> intere;
    for (const Tempi &t : corse)
        intere.push_back(t.controllo + t.carico);
    const double controllo = med(&Tempi::controllo), carico = med(&Tempi::carico), intero = mediana(intere);
    const double pari = med(&Tempi::pari), stesse = med(&Tempi::stesse), stesseLegate = med(&Tempi::stesseLegate);
    const double righe = double(p.ordini) * p.righe;
    const char *client = m == Motore::Sqlite ? "C API " : "libpq ";
    std::printf("%-8s %d orders x %d lines x %d levels, %d articles (%.0f lines, %.0f level rows)%s\n",
                nomeMotore(m).c_str(), p.ordini, p.righe, p.livelli, p.articoli, righe, righe * p.livelli,
                corse.size() > 1 ? qPrintable(QStringLiteral(", medians of %1 runs").arg(corse.size())) : "");
    std::printf("  check pass                           %8.3f s  %10.0f lines/s\n", controllo, righe / controllo);
    std::printf("  load pass                            %8.3f s  %10.0f lines/s\n", carico, righe / carico);
    std::printf("  whole load (check + load)            %8.3f s  %10.0f lines/s\n", intero, righe / intero);
    std::printf("  same rows bound, one transaction,\n");
    std::printf("    %s                             %8.3f s  %10.0f lines/s\n", client, pari, righe / pari);
    std::printf("    through the database layer         %8.3f s  %10.0f lines/s\n", stesseLegate, righe / stesseLegate);
    std::printf("  same rows as texts, through the layer,\n");
    std::printf("    one transaction per order          %8.3f s  %10.0f lines/s\n", stesse, righe / stesse);
    const auto rapporto = [&](const char *nome, double base, bool obiettivo) {
        const double r = intero / base;
        std::printf("  whole load / %-24s x%.2f", nome, r);
        if (obiettivo)
            std::printf("  (goal <= 3: %s)", r <= 3 ? "met" : "MISSED");
        std::printf("\n");
    };
    rapporto(m == Motore::Sqlite ? "bound insert, C API" : "bound insert, libpq", pari, true);
    rapporto("bound insert, layer", stesseLegate, m != Motore::Sqlite);
    rapporto("text insert, layer", stesse, false);
    if (corse.size() > 1) {
        std::printf("  each run (whole load / bound insert, %s):", client);
        for (const Tempi &t : corse)
            std::printf(" x%.2f", (t.controllo + t.carico) / t.pari);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Parametri p;
    banco::leggiOpzioni(app.arguments(),
                        {{"--ordini", &p.ordini}, {"--righe", &p.righe}, {"--livelli", &p.livelli},
                         {"--articoli", &p.articoli}, {"--volte", &p.volte}},
                        p.motore);
    if (p.ordini < 1 || p.righe < 1 || p.livelli < 1 || p.articoli < 1 || p.volte < 1) {
        std::fprintf(stderr, "bench_caricamento [--ordini N] [--righe R] [--livelli L] [--articoli A] [--volte V] "
                             "[--motore sqlite|postgres]\n");
        return 2;
    }
    MenuFinto menu;
    ScriptedMessages messaggi;  // any message is answered with its first button
    impostaMenuClient(&menu);
    impostaSeparatoreDecimale(QLatin1Char(','));
    menu.impostaParam(QStringLiteral("idazienda"), Variant(QStringLiteral("BENCH")));
    menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
    gtDataMenu = VbDate::fromYmd(2024, 3, 15);
    ImpostaTabelleOrdiniVendita();
    int esito = 0;
    banco::suOgniMotore(p.motore, "%-8s skipped (no server: set ORV_TEST_PG or use scripts/bench-caricamento.sh)\n",
                        [&](Motore m) {
                            std::vector<Tempi> corse;
                            for (int v = 0; v < p.volte; ++v) {
                                Tempi t;
                                if (!misura(m, p, messaggi, t)) {
                                    esito = 1;
                                    return;
                                }
                                corse.push_back(t);
                            }
                            stampa(m, p, corse);
                        });
    impostaMenuClient(nullptr);
    DbConn.ChiudiTutte();
    return esito;
}
