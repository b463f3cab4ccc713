// Movement rows posted per second on SQLite: a movement of N staged rows saved from staging
// (each row posted to progressives and costs and moved, one transaction per row), against the
// plain inserts of the same rows into the real table, one transaction per row and all in one.
// Prints the best of three runs of each and their ratios.
//
//   bench_movimenti [rows]
#include <QApplication>
#include <cstdio>

#include "banco_azienda.h"
#include "commitments/com_lock.h"
#include "movements/salva_movimento.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/transazioni.h"
#include "support/menu_finto.h"
#include "support/valute_prova.h"

namespace {

using banco::secondi;

void esegui(const QString &sql) { DbConn.EseguiSql(gsNomeConn, sql); }

// Both RigLiv and RigReg take i, because %3 appears twice in the text. The article cycles through
// i % 50, which matches the fifty articles ART0 to ART49 that prepara inserts: row 57 gets ART7.
// Raising the modulus without adding articles there would make rows point to missing ones.
QString riga(const QString &tabella, int numReg, int i)
{
    return QStringLiteral("INSERT INTO %1 (Anno, NumReg, RigLiv, RigReg, Articolo, Qta, QtaAggMag, ValUnitario, ValTotale, "
                          "ValLire, ValEuro) VALUES (2024, %2, %3, %3, 'ART%4', 2, 2, 5, 10, 19363, 10)")
        .arg(tabella)
        .arg(numReg)
        .arg(i)
        .arg(i % 50);
}

// Runs once before any timing. salva relies on the 'Euro' currency and the 'CA' movement cause
// inserted here.
void prepara()
{
    esegui(QStringLiteral("INSERT INTO Monete (Moneta, NumDec, NumDecGest) VALUES ('Euro', 2, 4)"));
    esegui(QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, "
                          "ValorizzScarico, AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES "
                          "('CA', 'C', '+', 'N', '0', 'F', 'M', 'N', 'S', 'S', 'S', 'A')"));
    IniziaTrans();
    for (int a = 0; a < 50; ++a)
        esegui(QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag) VALUES ('ART%1', 'S')").arg(a));
    ConfermaTrans();
}

// Only the save is timed; the header, the staged rows and the lock are set up off the clock. Each
// call needs a numReg of its own, or its rows would mix with those of an earlier run.
double salva(int numReg, int righe)
{
    esegui(QStringLiteral("INSERT INTO MovMagTes (Anno, NumReg, DataReg, MagCausale, MagazzinoDest, Moneta, Cambio) "
                          "VALUES (2024, %1, '2024-03-01', 'CA', 'M1', 'Euro', 1)")
               .arg(numReg));
    IniziaTrans();
    for (int i = 1; i <= righe; ++i)
        esegui(riga(QStringLiteral("MovMagDettApp"), numReg, i));
    ConfermaTrans();
    // The order is lock, save, unlock: chiave starts empty, goes through LockDati, and the same
    // variable is then passed to the save and to SbloccaDati.
    QString chiave, utente, gestione, varie;
    bool nuovo = true;
    LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, numReg, nuovo, false, chiave, QStringLiteral("Il movimento"),
             utente, gestione, varie);
    const double t = secondi([&] { AggiornaMovimento(2024, numReg, true, false, chiave, false); });
    SbloccaDati(chiave, true);
    return t;
}

// With unaTransazione false, 2000 rows cost 2000 commits; with true they share one. The inserts
// are identical, so the gap between the two timings is the price of the commits.
double inserisci(int numReg, int righe, bool unaTransazione)
{
    return secondi([&] {
        if (unaTransazione)
            IniziaTrans();
        for (int i = 1; i <= righe; ++i) {
            if (!unaTransazione)
                IniziaTrans();
            esegui(riga(QStringLiteral("MovMagDett"), numReg, i));
            if (!unaTransazione)
                ConfermaTrans();
        }
        if (unaTransazione)
            ConfermaTrans();
    });
}

}  // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable while QApplication is being built, so it must be set first; it lets
    // the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int righe = argc > 1 ? std::atoi(argv[1]) : 2000;
    banco::AziendaSqlite azienda;
    MenuFinto menu;
    impostaMenuClient(&menu);
    ImpostaValuteProva();
    giNumDecQtaArr = 3;
    giNumDecEuro = 2;
    giNumDecGestEuro = 4;
    prepara();

    double best[3] = {1e9, 1e9, 1e9};
    for (int giro = 0; giro < 3; ++giro) {
        // The bases 100, 200 and 300 keep the numbers of the nine runs apart (100 to 102, 200 to
        // 202, 300 to 302).
        best[0] = std::min(best[0], salva(100 + giro, righe));
        best[1] = std::min(best[1], inserisci(200 + giro, righe, false));
        best[2] = std::min(best[2], inserisci(300 + giro, righe, true));
    }
    std::printf("%d rows\n", righe);
    std::printf("save from staging (posted, moved)   %8.3f s  %10.0f rows/s\n", best[0], righe / best[0]);
    std::printf("plain inserts, a transaction each   %8.3f s  %10.0f rows/s  (save is %.1fx slower)\n", best[1],
                righe / best[1], best[0] / best[1]);
    std::printf("plain inserts, one transaction      %8.3f s  %10.0f rows/s  (save is %.1fx slower)\n", best[2],
                righe / best[2], best[0] / best[2]);
    // menu is a local of main, so the global pointer is cleared before it is destroyed.
    impostaMenuClient(nullptr);
    DbConn.ChiudiTutte();
    return 0;
}
