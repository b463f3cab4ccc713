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
#include <memory>
#include <optional>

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

// The turns of two users' runs, each made on a copy of `modello` taken now (no connection may be
// open on it), with `controlli` checked after it, and which of them a company's tables hold. A
// turn is run when a picture is first held to it: a try that ends as the first turn costs that
// turn alone.
class TurniAttesi {
public:
    enum class Turno { Nessuno, PrimoPoi, SecondoPoi, SoloPrimo };
    TurniAttesi(const DatabaseProva &modello, const UtenteInsieme &primo, const UtenteInsieme &secondo,
                const std::function<QStringList(const QString &conn)> &controlli, bool soloPrimoAmmesso);
    ~TurniAttesi();
    // The turn the picture `foto` (FotoTabelle) is; none: `differenza` gets its rows against the
    // nearer turn.
    Turno quale(const QStringList &foto, QString &differenza);
    // Runs every turn not run yet, so that what goes wrong in any of them is told.
    void tuttiITurni();
    // What went wrong in the turns run so far ("turno ...: text").
    QStringList anomalie;

private:
    const QStringList &turno(int t);
    UtenteInsieme m_utenti[2];
    std::function<QStringList(const QString &conn)> m_controlli;
    int m_quanti;
    std::unique_ptr<DatabaseProva> m_copie[3];
    std::optional<QStringList> m_foto[3];
};

// Runs the tries on copies of `modello` (no connection may be open on it). `controlli` are the
// test's checks of a company once its runs are over, on a connection to it (anomalies, one a
// line). With `soloPrimoAmmesso` a try may also end as the first user's turn alone: the second
// user gives up ("Esci") when told the first holds what he wants, and leaves nothing.
EsitoATurni ProvaATurni(const DatabaseProva &modello, const UtenteInsieme &primo, const UtenteInsieme &secondo,
                        int prove, const std::function<QStringList(const QString &conn)> &controlli,
                        bool soloPrimoAmmesso = false);
