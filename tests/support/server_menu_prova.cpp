/*
 * Starts the menu server as a child process, gathers its output and runs short-lived second
 * processes that send it commands. The constructor writes the ini file, starts the server and
 * waits for its listening line; a failure on the way leaves pronto false and the reason in errore.
 * Waiting for output or for a sender keeps this process's event loop running.
 */
#include "support/server_menu_prova.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <sys/prctl.h>

namespace {
QString nuovoServizio()
{
    // The process id separates test programs and the counter separates servers within one: process
    // 4321 gets names ending in p4321_1, then p4321_2. The "p" is needed because a part of a bus
    // name may not begin with a digit.
    static std::atomic<int> n{0};
    return QStringLiteral("it.orvano.Prova.p%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

// Runs the event loop until the condition holds or the time runs out.
// A server left behind by a test that crashed would outlive the test; it ends with it.
void finisceColTest(QProcess &p)
{
    // Runs in the child before the server program replaces it, so it has to be set before start().
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

template <class F>
bool attendi(F &&condizione, int ms)
{
    QDeadlineTimer scadenza(ms);
    // The condition is tested before the deadline, so one that already holds succeeds even with ms
    // at 0.
    while (!condizione()) {
        if (scadenza.hasExpired())
            return false;
        // processEvents returns at once when nothing is pending; the short inner loop then sleeps
        // about 5 ms, so the wait does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
}  // namespace

bool ServerMenuDiProva::busDisponibile() { return QDBusConnection::sessionBus().isConnected(); }

QString ServerMenuDiProva::eseguibile()
{
#ifdef ORV_MENUSERVER
    return QStringLiteral(ORV_MENUSERVER);
#else
    return QStringLiteral(ORV_BINARY_DIR "/tools/menuserver/menuserver");
#endif
}

ServerMenuDiProva::ServerMenuDiProva(const QString &testoIni, const QStringList &argomentiExtra)
    : m_servizio(nuovoServizio())
{
    const QString ini = m_dir.filePath(QStringLiteral("menu.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly)) {
        m_errore = QStringLiteral("impossibile scrivere %1").arg(ini);
        return;
    }
    f.write(testoIni.toUtf8());
    // Closing writes out the buffered text, so the server finds the whole ini file when it starts.
    f.close();

    m_proc = std::make_unique<QProcess>();
    m_proc->setProgram(eseguibile());
    m_proc->setArguments(QStringList{QStringLiteral("--ini"), ini, QStringLiteral("--name"), m_servizio} +
                         argomentiExtra);
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    finisceColTest(*m_proc);
    m_proc->start();
    if (!m_proc->waitForStarted(10000)) {
        m_errore = m_proc->errorString();
        return;
    }
    m_pronto = attendiRiga(QStringLiteral("Menu in ascolto su"), 10000);
    if (!m_pronto)
        m_errore = QStringLiteral("il server non è partito: %1").arg(righe().join(QLatin1Char('\n')));
}

ServerMenuDiProva::~ServerMenuDiProva() { termina(); }

QStringList ServerMenuDiProva::righe()
{
    // readAll empties the process's buffer, so the text is kept in m_uscita and split again on
    // each call. That lets attendiRiga find lines printed before it was called.
    if (m_proc)
        m_uscita += QString::fromUtf8(m_proc->readAll());
    return m_uscita.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ServerMenuDiProva::attendiRiga(const QString &frammento, int ms)
{
    return attendi(
        [&] {
            for (const QString &r : righe())
                if (r.contains(frammento))
                    return true;
            return false;
        },
        ms);
}

void ServerMenuDiProva::termina()
{
    // Makes a second call, or the destructor after an explicit termina, do nothing.
    if (!m_proc || m_proc->state() == QProcess::NotRunning)
        return;
    m_proc->terminate();
    if (!m_proc->waitForFinished(5000)) {
        m_proc->kill();
        m_proc->waitForFinished(5000);
    }
    // Collects what the server printed while ending, so later calls of righe include it.
    righe();
}

ServerMenuDiProva::Esito ServerMenuDiProva::invia(const QStringList &argomenti, int ms)
{
    QProcess p;
    p.setProgram(eseguibile());
    p.setArguments(QStringList{QStringLiteral("--name"), m_servizio} + argomenti);
    finisceColTest(p);
    p.start();
    Esito e;
    if (!p.waitForStarted(10000)) {
        e.err = p.errorString();
        return e;
    }
    // waitForFinished would block this thread, and a program living here could not answer the
    // command the sender is waiting on.
    if (!attendi([&] { return p.state() == QProcess::NotRunning; }, ms)) {
        p.kill();
        p.waitForFinished(5000);
        e.err = QStringLiteral("menuserver --send non ha finito in tempo");
        return e;
    }
    // A crash gives -1, as do a failed start and a timeout; in those last two err holds the
    // reason.
    e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    e.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return e;
}
