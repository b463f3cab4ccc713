// Two users' runs released together on one company, tried again and again, each try on a fresh
// copy of it. Two users who share orders may wait for each other, but what they leave must be
// what they would have left taking turns: after every try nothing of either run is left (locks,
// journal, saved parameters, staged rows), the test's own checks hold, and every table holds what
// one of the two turns left (the first user's run whole and then the second's, or the other way
// round), each turn made on a copy of its own beforehand.
#pragma once

#include <QList>
#include <QPair>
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

// Whether some merge of the two users' postings of one article leaves its costs of one year as
// `righe` (its ArticoliCosti rows as FotoTabelle gives them, sorted; `delTurno` the turn's);
// `motivo` gets why not.
using CostiFusi = std::function<bool(int anno, const QString &articolo, const QStringList &righe,
                                     const QStringList &delTurno, QString &motivo)>;

// Whether the picture `foto` (FotoTabelle) is the turn `turno` but for the order in which the two
// users' runs wrote the rows that both of them update one received or delivered line, or one
// posted movement row, at a time, each in a transaction of its own and under no order's lock: a
// supplier's article data (ArticoliFor) and an article's costs (ArticoliCosti). Two runs at once
// hold their orders one at a time, so the second may work on an order the first has let go while
// the first still writes those rows for a later one: what they leave there is what some merge of
// the two users' writes leaves, not always what either whole turn leaves. Everything else must be
// the turn's (the movements' numbers aside, as for a whole turn); and
// - a supplier's article row, written whole by each line from that line's order, is the turn's
//   or, when the first user's run changed it, as the first user's run alone leaves it
//   (`primoSolo`; `prima` is the company before either run);
// - an article's costs of a year are the turn's or as `costiFusi` finds some merge leaves them
//   (none given: the turn's).
// `perche` gets the first rule broken.
bool TurnoConScrittureIntrecciate(const QStringList &foto, const QStringList &turno, const QStringList &primoSolo,
                                  const QStringList &prima, const CostiFusi &costiFusi, QString *perche = nullptr);

// Posts again, on the turn's company (connection `conn`, which holds every movement both runs
// made), the rows of `articolo` of the movements of year `anno` among `primo` and `secondo` (each
// user's, in the order that user made them), merged in every order that keeps each user's own,
// each merge from that article's costs and stocks as the company before the runs (`prima`) held
// them; whether one merge leaves its cost rows as `righe` (see CostiFusi). Made by the caller,
// which may post a movement's rows (the test support does not reach the posting).
using RipostaCosti = std::function<bool(const QString &conn, const QString &prima, int anno, const QString &articolo,
                                        const QList<QPair<int, int>> &primo, const QList<QPair<int, int>> &secondo,
                                        const QStringList &righe, const QStringList &delTurno, QString &motivo)>;

// The turns of two users' runs, each made on a copy of `modello` taken now (no connection may be
// open on it), with `controlli` checked after it, and which of them a company's tables hold. A
// turn is run when a picture is first held to it: a try that ends as the first turn costs that
// turn alone. A picture that is a whole turn but for the rows two runs at once may write in
// another order (TurnoConScrittureIntrecciate) is that turn too: each user's run alone, and the
// company before either, are then pictured on copies of their own, and an article's costs are
// posted again by `ripostaCosti` when one is given (ripostaCosti()).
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
    // The last picture held was its turn but for rows the two runs wrote in another order.
    bool intrecciato = false;
    void ripostaCosti(RipostaCosti f) { m_ripostaCosti = std::move(f); }

private:
    // 0 the first user then the second, 1 the other way round, 2 the first alone, 3 the second
    // alone, 4 neither.
    const QStringList &turno(int t);
    UtenteInsieme m_utenti[2];
    std::function<QStringList(const QString &conn)> m_controlli;
    int m_quanti;
    std::unique_ptr<DatabaseProva> m_copie[5];
    std::optional<QStringList> m_foto[5];
    RipostaCosti m_ripostaCosti;
};

// Runs the tries on copies of `modello` (no connection may be open on it). `controlli` are the
// test's checks of a company once its runs are over, on a connection to it (anomalies, one a
// line). With `soloPrimoAmmesso` a try may also end as the first user's turn alone: the second
// user gives up ("Esci") when told the first holds what he wants, and leaves nothing.
EsitoATurni ProvaATurni(const DatabaseProva &modello, const UtenteInsieme &primo, const UtenteInsieme &secondo,
                        int prove, const std::function<QStringList(const QString &conn)> &controlli,
                        bool soloPrimoAmmesso = false);
