// The suite's ini files and the database connection: where the installation ini is, the
// search for the suite ini, the choice of the database ini, the confirmation of what was read,
// the opening of the company database (ApriDbPrincipale, ApriDb) and of the suite's common
// database (ApriDbComune), the one-value ini reader LeggiIni, the password settings of the
// menu, the two tests that tell a database file from an ODBC source and the direct opening
// CreaConnOdbc.
//
// Paths read from the ini files may be written the Windows way; they become local paths
// through PercorsoLocale (platform/percorsi.h) where a file is looked for or opened.
#pragma once

#include <QString>

#include "platform/db/dao.h"
#include "platform/variant.h"
#include "programma/globals.h"  // gsNomeConn: the company connection, or "Err: n", or empty

class scDbConn;

extern QString gsFileIni;          // the suite ini
extern QString gsFileIniDb;        // the chosen database ini; empty when none
extern QString gsConnectDb;        // connect text of the company database
extern QString gsPwdDb;            // password of a company database file (menu "PwdDbAzie")
extern QString gsSepDec;           // the system's decimal separator
extern QString gsPwdDbComune;      // password of the common database (menu "AccMenuPwd")
extern QString gsNomeDbComune;     // name of the common database
extern QString gsConnectComune;    // its connect text
extern QString gsNomeConnComune;   // its connection name
extern DbDatabase goDbDao;         // the company database opened directly (CreaConnOdbc)
extern DbDatabase goDbDaoComune;   // the common database opened directly

// The installation ini: $ORVANO_INST_INI when set, else OrvanoInst.ini in $XDG_CONFIG_HOME
// (~/.config when unset) when that file exists, else /etc/OrvanoInst.ini.
QString PercorsoIniInstallazione();

// How many times a damaged database file is repaired and opened again before the opening is
// given up.
constexpr int MaxRiparazioniDb = 3;

// Finds the suite ini, lets the user choose the database ini, reads the connection, shows the
// splash and opens the company database on `conn`, the connection name going to psNomeConn.
// 0 when the start may go on, -1 when it must stop (the user has been told, and the
// program-wide objects released).
int16_t ApriDbPrincipale(const QString &psFileIni, scDbConn &conn, QString &psNomeConn,
                         const Variant &pvOpzione = Variant::missing(), const Variant &pvSezione = Variant::missing(),
                         bool pbNomiImpostati = false, bool pbDriveDir = true, bool pbApri = true,
                         bool pbScaricaSplash = false, int16_t piLogo = 0, int16_t piTitolo = 0,
                         const QString &psTitolo = {}, const QString &psVersione = {}, const QString &psDataVer = {},
                         const QString &psCartella1 = {}, const QString &psCartella2 = {},
                         const QString &psIniInstallazione = PercorsoIniInstallazione());

// Opens a database on `conn`: the connection name; an empty text when the user gave up the
// SQL login; "Err: " & number on failure (the user has been told).
QString ApriDb(scDbConn &conn, const QString &psNomeDb, const QString &psPwdDb, const QString &psConnect,
               const Variant &pvOpzione = Variant::missing());

// Opens the common database named by the "Menu" section: 0 done, -1 failed (the user has been
// told, and the program-wide objects released).
int16_t ApriDbComune();

// One key of the suite ini and the database ini together: the value (or the default) goes to
// valore; the result is the reader's status as text ("0" when nothing was read).
QString LeggiIni(const QString &sezione, const QString &chiave, const QString &predefinito, QString &valore);
// A password setting of the menu.
Variant LeggiPwdDb(const QString &chiave);

bool EConnOdbc(const QString &nome);
bool EFileDb(const QString &nome);

// The database opened directly with a login: an "ODBC;" text as it is, a ".dsn" file or a data
// source name with the login added, a file by its (local) path. Opening errors are raised.
DbDatabase CreaConnOdbc(const QString &nome, const QString &utente, const QString &password);

// A connect text or database name as it may be shown: the value of every password keyword
// ("PWD", "Password") replaced by "****".
QString TestoSenzaPassword(const QString &testo);
