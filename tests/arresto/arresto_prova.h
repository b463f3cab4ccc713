// The tests' own PostgreSQL cluster stopped at once (as a power cut stops it) while a run tells
// the user something, then started again: what the run said it had done must all be there.
//
// The log writer of the server is slowed down meanwhile, so that a commit left in memory stays
// there until the stop instead of reaching the disk by luck.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <limits>
#include <vector>

#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"
#include "support/scripted_messages.h"

namespace arresto {

// The tests' cluster as the throw-away environment made it: its version and name.
inline bool ClusterGestibile()
{
    return !qEnvironmentVariable("PG_CLUSTER_CONF_ROOT").isEmpty() && !qEnvironmentVariable("PGVERSION").isEmpty();
}

inline void Cluster(const QStringList &comando)
{
    QStringList argomenti{qEnvironmentVariable("PGVERSION"), QStringLiteral("regress")};
    argomenti << comando;
    QProcess p;
    p.start(QStringLiteral("pg_ctlcluster"), argomenti);
    ASSERT_TRUE(p.waitForFinished(120000)) << "pg_ctlcluster " << comando.join(' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Immediate: the server ends at once, as a power cut ends it (what is not on disk is lost);
// fast: it ends the sessions, rolling back their transactions, and puts everything on disk.
enum class ModoArresto { Immediato, Veloce };
inline const char *NomeModo(ModoArresto m) { return m == ModoArresto::Immediato ? "immediate" : "fast"; }

inline void Ferma(ModoArresto m = ModoArresto::Immediato)
{
    Cluster({QStringLiteral("stop"), QStringLiteral("-m"), QLatin1String(NomeModo(m))});
}
inline void Avvia() { Cluster({QStringLiteral("start")}); }

// The log writer slowed down (true) or as configured (false), for the whole server.
inline void LogLento(const QString &conn, bool lento)
{
    DbConn.EseguiSql(conn, lento ? QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'")
                                 : QStringLiteral("ALTER SYSTEM RESET wal_writer_delay"));
    DbConn.EseguiSql(conn, QStringLiteral("SELECT pg_reload_conf()"));
}

// A run whose server was stopped while it told the user it had ended.
struct Esito {
    bool fermato = false;
    QStringList prima;  // every row of every table, as the run had committed them when it said so
    QStringList dopo;   // the same once the server came back
    QString conn;       // a connection to the server started again (empty when it was not stopped)
};

// Runs `lancia`; when a message beginning with `fine` is shown, every table is read on a
// connection of another user (what the run has committed, on disk or not) and the server is
// stopped at once; once the run returns, the server is started again and every table read on a
// new connection from `apri`. Whatever else is shown is answered as `messaggi` answered it.
inline Esito FermaAllaFine(ScriptedMessages &messaggi, const QString &fine, const std::function<QString()> &apri,
                           const std::function<void()> &lancia)
{
    Esito e;
    const QString lettore = apri();
    const auto prima = messaggi.mentreMostra;
    messaggi.mentreMostra = [&](const QString &testo) {
        if (prima)
            prima(testo);
        if (!e.fermato && testo.startsWith(fine)) {
            e.fermato = true;
            e.prima = FotoTabelle(lettore);
            Ferma();
        }
    };
    lancia();
    messaggi.mentreMostra = prima;
    if (e.fermato)
        Avvia();
    DbConn.Chiudi(lettore);
    if (e.fermato) {
        e.conn = apri();
        e.dopo = FotoTabelle(e.conn);
    }
    return e;
}

// From now on, whether the user was told the connection is lost (a message with its number): the
// user then waits for the server before doing anything else.
inline std::function<bool()> ConnessionePersaDetta(const ScriptedMessages &messaggi)
{
    return [&messaggi, prima = messaggi.tuttiITesti().size()] {
        return !messaggi.tuttiITesti().mid(prima).filter(QStringLiteral("3146")).isEmpty();
    };
}

// A run kind stopped at some of its writes, each trial on a copy of the company as the fixture
// left it.
struct RunDaFermare {
    // Sets the program up for the run on the connection (gsNomeConn, the lookup library, ...).
    std::function<void(const QString &conn)> prepara;
    // The run, on the connection prepared.
    std::function<void()> lancia;
    // What the user does once the server is back: the recovery windows, then the run again on
    // what is still open.
    std::function<void(const QString &conn)> recupera;
    // What the run leaves, as rows of text (the run's own times and marks left out).
    std::function<QStringList(const QString &conn)> esito;
    // Lets go what the program keeps between runs (lock rows, the lookup library).
    std::function<void()> pulisci;
};

// The connection let go after a stop: what was open on it may fail to close.
inline void Lascia(const QString &conn, const std::function<void()> &pulisci)
{
    try {
        if (pulisci)
            pulisci();
    } catch (const VbError &) {
    }
    try {
        DbRs.ChiudiTutti();
    } catch (const VbError &) {
    }
    try {
        DbConn.Chiudi(conn);
    } catch (const VbError &) {
    }
}

// `lancia` run with the server stopped in `modo` just before the `n`-th write or commit from
// now on of the connection `conn`, then the server started again. The expectations broken by how
// the run ended, one a line: it returns (nothing thrown out of it) and, from the stop on, tells
// exactly one message carrying error number 3146 with the words of a lost connection, and never
// that it ended.
inline QStringList FermaAlPasso(ScriptedMessages &messaggi, const QString &conn, int n, ModoArresto modo,
                                const std::function<void()> &lancia)
{
    QStringList rotti;
    bool fermato = false;
    // What was told before the stop (a recovery step finished before it) is not the stop's.
    qsizetype prima = 0;
    DbConn.connessione(conn)->impostaRichiamo(n, [&] {
        fermato = true;
        prima = messaggi.tuttiITesti().size();
        Ferma(modo);
    });
    try {
        lancia();
    } catch (const VbError &e) {
        rotti << QStringLiteral("errore uscito dal motore: %1 %2").arg(e.numero()).arg(e.descrizione());
    } catch (const std::exception &e) {
        rotti << QStringLiteral("eccezione uscita dal motore: %1").arg(QString::fromUtf8(e.what()));
    }
    if (const auto c = DbConn.connessione(conn))
        c->impostaRichiamo(0, {});
    if (!fermato) {
        rotti << QStringLiteral("il server non è stato fermato");
        return rotti;
    }
    Avvia();
    const QStringList testi = messaggi.tuttiITesti().mid(prima);
    const QStringList errori = testi.filter(QStringLiteral("3146"));
    const QStringList persa = errori.filter(QStringLiteral("La connessione al database è stata persa"));
    if (errori.size() != 1 || persa.size() != 1)
        rotti << QStringLiteral("%1 messaggi con l'errore 3146 (%2 di connessione persa) invece di uno: %3")
                     .arg(errori.size())
                     .arg(persa.size())
                     .arg(testi.join(QLatin1Char('|')));
    if (!testi.filter(QStringLiteral("Elaborazione terminata")).isEmpty())
        rotti << QStringLiteral("detto \"Elaborazione terminata\": ") + testi.join(QLatin1Char('|'));
    return rotti;
}

// The writes at which a run of `scritture` writes and commits is stopped: `quanti` spread over
// it, each tried in the mode that alternates from one to the next, and one in its last stretch;
// with ORV_INTERRUZIONI_TUTTE set (for the server), twelve spread over it, each in both modes.
struct Punto {
    int n;
    ModoArresto modo;
};
inline std::vector<Punto> PuntiDiArresto(long long scritture, int quanti)
{
    const bool tutti = TutteLeScritture(Motore::Postgres);  // the server is what stops
    if (tutti)
        quanti = 12;
    std::vector<Punto> punti;
    int ultimo = 0;
    for (int i = 0; i < quanti; ++i) {
        const int n = int(1 + (scritture - 1) * (2 * i + 1) / (2 * quanti));
        if (n == ultimo)
            continue;
        ultimo = n;
        if (tutti) {
            punti.push_back({n, ModoArresto::Immediato});
            punti.push_back({n, ModoArresto::Veloce});
        } else {
            punti.push_back({n, i % 2 == 0 ? ModoArresto::Immediato : ModoArresto::Veloce});
        }
    }
    // The last stretch of the run, where it commits its last work and the error list it shows
    // meets the wait for the disk, is always tried (the last of the twelve points above).
    const int tardi = int(1 + (scritture - 1) * 23 / 24);
    if (!tutti && tardi > ultimo)
        punti.push_back({tardi, ModoArresto::Immediato});
    return punti;
}

// The run uninterrupted on a copy of `modello`: what it leaves, and how many writes and commits
// it made (`scritture`).
inline QStringList EsitoIntero(const DatabaseProva &modello, const RunDaFermare &run, long long &scritture)
{
    const auto copia = DatabaseProva::copiaDi(modello);
    const QString c = DbConn.Apri(copia->nomeDb());
    run.prepara(c);
    const long long prima = DbConn.ScrittureContate(c);
    run.lancia();
    scritture = DbConn.ScrittureContate(c) - prima;
    const QStringList esito = run.esito(c);
    Lascia(c, run.pulisci);
    return esito;
}

// The user recovers `db` once the server is back: what it leaves must be `atteso`. Answers the
// broken expectations, each led by `dove`.
inline QStringList RecuperaEConfronta(const DatabaseProva &db, const RunDaFermare &run, const QStringList &atteso,
                                      const QString &dove)
{
    QStringList rotti;
    const QString d = DbConn.Apri(db.nomeDb());
    run.prepara(d);
    try {
        run.recupera(d);
        const QStringList fatto = run.esito(d);
        if (fatto != atteso)
            rotti << dove + QStringLiteral(": ripristinato\n") + fatto.join(QLatin1Char('\n')) +
                         QStringLiteral("\ninvece di\n") + atteso.join(QLatin1Char('\n'));
    } catch (const VbError &e) {
        rotti << dove + QStringLiteral(": errore %1 nel ripristino: %2").arg(e.numero()).arg(e.descrizione());
    }
    Lascia(d, run.pulisci);
    return rotti;
}

// The run stopped at `quanti` of its writes (see PuntiDiArresto), each time on a copy of
// `modello` (no connection open on it), then recovered by the user once the server is back.
// Answers the broken expectations, one a line: how each stopped run ended (see FermaAlPasso),
// and what it leaves once recovered, compared with what the run leaves uninterrupted.
inline QStringList ProvaArresti(const DatabaseProva &modello, ScriptedMessages &messaggi, const RunDaFermare &run,
                                int quanti)
{
    QStringList rotti;
    long long scritture = 0;
    const QStringList atteso = EsitoIntero(modello, run, scritture);
    if (scritture < 10)
        return {QStringLiteral("la corsa intera ha solo %1 scritture").arg(scritture)};
    for (const Punto &p : PuntiDiArresto(scritture, quanti)) {
        const QString dove = QStringLiteral("%1 di %2 (%3)").arg(p.n).arg(scritture).arg(QLatin1String(NomeModo(p.modo)));
        const auto copia = DatabaseProva::copiaDi(modello);
        const QString c = DbConn.Apri(copia->nomeDb());
        run.prepara(c);
        for (const QString &r : FermaAlPasso(messaggi, c, p.n, p.modo, run.lancia))
            rotti << dove + QStringLiteral(": ") + r;
        Lascia(c, run.pulisci);
        rotti << RecuperaEConfronta(*copia, run, atteso, dove);
    }
    return rotti;
}

// The run stopped halfway, then its recovery stopped at `quanti` of its own writes in the same
// way, each time on a copy of what the stopped run left; once the server is back the recovery
// is done again whole and must leave what the uninterrupted run leaves.
inline QStringList ProvaArrestiDelRecupero(const DatabaseProva &modello, ScriptedMessages &messaggi,
                                           const RunDaFermare &run, int quanti)
{
    QStringList rotti;
    long long scritture = 0;
    const QStringList atteso = EsitoIntero(modello, run, scritture);
    // What the run stopped halfway leaves: every trial starts from a copy of it.
    const auto fermata = DatabaseProva::copiaDi(modello);
    {
        const QString c = DbConn.Apri(fermata->nomeDb());
        run.prepara(c);
        for (const QString &r : FermaAlPasso(messaggi, c, int(scritture / 2), ModoArresto::Immediato, run.lancia))
            rotti << QStringLiteral("corsa fermata a %1: ").arg(scritture / 2) + r;
        Lascia(c, run.pulisci);
    }
    long long scrittureRecupero = 0;
    {
        const auto copia = DatabaseProva::copiaDi(*fermata);
        const QString c = DbConn.Apri(copia->nomeDb());
        run.prepara(c);
        const long long prima = DbConn.ScrittureContate(c);
        run.recupera(c);
        scrittureRecupero = DbConn.ScrittureContate(c) - prima;
        if (run.esito(c) != atteso)
            rotti << QStringLiteral("il ripristino intero non finisce la corsa");
        Lascia(c, run.pulisci);
    }
    if (scrittureRecupero < 4)
        return rotti << QStringLiteral("il ripristino ha solo %1 scritture").arg(scrittureRecupero);
    for (const Punto &p : PuntiDiArresto(scrittureRecupero, quanti)) {
        const QString dove =
            QStringLiteral("ripristino a %1 di %2 (%3)").arg(p.n).arg(scrittureRecupero).arg(QLatin1String(NomeModo(p.modo)));
        const auto copia = DatabaseProva::copiaDi(*fermata);
        const QString c = DbConn.Apri(copia->nomeDb());
        run.prepara(c);
        for (const QString &r : FermaAlPasso(messaggi, c, p.n, p.modo, [&] { run.recupera(c); }))
            rotti << dove + QStringLiteral(": ") + r;
        Lascia(c, run.pulisci);
        rotti << RecuperaEConfronta(*copia, run, atteso, dove);
    }
    return rotti;
}

}  // namespace arresto
