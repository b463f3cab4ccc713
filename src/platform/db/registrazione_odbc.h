// The ODBC drivers' registration a process reads, with the logs off. The connect text turns the
// PostgreSQL driver's logs off for each connection, but the driver logs as its registration says
// before the first connection is made (the connect text, password and all) and after the last
// one has closed, and the driver manager traces every call when its registration says so: a
// registration with a log or the trace on, as an installation may have it, would leave the
// process's files in /tmp. Such a registration is read from a copy with the logs and the trace
// off, in a private folder of the process's own; any other registration is read where it is.
#pragma once

#include <QString>

// The files the driver manager (unixODBC) reads, by its rules: the system folder is ODBCSYSINI,
// else the folder the driver manager was built with; the drivers' registration is that folder
// and ODBCINSTINI (a name joined to the folder, "odbcinst.ini" when unset); the system data
// sources are "odbc.ini" there. A user's data sources (ODBCINI, else ~/.odbc.ini) do not depend
// on the system folder.
struct FileOdbc {
    QString cartellaSistema;
    QString drivers;
    QString sorgentiSistema;
};
FileOdbc FileDelGestoreOdbc();

// Whether a registration's text turns a log on: a driver's CommLog or Debug above 0, or the
// driver manager's Trace in its "ODBC" section ("1", "Yes" or "On").
bool RegistrazioneChiedeLog(const QString &testo);

// The registration's text with CommLog and Debug at 0 and the trace off ("Trace=No" in the
// "ODBC" section); the file data sources stay where they were (`cartellaFileDsn`, the system
// folder's "ODBCDataSources", when the section names no folder of its own).
QString TestoRegistrazioneSenzaLog(const QString &testo, const QString &cartellaFileDsn);

// Removes from `base` the copies of the registration left by processes that no longer run (a
// process ended abruptly leaves its copy behind). The folder the environment names now stays.
void RimuoviCopieOdbcAbbandonate(const QString &base);

// Before the process's first ODBC call: removes the abandoned copies of `base`, then, when the
// registration read now asks for a log, writes the copy without it into a folder of `base` named
// after the process ("orv-odbc-" pid "-" start time, 0700, the registration 0600, the system data
// sources not copied but named by a link) and points ODBCSYSINI at it (ODBCINSTINI unset). The
// folder is removed as the process ends. Answers the folder, empty when nothing was copied (no
// log asked for, or a registration that cannot be read: the environment is then as it was).
QString PreparaRegistrazioneSenzaLog(const QString &base);
