// The order maintenance tools on a generated company, on SQLite and (when ORV_TEST_PG names a
// server, as scripts/bench-manutenzione.sh arranges) on PostgreSQL:
//  (a) the recompute of the committed quantities, end to end as the window runs it (zeroing,
//      both phases with the progress window, write-back), against the same totals computed by
//      one set-based statement on the same data; the ratio is the figure to watch (goal: 2x);
//  (b) the deletion by range of the fulfilled orders.
// Each figure is the median of three runs; the data is built outside the timed parts.
//
//   bench_ricalcolo [--ordini N] [--righe N] [--articoli N] [--motore sqlite|postgres]
// Defaults are small (2,000 open orders of 10 lines over 200 articles, 1,000 fulfilled orders);
// the size is --ordini 20000 --articoli 2000.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "banco_azienda.h"
#include "maintenance/canc_ordini.h"
#include "maintenance/riferimento_ordinato.h"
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
    QString motore;  // empty: both when a server is there
};

double mediana(const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer o;
        o.start();
        f();
        t.push_back(double(o.nsecsElapsed()) / 1e9);
    }
    std::sort(t.begin(), t.end());
    return t[1];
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
    const double ricalcolo = mediana([&] {
        RicalcoloOrdinato run(gemelloRicalcolo(false), 2024, QString());
        esito = run.Esegui(avanz);
    });
    std::size_t righe = 0;
    const double riferimento = mediana([&] { righe = TotaliRiferimento(gsNomeConn, false, 2024, 0, 2).size(); });
    std::printf("  (a) recompute %.3f s (result %ld), set-based statement %.3f s (%zu totals): ratio %.2fx\n",
                ricalcolo, esito, riferimento, righe, ricalcolo / riferimento);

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
    banco::leggiOpzioni(app.arguments(), {{"--ordini", &p.ordini}, {"--righe", &p.righe}, {"--articoli", &p.articoli}},
                        p.motore);
    if (p.ordini < 1 || p.righe < 1 || p.articoli < 1) {
        std::fprintf(stderr, "bench_ricalcolo [--ordini N] [--righe N] [--articoli N] [--motore sqlite|postgres]\n");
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
