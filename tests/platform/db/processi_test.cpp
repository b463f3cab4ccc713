// Several processes on one SQLite file: writers in transactions take turns instead of refusing
// each other, and a process that ends abruptly in the middle of its work (the fault hook's
// Uscita) leaves the file holding exactly what it had committed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "support/db_prova.h"
#include "support/errore_vb.h"

namespace {

// Runs f in a child process that ends with f's answer, never returning into the tests; a
// VbError ends it with 200. The parent must hold no connection to the file when it forks.
pid_t inFiglio(const std::function<int()> &f)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    int stato = 201;
    try {
        stato = f();
    } catch (const VbError &) {
        stato = 200;
    } catch (...) {
    }
    _exit(stato);
}

int attendi(pid_t pid)
{
    int stato = 0;
    if (waitpid(pid, &stato, 0) != pid || !WIFEXITED(stato))
        return -1;
    return WEXITSTATUS(stato);
}

Variant primoValore(const QString &conn, const QString &sql)
{
    scDbRs r;
    QString k = r.ApriRs(DbConn, conn, QString(), sql, false, 4);
    return r.RsVuoto(k) ? Variant::null() : r.LeggiCampoNull(k, r.rs(k).colonne().front().nome);
}

}  // namespace

// Each process reads a counter and writes it back increased, in a transaction: the writer that
// comes second waits for the first instead of being refused with 3260 at its write.
TEST(ProcessiSqlite, TransazioniCheLeggonoPoiScrivonoAttendonoIlTurno)
{
    DatabaseProva db(Motore::Sqlite);
    {
        const QString c = DbConn.Apri(db.nomeDb());
        DbConn.EseguiSql(c, QStringLiteral("INSERT INTO ProvaArticoli (Codice, Pezzi) VALUES ('CNT', 0)"));
        DbConn.Chiudi(c);
    }
    constexpr int Processi = 4, Giri = 40;
    std::vector<pid_t> figli;
    for (int p = 0; p < Processi; ++p)
        figli.push_back(inFiglio([&] {
            const QString c = DbConn.Apri(db.nomeDb());
            int rifiuti = 0;
            for (int g = 0; g < Giri; ++g) {
                try {
                    DbConn.IniziaTransazione(c);
                    const long n = primoValore(c, QStringLiteral("SELECT Pezzi FROM ProvaArticoli WHERE Codice = 'CNT'")).toLong();
                    DbConn.EseguiSql(c, QStringLiteral("UPDATE ProvaArticoli SET Pezzi = %1 WHERE Codice = 'CNT'").arg(n + 1));
                    DbConn.ConfermaTransazione(c);
                } catch (const VbError &e) {
                    DbConn.AnnullaTransazione(c);
                    if (e.numero() != ErrNum::RowLocked)
                        return 100;
                    ++rifiuti;
                }
            }
            return std::min(rifiuti, 99);
        }));
    for (pid_t f : figli)
        EXPECT_EQ(attendi(f), 0) << "rifiuti 3260 (o 100 per un altro errore) in un processo";
    const QString c = DbConn.Apri(db.nomeDb());
    // No refusal and no lost update: every increment is there.
    EXPECT_EQ(primoValore(c, QStringLiteral("SELECT Pezzi FROM ProvaArticoli WHERE Codice = 'CNT'")).toLong(),
              Processi * Giri);
    DbConn.Chiudi(c);
}

// A writer that holds the file longer than the other's wait: 3260 comes, but only once the wait
// has passed.
TEST(ProcessiSqlite, Il3260ArrivaSoloDopoLAttesa)
{
    DatabaseProva db(Motore::Sqlite);
    const QString a = db.apri(), b = db.apri();
    DbConn.IniziaTransazione(a);
    DbConn.EseguiSql(a, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('X')"));
    DbConn.ImpostaAttesaBlocco(b, 300);
    QElapsedTimer t;
    t.start();
    const long errore = numeroErrore([&] {
        DbConn.IniziaTransazione(b);
        primoValore(b, QStringLiteral("SELECT COUNT(*) FROM ProvaArticoli"));
        DbConn.EseguiSql(b, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('Y')"));
    });
    EXPECT_EQ(errore, ErrNum::RowLocked);
    EXPECT_GE(t.elapsed(), 280);
    EXPECT_EQ(DbConn.LivelloTransazione(b), 0);
    DbConn.ConfermaTransazione(a);
    // Once the first is done the second goes through.
    DbConn.IniziaTransazione(b);
    DbConn.EseguiSql(b, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('Y')"));
    DbConn.ConfermaTransazione(b);
    EXPECT_EQ(primoValore(a, QStringLiteral("SELECT COUNT(*) FROM ProvaArticoli")).toLong(), 2);
}

// The crash hook: a child ends at its n-th write or commit without any rollback; the file then
// holds the rows of every transaction committed before, and none of the one in progress.
TEST(ProcessiSqlite, UscitaAllaScritturaNLasciaSoloIlConfermato)
{
    constexpr int Transazioni = 4, RighePerTransazione = 5;  // 6 steps each: 5 inserts and the commit
    auto lavoro = [](const QString &c) {
        for (int t = 0; t < Transazioni; ++t) {
            DbConn.IniziaTransazione(c);
            for (int r = 0; r < RighePerTransazione; ++r)
                DbConn.EseguiSql(c, QStringLiteral("INSERT INTO ProvaArticoli (Codice, Pezzi) VALUES ('A%1', %2)")
                                        .arg(t * RighePerTransazione + r)
                                        .arg(t));
            DbConn.ConfermaTransazione(c);
        }
    };
    struct Caso {
        int passo;
        long righe;
    };
    for (const Caso caso : {Caso{1, 0}, Caso{6, 0}, Caso{7, 5}, Caso{15, 10}, Caso{18, 10}, Caso{19, 15}, Caso{24, 15}}) {
        DatabaseProva db(Motore::Sqlite);
        const pid_t f = inFiglio([&] {
            const QString c = DbConn.Apri(db.nomeDb());
            DbConn.ImpostaGuasto(c, caso.passo, TipoGuasto::Uscita);
            lavoro(c);
            return 0;
        });
        EXPECT_EQ(attendi(f), StatoUscitaGuasto) << caso.passo;
        const QString c = DbConn.Apri(db.nomeDb());
        EXPECT_EQ(primoValore(c, QStringLiteral("SELECT COUNT(*) FROM ProvaArticoli")).toLong(), caso.righe) << caso.passo;
        // Whole transactions only: every transaction present has all its rows.
        EXPECT_EQ(primoValore(c, QStringLiteral("SELECT COUNT(*) FROM ProvaArticoli WHERE Pezzi >= %1")
                                     .arg(caso.righe / RighePerTransazione))
                      .toLong(),
                  0)
            << caso.passo;
        EXPECT_EQ(primoValore(c, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok")) << caso.passo;
        DbConn.Chiudi(c);
    }
    // The count a harness runs through: every write and commit of the work.
    DatabaseProva db(Motore::Sqlite);
    const QString c = db.apri();
    const long long prima = DbConn.ScrittureContate(c);
    lavoro(c);
    EXPECT_EQ(DbConn.ScrittureContate(c) - prima, Transazioni * (RighePerTransazione + 1));
}
