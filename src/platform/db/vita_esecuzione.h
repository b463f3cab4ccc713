// A run's liveness mark: a text a run writes beside the work it holds (a lock row), and a hold
// that lives exactly as long as the run: on PostgreSQL a session-level advisory lock of the
// run's connection, on SQLite an OS file lock on a file beside the database file. Either dies
// with its process, however the process ends, so another run can tell a lock left behind by a
// dead run from one a live run still holds.
#pragma once

#include <QString>
#include <cstdint>

class MarcaEsecuzione {
public:
    // Takes a fresh mark on the connection (raises the database error when it cannot).
    explicit MarcaEsecuzione(QString nomeConn);
    ~MarcaEsecuzione();
    MarcaEsecuzione(const MarcaEsecuzione &) = delete;
    MarcaEsecuzione &operator=(const MarcaEsecuzione &) = delete;

    // The text to store with what the run holds ("Esec:" and the run's number).
    const QString &testo() const { return m_testo; }

private:
    QString m_nomeConn;
    bool m_postgres = false;
    QString m_testo;
    int32_t m_numero = 0;
    int m_fd = -1;  // SQLite: the locked file
    QString m_percorso;
};

enum class VitaEsecuzione {
    Viva,    // the run that wrote the mark holds it still
    Finita,  // the run has ended (or its connection or process is gone)
    Ignota,  // the text is no mark: written by something that does not mark its runs
};

// A text of its own that a row must keep (a movement lock names its parent "year-number") with
// the run's mark after it: "testo;Esec:n". Whoever reads the text finds it whole before the ';'.
QString TestoConMarca(const QString &testo, const QString &marca);

// The row's own text of a TestoConMarca text, without the mark (the text itself when it carries
// no mark), and the mark alone (empty when there is none).
QString TestoSenzaMarca(const QString &testo);
QString MarcaDelTesto(const QString &testo);

// Whether the run that wrote `marca` is alive, asked on the connection's database. `marca` is the
// mark alone or a TestoConMarca text.
VitaEsecuzione StatoEsecuzione(const QString &nomeConn, const QString &marca);
