// Order loading from files on a generated company, on SQLite and (when ORV_TEST_PG names a
// server, as scripts/bench-caricamento.sh arranges) on PostgreSQL: an order file of N orders,
// each of R lines of an article with size levels and L levels per line and one charge, loaded
// as the window loads it (check pass, then load pass with each order's header, lock, staged
// rows and save), against its peer: the very rows the load wrote (read back after it, every
// column with a value) inserted again into the same real tables with one prepared statement
// per table, the values bound, in one transaction, through the engine's own client (SQLite's C
// API, libpq). Prints order lines per second of each pass and the ratio of the whole load to
// that peer; also, for comparison, the same rows inserted through the
// database layer with their values bound in one transaction, and with their values written
// into the text one transaction per order; and, through the engine's own client, the least
// that saving the same orders through the staging tables row by row writes (see
// salvaRigaPerRiga), with its ratio to the peer: a load that saves so can go no lower; the
// whole load's ratio to it is the goal (1.5x at most). The
// data, the file and the rows to insert are made outside the timed parts; each run is on a
// fresh database; with --volte V the whole measure runs V times and the medians are printed.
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
#include "cliente_motore.h"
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

using namespace banco;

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
            l << testoInsert(w.tabella, w.colonne, v);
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
            l.emplace_back(insertDi(w.tabella, w.colonne), std::move(par));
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
constexpr int kTest = 0, kSpese = 1, kDett = 2, kLiv = 3;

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

// The loaded rows of one order table, the columns a copy inserts.
struct TabellaCopia {
    QString nome;
    QStringList colonne;
    std::vector<RigaCopia> righe;

    int colonnaSeCe(const char *nome) const
    {
        for (int c = 0; c < int(colonne.size()); ++c)
            if (colonne[c].compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    int colonna(const char *nome) const
    {
        const int c = colonnaSeCe(nome);
        if (c < 0)
            qFatal("%s has no column %s", qPrintable(this->nome), nome);
        return c;
    }
};

// The order tables as the load left them, read outside the timed parts.
std::vector<TabellaCopia> leggi(Cliente &cl)
{
    std::vector<TabellaCopia> r;
    for (const char *t : kTabelleOrdine) {
        TabellaCopia &tab = r.emplace_back();
        tab.nome = QLatin1String(t);
        QStringList colonne;
        std::vector<RigaCopia> righe;
        cl.leggiTabella(t, colonne, righe);
        std::vector<bool> conValore(size_t(colonne.size()), false);
        for (const RigaCopia &riga : righe)
            for (size_t c = 0; c < riga.size(); ++c)
                conValore[c] = conValore[c] || riga[c].tipo != Valore::Nullo;
        const std::vector<int> scelte = colonneDaCopiare(tab.nome, colonne, conValore);
        for (int c : scelte)
            tab.colonne << colonne[c];
        for (RigaCopia &riga : righe) {
            RigaCopia &scelta = tab.righe.emplace_back();
            for (int c : scelte)
                scelta.push_back(std::move(riga[size_t(c)]));
        }
    }
    return r;
}

// The tables with their order numbers moved on by `scostamento`, past the loaded ones.
std::vector<TabellaCopia> spostate(const Cliente &cl, std::vector<TabellaCopia> tabelle, int64_t scostamento)
{
    for (TabellaCopia &t : tabelle) {
        const int c = t.colonna("NumRif");
        for (RigaCopia &r : t.righe)
            r[size_t(c)] = cl.numero(cl.intero(r[size_t(c)]) + scostamento);
    }
    return tabelle;
}

// The peer: every loaded row inserted again, one prepared INSERT per table, one transaction.
double inserisci(Cliente &cl, const std::vector<TabellaCopia> &tabelle)
{
    for (size_t t = 0; t < tabelle.size(); ++t)
        cl.prepara(int(t), insertDi(tabelle[t].nome, tabelle[t].colonne));
    std::vector<const Valore *> valori;
    QElapsedTimer orologio;
    orologio.start();
    cl.comando("BEGIN");
    for (size_t t = 0; t < tabelle.size(); ++t)
        for (const RigaCopia &riga : tabelle[t].righe)
            cl.esegui(int(t), puntatori(riga, valori));
    cl.comando("COMMIT");
    return double(orologio.nsecsElapsed()) / 1e9;
}

// The least that saving the same orders through staging and row by row has to write, with
// nothing else around it: no file read or checked, no query, every statement prepared once and
// bound. Each order in two transactions, committed without waiting for the disk as the load
// commits: first its lock, header, charges and its lines and levels into the staging tables;
// then the lock advanced twice, each level row's article's committed quantity and its two values
// added to (a progressive row made when there is none), the row moved into the real table and
// its staged copy deleted, then each line moved the same way without the commitment, and the lock
// released. Each level and line is moved and posted in a transaction of its own: within the
// order's transaction the least that is, a savepoint taken and released around the row.
double salvaRigaPerRiga(Cliente &cl, const std::vector<TabellaCopia> &t)
{
    constexpr int Ins = 10, InsApp = 20, DelApp = 22, AggProgr = 24, NuovoProgr = 25, NuovoLock = 26, StatoLock = 27,
                  TogliLock = 28, Savepoint = 29, Release = 30;
    for (int k : {kTest, kSpese, kDett, kLiv})
        cl.prepara(Ins + k, insertDi(t[size_t(k)].nome, t[size_t(k)].colonne));
    for (int k : {kDett, kLiv})
        cl.prepara(InsApp + k - kDett, insertDi(t[size_t(k)].nome + QStringLiteral("App"), t[size_t(k)].colonne));
    cl.prepara(DelApp, QStringLiteral("DELETE FROM OrdVenDettApp WHERE Anno = ? AND NumRif = ? AND RigLiv = ?"));
    cl.prepara(DelApp + 1, QStringLiteral("DELETE FROM OrdVenLivApp WHERE Anno = ? AND NumRif = ? AND RigLiv = ? "
                                          "AND Livello1 = ? AND Livello2 = ?"));
    cl.prepara(AggProgr, QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = QtaImpCli + ?, ValImpCliLire = "
                                        "ValImpCliLire + ?, ValImpCli = ValImpCli + ? WHERE Anno = ? AND Magazzino = ? "
                                        "AND Articolo = ? AND Livello1 = ? AND Livello2 = ?"));
    cl.prepara(NuovoProgr, QStringLiteral("INSERT INTO ArticoliProg (QtaImpCli, ValImpCliLire, ValImpCli, Anno, "
                                          "Magazzino, Articolo, Livello1, Livello2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    cl.prepara(Savepoint, QStringLiteral("SAVEPOINT riga"));
    cl.prepara(Release, QStringLiteral("RELEASE SAVEPOINT riga"));
    cl.prepara(NuovoLock, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"));
    cl.prepara(StatoLock, QStringLiteral("UPDATE LockGest SET Stato = ? WHERE Tipo = ? AND Anno = ? AND NumReg = ?"));
    cl.prepara(TogliLock, QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ?"));

    // Each order's rows, and each level row's article (on its line).
    struct Ordine {
        std::vector<const RigaCopia *> righe[4];
        std::vector<const Valore *> articoli;
    };
    std::map<int64_t, Ordine> ordini;
    for (int k : {kTest, kSpese, kDett, kLiv}) {
        const int n = t[size_t(k)].colonna("NumRif");
        for (const RigaCopia &r : t[size_t(k)].righe)
            ordini[cl.intero(r[size_t(n)])].righe[k].push_back(&r);
    }
    const int anno = t[kDett].colonna("Anno"), numRif = t[kDett].colonna("NumRif"), rigLiv = t[kDett].colonna("RigLiv");
    const int articolo = t[kDett].colonna("Articolo");
    const int livRig = t[kLiv].colonna("RigLiv"), liv1 = t[kLiv].colonna("Livello1"), liv2 = t[kLiv].colonna("Livello2");
    const int qta = t[kLiv].colonna("Qta");
    // The values posted are the row's; a column no row has a value for posts 0.
    const int valLire = t[kLiv].colonnaSeCe("ValLire"), valEuro = t[kLiv].colonnaSeCe("ValEuro");
    const Valore zero = cl.numero(0);
    for (auto &[n, o] : ordini) {
        std::map<int64_t, const Valore *> perRiga;
        for (const RigaCopia *r : o.righe[kDett])
            perRiga[cl.intero((*r)[size_t(rigLiv)])] = &(*r)[size_t(articolo)];
        for (const RigaCopia *r : o.righe[kLiv])
            o.articoli.push_back(perRiga.at(cl.intero((*r)[size_t(livRig)])));
    }
    const Valore tipo = cl.testo("O"), utente = cl.testo("bench"), magazzino = cl.testo("M1");
    const Valore stati[] = {cl.testo("0"), cl.testo("I"), cl.testo("8")};
    const auto v = [](const RigaCopia &r, int c) { return &r[size_t(c)]; };
    const int annoTest = t[kTest].colonna("Anno"), numTest = t[kTest].colonna("NumRif");
    std::vector<const Valore *> valori;

    cl.senzaAttesa();
    QElapsedTimer orologio;
    orologio.start();
    for (const auto &[n, o] : ordini) {
        const RigaCopia &testata = *o.righe[kTest].front();
        const Valore *annoOrd = v(testata, annoTest), *num = v(testata, numTest);
        cl.comando("BEGIN");
        cl.esegui(NuovoLock, {&tipo, annoOrd, num, &utente, &stati[0], &tipo});
        for (int k : {kTest, kSpese})
            for (const RigaCopia *r : o.righe[k])
                cl.esegui(Ins + k, puntatori(*r, valori));
        for (int k : {kDett, kLiv})
            for (const RigaCopia *r : o.righe[k])
                cl.esegui(InsApp + k - kDett, puntatori(*r, valori));
        cl.comando("COMMIT");

        cl.comando("BEGIN");
        for (int s : {1, 2})
            cl.esegui(StatoLock, {&stati[s], &tipo, annoOrd, num});
        for (size_t i = 0; i < o.righe[kLiv].size(); ++i) {
            const RigaCopia &r = *o.righe[kLiv][i];
            cl.esegui(Savepoint, {});
            std::vector<const Valore *> progr{v(r, qta), valLire < 0 ? &zero : v(r, valLire),
                                              valEuro < 0 ? &zero : v(r, valEuro), v(r, anno), &magazzino,
                                              o.articoli[i], v(r, liv1), v(r, liv2)};
            if (cl.esegui(AggProgr, progr) == 0)
                cl.esegui(NuovoProgr, progr);
            cl.esegui(Ins + kLiv, puntatori(r, valori));
            cl.esegui(DelApp + 1, {v(r, anno), v(r, numRif), v(r, livRig), v(r, liv1), v(r, liv2)});
            cl.esegui(Release, {});
        }
        for (const RigaCopia *r : o.righe[kDett]) {
            cl.esegui(Savepoint, {});
            cl.esegui(Ins + kDett, puntatori(*r, valori));
            cl.esegui(DelApp, {v(*r, anno), v(*r, numRif), v(*r, rigLiv)});
            cl.esegui(Release, {});
        }
        cl.esegui(TogliLock, {&tipo, annoOrd, num});
        cl.comando("COMMIT");
    }
    return double(orologio.nsecsElapsed()) / 1e9;
}

// One run's times, in seconds.
struct Tempi {
    double controllo = 0, carico = 0;
    double pari = 0;                      // the peer: the loaded rows bound, one transaction, engine's client
    double rigaPerRiga = 0;               // the least a row-by-row save through staging writes, engine's client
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
    std::unique_ptr<Cliente> cliente;
    if (sqlite)
        cliente = std::make_unique<ClienteSqlite>(db.nomeDb());
    else
        cliente = std::make_unique<ClientePostgres>(db.nomeDb());
    const std::vector<TabellaCopia> lette = leggi(*cliente);
    const std::vector<TabellaCopia> terza = spostate(*cliente, lette, 3000000);
    const std::vector<TabellaCopia> quarta = spostate(*cliente, lette, 4000000);
    // The peer goes first, right after the load: its connection's pages are then still its
    // own. After another connection's writes SQLite reads them all again, which made it up to
    // half as slow again when it went second.
    azzeraLog();
    t.pari = inserisci(*cliente, terza);
    azzeraLog();
    t.rigaPerRiga = salvaRigaPerRiga(*cliente, quarta);
    cliente.reset();
    azzeraLog();
    t.stesseLegate = inserimentoStesseRigheLegate(seconda);
    azzeraLog();
    t.stesse = inserimentoStesseRighe(prima);
    DbConn.Chiudi(gsNomeConn);
    gsNomeConn.clear();
    return true;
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
    const double pari = med(&Tempi::pari), rigaPerRiga = med(&Tempi::rigaPerRiga), stesse = med(&Tempi::stesse), stesseLegate = med(&Tempi::stesseLegate);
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
    std::printf("  the least a row-by-row save through\n");
    std::printf("    staging writes, %s             %8.3f s  %10.0f lines/s\n", client, rigaPerRiga,
                righe / rigaPerRiga);
    std::printf("  same rows as texts, through the layer,\n");
    std::printf("    one transaction per order          %8.3f s  %10.0f lines/s\n", stesse, righe / stesse);
    // The goal: the whole load within 1.5 times the least a save through staging can cost.
    constexpr double kObiettivo = 1.5;
    const auto rapporto = [&](const char *nome, double base, bool obiettivo) {
        const double r = intero / base;
        std::printf("  whole load / %-24s x%.2f", nome, r);
        if (obiettivo)
            std::printf("  (goal <= %.1f: %s)", kObiettivo, r <= kObiettivo ? "met" : "MISSED");
        std::printf("\n");
    };
    rapporto(m == Motore::Sqlite ? "bound insert, C API" : "bound insert, libpq", pari, false);
    rapporto("bound insert, layer", stesseLegate, false);
    rapporto("text insert, layer", stesse, false);
    rapporto("least row-by-row save", rigaPerRiga, true);
    std::printf("  least row-by-row save / bound insert x%.2f\n", rigaPerRiga / pari);
    if (corse.size() > 1) {
        std::printf("  each run (whole load / least row-by-row save):");
        for (const Tempi &t : corse)
            std::printf(" x%.2f", (t.controllo + t.carico) / t.rigaPerRiga);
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
