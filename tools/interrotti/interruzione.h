// Stops one operation of the program at one of its writes, as a crash would. The operation runs
// in a child process, on a copy of the company database, and the database layer's fault hook ends
// that process abruptly at its n-th write (no rollback, nothing after it). The writes are tried in
// a fixed order (every fourth one first, then those between); the first whose copy holds what the
// caller wants left behind wins, and that copy takes the place of the company database. The same
// database and operation always stop at the same write.
#pragma once

#include <QString>
#include <functional>

struct Interruzione {
    QString nome;
    // Before each try (for instance: the order file a try loaded whole back under its name).
    std::function<void()> prepara;
    // The operation, on the copy's connection, in the child process.
    std::function<void(const QString &conn)> esegui;
    // Whether the copy holds the interrupted work wanted.
    std::function<bool(const QString &conn)> lasciato;
    // How long one try may last: a child still running then is killed, and the work given up
    // with a message that says so (a try takes seconds; a child that hangs must not hang the
    // tool, nor whoever waits for the tool).
    int limiteSecondi = 180;
};

// How the tool opens a company database (its connection and the program-wide objects over it)
// and closes it again, leaving no file open.
struct AperturaDb {
    std::function<QString(const QString &fileDb)> apri;
    std::function<void(const QString &conn)> chiudi;
};

// Answers the write the operation stopped at. Raises VbError when the operation fails, or ends,
// before leaving what is wanted, or when a try does not end within the operation's limit.
int InterrompiAllaScrittura(const QString &fileDb, const Interruzione &op, const AperturaDb &db);

// Removes a SQLite database file with its journal files and its folder of run marks.
void RimuoviFileDb(const QString &fileDb);
