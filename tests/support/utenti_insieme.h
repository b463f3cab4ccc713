// Several users of one company database at once, each a process of its own: the test makes the
// company, closes its connections, and every user then runs in a child process forked from it,
// with the test's set-up (parameters, scripted answers) but a connection of its own, opened on
// the database, and its own user name on the menu. Each child tells the test how many
// operations it did and what it found wrong; the test then checks the database they share.
//
// A connection must not cross a fork (a SQLite file's locks belong to the process that took
// them): the parent holds none while the children run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/tipi.h"

// What one user's work tells the test.
struct RapportoUtente {
    int operazioni = 0;    // operations done (orders loaded, movements saved, runs made...)
    int riprove = 0;       // times the user was told the data were in use and tried again
    QStringList anomalie;  // anything that must not happen
};

struct UtenteInsieme {
    QString nome;  // the user name the menu gives the child
    // The user's work on the connection `conn` (gsNomeConn is set to it). An exception that
    // leaves it is an anomaly too.
    std::function<void(const QString &conn, RapportoUtente &rapporto)> lavoro;
};

struct EsitoUtentiInsieme {
    int utenti = 0;
    int operazioni = 0;
    int riprove = 0;
    QStringList anomalie;  // "user: text", from every child and from the checks the test adds
    // Prints the figures of the run ("[ cifre ] prova motore: utenti N, operazioni M,
    // riprove R, anomalie K") and records them as properties of the test.
    void stampa(const char *prova, Motore motore) const;
};

// Runs the users at once on the database `nomeDb` and waits for them all. A child that does not
// end within `limiteSecondi` is ended and counted as an anomaly.
EsitoUtentiInsieme UtentiInsieme(const QString &nomeDb, const std::vector<UtenteInsieme> &utenti,
                                 int limiteSecondi = 120);
