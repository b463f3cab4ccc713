// The program's connections to its databases, each under a name: opening a file database
// (SQLite) or an ODBC source, action statements, the rows they touched, named properties,
// transactions, table definitions and the dialect helpers of each engine. One program-wide
// object, DbConn, serves them all; recordset edits and action statements of one connection
// share its transaction.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "platform/db/connessione.h"
#include "platform/db/dao.h"
#include "platform/variant.h"

class scDbConn {
public:
    scDbConn();
    ~scDbConn();

    // Opens a database and answers the name of its new connection. The name is a file
    // database's path, an ODBC data source name (no "."), a ".dsn" file, or a connect text
    // beginning with "ODBC;"; a connect text beginning with "ODBC;" in the last argument takes
    // precedence. A data source gets the login of the properties "DbSqlPubUID"/"DbSqlPubPWD".
    QString Apri(const QString &nomeDb, const Variant &opzioni = Variant(int16_t(0)),
                 const Variant &esclusivo = Variant(false), const Variant &soloLettura = Variant(false),
                 const Variant &connect = Variant::missing());
    void Chiudi(const QString &nomeConn);
    void ChiudiTutte();
    bool Aperta(const QString &nomeConn) const;

    // Runs an action statement (several, separated by ";", on a file database). The options
    // (64: hand the text to the server as it is) change nothing: the text always goes as it is.
    void EseguiSql(const QString &nomeConn, const QString &sql, const Variant &opzioni = Variant::missing());
    // One statement whose "?" take the values in order, bound, never written into the text:
    // the text is the same for every row, and the engine prepares it once. (A name of its own:
    // a single value in braces would otherwise pass for EseguiSql's options.)
    void EseguiSqlPar(const QString &nomeConn, const QString &sql, const ParametriSql &parametri);
    long long RigheModificate(const QString &nomeConn) const;

    // Named properties, names without regard to case; a property never written reads Empty.
    // The connection name & ":DbTipoSql" is set at the opening: True for a server (ODBC).
    Variant LeggiProprieta(const QString &nome, const Variant &tipo = Variant::missing()) const;
    void ScriviProprieta(const QString &nome, const Variant &valore, const Variant &tipo = Variant::missing());

    DbDatabase DbDao(const QString &nomeConn) const;
    DbTableDef DefTabella(const QString &nomeConn, const QString &tabella) const;

    // Transactions of one connection; nested ones become savepoints. A commit or rollback with
    // no transaction open does nothing.
    void IniziaTransazione(const QString &nomeConn);
    void ConfermaTransazione(const QString &nomeConn);
    void AnnullaTransazione(const QString &nomeConn);
    int LivelloTransazione(const QString &nomeConn) const;
    // Inside an open transaction: no other connection writes the table (a writer waits, up to
    // the wait for a locked row, then fails with 3260) until the transaction ends, so that what
    // the transaction read of it stays true. The table name comes from the program.
    void BloccaScritture(const QString &nomeConn, const QString &tabella);

    Motore MotoreDi(const QString &nomeConn) const;
    QString SqlPrimaRiga(const QString &nomeConn, const QString &select) const;
    // An order clause placing keys with no value as SQLite does (Dialetto::ordinaPer).
    QString SqlOrdinaPer(const QString &nomeConn, const QStringList &chiavi) const;
    QString SqlConcatena(const QString &nomeConn, const QStringList &parti) const;
    QString SqlLike(const QString &nomeConn, const QString &espressione, const QString &modello) const;
    QString SqlLunghezza(const QString &nomeConn, const QString &espressione) const;
    QString SqlAggiornaConJoin(const QString &nomeConn, const QString &tabella, const QString &assegnazioni,
                               const QString &altreTabelle, const QString &condizione) const;
    QString SqlCancellaConJoin(const QString &nomeConn, const QString &tabella, const QString &altreTabelle,
                               const QString &condizione) const;
    QString SqlData(const QString &nomeConn, const VbDate &data) const;

    // How long a write waits for a row another connection holds before it fails with 3260.
    void ImpostaAttesaBlocco(const QString &nomeConn, int millisecondi);
    // Commits that do not wait for the disk until the matching Fine (see
    // Connessione::iniziaCommitSenzaAttesa); the Fine returns once they are all on disk.
    void IniziaCommitSenzaAttesa(const QString &nomeConn, bool primaDeiMessaggi = false);
    void FineCommitSenzaAttesa(const QString &nomeConn, bool primaDeiMessaggi = false);
    // Returns once every commit of the connection so far is on disk.
    void AttendiDisco(const QString &nomeConn);
    // Tests: the n-th write or commit of the connection from now on fails (or drops it, or ends
    // the process with status StatoUscitaGuasto); ScrittureContate counts writes and commits.
    void ImpostaGuasto(const QString &nomeConn, int n, TipoGuasto tipo = TipoGuasto::Errore,
                       long numero = ErrNum::ServerCallFailed);
    void TogliGuasto(const QString &nomeConn);
    // Tests: calls `richiamo` once, just before the n-th write or commit of the connection from
    // now on, which then goes ahead.
    void ImpostaRichiamo(const QString &nomeConn, int n, std::function<void()> richiamo);
    long long ScrittureContate(const QString &nomeConn) const;
    // Tests: `traccia` hears of each write and commit of the connection by what it does
    // (Connessione::impostaTraccia); empty: none.
    void ImpostaTraccia(const QString &nomeConn, std::function<void(const QString &)> traccia);

    std::shared_ptr<Connessione> connessione(const QString &nomeConn) const;

private:
    QHash<QString, std::shared_ptr<Connessione>> m_conn;
    QHash<QString, Variant> m_proprieta;
    int m_contatore = 0;
};

extern scDbConn &DbConn;

// Commits of one connection that do not wait for the disk while this lives. Fine() brings the
// waiting back and returns once every commit is on disk, raising when that fails; a guard left
// without Fine() does the same and passes over an error, the caller being on its way out already.
class CommitSenzaAttesa {
public:
    // With `primaDeiMessaggi` the commits made are also on disk before the user is told anything
    // while the guard lives (a run's messages report what it did).
    explicit CommitSenzaAttesa(QString nomeConn, bool primaDeiMessaggi = false);
    ~CommitSenzaAttesa();
    CommitSenzaAttesa(const CommitSenzaAttesa &) = delete;
    CommitSenzaAttesa &operator=(const CommitSenzaAttesa &) = delete;
    void Fine();

private:
    QString m_nomeConn;
    bool m_primaDeiMessaggi = false;
    bool m_attivo = false;
};

// Opens the engine behind a database name and connect text (see scDbConn::Apri).
std::unique_ptr<Driver> apriDriver(const QString &nomeDb, const QString &connect, const QString &utente,
                                   const QString &password);
