/*
 * Leads from the ini files to open databases. ApriDbPrincipale finds the suite ini, settles the
 * database ini, reads the names and opens the company database; ApriDbComune then does the same
 * for the common one, relying on the ini paths and the password the first left in the globals.
 * Opening goes through passoApertura, which reports errors and offers the repair, and ApriDb,
 * which handles the login and answers with a connection name or an error text. When a start fails,
 * FinePrg(true) runs before -1 is returned, so the caller has nothing left to release.
 */
#include "startup/ini_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>

#include "platform/db/dbconn.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/percorsi.h"
#include "platform/utillib.h"
#include "startup/avvio.h"
#include "startup/avvio_globali.h"
#include "startup/chiusura.h"
#include "startup/frm_conn.h"
#include "startup/frm_msg_com.h"
#include "programma/globals.h"

QString gsFileIni;
QString gsFileIniDb;
QString gsConnectDb;
QString gsPwdDb;
QString gsSepDec;
QString gsPwdDbComune;
QString gsNomeDbComune;
QString gsConnectComune;
QString gsNomeConnComune;
DbDatabase goDbDao;
DbDatabase goDbDaoComune;

namespace {
const QString CrLf = QStringLiteral("\r\n");
const QString Lf = QStringLiteral("\n");

// Tells a complete connect text. Such a text may contain dots, so the tests on "." below have to
// rule it out before they take a name for a file.
bool iniziaConOdbc(const QString &s) { return s.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive); }

QString parametroMenu(const QString &chiave) { return menuClient().LeggiParam(chiave, QString()).text(); }

// A value of an ODBC keyword: a value holding ";" or braces is braced, so that it stays one
// value whatever it holds.
QString valoreOdbc(const QString &v)
{
    // Inside braces a "}" is doubled so that it does not end the value: a;b}c becomes {a;b}}c}. A
    // value without these characters is left as it is.
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}')))
        return v;
    return QLatin1Char('{') + QString(v).replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
}

// The messages of a missing or wrong ini.
void iniNonValido()
{
    MsgBox(QStringLiteral("File di inizializzazioni: ") + Lf + gsFileIni + Lf + QStringLiteral(" non trovato ") +
               QStringLiteral(" o con informazioni non corrette.") + Lf +
               QStringLiteral("Correggere e rieseguire il programma."),
           MsgBoxStile::Critico);
}

// Runs one step of a database opening. A damaged database (3343) is offered a repair and, once
// repaired, the step runs again, at most MaxRiparazioniDb times; any other error is shown.
// False when the step did not complete: the caller gives up.
bool passoApertura(const QString &nomeDb, const std::function<void()> &passo)
{
    // Counts successful repairs, not attempts to open. With a limit of 3 the step can run four
    // times; a fourth 3343 falls through to the error message.
    int riparazioni = 0;
    for (;;) {
        long numero = 0;
        QString descrizione;
        try {
            passo();
            return true;
        } catch (const VbError &e) {
            // The number goes through NumErrore before it is compared with the ErrNum constants,
            // here as in ApriDb.
            numero = UtilLib.NumErrore(e.numero());
            descrizione = e.descrizione();
        } catch (const std::exception &e) {
            // An exception that is not a VbError carries no number, so it gets 440. That differs
            // from 3343, so no repair is offered for it.
            numero = 440;
            descrizione = QString::fromUtf8(e.what());
        }
        // The menu closed the program while the opening let events run: the step failed
        // because the program-wide objects are gone, which is no database error to show.
        if (ProgrammaTerminato())
            return false;
        if (numero == ErrNum::UnrecognisedFormat && riparazioni < MaxRiparazioniDb) {
            const int r = MsgBox(QStringLiteral("Errore nell'apertura del database ") + nomeDb + CrLf +
                                     QStringLiteral("Vuoi tentare di recuperarlo"),
                                 MsgBoxStile::Domanda + MsgBoxStile::OkAnnulla);
            if (r != MsgBoxRisposta::Ok)
                return false;
            // The repair works on a file and so needs the local path, while the messages show the
            // name as configured. A refused or failed repair gives up without the general error
            // message.
            if (UtilLib.RiparaDb(PercorsoLocale(nomeDb)) != 0)
                return false;
            ++riparazioni;
            // A successful repair is the one way back to the top of the loop; all other outcomes
            // return.
            continue;
        }
        MsgBox(QStringLiteral("Errore ") + QString::number(numero) + QStringLiteral(" nell'apertura del database.") +
                   Lf + QStringLiteral("Correggere e riprovare. (") + TestoSenzaPassword(descrizione) +
                   QStringLiteral(") "),
               MsgBoxStile::Critico);
        return false;
    }
}

// Loads the splash with the caller's logo, title and version texts.
void preparaSplash(int16_t piLogo, int16_t piTitolo, const QString &psTitolo, const QString &psVersione,
                   const QString &psDataVer)
{
    // For logo and title, -1 shows, 1 hides and any other value, such as the default 0, leaves the
    // splash as it is. An empty text likewise keeps the current one, and the version and date
    // labels are shown here only when they are given a text.
    FrmConn *f = FrmConn::istanza();
    if (piLogo == -1)
        f->imgLogo->show();
    else if (piLogo == 1)
        f->imgLogo->hide();
    if (piTitolo == -1)
        f->labTitolo->show();
    else if (piTitolo == 1)
        f->labTitolo->hide();
    if (!psTitolo.isEmpty())
        f->labTitolo->setText(psTitolo);
    if (!psVersione.isEmpty()) {
        f->labVersione->setText(psVersione);
        f->labVersione->show();
    }
    if (!psDataVer.isEmpty()) {
        f->LabDataVer->setText(psDataVer);
        f->LabDataVer->show();
    }
}

// The suite ini: the first candidate that names an existing file.
QString cercaIniSuite(const QString &psFileIni, const QString &psCartella1, const QString &psCartella2,
                      const QString &psIniInstallazione)
{
    // The order is the priority: command-line switch I, the installation ini, the caller's two
    // folders, the system folder, the program's "main" folder, the current folder and the
    // program's own folder. Moving an entry can make an installation with several copies start
    // from a different ini.
    QStringList candidati;
    candidati << UtilLib.LeggiSwitch(gsRigaComando, QStringLiteral("I")).trimmed();
    QString principale;
    UtilLib.LeggiIniFile(QStringLiteral("Setup"), QStringLiteral("IniPrincipale"), QString(), principale,
                         psIniInstallazione);
    candidati << principale;
    // The folder is joined to the file name as it stands, so the caller must pass it with its
    // final separator.
    if (!psCartella1.isEmpty())
        candidati << psCartella1 + psFileIni;
    if (!psCartella2.isEmpty())
        candidati << psCartella2 + psFileIni;
    const QString cartellaPrg = QCoreApplication::applicationDirPath();
    candidati << UtilLib.CartellaSistema() + QStringLiteral("\\") + psFileIni
              << cartellaPrg + QStringLiteral("\\main\\") + psFileIni
              << QDir::currentPath() + QStringLiteral("\\") + psFileIni
              << cartellaPrg + QStringLiteral("\\") + psFileIni;
    // Empty entries come from a missing switch or a missing IniPrincipale key and are skipped. If
    // nothing exists the result is empty, which the caller treats as a fatal error.
    for (const QString &c : candidati)
        if (!c.isEmpty() && UtilLib.EsisteFile(c))
            return PercorsoLocale(c);
    return {};
}
}  // namespace

QString PercorsoIniInstallazione()
{
    // The variable wins without a check that the file exists, so a wrong path here is not replaced
    // by the other two places. Set but empty counts as unset.
    const QString env = qEnvironmentVariable("ORVANO_INST_INI");
    if (!env.isEmpty())
        return env;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString utente = config + QStringLiteral("/OrvanoInst.ini");
    if (QFileInfo(utente).isFile())
        return utente;
    // Returned even when the file is missing; cercaIniSuite then gets no IniPrincipale from it and
    // goes on with its other candidates.
    return QStringLiteral("/etc/OrvanoInst.ini");
}

// Keeps keyword and separators and replaces the value alone: "DSN=x;PWD={a;b}}c};UID=u" becomes
// "DSN=x;PWD=****;UID=u". The braced form has to be tried first, since stopping at the first ";"
// would leave the rest of the password visible. A brace that is never closed hides everything to
// the end of the text. The pattern must follow the quoting done by valoreOdbc.
QString TestoSenzaPassword(const QString &testo)
{
    // keyword = value, the value braced ({...}, "}}" inside) or up to the next ";".
    static const QRegularExpression re(QStringLiteral("(\\b(?:PWD|Password)\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString r = testo;
    r.replace(re, QStringLiteral("\\1****"));
    return r;
}

QString LeggiIni(const QString &sezione, const QString &chiave, const QString &predefinito, QString &valore)
{
    // Both ini paths are taken from the globals, so gsFileIni and gsFileIniDb must be set before
    // the first call. The numeric status is turned into text, which is why callers compare it with
    // "0".
    return QString::number(UtilLib.LeggiValoreIni(sezione, chiave, predefinito, valore, gsFileIni, gsFileIniDb));
}

Variant LeggiPwdDb(const QString &chiave) { return menuClient().LeggiParam(chiave, QString()); }

bool EConnOdbc(const QString &nome)
{
    // A name without a dot counts as a data source: "Vendite" is one, "vendite.mdb" is not.
    return iniziaConOdbc(nome) || nome.endsWith(QLatin1String(".dsn"), Qt::CaseInsensitive) ||
           !nome.contains(QLatin1Char('.'));
}

// Not the opposite of EConnOdbc: "vendite.dsn" satisfies both, because it is an ODBC source and
// also a file whose path must be made local.
bool EFileDb(const QString &nome) { return nome.contains(QLatin1Char('.')) && !iniziaConOdbc(nome); }

DbDatabase CreaConnOdbc(const QString &nome, const QString &utente, const QString &password)
{
    // The login stays empty without a user, even if a password was given. User "u" with password
    // "a;b" gives UID=u;PWD={a;b}.
    QString login;
    if (!utente.isEmpty()) {
        login = QStringLiteral("UID=") + valoreOdbc(utente);
        if (!password.isEmpty())
            login += QStringLiteral(";PWD=") + valoreOdbc(password);
    }
    // The order of the tests matters. A connect text may contain dots and must be recognised
    // first, and ".dsn" must come before the general test for a dot, which would open it as a
    // database file. A connect text is used unchanged, so user and password are ignored for it.
    if (iniziaConOdbc(nome))
        return ApriDatabase(QString(), nome);
    if (nome.endsWith(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return ApriDatabase(QString(), QStringLiteral("ODBC;FIleDSN=") + valoreOdbc(PercorsoLocale(nome)) +
                                           QStringLiteral(";") + login);
    if (nome.contains(QLatin1Char('.')))
        return ApriDatabase(PercorsoLocale(nome));
    // What remains is a data source name: "Vendite" with user "u" gives ODBC;DSN=Vendite;UID=u.
    return ApriDatabase(QString(), QStringLiteral("ODBC;DSN=") + valoreOdbc(nome) + QStringLiteral(";") + login);
}

QString ApriDb(scDbConn &conn, const QString &psNomeDb, const QString &psPwdDb, const QString &psConnect,
               const Variant &pvOpzione)
{
    // A data source name or a ".dsn" file logs in with the SQL login the menu holds.
    const bool sorgenteOdbc = !iniziaConOdbc(psNomeDb) && EConnOdbc(psNomeDb);
    // Copies the menu's SQL login into the properties of conn, where it has to be before conn.Apri
    // runs. With chiedi true, ChiediPwdSql is read for its effect alone and its answer is dropped;
    // it comes first so that the two reads after it pick up the login just entered.
    auto impostaLogin = [&conn](bool chiedi) {
        if (chiedi)
            parametroMenu(QStringLiteral("ChiediPwdSql"));
        conn.ScriviProprieta(QStringLiteral("DbSqlPubUID"), parametroMenu(QStringLiteral("SqlLogin")), 12);
        conn.ScriviProprieta(QStringLiteral("DbSqlPubPWD"), parametroMenu(QStringLiteral("SqlPwd")), 12);
    };
    if (sorgenteOdbc) {
        // A password already held by conn is kept, so a second opening on the same conn does not
        // fetch the login again. Otherwise the menu is made to ask first when it has no SQL login
        // yet.
        if (UtilLib.ValVuoto(conn.LeggiProprieta(QStringLiteral("DbSqlPubPWD"), 12)))
            impostaLogin(UtilLib.ValVuoto(parametroMenu(QStringLiteral("SqlLogin"))));
    } else {
        // Database files and complete connect texts take this branch; the property is written even
        // when the password is empty, replacing one left by an earlier opening.
        conn.ScriviProprieta(QStringLiteral("DbAccPWD"), psPwdDb, 12);
    }

    // Names with a dot, ".dsn" included, become local paths; data source names and connect texts
    // must reach the opening unchanged.
    const QString nomeApertura = EFileDb(psNomeDb) ? PercorsoLocale(psNomeDb) : psNomeDb;
    // A blank connect text is passed as a missing argument, not as an empty string.
    const Variant connect = psConnect.trimmed().isEmpty() ? Variant::missing() : Variant(psConnect);
    const Variant opzione = pvOpzione.isMissing() ? Variant(false) : pvOpzione;
    // Runs again only after a refused SQL login that the user chose to retry; all other paths
    // return.
    for (;;) {
        long n = 0;
        try {
            return conn.Apri(nomeApertura, Variant(int16_t(0)), opzione, Variant(false), connect);
        } catch (const VbError &e) {
            n = UtilLib.NumErrore(e.numero());
            // A refused SQL login of a data source (the database layer reports it as 3059): the
            // user may have the menu ask for the login again.
            if (sorgenteOdbc && n == ErrNum::Cancelled) {
                const int b = msgCom(QStringLiteral("Utente o password non validi per SQL"),
                                     QStringLiteral("&Riprovare"), QStringLiteral("&Annulla"), Variant::missing(),
                                     Variant::missing(), 80, false, 600, Variant::missing(), 1);
                // Any answer but the first button gives up. The empty result lets the caller tell
                // this from a failure, which starts with "Err: ".
                if (b != 1)
                    return QString();
                // Asking again is forced here: the menu already holds a login, the one just
                // refused, and would otherwise hand it back.
                impostaLogin(true);
                continue;
            }
            // A wrong file password has its own message and returns at once, so the general error
            // message below does not follow it.
            if (n == ErrNum::WrongPassword) {
                msgCom(QStringLiteral("Password non valida per questo database"), QStringLiteral("&Ok"),
                       Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600, Variant::missing(),
                       1);
                return QStringLiteral("Err: ") + QString::number(ErrNum::WrongPassword);
            }
            // The driver's text may repeat the connect string: never its password.
            MsgErrfrm(TestoSenzaPassword(e.descrizione()) +
                          (e.origine().isEmpty() ? QString() : QStringLiteral(" - ") + e.origine()),
                      Variant(int32_t(n)));
        } catch (const std::exception &e) {
            n = 440;
            MsgErrfrm(QString::fromUtf8(e.what()), Variant(int32_t(n)));
        }
        // Both handlers end here once the message has been shown; an exception without a number,
        // for example, gives "Err: 440".
        return QStringLiteral("Err: ") + QString::number(n);
    }
}

// Steps 3 to 11 form a loop, so that answering No to the confirmation goes back to the choice of
// the database ini. Steps 1, 2 and 12 run once. With pbApri false the names and passwords are read
// but nothing is opened, and psNomeConn is left untouched.
int16_t ApriDbPrincipale(const QString &psFileIni, scDbConn &conn, QString &psNomeConn, const Variant &pvOpzione,
                         const Variant &pvSezione, bool pbNomiImpostati, bool pbDriveDir, bool pbApri,
                         bool pbScaricaSplash, int16_t piLogo, int16_t piTitolo, const QString &psTitolo,
                         const QString &psVersione, const QString &psDataVer, const QString &psCartella1,
                         const QString &psCartella2, const QString &psIniInstallazione)
{
    // 1.
    gsPwdDb = LeggiPwdDb(QStringLiteral("PwdDbAzie")).text();
    gsSepDec = UtilLib.SepDecimale();

    // 2. The suite ini, unless the menu gave it.
    if (gsFileIni.isEmpty()) {
        gsFileIni = cercaIniSuite(psFileIni, psCartella1, psCartella2, psIniInstallazione);
        if (gsFileIni.isEmpty()) {
            MsgBox(QStringLiteral("File ini non trovato") + CrLf + QStringLiteral("Sistemare e rieseguire"),
                   MsgBoxStile::Critico);
            FinePrg(true);
            return -1;
        }
    }

    const QString pg = QStringLiteral("Parametri Generali");
    const QString lista = QStringLiteral("Lista File Ini");
    QString iniDb = gsFileIniDb;
    for (;;) {
        // 3, 4. The database ini, chosen from the list when there is one.
        bool confermato = true;
        // A missing NumIni counts as 0: no question is asked and the default database ini is used.
        const int n = UtilLib.LeggiIntIni(pg, QStringLiteral("NumIni"), 0, gsFileIni);
        int scelto = 0;
        if (n >= 1) {
            QString prompt = QStringLiteral("Numero di ini scelto") + CrLf + QStringLiteral("(da 0 a ") +
                             QString::number(n) + QStringLiteral(")");
            // An entry that cannot be read is still listed, with an empty text, so the numbers
            // shown keep matching the OrdIniDBase1, OrdIniDBase2... keys.
            for (int i = 1; i <= n; ++i) {
                QString voce(255, QLatin1Char(' '));
                const int letti =
                    UtilLib.LeggiIniFile(lista, QStringLiteral("OrdIniDBase") + QString::number(i), QString(), voce,
                                         gsFileIni);
                prompt += CrLf + QString::number(i) + QStringLiteral(" -> ") + (letti > 0 ? voce : QString());
            }
            const QString risposta = inputBox(prompt, QStringLiteral("Scelta dell'INI"), QStringLiteral("0"));
            scelto = UtilLib.ValInt(risposta);
            // The choice is checked by reading its key, not by comparing it with n. If 5 is typed
            // and OrdIniDBase5 is missing, scelto goes back to 0 and the default below applies.
            if (scelto >= 1) {
                QString voce;
                if (UtilLib.LeggiIniFile(lista, QStringLiteral("OrdIniDBase") + QString::number(scelto), QString(),
                                         voce, gsFileIni) > 0)
                    iniDb = voce;
                else
                    scelto = 0;
            }
        }
        // 5. The default database ini.
        if (scelto == 0) {
            // The default is mandatory once it is needed: without an OrdIniDBase key the start
            // ends here.
            QString voce;
            if (UtilLib.LeggiIniFile(pg, QStringLiteral("OrdIniDBase"), QString(), voce, gsFileIni) == 0) {
                MsgBox(QStringLiteral("File di inizializzazione non trovato") + Lf +
                           QStringLiteral("o con informazioni non corrette.") + Lf +
                           QStringLiteral("Correggere e rieseguire il programma."),
                       MsgBoxStile::Critico);
                FinePrg(true);
                return -1;
            }
            iniDb = voce;
        }
        // 6, 7.
        gsFileIniDb = iniDb;
        QString visParam;
        UtilLib.LeggiIniFile(pg, QStringLiteral("VisParam"), QString(), visParam, gsFileIni);
        const QString sezione =
            (pvSezione.isMissing() || pvSezione.isNull()) ? QStringLiteral("Connessioni") : pvSezione.text();

        // 8. The names from the ini, unless the menu gave them.
        if (!pbNomiImpostati) {
            // NomeDB is the one value that must exist. The statuses of DriveDB, DirDB and Connect
            // are ignored, so those keys may be missing.
            if (LeggiIni(sezione, QStringLiteral("NomeDB"), QString(), gsNomeDb) == QLatin1String("0")) {
                iniNonValido();
                FinePrg(true);
                return -1;
            }
            if (pbDriveDir) {
                QString drive, cartella;
                LeggiIni(sezione, QStringLiteral("DriveDB"), QString(), drive);
                // The folder is taken from section "Base" and only for the standard section; with
                // a section chosen by the caller, cartella stays empty and the drive alone is
                // applied.
                if (testoUguale(sezione, QStringLiteral("Connessioni")))
                    LeggiIni(QStringLiteral("Base"), QStringLiteral("DirDB"), QString(), cartella);
                // Drive and folder make sense for a file name only; a data source name or a
                // connect text must not be turned into a path.
                if (EFileDb(gsNomeDb))
                    gsNomeDb = UtilLib.UnisciPercorso(gsNomeDb, drive, cartella);
            }
            LeggiIni(sezione, QStringLiteral("Connect"), QString(), gsConnectDb);
        }

        // 9. Confirmation of what was read; passwords in the texts are never shown.
        if (testoUguale(visParam, QStringLiteral("TUTTO")) || testoUguale(visParam, QStringLiteral("DB1"))) {
            const int r = MsgBox(QStringLiteral("Parametri letti:") + CrLf + QStringLiteral("File dei parametri: ") +
                                     gsFileIniDb + CrLf + QStringLiteral("Database: ") +
                                     TestoSenzaPassword(gsNomeDb) + CrLf + QStringLiteral("Tipo Connessione: ") +
                                     TestoSenzaPassword(gsConnectDb) + CrLf,
                                 MsgBoxStile::Domanda + MsgBoxStile::SiNoAnnulla);
            // Cancel ends the program, No repeats the choice and Yes goes on to the opening.
            if (r == MsgBoxRisposta::Annulla) {
                FinePrg(true);
                return -1;
            }
            if (r == MsgBoxRisposta::No)
                confermato = false;
        }

        // 10. Splash and opening.
        if (confermato && pbApri) {
            // The splash is prepared and shown as a step of its own, before the connection, so
            // that it is visible while the database opens. Once a step fails, the ones after it
            // are skipped.
            bool ok = passoApertura(gsNomeDb, [&] {
                preparaSplash(piLogo, piTitolo, psTitolo, psVersione, psDataVer);
                FrmConn::istanza()->mostraSubito(QStringLiteral("Connessione primaria al database"));
            });
            // ApriDb catches the errors of the opening and returns them as text, so this step
            // counts as completed even then. The caller has to look at psNomeConn: a connection
            // name, "Err: n" or empty.
            ok = ok && passoApertura(gsNomeDb, [&] { psNomeConn = ApriDb(conn, gsNomeDb, gsPwdDb, gsConnectDb, pvOpzione); });
            if (ok && pbScaricaSplash)
                ok = passoApertura(gsNomeDb, [] { FrmConn::scaricaSeCaricata(); });
            if (!ok) {
                FinePrg(true);
                return -1;
            }
        }
        // 11.
        if (confermato)
            break;
    }
    // 12.
    gsPwdDbComune = LeggiPwdDb(QStringLiteral("AccMenuPwd")).text();
    return 0;
}

// Call it after ApriDbPrincipale, which sets the two ini paths read by LeggiIni and, as its last
// step, gsPwdDbComune.
int16_t ApriDbComune()
{
    const QString menu = QStringLiteral("Menu");
    if (LeggiIni(menu, QStringLiteral("NomeDB"), QString(), gsNomeDbComune) == QLatin1String("0")) {
        iniNonValido();
        FinePrg(true);
        return -1;
    }
    // A file name that is not already absolute gets the drive of the "Menu" section before it;
    // a connect text is never a path.
    const bool nomeCompleto = iniziaConOdbc(gsNomeDbComune) || gsNomeDbComune.startsWith(QLatin1String("\\\\")) ||
                          (gsNomeDbComune.size() >= 2 && gsNomeDbComune.at(1) == QLatin1Char(':')) ||
                          gsNomeDbComune.startsWith(QLatin1Char('/'));
    // The drive is put in front with no separator added: "C:" and "\dati\comune.mdb" give
    // "C:\dati\comune.mdb".
    if (!nomeCompleto) {
        QString drive;
        LeggiIni(menu, QStringLiteral("DriveDB"), QString(), drive);
        gsNomeDbComune = drive + gsNomeDbComune;
    }
    LeggiIni(menu, QStringLiteral("Connect"), QString(), gsConnectComune);

    // The common database is opened twice, on DbConn for the connection name and directly for
    // goDbDaoComune. CreaConnOdbc raises its errors, so passoApertura reports them or offers the
    // repair, whereas ApriDb leaves its own in gsNomeConnComune and the chain goes on. The splash
    // is unloaded last, when the steps before it have completed.
    const bool ok =
        passoApertura(gsNomeDbComune,
                      [] { FrmConn::istanza()->mostraSubito(QStringLiteral("Connessione database Comune")); }) &&
        passoApertura(gsNomeDbComune,
                      [] { gsNomeConnComune = ApriDb(DbConn, gsNomeDbComune, gsPwdDbComune, gsConnectComune); }) &&
        passoApertura(gsNomeDbComune,
                      [] {
                          goDbDaoComune = CreaConnOdbc(gsNomeDbComune, parametroMenu(QStringLiteral("SqlLogin")),
                                                       parametroMenu(QStringLiteral("SqlPwd")));
                      }) &&
        passoApertura(gsNomeDbComune, [] { FrmConn::scaricaSeCaricata(); });
    if (!ok) {
        FinePrg(true);
        return -1;
    }
    return 0;
}
