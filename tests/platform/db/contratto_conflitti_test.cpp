// Two users on one database, and transactions: a row changed since it was read (3197), a
// duplicate key (3022), a row held by another connection (3260), rollback of recordset edits
// and action statements together, and the fault hook that interrupts any write or commit.
#include "contratto.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/db/attesa_altri.h"
#include "platform/db/driver.h"
#include "platform/utillib.h"

TEST_P(Contratto, DueUtentiStessaRigaIlSecondoRiceve3197)
{
    datiBase();
    const QString altra = m_db->apri();
    const QString q = QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART1'");
    QString a = rs.ApriRs(DbConn, m_c, QString(), q, false, 2);
    QString b = rs.ApriRs(DbConn, altra, QString(), q, false, 2);

    rs.ModificaRec(a);
    rs.ScriviCampo(a, QStringLiteral("Giacenza"), 11);
    rs.AggiornaRec(a);

    rs.ModificaRec(b);
    rs.ScriviCampo(b, QStringLiteral("Descrizione"), QStringLiteral("Vite lunga"));
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(b); }), ErrNum::RowChanged);
    // Nothing of the second save reached the row; the first user's change stays.
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART1' AND Giacenza = 11 AND Descrizione = 'Vite'")), 1);

    // Read again, the second user's edit goes through.
    rs.RiapriRs(b, q, 2);
    rs.ModificaRec(b);
    rs.ScriviCampo(b, QStringLiteral("Descrizione"), QStringLiteral("Vite lunga"));
    rs.AggiornaRec(b);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Giacenza = 11 AND Descrizione = 'Vite lunga'")), 1);

    // A row deleted by the other user cannot be saved either.
    rs.ModificaRec(a);
    sql(altra, QStringLiteral("DELETE FROM ProvaArticoli WHERE Codice = 'ART1'"));
    rs.ScriviCampo(a, QStringLiteral("Giacenza"), 1);
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(a); }), ErrNum::RowChanged);
}

// Inside a transaction a row read there changes only by what its own connection does: a
// statement of the connection, an undone inner level, another recordset's save, or a save
// through a join whose other rows show the same table row. Each is still a change (3197).
TEST_P(Contratto, DentroUnaTransazioneLeModificheDellaStessaConnessioneSono3197)
{
    datiBase();
    const QString art1 = QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART1'");
    const auto salva = [&](const QString &k, int giacenza) {
        return numeroErrore([&] {
            rs.ModificaRec(k);
            rs.ScriviCampo(k, QStringLiteral("Giacenza"), giacenza);
            rs.AggiornaRec(k);
        });
    };

    DbConn.IniziaTransazione(m_c);
    QString a = rs.ApriRs(DbConn, m_c, QString(), art1, false, 2);
    sql(QStringLiteral("UPDATE ProvaArticoli SET Descrizione = 'Vite corta' WHERE Codice = 'ART1'"));
    EXPECT_EQ(salva(a, 1), ErrNum::RowChanged);
    DbConn.AnnullaTransazione(m_c);

    DbConn.IniziaTransazione(m_c);
    DbConn.IniziaTransazione(m_c);
    sql(QStringLiteral("UPDATE ProvaArticoli SET Descrizione = 'Vite corta' WHERE Codice = 'ART1'"));
    rs.RiapriRs(a, art1, 2);
    DbConn.AnnullaTransazione(m_c);
    EXPECT_EQ(salva(a, 2), ErrNum::RowChanged);
    DbConn.AnnullaTransazione(m_c);

    DbConn.IniziaTransazione(m_c);
    rs.RiapriRs(a, art1, 2);
    QString b = rs.ApriRs(DbConn, m_c, QString(), art1, false, 2);
    EXPECT_EQ(salva(a, 3), 0);
    EXPECT_EQ(salva(b, 4), ErrNum::RowChanged);
    // Rows of one table, each saved in turn where it stands.
    QString righe = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), false, 2);
    for (int n = 1; n <= 3; ++n, rs.ProssimoRec(righe)) {
        rs.ModificaRec(righe);
        rs.ScriviCampo(righe, QStringLiteral("QtaEvasa"), n * 10);
        rs.AggiornaRec(righe);
    }
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("QtaEvasa = Riga * 10")), 3);
    // Lines 1 and 3 show the same article: saved through line 1, it has changed for line 3.
    QString join = rs.ApriRs(DbConn, m_c, QString(),
                             QStringLiteral("SELECT * FROM ProvaRighe INNER JOIN ProvaArticoli ON ProvaArticoli.Codice = "
                                            "ProvaRighe.Articolo ORDER BY ProvaRighe.Riga"),
                             false, 2);
    rs.ModificaRec(join);
    rs.ScriviCampo(join, QStringLiteral("ProvaArticoli.Prezzo"), 2);
    rs.AggiornaRec(join);
    rs.UltimoRec(join);
    rs.ModificaRec(join);
    rs.ScriviCampo(join, QStringLiteral("ProvaArticoli.Prezzo"), 3);
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(join); }), ErrNum::RowChanged);
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART1' AND Giacenza = 3 AND Prezzo = 2")), 1);
}

TEST_P(Contratto, ChiaveDuplicata3022)
{
    datiBase();
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('ART2')")); }),
              ErrNum::DuplicateKey);
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM LockGest"), false, 2);
    for (int volta = 0; volta < 2; ++volta) {
        rs.NuovoRec(k);
        rs.ScriviCampo(k, QStringLiteral("Tipo"), QStringLiteral("O"));
        rs.ScriviCampo(k, QStringLiteral("Anno"), int16_t(2024));
        rs.ScriviCampo(k, QStringLiteral("NumReg"), 15);
        rs.ScriviCampo(k, QStringLiteral("Utente"), QStringLiteral("mario"));
        rs.ScriviCampo(k, QStringLiteral("Ora"), Variant(VbDate::now()));
        long errore = numeroErrore([&] { rs.AggiornaRec(k); });
        EXPECT_EQ(errore, volta == 0 ? 0 : ErrNum::DuplicateKey) << volta;
    }
    rs.VaiUltModif(k);
    EXPECT_EQ(rs.ContaRec(k), 1);
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 1);
}

TEST_P(Contratto, RigaBloccataDaUnAltro3260)
{
    datiBase();
    const QString altra = m_db->apri();
    DbConn.ImpostaAttesaBlocco(m_c, 200);
    DbConn.IniziaTransazione(altra);
    sql(altra, QStringLiteral("UPDATE ProvaArticoli SET Giacenza = 1 WHERE Codice = 'ART1'"));

    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART1'"), false, 2);
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Descrizione"), QStringLiteral("x"));
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(k); }), ErrNum::RowLocked);
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 2 WHERE Codice = 'ART1'")); }),
              ErrNum::RowLocked);

    // Once the other ends its transaction the row is free (and was changed meanwhile).
    DbConn.AnnullaTransazione(altra);
    rs.RiapriRs(k, QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART1'"), 2);
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Descrizione"), QStringLiteral("x"));
    rs.AggiornaRec(k);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Descrizione = 'x' AND Giacenza = 10.5")), 1);
}

namespace contratto_conflitti_test {
// The program's call while a statement waits: counted, and what the test does at the n-th call.
struct Servito {
    static inline int volte = 0;
    static inline std::function<void(int)> allaVolta;
    static inline std::thread::id filoDelProgramma;
    // Only the test's own thread is served, as only the program's window thread is.
    static bool qui() { return std::this_thread::get_id() == filoDelProgramma; }
    static void chiamata()
    {
        ++volte;
        if (allaVolta)
            allaVolta(volte);
    }
    static void azzera()
    {
        volte = 0;
        allaVolta = nullptr;
        filoDelProgramma = std::this_thread::get_id();
    }
    // Set for the life of the object.
    struct Impostato {
        Impostato()
        {
            azzera();
            AttesaAltri::imposta(&chiamata, &qui);
        }
        ~Impostato()
        {
            AttesaAltri::imposta(nullptr);
            azzera();
        }
    };
};

// A session of its own on the server, outside the connections of DbConn, for a thread of its own.
std::unique_ptr<Driver> sessione(const QString &nomeDb)
{
    return apriOdbc(nomeDb.mid(nomeDb.indexOf(QLatin1Char(';')) + 1));
}

long long pid(Driver &d)
{
    auto q = d.prepara(QStringLiteral("SELECT pg_backend_pid()"));
    q->esegui();
    return q->prossima() ? q->valore(0).toLong() : -1;
}
}  // namespace contratto_conflitti_test

// While a write waits for a row or the database another connection holds, the program is called
// back all along the wait, not once at its end; the write fails as locked after the wait set.
// When the other lets go meanwhile, the write goes through once, in its own transaction or none.
TEST_P(Contratto, UnaScritturaCheAttendeUnAltroChiamaIlProgrammaDuranteLAttesa)
{
    using contratto_conflitti_test::Servito;
    datiBase();
    const QString altra = m_db->apri();
    Servito::azzera();
    AttesaAltri::imposta(&Servito::chiamata);
    struct Togli {
        ~Togli()
        {
            AttesaAltri::imposta(nullptr);
            Servito::azzera();
        }
    } togli;
    constexpr int attesa = 600;
    DbConn.ImpostaAttesaBlocco(m_c, attesa);
    const QString aggiorna = QStringLiteral("UPDATE ProvaArticoli SET Pezzi = Pezzi + 1 WHERE Codice = 'ART1'");

    for (const bool inTransazione : {false, true}) {
        SCOPED_TRACE(inTransazione ? "inside a transaction" : "on its own");
        Servito::azzera();
        DbConn.IniziaTransazione(altra);
        sql(altra, QStringLiteral("UPDATE ProvaArticoli SET Pezzi = Pezzi + 10 WHERE Codice = 'ART1'"));
        const long pezzi = valore(QStringLiteral("SELECT Pezzi FROM ProvaArticoli WHERE Codice = 'ART1'")).toLong();
        // A file database is written by one connection at a time: there the transaction itself
        // waits to begin.
        const auto scrivi = [&] {
            if (inTransazione)
                DbConn.IniziaTransazione(m_c);
            sql(aggiorna);
        };
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(numeroErrore(scrivi), ErrNum::RowLocked);
        EXPECT_GE(t.elapsed(), attesa - 50);
        EXPECT_GE(Servito::volte, 5);
        if (GetParam() == Motore::Postgres) {
            EXPECT_EQ(DbConn.LivelloTransazione(m_c), inTransazione ? 1 : 0);
        }
        if (DbConn.LivelloTransazione(m_c) > 0) {
            // The transaction is still there: what it does next is kept.
            sql(QStringLiteral("UPDATE ProvaArticoli SET Scorta = 4 WHERE Codice = 'ART2'"));
            DbConn.ConfermaTransazione(m_c);
            EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART2' AND Scorta = 4")), 1);
        }

        // The other ends its transaction while the write waits, from the program's eighth call:
        // the calls came one after the other while the write still waited, and the write goes
        // through, once. The wait is long enough for any pace of the calls.
        Servito::azzera();
        Servito::allaVolta = [&](int n) {
            if (n == 8)
                DbConn.ConfermaTransazione(altra);
        };
        DbConn.ImpostaAttesaBlocco(m_c, 60000);
        EXPECT_EQ(numeroErrore(scrivi), 0);
        if (inTransazione)
            DbConn.ConfermaTransazione(m_c);
        DbConn.ImpostaAttesaBlocco(m_c, attesa);
        EXPECT_GE(Servito::volte, 8);
        EXPECT_EQ(valore(QStringLiteral("SELECT Pezzi FROM ProvaArticoli WHERE Codice = 'ART1'")).toLong(),
                  pezzi + 10 + 1);
    }

    // A row saved from a recordset waits the same way for a row the other holds without changing
    // it (on a file database, for the other's write lock), and is saved once the other lets go.
    Servito::azzera();
    Servito::allaVolta = [&](int n) {
        if (n == 3)
            DbConn.AnnullaTransazione(altra);
    };
    DbConn.IniziaTransazione(altra);
    if (GetParam() == Motore::Postgres) {
        QString tieni = rs.ApriRs(DbConn, altra, QString(),
                                  QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART2' FOR UPDATE"), false, 4);
        rs.ChiudiRs(tieni);
    } else {
        sql(altra, QStringLiteral("UPDATE ProvaTestate SET Totale = Totale"));
    }
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART2'"),
                          false, 2);
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Descrizione"), QStringLiteral("Dado lungo"));
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(k); }), 0);
    EXPECT_GE(Servito::volte, 3);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART2' AND Descrizione = 'Dado lungo'")),
              1);
}

// A transaction that checked a table and keeps it from changing under it: another user who
// writes the table meanwhile waits for its end (and gets 3260 after the wait for a row); once it
// ends, the write goes through. Reading the table is not held up.
TEST_P(Contratto, TabellaBloccataAgliScrittoriFinoAllaFineDellaTransazione)
{
    datiBase();
    const QString altra = m_db->apri();
    DbConn.ImpostaAttesaBlocco(altra, 200);
    EXPECT_NE(numeroErrore([&] { DbConn.BloccaScritture(m_c, QStringLiteral("LockGest")); }), 0)
        << "outside a transaction there is nothing to hold it until";

    DbConn.IniziaTransazione(m_c);
    DbConn.BloccaScritture(m_c, QStringLiteral("LockGest"));
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
    const QString inserisci = QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente) VALUES ('O', 2024, 1, 'luca')");
    EXPECT_EQ(numeroErrore([&] { sql(altra, inserisci); }), ErrNum::RowLocked);
    EXPECT_EQ(numeroErrore([&] {
                  QString k = rs.ApriRs(DbConn, altra, QString(), QStringLiteral("SELECT * FROM LockGest"), false, 4);
                  rs.ChiudiRs(k);
              }),
              0);
    DbConn.ConfermaTransazione(m_c);

    EXPECT_EQ(numeroErrore([&] { sql(altra, inserisci); }), 0);
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 1);
}

TEST_P(Contratto, AnnullaDisfaModificheEIstruzioni)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), false, 2);
    // A commit or rollback with no transaction open is harmless.
    DbConn.ConfermaTransazione(m_c);
    DbConn.AnnullaTransazione(m_c);

    DbConn.IniziaTransazione(m_c);
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Giacenza"), 99);
    rs.AggiornaRec(k);
    rs.NuovoRec(k);
    rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("NUOVO"));
    rs.AggiornaRec(k);
    sql(QStringLiteral("DELETE FROM ProvaRighe WHERE Riga = 1"));
    sql(QStringLiteral("UPDATE ProvaTestate SET Totale = Totale + 1"));
    // Inside the transaction its own connection sees the changes.
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Giacenza = 99")), 1);
    DbConn.AnnullaTransazione(m_c);

    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Giacenza = 99 OR Codice = 'NUOVO'")), 0);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 3);
    EXPECT_EQ(conta(QStringLiteral("ProvaTestate"), QStringLiteral("Totale = 100.5")), 1);

    // Committed work stays; a failed statement inside a transaction does not lose the rest.
    DbConn.IniziaTransazione(m_c);
    sql(QStringLiteral("UPDATE ProvaTestate SET Totale = 5"));
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('ART1')")); }),
              ErrNum::DuplicateKey);
    sql(QStringLiteral("UPDATE ProvaRighe SET Qta = 0"));
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(conta(QStringLiteral("ProvaTestate"), QStringLiteral("Totale = 5")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Qta = 0")), 3);

    // Nested: rolling back the inner level keeps the outer one's work.
    DbConn.IniziaTransazione(m_c);
    sql(QStringLiteral("UPDATE ProvaTestate SET Totale = 6"));
    DbConn.IniziaTransazione(m_c);
    sql(QStringLiteral("UPDATE ProvaTestate SET Cliente = 'ALTRO'"));
    EXPECT_EQ(DbConn.LivelloTransazione(m_c), 2);
    DbConn.AnnullaTransazione(m_c);
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(DbConn.LivelloTransazione(m_c), 0);
    EXPECT_EQ(conta(QStringLiteral("ProvaTestate"), QStringLiteral("Totale = 6 AND Cliente = 'CLI1'")), 1);
}

TEST_P(Contratto, GuastoAlPassoN)
{
    datiBase();
    // Counting: every write and every commit is a step.
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), false, 2);
    auto lavoro = [&] {
        DbConn.IniziaTransazione(m_c);
        try {
            sql(QStringLiteral("UPDATE ProvaTestate SET Totale = 0"));              // step 1
            rs.PrimoRec(k);
            rs.ModificaRec(k);
            rs.ScriviCampo(k, QStringLiteral("QtaEvasa"), 5);
            rs.AggiornaRec(k);                                                      // step 2
            rs.CancellaRec(k);                                                      // step 3
            DbConn.ConfermaTransazione(m_c);                                        // step 4
        } catch (...) {
            DbConn.AnnullaTransazione(m_c);
            throw;
        }
    };
    for (int passo = 1; passo <= 4; ++passo) {
        rs.RiapriRs(k, QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), 2);
        DbConn.ImpostaGuasto(m_c, passo);
        EXPECT_EQ(numeroErrore(lavoro), ErrNum::ServerCallFailed) << passo;
        // Whatever step failed, nothing of the unit is left.
        EXPECT_EQ(conta(QStringLiteral("ProvaTestate"), QStringLiteral("Totale = 100.5")), 1) << passo;
        EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 3) << passo;
        EXPECT_EQ(DbConn.LivelloTransazione(m_c), 0) << passo;
    }
    DbConn.ImpostaGuasto(m_c, 5);
    rs.RiapriRs(k, QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), 2);
    EXPECT_EQ(numeroErrore(lavoro), 0);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 2);
    DbConn.TogliGuasto(m_c);

    // A dropped connection: the open transaction is lost and every later call fails.
    DbConn.IniziaTransazione(m_c);
    sql(QStringLiteral("UPDATE ProvaTestate SET Totale = 1"));
    DbConn.ImpostaGuasto(m_c, 1, TipoGuasto::Caduta);
    EXPECT_EQ(numeroErrore([&] { DbConn.ConfermaTransazione(m_c); }), ErrNum::ServerCallFailed);
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaTestate SET Totale = 2")); }), ErrNum::ServerCallFailed);
    EXPECT_EQ(numeroErrore([&] { rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaTestate"), false, 2); }),
              ErrNum::ServerCallFailed);
    const QString nuova = m_db->apri();
    EXPECT_EQ(valore(QStringLiteral("SELECT Totale FROM ProvaTestate"), nuova).toCurrency().raw, 0);
}

// A connection closed while recordsets on it are still open: closing them later touches
// nothing of the connections opened since.
TEST_P(Contratto, RecordsetChiusoDopoLaSuaConnessione)
{
    datiBase();
    const QString q = QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga");
    for (int giro = 0; giro < 3; ++giro) {
        const QString vecchia = m_db->apri();
        QString a = rs.ApriRs(DbConn, vecchia, QString(), q, false, 2);
        rs.ModificaRec(a);
        rs.ScriviCampo(a, QStringLiteral("Qta"), 6);
        rs.AggiornaRec(a);
        QString b = rs.ApriRs(DbConn, vecchia, QString(), q, false, 4);
        DbConn.Chiudi(vecchia);

        const QString nuova = m_db->apri();
        QString c = rs.ApriRs(DbConn, nuova, QString(), q, false, 2);
        QString d = rs.ApriRs(DbConn, nuova, QString(), q, false, 4);
        rs.ModificaRec(c);
        rs.ScriviCampo(c, QStringLiteral("Qta"), 1);
        rs.AggiornaRec(c);
        // Reading on what the closed connection left gives its rows or an error, never another's.
        (void)numeroErrore([&] { rs.UltimoRec(b); });
        rs.ChiudiRs(a);
        rs.ChiudiRs(b);
        rs.ModificaRec(c);
        rs.ScriviCampo(c, QStringLiteral("Qta"), 7 + giro);
        EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(c); }), 0) << giro;
        EXPECT_EQ(rs.ContaRec(d), 3) << giro;
        rs.ProssimoRec(d);
        EXPECT_EQ(rs.LeggiCampo(d, QStringLiteral("Riga")).toLong(), 2) << giro;
        rs.ChiudiRs(c);
        rs.ChiudiRs(d);
        DbConn.Chiudi(nuova);
    }
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Riga = 1 AND Qta = 9")), 1);
}

// An engine that undoes the whole transaction on its own (a full disk on SQLite): what the
// program writes afterwards must not be saved outside the transaction it believes open.
TEST_P(Contratto, TransazioneAnnullataDalMotore)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "un disco pieno si simula solo sul file";
    datiBase();
    const long pagine = valore(QStringLiteral("PRAGMA page_count")).toLong();
    sql(QStringLiteral("PRAGMA max_page_count = %1").arg(pagine));
    const QString lungo = UtilLib.SqlVal(Variant(QString(200000, QLatin1Char('x'))), 8);
    for (bool conferma : {false, true}) {
        DbConn.IniziaTransazione(m_c);
        sql(QStringLiteral("UPDATE ProvaTestate SET Totale = 1"));
        EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaTestate SET Note = %1").arg(lungo)); }),
                  ErrNum::ServerCallFailed) << conferma;
        EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaRighe SET Qta = 0")); }), ErrNum::ServerCallFailed)
            << conferma;
        QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe"), false, 2);
        rs.ModificaRec(k);
        rs.ScriviCampo(k, QStringLiteral("Qta"), 0);
        EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(k); }), ErrNum::ServerCallFailed) << conferma;
        rs.ChiudiRs(k);
        if (conferma)
            EXPECT_EQ(numeroErrore([&] { DbConn.ConfermaTransazione(m_c); }), ErrNum::ServerCallFailed);
        else
            DbConn.AnnullaTransazione(m_c);
        EXPECT_EQ(DbConn.LivelloTransazione(m_c), 0) << conferma;
        EXPECT_EQ(conta(QStringLiteral("ProvaTestate"), QStringLiteral("Totale = 100.5")), 1) << conferma;
        EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Qta = 0")), 0) << conferma;
    }
    // Nested levels end one by one; afterwards the connection works as before.
    DbConn.IniziaTransazione(m_c);
    DbConn.IniziaTransazione(m_c);
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaTestate SET Note = %1").arg(lungo)); }),
              ErrNum::ServerCallFailed);
    DbConn.AnnullaTransazione(m_c);
    EXPECT_EQ(numeroErrore([&] { DbConn.ConfermaTransazione(m_c); }), ErrNum::ServerCallFailed);
    EXPECT_EQ(DbConn.LivelloTransazione(m_c), 0);
    sql(QStringLiteral("UPDATE ProvaRighe SET Qta = 1 WHERE Riga = 1"));
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Qta = 1")), 1);
}

// Texts compare without regard to case in queries, but a text another user rewrote in other
// letters is still a change: saving over it must not lose it.
TEST_P(Contratto, CambioDiMaiuscoleDiUnAltroE3197)
{
    datiBase();
    const QString altra = m_db->apri();
    const QString q = QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART1'");
    QString a = rs.ApriRs(DbConn, m_c, QString(), q, false, 2);
    sql(altra, QStringLiteral("UPDATE ProvaArticoli SET Descrizione = 'VITE' WHERE Codice = 'ART1'"));
    rs.ModificaRec(a);
    rs.ScriviCampo(a, QStringLiteral("Giacenza"), 12);
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(a); }), ErrNum::RowChanged);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Giacenza = 10.5")), 1);
}

// On the server a statement that meets another session's lock waits once, the program served
// meanwhile: the server sees one wait from its start to its end (never a wait given up and begun
// again), and a session that comes to the same row later, waiting too, gets it after this one.
TEST_P(Contratto, UnaAttesaSulServerEUnaSolaETieneIlSuoPostoInCoda)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "a file database has no queue of sessions waiting for a row";
    using contratto_conflitti_test::Servito;
    datiBase();
    const QString altra = m_db->apri();
    const QString osserva = m_db->apri();
    Servito::Impostato servito;
    DbConn.ImpostaAttesaBlocco(m_c, 30000);
    const long long questa = valore(QStringLiteral("SELECT pg_backend_pid()")).toLong();
    const long pezzi = valore(QStringLiteral("SELECT Pezzi FROM ProvaArticoli WHERE Codice = 'ART1'")).toLong();
    std::unique_ptr<Driver> terza = contratto_conflitti_test::sessione(m_db->nomeDb());
    terza->impostaAttesaBlocco(30000);
    const long long pidTerza = contratto_conflitti_test::pid(*terza);

    DbConn.IniziaTransazione(altra);
    sql(altra, QStringLiteral("UPDATE ProvaArticoli SET Pezzi = Pezzi + 10 WHERE Codice = 'ART1'"));
    const auto inizioAttesa = [&](long long p) {
        return valore(QStringLiteral("SELECT waitstart::text FROM pg_locks WHERE NOT granted AND pid = %1").arg(p), osserva);
    };
    QSet<QString> inizi;  // the starts of this session's waits the server showed
    int vista = 0;        // calls of the program that found it waiting
    std::thread filo;
    std::atomic<bool> terzaFatta{false};
    bool lasciata = false;
    Servito::allaVolta = [&](int) {
        if (lasciata)
            return;
        const Variant inizio = inizioAttesa(questa);
        if (!inizio.isNull()) {
            inizi << inizio.text();
            ++vista;
        }
        if (vista == 5 && !filo.joinable())
            filo = std::thread([&] {
                terza->eseguiDiretto(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = Pezzi * 2 WHERE Codice = 'ART1'"));
                terzaFatta = true;
            });
        // Once the third session waits behind this one, the other lets go.
        if (filo.joinable() && !inizioAttesa(pidTerza).isNull()) {
            DbConn.ConfermaTransazione(altra);
            lasciata = true;
        }
    };
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = Pezzi + 1 WHERE Codice = 'ART1'")); }), 0);
    if (!lasciata)
        DbConn.AnnullaTransazione(altra);
    if (filo.joinable())
        filo.join();

    EXPECT_TRUE(lasciata);
    EXPECT_TRUE(terzaFatta.load());
    EXPECT_GE(vista, 5);
    EXPECT_EQ(inizi.size(), 1) << "the wait was given up and begun again";
    // This session's change came before the third's.
    EXPECT_EQ(valore(QStringLiteral("SELECT Pezzi FROM ProvaArticoli WHERE Codice = 'ART1'")).toLong(),
              (pezzi + 10 + 1) * 2);
}

// Two sessions that lock two rows in opposite orders: the server finds the deadlock and ends one
// of them, which is told the row is held by another (3260) and keeps nothing of its transaction,
// so that the other goes on at once instead of waiting out its wait and failing too.
TEST_P(Contratto, DueSessioniInStalloUnaVaAvantiLAltraNonTieneNiente)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "a file database has one writer at a time: no deadlock";
    using contratto_conflitti_test::Servito;
    datiBase();
    const QString osserva = m_db->apri();
    Servito::Impostato servito;
    DbConn.ImpostaAttesaBlocco(m_c, 5000);
    std::unique_ptr<Driver> altra = contratto_conflitti_test::sessione(m_db->nomeDb());
    altra->impostaAttesaBlocco(5000);
    const long long pidAltra = contratto_conflitti_test::pid(*altra);

    altra->inizia();
    altra->eseguiDiretto(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 1 WHERE Codice = 'ART2'"));
    DbConn.IniziaTransazione(m_c);
    sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 2 WHERE Codice = 'ART1'"));

    std::atomic<long> erroreAltra{-1};
    QString testoAltra;
    std::atomic<bool> finitaQui{false};
    std::thread filo([&] {
        try {
            altra->eseguiDiretto(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 1 WHERE Codice = 'ART1'"));
            erroreAltra = 0;
        } catch (const VbError &e) {
            testoAltra = e.descrizione();
            erroreAltra = e.numero();
        }
        if (erroreAltra == 0) {
            altra->conferma();
            return;
        }
        // Ended by the deadlock: whatever it still held stays held until this one is through.
        for (int i = 0; i < 3000 && !finitaQui; ++i)
            QThread::msleep(10);
        altra->annulla();
    });
    for (int i = 0; i < 3000; ++i) {
        if (!valore(QStringLiteral("SELECT waitstart FROM pg_locks WHERE NOT granted AND pid = %1").arg(pidAltra), osserva)
                 .isNull())
            break;
        QThread::msleep(5);
    }
    long erroreQui = 0;
    QString testoQui;
    try {
        sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 2 WHERE Codice = 'ART2'"));
    } catch (const VbError &e) {
        erroreQui = e.numero();
        testoQui = e.descrizione();
    }
    if (erroreQui == 0)
        DbConn.ConfermaTransazione(m_c);
    else
        DbConn.AnnullaTransazione(m_c);
    finitaQui = true;
    filo.join();

    ASSERT_EQ((erroreQui == 0) + (erroreAltra == 0), 1) << testoQui.toStdString() << " / " << testoAltra.toStdString();
    const bool vintaQui = erroreQui == 0;
    EXPECT_EQ(vintaQui ? erroreAltra.load() : erroreQui, ErrNum::RowLocked);
    EXPECT_TRUE((vintaQui ? testoAltra : testoQui).contains(QLatin1String("40P01")));
    // The winner's two rows, nothing of the other's.
    const long atteso = vintaQui ? 2 : 1;
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"),
                    QStringLiteral("Codice IN ('ART1', 'ART2') AND Pezzi = %1").arg(atteso)), 2);
}

namespace contratto_conflitti_test {
// Transactions of the database rolled back, as the server counts them once the session's
// statistics are sent (made at once for the session `conn`).
long rollbackDelDatabase(const std::function<Variant(const QString &, const QString &)> &valore,
                         const QString &conn, const QString &osserva)
{
    // The session sends them once a statement of its has ended after the one that asks for it.
    valore(QStringLiteral("SELECT pg_stat_force_next_flush()"), conn);
    valore(QStringLiteral("SELECT 1"), conn);
    return valore(QStringLiteral("SELECT xact_rollback FROM pg_stat_database WHERE datname = current_database()"),
                  osserva)
        .toLong();
}
}  // namespace contratto_conflitti_test

// A streamed read that waits for a table another session holds runs out of its wait once, and is
// not sent again. The cursor of the read before it, whose closing went with the read's
// declaration, may be closed or not: the next read closes it only if the server still has it,
// so the server reports no error for a cursor that is gone.
TEST_P(Contratto, UnaLetturaCheNonHaAttesoAbbastanzaNonLasciaChiusureDiCursoriSpariti)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "a file database has no cursors of its own";
    datiBase();
    const QString altra = m_db->apri();
    const QString osserva = m_db->apri();
    DbConn.ImpostaAttesaBlocco(m_c, 300);
    const QString righe = QStringLiteral("SELECT Riga FROM ProvaRighe WHERE NumReg = 7 ORDER BY Riga");
    const QString articoli = QStringLiteral("SELECT Codice FROM ProvaArticoli ORDER BY Codice");
    const auto leggi = [&](const QString &q) {
        QString k = rs.ApriRs(DbConn, m_c, QString(), q, false, 4);
        long n = 0;
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            ++n;
        rs.ChiudiRs(k);
        return n;
    };
    const auto valoreSu = [&](const QString &q, const QString &conn) { return valore(q, conn); };

    EXPECT_EQ(leggi(articoli), 3);  // its cursor waits to be closed with the next declaration
    DbConn.IniziaTransazione(altra);
    sql(altra, QStringLiteral("LOCK TABLE ProvaRighe IN ACCESS EXCLUSIVE MODE"));
    const long primaDellAttesa = contratto_conflitti_test::rollbackDelDatabase(valoreSu, m_c, osserva);
    EXPECT_EQ(numeroErrore([&] { leggi(righe); }), ErrNum::RowLocked);
    // One wait, which ran out once: the read was not sent again to wait once more.
    EXPECT_EQ(contratto_conflitti_test::rollbackDelDatabase(valoreSu, m_c, osserva) - primaDellAttesa, 1);
    DbConn.ConfermaTransazione(altra);

    const long prima = contratto_conflitti_test::rollbackDelDatabase(valoreSu, m_c, osserva);
    EXPECT_EQ(leggi(righe), 3);
    EXPECT_EQ(leggi(articoli), 3);
    EXPECT_EQ(contratto_conflitti_test::rollbackDelDatabase(valoreSu, m_c, osserva) - prima, 0);
    EXPECT_LE(valore(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")).toLong(), 2);
}

// A statement, in a transaction, on a table another session holds, prepared on the server first
// (the layer's append of a row; a change by its text met again, another record changed the same
// way): it waits the whole wait once, the preparation's wait being the statement's, before it
// fails as locked.
TEST_P(Contratto, UnaScritturaPreparataSulServerAspettaTuttaLAttesaUnaVolta)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "on a file database the transaction itself waits to begin";
    using contratto_conflitti_test::Servito;
    datiBase();
    const QString altra = m_db->apri();
    const QString osserva = m_db->apri();
    Servito::Impostato servito;
    constexpr int attesa = 600;
    DbConn.ImpostaAttesaBlocco(m_c, attesa);
    const long long questa = valore(QStringLiteral("SELECT pg_backend_pid()")).toLong();
    QSet<QString> inizi;
    Servito::allaVolta = [&](int) {
        const Variant v =
            valore(QStringLiteral("SELECT waitstart::text FROM pg_locks WHERE NOT granted AND pid = %1").arg(questa), osserva);
        if (!v.isNull())
            inizi << v.text();
    };
    // The change by its text, run once before: met again, it is prepared.
    DbConn.IniziaTransazione(m_c);
    sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 5 WHERE Codice = 'ART1'"));
    DbConn.ConfermaTransazione(m_c);

    struct Caso {
        const char *nome;
        std::function<void()> scrivi;
    };
    const Caso casi[] = {
        {"append",
         [&] {
             QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE 1 = 0"), false, 2);
             rs.NuovoRec(k);
             rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("ART9"));
             const auto chiudi = qScopeGuard([&] { rs.ChiudiRs(k); });
             rs.AggiornaRec(k);
         }},
        {"change met again", [&] { sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 6 WHERE Codice = 'ART2'")); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        inizi.clear();
        DbConn.IniziaTransazione(altra);
        sql(altra, QStringLiteral("LOCK TABLE ProvaArticoli IN EXCLUSIVE MODE"));
        DbConn.IniziaTransazione(m_c);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(numeroErrore(c.scrivi), ErrNum::RowLocked);
        EXPECT_GE(t.elapsed(), attesa - 50);
        EXPECT_EQ(inizi.size(), 1);
        DbConn.AnnullaTransazione(m_c);
        DbConn.AnnullaTransazione(altra);
    }
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART9' OR Pezzi = 6")), 0);
}
