// Two users' runs released together on one company, tried again and again, each try on a fresh
// copy of it. Two users who share orders may wait for each other, but what they leave must be
// what they would have left taking turns: after every try nothing of either run is left (locks,
// journal, saved parameters, staged rows), the test's own checks hold, and every table holds what
// one of the two turns left (the first user's run whole and then the second's, or the other way
// round), each turn made on a copy of its own beforehand.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "support/utenti_insieme.h"

class DatabaseProva;

// How many tries: ORV_PROVE_INSIEME when it is a number above 0, else `predefinite`.
int ProveInsieme(int predefinite);

struct EsitoATurni {
    int prove = 0;
    int riprove = 0;               // "Riprova" answered over every try
    int comePrimoPoi = 0;          // tries that ended as the first user's turn and then the second's
    int comeSecondoPoi = 0;        // ... as the second's turn and then the first's
    int comeSoloPrimo = 0;         // ... as the first user's turn alone (the second gave up)
    QStringList anomalie;          // "turno ...: text" or "prova N: text"
    // Prints "[ cifre ] prova motore: prove N, riprove R, primo-poi A, secondo-poi B, solo-primo C,
    // anomalie K".
    void stampa(const char *prova, Motore motore) const;
};

// Runs the tries on copies of `modello` (no connection may be open on it). `controlli` are the
// test's checks of a company once its runs are over, on a connection to it (anomalies, one a
// line). With `soloPrimoAmmesso` a try may also end as the first user's turn alone: the second
// user gives up ("Esci") when told the first holds what he wants, and leaves nothing.
EsitoATurni ProvaATurni(const DatabaseProva &modello, const UtenteInsieme &primo, const UtenteInsieme &secondo,
                        int prove, const std::function<QStringList(const QString &conn)> &controlli,
                        bool soloPrimoAmmesso = false);
