// Order loading from files on a generated company, on SQLite and (when ORV_TEST_PG names a
// server, as scripts/bench-caricamento.sh arranges) on PostgreSQL: an order file of N orders,
// each of R lines of an article with size levels and L levels per line and one charge, loaded
// as the window loads it (check pass, then load pass with each order's header, lock, staged
// rows and save), against a plain insert of the very rows the load wrote (read back after it,
// every column with a value) into the same real tables with one transaction per order. Prints
// order lines per second of each pass and the ratio of the whole load to that insert (goal: 3x
// at most), also against the same insert with its values bound and against an insert of the
// key columns only. The data, the file and the insert texts are made outside the timed parts;
// each figure is one run on a fresh database; with --volte V the whole measure runs V times and
// the medians are printed.
//
//   bench_caricamento [--ordini N] [--righe R] [--livelli L] [--articoli A] [--volte V] [--motore sqlite|postgres]
// Defaults are small (100 orders of 20 lines of 3 levels over 500 articles); the size to report
// is --ordini 1000 --articoli 5000.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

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

// The same rows as the load writes, straight into the real tables: one transaction per order.
double inserimento(const Parametri &p)
{
    QElapsedTimer t;
    t.start();
    int a = 0;
    for (int o = 1; o <= p.ordini; ++o) {
        DbConn.IniziaTransazione(gsNomeConn);
        esegui(QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif, DataRif, Fattdocumento, GruppoCli, MastroCli, "
                              "ContoCli, Tipo, Descrizione, Iva, Moneta, Cambio, MagazzProv) VALUES (2025, %1, "
                              "'2024-03-10', 'OV', '01', '02', '0001', 'C', 'Ordine %1', '22', 'Euro', 1, 'M1')")
                   .arg(o));
        esegui(QStringLiteral("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (2025, %1, 1, "
                              "'TR', '22', 7.5)")
                   .arg(o));
        for (int d = 1; d <= p.righe; ++d, a = (a + 1) % p.articoli) {
            esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigDet, RigLiv, TipoRiga, Articolo, "
                                  "Descrizione, UM, Qta, QtaEvasa, FatCon, ValUnitario, ValTotale, Iva) VALUES (2025, "
                                  "%1, %2, %2, 'A', '%3', 'riga', 'PZ', %4, 0, 1, 2.5, 7.5, '22')")
                       .arg(o)
                       .arg(d)
                       .arg(articolo(a))
                       .arg(p.livelli));
            for (int l = 1; l <= p.livelli; ++l)
                esegui(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, "
                                      "Qta, QtaEvasa) VALUES (2025, %1, %2, '%3', '', 'PZ', 1, 1, 0)")
                           .arg(o)
                           .arg(d)
                           .arg(livello(l)));
        }
        DbConn.ConfermaTransazione(gsNomeConn);
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// The same rows again, each kind of row with one statement text and its values bound, so the
// database parses each text once: nearer what the engine can do than the literal texts above.
double inserimentoLegato(const Parametri &p)
{
    const QString testata = QStringLiteral(
        "INSERT INTO OrdVenTest (Anno, NumRif, DataRif, Fattdocumento, GruppoCli, MastroCli, ContoCli, Tipo, "
        "Descrizione, Iva, Moneta, Cambio, MagazzProv) VALUES (?, ?, '2024-03-10', 'OV', '01', '02', '0001', 'C', "
        "?, '22', 'Euro', 1, 'M1')");
    const QString spesa = QStringLiteral(
        "INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (?, ?, 1, 'TR', '22', 7.5)");
    const QString dett = QStringLiteral(
        "INSERT INTO OrdVenDett (Anno, NumRif, RigDet, RigLiv, TipoRiga, Articolo, Descrizione, UM, Qta, QtaEvasa, "
        "FatCon, ValUnitario, ValTotale, Iva) VALUES (?, ?, ?, ?, 'A', ?, 'riga', 'PZ', ?, 0, 1, 2.5, 7.5, '22')");
    const QString liv = QStringLiteral(
        "INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, QtaEvasa) VALUES (?, ?, "
        "?, ?, '', 'PZ', 1, 1, 0)");
    const Variant anno(int16_t(2026));
    QElapsedTimer t;
    t.start();
    int a = 0;
    for (int o = 1; o <= p.ordini; ++o) {
        const Variant num{int32_t(o)};
        DbConn.IniziaTransazione(gsNomeConn);
        DbConn.EseguiSqlPar(gsNomeConn, testata, {anno, num, Variant(QStringLiteral("Ordine %1").arg(o))});
        DbConn.EseguiSqlPar(gsNomeConn, spesa, {anno, num});
        for (int d = 1; d <= p.righe; ++d, a = (a + 1) % p.articoli) {
            const Variant riga{int32_t(d)};
            DbConn.EseguiSqlPar(gsNomeConn, dett,
                                {anno, num, riga, riga, Variant(articolo(a)), Variant(double(p.livelli))});
            for (int l = 1; l <= p.livelli; ++l)
                DbConn.EseguiSqlPar(gsNomeConn, liv, {anno, num, riga, Variant(livello(l))});
        }
        DbConn.ConfermaTransazione(gsNomeConn);
    }
    return double(t.nsecsElapsed()) / 1e9;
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

// The same rows with their values bound: one text per kind of row.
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
    for (const auto &o : istruzioni) {
        DbConn.IniziaTransazione(gsNomeConn);
        for (const auto &[sql, par] : o)
            DbConn.EseguiSqlPar(gsNomeConn, sql, par);
        DbConn.ConfermaTransazione(gsNomeConn);
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// One run's times, in seconds.
struct Tempi {
    double controllo = 0, carico = 0;
    double stesse = 0, stesseLegate = 0;  // the loaded rows again, texts / bound
    double base = 0, legato = 0;          // key columns only, texts / bound
};

bool misura(Motore m, const Parametri &p, const ScriptedMessages &messaggi, Tempi &t)
{
    DatabaseProva db(m, Schema::azienda());
    gsNomeConn = db.apri();
    azienda(p);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.ord"));
    scriviFile(file, p);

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
    // Both copies are read before either is inserted, so that each holds the loaded rows only.
    const std::vector<OrdineScritto> prima = righeCaricate(1000000);
    const std::vector<OrdineScritto> seconda = righeCaricate(2000000);
    t.stesse = inserimentoStesseRighe(prima);
    t.stesseLegate = inserimentoStesseRigheLegate(seconda);
    t.base = inserimento(p);
    t.legato = inserimentoLegato(p);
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
    const double stesse = med(&Tempi::stesse), stesseLegate = med(&Tempi::stesseLegate);
    const double base = med(&Tempi::base), legato = med(&Tempi::legato);
    const double righe = double(p.ordini) * p.righe;
    std::printf("%-8s %d orders x %d lines x %d levels, %d articles (%.0f lines, %.0f level rows)%s\n",
                nomeMotore(m).c_str(), p.ordini, p.righe, p.livelli, p.articoli, righe, righe * p.livelli,
                corse.size() > 1 ? qPrintable(QStringLiteral(", medians of %1 runs").arg(corse.size())) : "");
    std::printf("  check pass                       %8.3f s  %10.0f lines/s\n", controllo, righe / controllo);
    std::printf("  load pass                        %8.3f s  %10.0f lines/s\n", carico, righe / carico);
    std::printf("  whole load (check + load)        %8.3f s  %10.0f lines/s\n", intero, righe / intero);
    std::printf("  plain insert of the loaded rows  %8.3f s  %10.0f lines/s\n", stesse, righe / stesse);
    std::printf("    the same, values bound         %8.3f s  %10.0f lines/s\n", stesseLegate, righe / stesseLegate);
    std::printf("  plain insert, key columns only   %8.3f s  %10.0f lines/s\n", base, righe / base);
    std::printf("    the same, values bound         %8.3f s  %10.0f lines/s\n", legato, righe / legato);
    const double rapporto = intero / stesse;
    std::printf("  whole load / plain insert        x%.2f  (goal <= 3: %s)\n", rapporto,
                rapporto <= 3 ? "met" : "MISSED");
    std::printf("  whole load / bound insert        x%.2f\n", intero / stesseLegate);
    std::printf("  whole load / key-columns insert  x%.2f\n", intero / base);
    if (corse.size() > 1) {
        std::printf("  each run (whole load / plain insert):");
        for (const Tempi &t : corse)
            std::printf(" x%.2f", (t.controllo + t.carico) / t.stesse);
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
