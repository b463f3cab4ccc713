// One open database connection under its name: the engine's driver, the transaction depth
// (nested transactions become savepoints), the cached table definitions, the statements the
// layer prepares for write-back, the read cursors that must be read through before a write on
// engines whose cursors do not survive writes, and the fault hook of the tests.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/driver.h"

// A test hook: the N-th write or commit from now on fails with an error, or drops the
// connection (every later call then fails with 3146, and an open transaction is lost), or ends
// the whole process at once, before that write or commit, as a power cut would: no rollback, no
// destructor, no flush (status StatoUscitaGuasto), so that a crash harness can check what the
// database holds after a crash at each step.
enum class TipoGuasto { Errore, Caduta, Uscita };

struct FormaRisultato;  // recordset.h
constexpr int StatoUscitaGuasto = 86;

class Connessione {
public:
    Connessione(QString nome, std::unique_ptr<Driver> driver);
    ~Connessione();

    const QString &nome() const { return m_nome; }
    Motore motore() const { return m_motore; }
    bool aperta() const { return m_driver != nullptr; }
    void chiudi();

    // An action statement: counted as a write, it runs after open cursors have been read.
    long long esegui(const QString &sql);
    // The same with its "?" bound to the values in order (one statement).
    long long esegui(const QString &sql, const ParametriSql &parametri);
    long long righeModificate() const { return m_righeModificate; }

    // A query of the layer's own (catalogue, counts); not a write.
    std::unique_ptr<Istruzione> preparaLettura(const QString &sql);
    // A query read forward only, streamed where the engine can (see Driver::preparaFlusso).
    std::unique_ptr<Istruzione> preparaFlusso(const QString &sql);
    // A statement of the layer's own write-back, prepared once per text and kept; an append is
    // prepared as Driver::preparaInserimento.
    std::shared_ptr<Istruzione> preparaScrittura(const QString &sql, bool inserimento = false);
    // Called before each write of the layer's own (counts it for the fault hook, reads through
    // open cursors), with its kind and table, or with the statement's text when `tipo` is null
    // (what the trace hook hears). After the write, impostaRighe() records the rows it touched.
    void primaDiScrivere(const char *tipo, const QString &tabella);
    void impostaRighe(long long n) { m_righeModificate = n; }

    void inizia();
    void conferma();
    void annulla();
    int livelloTransazione() const { return m_livello; }
    // Runs lavoro() as one unit: committed when it ends, undone when it throws (an error of the
    // undo itself is passed over, so that the caller sees the first error).
    template <class F>
    void tuttoONiente(F &&lavoro)
    {
        inizia();
        try {
            lavoro();
            conferma();
        } catch (...) {
            try {
                annulla();
            } catch (const VbError &) {
            }
            throw;
        }
    }

    // When rows are read: the transaction they were read in and the connection's writes so far.
    // nienteCambiato() tells whether rows read at that moment still stand as they were read: the
    // same transaction is open, on an engine where no other connection writes meanwhile, and the
    // connection has neither written nor undone anything since.
    struct Istante {
        unsigned long long transazione = 0;
        unsigned long long dati = 0;
    };
    Istante istante() const { return {m_livello > 0 ? m_idTransazione : 0, m_generazioneDati}; }
    bool nienteCambiato(const Istante &letto) const
    {
        return letto.transazione != 0 && m_livello > 0 && !m_persa && letto.transazione == m_idTransazione
               && letto.dati == m_generazioneDati && m_driver && m_driver->scrittoreUnico();
    }

    bool cursoriStabili() const;
    void impostaAttesaBlocco(int millisecondi);
    // Commits that do not wait for the disk, for a long run of small units each of which is made
    // again, or found done, when the run is started again: the engine keeps every commit whole and
    // in order, so a crash of the machine loses at most the last ones, as if the run had stopped
    // there. Nested: waiting comes back when the outermost ends, and that end returns only once
    // everything committed so far is on disk.
    // With `primaDeiMessaggi`, until the matching end, what was committed is also waited for
    // before the user is told anything (see attendiDiscoPrimaDiMostrare).
    void iniziaCommitSenzaAttesa(bool primaDeiMessaggi = false);
    void fineCommitSenzaAttesa(bool primaDeiMessaggi = false);
    // Returns once every commit so far is on disk (at once when none was made since it last
    // waited); commits after it go on as they did. A wait that fails (here and at the end
    // above) raises its error, with its cause after the words that the work done may not have
    // been written to disk.
    void attendiDisco();
    // How many times commits that had not waited were then waited for (a test checks when).
    long long atteseDisco() const { return m_atteseDisco; }
    // Before the user is told anything: every connection whose commits do not wait, and that
    // committed since it last waited, waits for the disk. A wait that fails raises its error,
    // so that nothing is told as done while the work may not last; once only: what is shown
    // next may be that very failure, and it is shown (a later wait that fails is passed over
    // until one succeeds).
    static void attendiDiscoPrimaDiMostrare();
    // Test hook: run at each wait for the disk, before the engine's own; what it raises is the
    // wait's failure. Empty: none.
    void impostaPrimaDiAttendere(std::function<void()> f) { m_primaDiAttendere = std::move(f); }

    // Open cursors: a recordset registers a function that reads the rest of its cursor.
    using Lettore = std::function<void()>;
    int registraCursore(Lettore leggiTutto);
    void togliCursore(int id);
    void leggiCursoriAperti();

    QStringList tabelle();
    // Table definition by name without regard to case; null when there is no such table.
    std::shared_ptr<const InfoTabella> infoTabella(const QString &nome);
    void dimenticaSchema();
    // Changes whenever the table definitions above are let go: what was built on them before is
    // out of date.
    unsigned long long generazioneSchema() const { return m_generazioneSchema; }

    // The shape of the result of a query text, as recordsets opened on it left it; null when
    // none is kept. Let go with the table definitions.
    std::shared_ptr<FormaRisultato> forma(const QString &sql) const { return m_forme.value(sql); }
    void ricordaForma(const QString &sql, std::shared_ptr<FormaRisultato> forma);

    const Driver &driver() const;

    void impostaGuasto(int n, TipoGuasto tipo = TipoGuasto::Errore, long numero = ErrNum::ServerCallFailed);
    void togliGuasto() { m_guastoFra = 0; }
    // Tests: calls `richiamo` once, just before the N-th write or commit from now on, which then
    // goes ahead (another user's work that comes in between two writes of an operation).
    void impostaRichiamo(int n, std::function<void()> richiamo);
    // Writes and commits of the connection since it was opened (what the fault hook counts):
    // a harness runs an operation once to learn how many steps it takes.
    long long scrittureContate() const { return m_scritture; }
    // Tests: `traccia` hears of each write and commit just before it is counted ("UPDATE
    // table", "INSERT table", "DELETE table", a statement's own text, "COMMIT"), so that a
    // harness can name a write by what it does rather than by its place; empty: none.
    void impostaTraccia(std::function<void(const QString &)> traccia) { m_traccia = std::move(traccia); }

private:
    long long eseguiLegata(const QString &sql, const ParametriSql &parametri);
    Driver &d();
    void contaPasso();
    // Commits wait for the disk again, once everything committed so far is on it.
    void tornaAdAttendere();
    // Notes a transaction the engine has undone on its own; true when it is lost.
    bool transazionePersa();
    // Ends one level of a lost transaction: nothing is left to undo or to keep.
    void chiudiLivelloPerso();

    QString m_nome;
    Motore m_motore;
    std::unique_ptr<Driver> m_driver;
    int m_livello = 0;
    int m_senzaAttesa = 0;  // nesting of iniziaCommitSenzaAttesa
    long long m_atteseDisco = 0;
    long long m_commitNonAttesi = 0;
    bool m_attesaFallitaDetta = false;  // a wait before a message failed and was raised
    std::function<void()> m_primaDiAttendere;
    int m_attesaAiMessaggi = 0;  // nesting of iniziaCommitSenzaAttesa(true)  // commits since the last wait for the disk, not waited for
    // The engine undid the open transaction: until every level ends, writes fail rather than
    // be saved outside the unit the program believes open.
    bool m_persa = false;
    long long m_righeModificate = 0;
    unsigned long long m_idTransazione = 0;    // of the outermost transaction, new at each one
    unsigned long long m_generazioneDati = 0;  // moves at every write and every undo
    QHash<QString, std::shared_ptr<const InfoTabella>> m_schema;
    unsigned long long m_generazioneSchema = 0;
    QHash<QString, std::shared_ptr<FormaRisultato>> m_forme;
    QHash<QString, std::shared_ptr<Istruzione>> m_scritture_preparate;
    // Statements given with their own "?" that showed no literal to bind: not read again.
    QSet<QString> m_senzaLetterali;
    std::vector<std::pair<int, Lettore>> m_cursori;
    int m_prossimoCursore = 1;
    bool m_inLettura = false;
    int m_guastoFra = 0;
    TipoGuasto m_guastoTipo = TipoGuasto::Errore;
    long m_guastoNumero = ErrNum::ServerCallFailed;
    int m_richiamoFra = 0;
    std::function<void()> m_richiamo;
    std::function<void(const QString &)> m_traccia;
    long long m_scritture = 0;
};
