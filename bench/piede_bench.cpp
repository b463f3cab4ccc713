// Footer totals of stored invoices: builds a SQLite company database with N invoices of 20
// lines (two VAT keys, two accounts, a charge row each) and times one footer run per invoice,
// against a peer that reads the same rows of each invoice (its header with the tables it
// joins, the stamp table, its lines with their VAT, its charges with theirs) with prepared
// statements of the engine's own client, the keys bound. The two take turns, pass after pass;
// the medians of the passes are printed, with the ratio against the goal (within 10x).
//
//   bench_piede [invoices [passes]]          (defaults: 10000 invoices, 5 passes)
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "banco_azienda.h"
#include "platform/db/dbconn.h"
#include "platform/menu/menu_client.h"
#include "programma/globals.h"
#include "support/menu_finto.h"
#include "totals/calc_piede_fat.h"

namespace {

// The rows a footer run reads, each statement prepared once, the keys bound.
class LetturaPreparata {
public:
    // Opens a read-only connection of its own and prepares the four statements up front, so
    // preparation stays out of the timed passes. A failure to open or prepare ends the program
    // through qFatal.
    explicit LetturaPreparata(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(file));
        // In the statements with parameters ?1 is the document number and ?2 the year, which lets
        // documento bind them all the same way. The LEFT JOINs return the header row even when a
        // lookup table has no match; the missing columns then come back as NULL.
        m_testa = prepara(
            "SELECT FatTest.Acconto, FatTest.ScoPagSuDett, FatTest.Abbuono, FatTest.Bolli, FatTest.DataRif, "
            "FatTest.GruppoCli, FatTest.MastroCli, FatTest.ContoCli, FatTest.PercRitAcc, FatTest.Peso, "
            "FatTest.Moneta, FatTest.Pagamento, FatTest.PrezziIvati, FatTest.ScontoPag, FattDocumenti.RegimeMargine, "
            "FattDocumenti.Segno, FattDocumenti.FattDocumento, Monete.NumDec, PagTipi.TipoEffetto, PagTipi.AddBolli, "
            "Pagamenti.NumScad, TabIva.TipoIva, Stati.Cee, Stati.Iso FROM FatTest "
            "LEFT JOIN Monete ON FatTest.Moneta = Monete.Moneta "
            "LEFT JOIN FattDocumenti ON FatTest.FattDocumento = FattDocumenti.FattDocumento "
            "LEFT JOIN Pagamenti ON FatTest.Pagamento = Pagamenti.Pagamento "
            "LEFT JOIN PagTipi ON Pagamenti.PagTipo = PagTipi.PagTipo "
            "LEFT JOIN TabIva ON FatTest.Iva = TabIva.Iva "
            "LEFT JOIN PianoConti ON FatTest.GruppoCli = PianoConti.Gruppo AND FatTest.MastroCli = PianoConti.Mastro "
            "AND FatTest.ContoCli = PianoConti.Conto LEFT JOIN Stati ON PianoConti.Stato = Stati.Stato "
            "WHERE FatTest.NumRif = ?1 AND FatTest.Anno = ?2");
        // Has no parameters: the whole stamp table is read again for each document.
        m_bolli = prepara("SELECT TaBolli.*, TabIva.* FROM TaBolli LEFT JOIN TabIva ON TaBolli.CodEseBollo = TabIva.Iva");
        // Sorted by VAT key, then by the joined account, then by row. Group '04', master '01' and
        // account '0001' are compared as '04010001'.
        m_righe = prepara(
            "SELECT FatDett.*, FatDett.GruppoVen || FatDett.MastroVen || FatDett.ContoVen AS Conto, TabIva.*, "
            "'N' AS ArtCauzione FROM FatDett LEFT JOIN TabIva ON FatDett.Iva = TabIva.Iva "
            "WHERE FatDett.NumRif = ?1 AND FatDett.Anno = ?2 "
            "ORDER BY FatDett.Iva, FatDett.GruppoVen || FatDett.MastroVen || FatDett.ContoVen, FatDett.RigDet");
        // ?2 comes before ?1 in this text, but numbered parameters are bound by number and not by
        // position, so documento needs no special case.
        m_spese = prepara(
            "SELECT FatSpese.*, TabIva.*, Spese.* FROM FatSpese LEFT JOIN TabIva ON FatSpese.Iva = TabIva.Iva "
            "LEFT JOIN Spese ON FatSpese.Spesa = Spese.Spesa WHERE FatSpese.Anno = ?2 AND FatSpese.NumRif = ?1 "
            "ORDER BY FatSpese.Iva, Spese.Gruppo || Spese.Mastro || Spese.Conto, FatSpese.Riga");
    }
    ~LetturaPreparata()
    {
        // Statements go before the connection: sqlite3_close refuses to close, with SQLITE_BUSY,
        // while any of them is still unfinalized.
        for (sqlite3_stmt *s : {m_testa, m_bolli, m_righe, m_spese})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    // Reads every column of every row of the document; a sum of what was read.
    double documento(int anno, int numero)
    {
        double somma = 0;
        for (sqlite3_stmt *s : {m_testa, m_bolli, m_righe, m_spese}) {
            // The stamp statement takes no parameters, and binding to it would only return a range
            // error, so it is skipped here.
            if (sqlite3_bind_parameter_count(s) > 0) {
                sqlite3_bind_int(s, 1, numero);
                sqlite3_bind_int(s, 2, anno);
            }
            while (sqlite3_step(s) == SQLITE_ROW) {
                const int n = sqlite3_column_count(s);
                for (int c = 0; c < n; ++c) {
                    // Fetching by the stored type avoids conversions that would add to the peer's
                    // time. NULLs and blobs add nothing to the sum.
                    switch (sqlite3_column_type(s, c)) {
                    case SQLITE_INTEGER: somma += double(sqlite3_column_int64(s, c)); break;
                    case SQLITE_FLOAT: somma += sqlite3_column_double(s, c); break;
                    case SQLITE_TEXT:
                        // Called before sqlite3_column_bytes so that the text is in UTF-8 when its
                        // length is taken; 'Euro' adds 4 to the sum.
                        sqlite3_column_text(s, c);
                        somma += sqlite3_column_bytes(s, c);
                        break;
                    default: break;
                    }
                }
            }
            // Makes the statement ready to be bound and stepped for the next document, and ends
            // its hold on the read transaction.
            sqlite3_reset(s);
        }
        return somma;
    }

private:
    // The caller owns the returned statement; here the constructor stores it in a member and the
    // destructor finalizes it. m_db must already be open.
    sqlite3_stmt *prepara(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        // The length -1 means the text is read up to its terminating zero. The persistent flag
        // tells SQLite that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        return s;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_testa = nullptr, *m_bolli = nullptr, *m_righe = nullptr, *m_spese = nullptr;
};

using banco::mediana;

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int documenti = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int passate = argc > 2 ? std::atoi(argv[2]) : 5;
    // atoi gives 0 for text that is not a number, so such arguments end here too, with exit code
    // 2; a failed footer run exits with 1.
    if (documenti < 1 || passate < 1) {
        std::fprintf(stderr, "bench_piede [invoices [passes]]\n");
        return 2;
    }
    banco::AziendaSqlite azienda;
    gsCodEuro = QStringLiteral("Euro");
    MenuFinto menu;
    impostaMenuClient(&menu);

    const auto sql = [](const QString &s) { DbConn.EseguiSql(gsNomeConn, s); };
    sql(QStringLiteral("INSERT INTO Monete (Moneta, NumDec) VALUES ('Euro', 2)"));
    sql(QStringLiteral("INSERT INTO TabIva (Iva, Aliquota, TipoIva) VALUES ('22', 22, ''), ('10', 10, '')"));
    sql(QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Segno) VALUES ('FV', '+')"));
    sql(QStringLiteral("INSERT INTO Spese (Spesa, Gruppo, Mastro, Conto, TipoAddebito, RifStampa) "
                       "VALUES ('TRA', '04', '05', '0001', 'I', 'TRA')"));
    // One transaction around the whole load, so that SQLite commits once and not after each
    // insert.
    DbConn.IniziaTransazione(gsNomeConn);
    for (int n = 1; n <= documenti; ++n) {
        sql(QStringLiteral("INSERT INTO FatTest (Anno, NumRif, Moneta, FattDocumento, ScontoPag) "
                           "VALUES (2024, %1, 'Euro', 'FV', '2')").arg(n));
        QStringList righe;
        // Odd rows take VAT key '22' and even ones '10', while r % 3 picks account 0000, 0001 or
        // 0002: row 1 is '22' on 0001, row 6 is '10' on 0000. The twenty rows thus cover six pairs
        // of VAT key and account. The total of 25 is 2 times 12.5.
        for (int r = 1; r <= 20; ++r)
            righe << QStringLiteral("(2024, %1, %2, %2, 'A', '%3', 2, 12.5, 25, 'N', '04', '01', '000%4', 'S', '10+5')")
                         .arg(n).arg(r).arg(r % 2 ? QStringLiteral("22") : QStringLiteral("10")).arg(r % 3);
        sql(QStringLiteral("INSERT INTO FatDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Iva, Qta, ValUnitario, "
                           "ValTotale, Omaggio, GruppoVen, MastroVen, ContoVen, FlScontoPag, ScontoTot) VALUES ") +
            righe.join(QLatin1Char(',')));
        sql(QStringLiteral("INSERT INTO FatSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (2024, %1, 1, 'TRA', '22', 8)").arg(n));
    }
    DbConn.ConfermaTransazione(gsNomeConn);
    // In WAL mode this copies the log into the database file and empties it, so the timed reads
    // don't have to look through a long log left by the load. It has to follow the commit, since a
    // checkpoint can't run inside an open write transaction.
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    // Opened once the data is committed, and declared after azienda, so it is destroyed, and its
    // connection closed, before azienda.
    LetturaPreparata pari(azienda.file());
    std::vector<double> tempi, tempiPari;
    Currency controllo;
    double sommaPari = 0;
    // Both sides run within each pass, so a slowdown of the machine or a cache warming up tends to
    // touch both and not just one.
    for (int passata = 0; passata < passate; ++passata) {
        auto t0 = banco::Orologio::now();
        for (int n = 1; n <= documenti; ++n) {
            // A new engine object for each invoice, so no totals carry over from the one before;
            // building it is part of the measured time.
            scCalcPiedeFat p;
            p.osTabTesta = QStringLiteral("FatTest");
            p.osTabDett = QStringLiteral("FatDett");
            p.osTabLiv = QStringLiteral("FatLiv");
            p.osTabSpese = QStringLiteral("FatSpese");
            // A single failed invoice stops the bench, since the timing of a partial pass would
            // mean nothing.
            if (!p.CalcPiedeFat(2024, n, false, -1)) {
                std::fprintf(stderr, "%s\n", qPrintable(p.osErrori));
                return 1;
            }
            controllo = p.odTotFattura;
        }
        tempi.push_back(banco::secondiDa(t0));
        t0 = banco::Orologio::now();
        // Cleared in each pass, so the check sum printed covers one pass and doesn't grow with
        // their number.
        sommaPari = 0;
        for (int n = 1; n <= documenti; ++n)
            sommaPari += pari.documento(2024, n);
        tempiPari.push_back(banco::secondiDa(t0));
    }
    const double motore = mediana(tempi), riferimento = mediana(tempiPari);
    std::printf("footer totals, SQLite: %d invoices of 20 lines, medians of %d passes taken in turn\n", documenti,
                passate);
    std::printf("  footer engine                 %8.3f s  %9.0f documents/s  (last total %s)\n", motore,
                documenti / motore, qPrintable(controllo.toString()));
    std::printf("  same rows, prepared reads     %8.3f s  %9.0f documents/s  (check sum %.0f)\n", riferimento,
                documenti / riferimento, sommaPari);
    // Above 1 means the engine is slower: medians of 3 s and 0.5 s give x6.00, which meets the
    // goal. Exactly 10 still meets it.
    const double rapporto = motore / riferimento;
    std::printf("  engine / prepared reads       x%.2f  (goal <= 10: %s)\n", rapporto, rapporto <= 10 ? "met" : "MISSED");
    std::printf("  each pass (engine / prepared reads):");
    // Both vectors gain one entry per pass, so index i pairs the two timings of the same pass.
    for (size_t i = 0; i < tempi.size(); ++i)
        std::printf(" x%.2f", tempi[i] / tempiPari[i]);
    std::printf("\n");
    impostaMenuClient(nullptr);
    return 0;
}
