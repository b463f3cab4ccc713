// The two engines compared on a seed with its interruptions. A run stopped at "its N-th write"
// is not stopped at the same point on both engines: on a server every outer transaction begins
// with a statement that sets its isolation level ("SET TRANSACTION ISOLATION LEVEL ..."), which
// the fault hook counts as a write and SQLite has no use for, so the same run counts more writes
// on PostgreSQL (one more per transaction) and its N-th write falls earlier in the run; the
// writes themselves are the same, in the same order. So a stop is named by what the write does
// instead: it is drawn over the run's writes of data and commits (the statements that only set
// the session's terms left out), as a thousandth of them, on the run whole on a copy; told by
// its kind and table ("update ordvendett", "commit"), and named by that and by its turn among
// the run's writes of the same kind and table; on the run itself the fault strikes at that turn,
// wherever it falls in the engine's own count.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/db/dbconn.h"

namespace scenario_casuale {

// What a write does as the connection's trace tells it, the same on both engines: its kind and
// its table in lower case ("insert ordventes", "delete lock"), "commit", or a statement given as
// text by its first word and what it names.
inline QString CosaFaLaScrittura(const QString &traccia)
{
    static const QRegularExpression tipo(
        QStringLiteral(R"(^\s*(insert\s+into|update|delete\s+from|delete|insert|create\s+\w+|drop\s+\w+|alter\s+\w+)\s+)"
                       R"((?:if\s+(?:not\s+)?exists\s+)?["`\[]?([\w.]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tipo.match(traccia);
    if (!m.hasMatch())
        return traccia.simplified().section(QLatin1Char(' '), 0, 0).toLower();
    return m.captured(1).simplified().section(QLatin1Char(' '), 0, 0).toLower() + QLatin1Char(' ') +
           m.captured(2).toLower();
}

// A write of a run named by what it does and by its turn (from 1) among the run's writes doing
// the same; `cosa` empty: none.
struct ScritturaNominata {
    QString cosa;
    int volta = 0;
    QString descrizione() const { return QStringLiteral("la %1ª \"%2\"").arg(volta).arg(cosa); }
};

// Hears what each write of the connection does, in order.
inline std::shared_ptr<QStringList> RegistraScritture(const QString &conn)
{
    auto scritture = std::make_shared<QStringList>();
    DbConn.ImpostaTraccia(conn, [scritture](const QString &t) { *scritture << CosaFaLaScrittura(t); });
    return scritture;
}

// A statement that only sets the session's or the transaction's terms ("set ..."): made on one
// engine only, it is no point of the run's to stop at.
inline bool SoloTermini(const QString &cosa) { return cosa == QLatin1String("set"); }

// The writes of data and the commits of `tutte` (the run whole): the points both engines make.
inline long long ScrittureDiDati(const QStringList &tutte)
{
    return std::count_if(tutte.begin(), tutte.end(), [](const QString &s) { return !SoloTermini(s); });
}

// The points of `tutte` (the run whole) a stop is counted among: its writes of data and commits
// when the stop is named (`perNome`), every write otherwise. A stop moved by some writes from
// another is moved among these: counted among every write, a move across the start of a
// transaction would take in one write more on PostgreSQL and land elsewhere than on SQLite.
inline QStringList PuntiDiArresto(const QStringList &tutte, bool perNome)
{
    if (!perNome)
        return tutte;
    QStringList scritture;
    for (const QString &s : tutte)
        if (!SoloTermini(s))
            scritture << s;
    return scritture;
}

// The `k`-th (from 1) of the writes of data and commits of `tutte` (the run whole), named.
inline ScritturaNominata ScritturaAllaVolta(const QStringList &tutte, long long k)
{
    const QStringList scritture = PuntiDiArresto(tutte, true);
    if (scritture.isEmpty() || k < 1)
        return {};
    const qsizetype n = std::min<qsizetype>(qsizetype(k), scritture.size()) - 1;
    ScritturaNominata s{scritture[n], 0};
    for (qsizetype i = 0; i <= n; ++i)
        s.volta += scritture[i] == s.cosa ? 1 : 0;
    return s;
}

// From now on the named write of the connection fails as `tipo` says (the fault hook set, as the
// write comes, on that very write); the flag answered is set when it came.
inline std::shared_ptr<bool> GuastoAllaScrittura(const QString &conn, const ScritturaNominata &s, TipoGuasto tipo)
{
    auto colpita = std::make_shared<bool>(false);
    auto volte = std::make_shared<int>(0);
    DbConn.ImpostaTraccia(conn, [conn, s, tipo, colpita, volte](const QString &t) {
        if (*colpita || CosaFaLaScrittura(t) != s.cosa || ++*volte < s.volta)
            return;
        *colpita = true;
        DbConn.ImpostaGuasto(conn, 1, tipo);
    });
    return colpita;
}

}  // namespace scenario_casuale
