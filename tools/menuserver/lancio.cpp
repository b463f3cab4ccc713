/*
 * Starts the program named in the StatoMenu as a child process and waits up to ten seconds for it
 * to be running. The caller gets a process that has started, owned by parent, or a VbError.
 */
#include "menuserver/lancio.h"

#include <QProcessEnvironment>

#include "platform/menu/protocollo.h"

QProcess *lanciaProgramma(const StatoMenu &stato, const QString &servizio, QObject *parent)
{
    const QString programma = stato.programma();
    if (programma.isEmpty())
        throw VbError(ErrNum::FileNotFound, QStringLiteral("Il file del menu non indica il programma da lanciare"),
                      QStringLiteral("menuserver"));
    auto *p = new QProcess(parent);
    p->setProgram(programma);
    p->setArguments(stato.argomentiLancio());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(MenuDBus::VariabileServizio), servizio);
    p->setProcessEnvironment(env);
    p->start();
    if (!p->waitForStarted(10000)) {
        // The text is copied first because p is deleted before the error is raised.
        const QString perche = p->errorString();
        delete p;
        throw VbError(75, QStringLiteral("Impossibile lanciare %1: %2").arg(programma, perche),
                      QStringLiteral("menuserver"));
    }
    return p;
}
