// The one place where a path written the Windows way in an ini file, a menu setting or a
// command line becomes a path of this system. The rule (also told in the README):
//   "\\server\share\rest"  -> $ORVANO_UNC/server/share/rest    ($ORVANO_UNC defaults to /mnt)
//   "X:\rest" or "X:rest"  -> $ORVANO_UNITA_X/rest             (unset: /rest; X is the drive
//                                                               letter in upper case)
//   any other text         -> backslashes become slashes
// An "ODBC;…" connect text is not a path and comes back unchanged, and so does a path without
// backslashes and without a drive letter (a POSIX path stays as it is). Doubled separators
// and "." steps are cleaned away from a mapped path.
#pragma once

#include <QString>

QString PercorsoLocale(const QString &percorso);
