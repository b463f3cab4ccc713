// The order maintenance tools on a generated company, on SQLite and (when ORV_TEST_PG names a
// server, as scripts/bench-manutenzione.sh arranges) on PostgreSQL:
//  (a) the recompute of the committed quantities, end to end as the window runs it (zeroing,
//      both phases with the progress window, write-back), against a peer that writes the same
//      totals itself: the same zeroing, then one set-based statement that adds up the open rows
//      in the database and writes each total into its progressive row (made when missing),
//      both in one transaction, nothing read into the program. The two take turns, V runs each;
//      the medians and their ratio are printed (goal: 2x), and whether the two left the same
//      totals;
//  (b) the deletion by range of the fulfilled orders.
// The data is built outside the timed parts.
//
//   bench_ricalcolo [--ordini N] [--righe N] [--articoli N] [--volte V] [--motore sqlite|postgres]
// Defaults are small (2,000 open orders of 10 lines over 200 articles, 1,000 fulfilled orders,
// 5 runs); the goal's size (about a million open lines over 50,000 articles) is
// --ordini 100000 --articoli 50000.
#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "banco_azienda.h"
#include "maintenance/canc_ordini.h"
#include "maintenance/riferimento_ordinato.h"
#include "platform/db/dbrs.h"
#include "maintenance/ricalc_ordinato.h"
#include "platform/db/dbconn.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "support/db_prova.h"
#include "support/menu_finto.h"

namespace {

struct Parametri {
    int ordini = 2000;
    int righe = 10;
    int articoli = 200;
    int volte = 5;
    QString motore;  // empty: both when a server is there
};

double secondi(const std::function<void()> &f)
{
    QElapsedTimer o;
    o.start();
    f();
    return double(o.nsecsElapsed()) / 1e9;
}

using banco::mediana;

// The peer: the recompute's zeroing, then the totals of the open rows (the statement the tests
// check the recompute against) written into their progressive rows by one statement, rows
// missing made by it; one transaction.
void scriviTotaliInsieme(int16_t anno)
{
    const GemelloRicalcolo &g = gemelloRicalcolo(false);
    const QString somma =
        QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, %1, %2, %3) SELECT "
                       "%4, Magazzino, Articolo, Livello1, Livello2, Qta, ValLire, ValEuro FROM (%5) s WHERE 1 = 1 "
                       "ON CONFLICT (Anno, Magazzino, Articolo, Livello1, Livello2) DO UPDATE SET %1 = excluded.%1, "
                       "%2 = excluded.%2, %3 = excluded.%3")
            .arg(g.colQta, g.colValLire, g.colVal)
            .arg(anno)
            .arg(SqlTotaliRiferimento(false, anno, giNumDecLire, giNumDecEuro));
    DbConn.IniziaTransazione(gsNomeConn);
    DbConn.EseguiSql(gsNomeConn, SqlAzzeraOrdinato(g, anno, QString()));
    DbConn.EseguiSql(gsNomeConn, somma);
    DbConn.ConfermaTransazione(gsNomeConn);
}

// The committed totals of the progressive rows, by key, as the last run left them.
QHash<QString, TotaleRiferimento> totaliScritti(int16_t anno)
{
    QHash<QString, TotaleRiferimento> r;
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("SELECT Magazzino, Articolo, Livello1, Livello2, QtaImpCli, ValImpCliLire, "
                                               "ValImpCli FROM ArticoliProg WHERE Anno = ") +
                                    QString::number(anno),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        const auto testo = [&](const char *c) { return rs.LeggiCampo(k, QLatin1String(c)).toString(); };
        const auto cifra = [&](const char *c) { return UtilLib.ValDbl(rs.LeggiCampo(k, QLatin1String(c))); };
        TotaleRiferimento &t = r[chiaveRiferimento(testo("Magazzino"), testo("Articolo"), testo("Livello1"),
                                                   testo("Livello2"))];
        t.qta = cifra("QtaImpCli");
        t.valLire = cifra("ValImpCliLire");
        t.valEuro = cifra("ValImpCli");
    }
    rs.ChiudiRs(k);
    return r;
}

// How many progressive rows hold other totals in `a` than in `b` (rows missing count as zero).
int diversi(const QHash<QString, TotaleRiferimento> &a, const QHash<QString, TotaleRiferimento> &b)
{
    QSet<QString> chiavi;
    for (auto it = a.begin(); it != a.end(); ++it)
        chiavi.insert(it.key());
    for (auto it = b.begin(); it != b.end(); ++it)
        chiavi.insert(it.key());
    int n = 0;
    for (const QString &c : chiavi) {
        const TotaleRiferimento x = a.value(c), y = b.value(c);
        if (std::abs(x.qta - y.qta) > 1e-9 || std::abs(x.valLire - y.valLire) > 1e-4 ||
            std::abs(x.valEuro - y.valEuro) > 1e-4)
            ++n;
    }
    return n;
}

// Rows go in with multi-row INSERTs inside one transaction.
class Inseritore {
public:
    Inseritore(QString testa) : m_testa(std::move(testa)) {}
    ~Inseritore() { svuota(); }
    void aggiungi(const QString &valori)
    {
        m_sql += (m_n == 0 ? m_testa + QStringLiteral(" VALUES ") : QStringLiteral(", ")) + valori;
        if (++m_n == 500)
            svuota();
    }
    void svuota()
    {
        if (m_n > 0)
            DbConn.EseguiSql(gsNomeConn, m_sql);
        m_sql.clear();
        m_n = 0;
    }

private:
    QString m_testa, m_sql;
    int m_n = 0;
};

void genera(const Parametri &p)
{
    DbConn.IniziaTransazione(gsNomeConn);
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('IMP', 'S')"));
    DbConn.EseguiSql(gsNomeConn,
                     QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, MagCausale) VALUES ('OC', 'IMP')"));
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO Tabiva (Iva, Aliquota) VALUES ('22', 22)"));
    {
        Inseritore art(QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag, LivGruppo1)"));
        for (int a = 0; a < p.articoli; ++a)
            art.aggiungi(QStringLiteral("('A%1', 'S', %2)").arg(a).arg(a % 3 == 0 ? QStringLiteral("'TG'")
                                                                                  : QStringLiteral("NULL")));
    }
    Inseritore tes(QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif, DataRif, Stato, MagazzProv, FattDocumento, "
                                  "PrezziIvati)"));
    Inseritore det(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, Articolo, Qta, QtaEvasa, FatCon, "
                                  "ValLire, ValEuro, Iva)"));
    Inseritore liv(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, Qta, QtaEvasa, "
                                  "ValLire, ValEuro)"));
    Inseritore spe(QStringLiteral("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa)"));
    // Open orders of the working year, then half as many fulfilled ones of the year before.
    const int evasi = p.ordini / 2;
    for (int o = 1; o <= p.ordini + evasi; ++o) {
        const bool aperto = o <= p.ordini;
        const int anno = aperto ? 2024 : 2023;
        tes.aggiungi(QStringLiteral("(%1, %2, '%1-01-15', %3, 'M%4', 'OC', 'N')")
                         .arg(anno)
                         .arg(o)
                         .arg(aperto ? QStringLiteral("NULL") : QStringLiteral("'E'"))
                         .arg(o % 3));
        for (int r = 1; r <= p.righe; ++r) {
            const int a = (o * 7 + r * 13) % p.articoli;
            const int qta = 1 + (o + r) % 9;
            const int evasa = r % 4 == 0 ? 1 : 0;
            det.aggiungi(QStringLiteral("(%1, %2, %3, 'A%4', %5, %6, 0, %7, %8, '22')")
                             .arg(anno)
                             .arg(o)
                             .arg(r)
                             .arg(a)
                             .arg(qta)
                             .arg(evasa)
                             .arg(qta * 1000)
                             .arg(qta * 1.25));
            if (a % 3 == 0)
                for (const char *taglia : {"S", "M"})
                    liv.aggiungi(QStringLiteral("(%1, %2, %3, '%4', 'BLU', %5, 0, %6, %7)")
                                     .arg(anno)
                                     .arg(o)
                                     .arg(r)
                                     .arg(QString::fromLatin1(taglia))
                                     .arg(qta)
                                     .arg(qta * 500)
                                     .arg(qta * 0.5));
        }
        spe.aggiungi(QStringLiteral("(%1, %2, 1, 'TRASP')").arg(anno).arg(o));
    }
    tes.svuota();
    det.svuota();
    liv.svuota();
    spe.svuota();
    DbConn.ConfermaTransazione(gsNomeConn);
}

void misura(Motore m, const Parametri &p)
{
    DatabaseProva db(m);
    gsNomeConn = db.apri();
    QElapsedTimer o;
    o.start();
    genera(p);
    std::printf("%s: %d open orders of %d lines over %d articles, %d fulfilled; generated in %.2f s\n",
                nomeMotore(m).c_str(), p.ordini, p.righe, p.articoli, p.ordini / 2, o.elapsed() / 1000.0);

    AvanzElab avanz;
    long esito = 0;
    std::vector<double> ricalcoli, riferimenti;
    QHash<QString, TotaleRiferimento> dopoRicalcolo, dopoPari;
    for (int v = 0; v < p.volte; ++v) {
        ricalcoli.push_back(secondi([&] {
            RicalcoloOrdinato run(gemelloRicalcolo(false), 2024, QString());
            esito = run.Esegui(avanz);
        }));
        if (v == 0)
            dopoRicalcolo = totaliScritti(2024);
        riferimenti.push_back(secondi([&] { scriviTotaliInsieme(2024); }));
    }
    dopoPari = totaliScritti(2024);
    const int nDiversi = diversi(dopoRicalcolo, dopoPari);
    const double ricalcolo = mediana(ricalcoli), riferimento = mediana(riferimenti);
    const double rapporto = ricalcolo / riferimento;
    std::printf("  (a) recompute %.3f s (result %ld); zeroing and one set-based statement writing the same "
                "totals %.3f s (%lld progressive rows, %d of them left different): medians of %d runs in turn\n",
                ricalcolo, esito, riferimento, (long long)dopoPari.size(), nDiversi, p.volte);
    std::printf("      recompute / set-based write x%.2f  (goal <= 2: %s); each run:", rapporto,
                rapporto <= 2 ? "met" : "MISSED");
    for (size_t i = 0; i < ricalcoli.size(); ++i)
        std::printf(" x%.2f", ricalcoli[i] / riferimenti[i]);
    std::printf("\n");

    RangeCancellazione r;
    r.annoDa = 2023;
    r.annoA = 2023;
    r.soloEvasi = true;
    const FamigliaOrdini &f = famigliaOrdini(1);
    QElapsedTimer c;
    c.start();
    CancellaOrdini(f, FiltroCancellazione(f, r), r.annoDa, r.annoA);
    std::printf("  (b) deletion of %d fulfilled orders by range %.3f s\n", p.ordini / 2, c.elapsed() / 1000.0);
    DbConn.Chiudi(gsNomeConn);
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Parametri p;
    banco::leggiOpzioni(app.arguments(), {{"--ordini", &p.ordini}, {"--righe", &p.righe}, {"--articoli", &p.articoli}, {"--volte", &p.volte}},
                        p.motore);
    if (p.ordini < 1 || p.righe < 1 || p.articoli < 1 || p.volte < 1) {
        std::fprintf(stderr, "bench_ricalcolo [--ordini N] [--righe N] [--articoli N] [--volte V] "
                             "[--motore sqlite|postgres]\n");
        return 2;
    }
    MenuFinto menu;
    menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
    menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    impostaMenuClient(&menu);
    giNumDecLire = 0;
    giNumDecEuro = 2;
    try {
        banco::suOgniMotore(p.motore, "%s: no server (set ORV_TEST_PG, or run scripts/bench-manutenzione.sh)\n",
                            [&](Motore m) { misura(m, p); });
    } catch (const VbError &e) {
        std::fprintf(stderr, "Errore %ld: %s\n", e.numero(), qPrintable(e.descrizione()));
        return 1;
    }
    impostaMenuClient(nullptr);
    return 0;
}
