/*
 * Runs each user's work in a forked child process, all against one database, and gathers what the
 * children report. Parent and child share no memory after the fork, so each child writes its
 * counts and anomalies to a file named by its index in a temporary directory, then leaves. The
 * parent forks the whole group before it waits for the first, then takes the children in the same
 * order. It adds up their counts and puts the user's name before each anomaly. A child that could
 * not start, ended badly or left no usable report becomes an anomaly itself.
 */
#include "support/utenti_insieme.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <iostream>

#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "programma/globals.h"
#include "support/db_prova.h"
#include "support/fork_prova.h"
#include "support/menu_finto.h"

namespace {

// The child's side: its own connection and name, the work, the report written to `file` (the
// counts on the first two lines, one anomaly a line after them). Never returns.
[[noreturn]] void figlio(const QString &nomeDb, const UtenteInsieme &u, const QString &file, int limiteSecondi)
{
    NelFiglioDopoLaFork();
    // The default action of SIGALRM ends the process, so work that hangs, on a lock for instance,
    // reaches the parent as a child ended by a signal.
    alarm(unsigned(limiteSecondi));
    RapportoUtente r;
    try {
        if (auto *menu = dynamic_cast<MenuFinto *>(menuClientAttuale()))
            menu->utente = u.nome;
        gsNomeConn = DbConn.Apri(nomeDb);
        u.lavoro(gsNomeConn, r);
    } catch (const VbError &e) {
        // `r` lives outside the try, so the counts reached before the exception are still
        // reported, and the child still exits with 0.
        r.anomalie << QStringLiteral("errore %1: %2").arg(e.numero()).arg(e.descrizione());
    } catch (const std::exception &e) {
        r.anomalie << QStringLiteral("eccezione: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&f);
        out << r.operazioni << '\n' << r.riprove << '\n';
        // The parent splits the report at line ends, so a message of several lines would otherwise
        // count as several anomalies.
        for (QString a : r.anomalie)
            out << a.replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    }
    f.close();
    // No destructor of the test's objects runs here: they belong to the parent.
    _exit(0);
}

}  // namespace

EsitoUtentiInsieme UtentiInsieme(const QString &nomeDb, const std::vector<UtenteInsieme> &utenti, int limiteSecondi)
{
    EsitoUtentiInsieme esito;
    esito.utenti = int(utenti.size());
    QTemporaryDir cartella;
    // Text still in the buffers would be copied into the children and could be printed again by
    // them.
    std::cout.flush();
    std::cerr.flush();
    std::vector<pid_t> figli;
    // The children paint (progress windows): none may count on a thread of the parent's.
    PrimaDellaFork();
    for (size_t i = 0; i < utenti.size(); ++i) {
        const QString rapporto = cartella.filePath(QString::number(i));
        const pid_t pid = fork();
        if (pid == 0)
            figlio(nomeDb, utenti[i], rapporto, limiteSecondi);
        if (pid < 0)
            esito.anomalie << QStringLiteral("%1: fork non riuscita").arg(utenti[i].nome);
        // A failed fork is pushed too, as a negative pid, so that `figli[i]` stays the child of
        // `utenti[i]`.
        figli.push_back(pid);
    }
    for (size_t i = 0; i < utenti.size(); ++i) {
        if (figli[i] < 0)
            continue;
        int stato = 0;
        const QString &chi = utenti[i].nome;
        if (waitpid(figli[i], &stato, 0) != figli[i] || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0) {
            esito.anomalie << QStringLiteral("%1: processo finito male (%2)")
                                  .arg(chi, WIFSIGNALED(stato) ? QStringLiteral("segnale %1").arg(WTERMSIG(stato))
                                                               : QString::number(WEXITSTATUS(stato)));
            continue;
        }
        QFile f(cartella.filePath(QString::number(i)));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            esito.anomalie << QStringLiteral("%1: nessun rapporto").arg(chi);
            continue;
        }
        // With empty parts skipped, a report "3\n1\n" gives exactly the two counts and no anomaly.
        QStringList righe = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (righe.size() < 2) {
            esito.anomalie << QStringLiteral("%1: rapporto incompleto").arg(chi);
            continue;
        }
        esito.operazioni += righe.takeFirst().toInt();
        esito.riprove += righe.takeFirst().toInt();
        for (const QString &r : righe)
            esito.anomalie << chi + QStringLiteral(": ") + r;
    }
    return esito;
}

void EsitoUtentiInsieme::stampa(const char *prova, Motore motore) const
{
    std::cout << "[ cifre ] " << prova << ' ' << nomeMotore(motore) << ": utenti " << utenti << ", operazioni " << operazioni
              << ", riprove " << riprove << ", anomalie " << anomalie.size() << std::endl;
    ::testing::Test::RecordProperty("utenti", utenti);
    ::testing::Test::RecordProperty("operazioni", operazioni);
    ::testing::Test::RecordProperty("riprove", riprove);
    ::testing::Test::RecordProperty("anomalie", int(anomalie.size()));
}
