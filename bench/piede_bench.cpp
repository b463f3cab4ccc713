// Footer totals of stored invoices: builds a SQLite company database with N invoices of 20
// lines (two VAT keys, two accounts, a charge row each) and times one footer run per invoice.
// Prints the documents per second of the best of three passes.
//
//   bench_piede [invoices]
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "banco_azienda.h"
#include "platform/db/dbconn.h"
#include "platform/menu/menu_client.h"
#include "programma/globals.h"
#include "support/menu_finto.h"
#include "totals/calc_piede_fat.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int documenti = argc > 1 ? std::atoi(argv[1]) : 10000;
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
    DbConn.IniziaTransazione(gsNomeConn);
    for (int n = 1; n <= documenti; ++n) {
        sql(QStringLiteral("INSERT INTO FatTest (Anno, NumRif, Moneta, FattDocumento, ScontoPag) "
                           "VALUES (2024, %1, 'Euro', 'FV', '2')").arg(n));
        QStringList righe;
        for (int r = 1; r <= 20; ++r)
            righe << QStringLiteral("(2024, %1, %2, %2, 'A', '%3', 2, 12.5, 25, 'N', '04', '01', '000%4', 'S', '10+5')")
                         .arg(n).arg(r).arg(r % 2 ? QStringLiteral("22") : QStringLiteral("10")).arg(r % 3);
        sql(QStringLiteral("INSERT INTO FatDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Iva, Qta, ValUnitario, "
                           "ValTotale, Omaggio, GruppoVen, MastroVen, ContoVen, FlScontoPag, ScontoTot) VALUES ") +
            righe.join(QLatin1Char(',')));
        sql(QStringLiteral("INSERT INTO FatSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (2024, %1, 1, 'TRA', '22', 8)").arg(n));
    }
    DbConn.ConfermaTransazione(gsNomeConn);

    double migliore = 1e30;
    Currency controllo;
    for (int passata = 0; passata < 3; ++passata) {
        const auto t0 = banco::Orologio::now();
        for (int n = 1; n <= documenti; ++n) {
            scCalcPiedeFat p;
            p.osTabTesta = QStringLiteral("FatTest");
            p.osTabDett = QStringLiteral("FatDett");
            p.osTabLiv = QStringLiteral("FatLiv");
            p.osTabSpese = QStringLiteral("FatSpese");
            if (!p.CalcPiedeFat(2024, n, false, -1)) {
                std::fprintf(stderr, "%s\n", qPrintable(p.osErrori));
                return 1;
            }
            controllo = p.odTotFattura;
        }
        migliore = std::min(migliore, banco::secondiDa(t0));
    }
    std::printf("footer totals: %d invoices of 20 lines in %.3f s: %.0f documents/s (last total %s)\n", documenti,
                migliore, documenti / migliore, qPrintable(controllo.toString()));
    impostaMenuClient(nullptr);
    return 0;
}
