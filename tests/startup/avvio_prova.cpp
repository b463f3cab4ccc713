/*
 * Runs the program's start-up in the test process on files, databases and a menu server of its
 * own, then puts the process-wide state back. The constructor clears that state, fills in default
 * ini texts and creates both databases; avvia() writes the texts out, points environment variables
 * at them and calls AvviaPrg. The program's end comes back through a GanciChiusura hook that sets
 * the flag attendiFine() waits on. Since globals and environment are shared, only one such object
 * may be alive at a time.
 */
#include "avvio_prova.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "platform/db/dbconn.h"
#include "platform/db/schema.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "startup/avvio.h"
#include "startup/avvio_globali.h"
#include "startup/chiusura.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_conn.h"
#include "startup/frm_in_elab.h"
#include "startup/frm_principale.h"
#include "programma/globals.h"
#include "startup/ini_db.h"
#include "startup/menu_comandi.h"
#include "startup/orv_util_prg.h"

AvvioProva::AvvioProva()
{
    azzera();
    // The ini texts form a chain: OrvanoInst.ini names orvano.ini, which names ditta.ini. The
    // placeholder stays in them until they are written, so a test can still edit them.
    iniInstallazione = QStringLiteral("[Setup]\nIniPrincipale=@DIR@/orvano.ini\n");
    iniSuite = QStringLiteral("[Parametri Generali]\nNumIni=0\nOrdIniDBase=@DIR@/ditta.ini\n\n"
                              "[Menu]\nNomeDB=comune.db\nDriveDB=@DIR@/\n\n"
                              "[Risoluzione Video]\nGenerale=1\n\n"
                              "[Configurazioni]\nFormatData=dd/mm/yyyy\n");
    iniDitta = QStringLiteral("[Connessioni]\nNomeDB=ditta.db\nDriveDB=@DIR@\n");
    iniMenu = QStringLiteral("[Menu]\nId=MENU01\nUtente=mario\nData=15/03/2024\nNomeProgramma=ORVORDINI\n\n"
                             "[Parametri]\nNomeDBAzie=@DIR@/ditta.db\nDescAzie=Ditta di prova\nMag.NumDecQta=2\n"
                             "Versione=5.2\nDataVersione=01/02/2024\n\n"
                             "[Personal.mario]\nTutti.DataMinima=01/01/2000\n\n"
                             "[Lancio]\nFinestra=frmCaricOrd\nHelp=@DIR@/aiuto.html\nChiLancia=ORVCONT\n"
                             "KeySecLancia=K2\nParamLancia=X=1\n");
    // Created here rather than in avvia(), so a test can add rows before the start-up; the file
    // names must match those in the ini texts.
    Schema::azienda().creaDatabase(percorso(QStringLiteral("ditta.db")));
    Schema::incorporato(QStringLiteral("comune")).creaDatabase(percorso(QStringLiteral("comune.db")));
}

AvvioProva::~AvvioProva() { azzera(); }

QString AvvioProva::sostituisci(const QString &testo) const
{
    return QString(testo).replace(QStringLiteral("@DIR@"), m_dir.path());
}

void AvvioProva::scrivi(const QString &nome, const QString &testo) const
{
    QFile f(percorso(nome));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(sostituisci(testo).toUtf8());
}

bool AvvioProva::attendi(const std::function<bool()> &condizione, int ms)
{
    QDeadlineTimer scadenza(ms);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // ms = 0.
    while (!condizione()) {
        if (scadenza.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool AvvioProva::avvia()
{
    scrivi(QStringLiteral("OrvanoInst.ini"), iniInstallazione);
    scrivi(QStringLiteral("orvano.ini"), iniSuite);
    scrivi(QStringLiteral("ditta.ini"), iniDitta);
    qputenv("ORVANO_INST_INI", percorso(QStringLiteral("OrvanoInst.ini")).toUtf8());
    if (conMenu) {
        m_server = std::make_unique<ServerMenuDiProva>(sostituisci(iniMenu));
        if (!m_server->pronto())
            return false;
        qputenv("ORVANO_MENU_SERVIZIO", m_server->servizio().toUtf8());
    } else {
        // The process id makes a service name nobody registers, so a menu really running on the
        // session bus is not picked up.
        qputenv("ORVANO_MENU_SERVIZIO", QStringLiteral("it.orvano.Prova.nessuno_%1")
                                            .arg(QCoreApplication::applicationPid())
                                            .toUtf8());
    }
    gsRigaComando = sostituisci(rigaComando);
    CollegaServiziAvvio();
    // Hooked before AvviaPrg, so that an end reached during the start-up itself is recorded too.
    GanciChiusura::fineProgramma = [this] { m_finito = true; };
    QString nome;
    AvviaPrg(NumeroProgramma, nome);
    // True means only that the start-up was run; its outcome is read from programmaFinito(), the
    // messages or the globals.
    return true;
}

bool AvvioProva::attendiFine(int ms)
{
    return attendi([this] { return m_finito; }, ms);
}

void AvvioProva::azzera()
{
    // The hook captures this, so it goes before the release below can call it.
    GanciChiusura::fineProgramma = {};
    // What the program itself releases at its end, then what a test must reset besides.
    RilasciaProgramma();
    for (const char *p : {"DbSqlPubUID", "DbSqlPubPWD", "DbAccPWD"})
        DbConn.ScriviProprieta(QString::fromLatin1(p), Variant());
    AzzeraGlobaliAvvio();
    for (QString *s : {&gsFileIni, &gsFileIniDb, &gsConnectDb, &gsPwdDb, &gsNomeConn, &gsPwdDbComune, &gsNomeDbComune,
                       &gsConnectComune, &gsNomeConnComune, &gsIdMenu, &gsParPrg, &gsParPrgAgg, &gsProcCorr,
                       &gsRigaComando, &gsTabTes, &gsTabDett, &gsTabLiv, &gsTabDettApp, &gsTabLivApp, &gsTipoDoc,
                       &gsFileHelp})
        s->clear();
    gsDataMinima = QStringLiteral("01/01/1900");
    gdRisVidGenerale = gdRisVidPersBase = 0;
    gdRisVidMsgCom = -2;
    UtilLib.agganci.riparaDb = {};
    qunsetenv("ORVANO_MENU_SERVIZIO");
    qunsetenv("ORVANO_INST_INI");
    // Stopped last, so the menu server is still running while RilasciaProgramma() works.
    m_server.reset();
}
