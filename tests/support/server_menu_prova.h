// Runs the stand-in menu server (tools/menuserver) as a separate process on the session bus,
// under a well-known name of its own so that tests running side by side do not meet, and runs
// "menuserver --send" while this process keeps answering the menu's commands.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ServerMenuDiProva {
public:
    // Starts the server on the ini text (plus extra arguments) and waits until it listens.
    explicit ServerMenuDiProva(const QString &testoIni, const QStringList &argomentiExtra = {});
    ~ServerMenuDiProva();

    // Whether the tests have a session bus at all (they skip without one).
    static bool busDisponibile();
    static QString eseguibile();

    bool pronto() const { return m_pronto; }
    QString errore() const { return m_errore; }
    const QString &servizio() const { return m_servizio; }
    QString cartella() const { return m_dir.path(); }

    // What the server printed so far, one entry per line.
    QStringList righe();
    // Waits (running the event loop) until a printed line contains the text.
    bool attendiRiga(const QString &frammento, int ms = 5000);
    // Ends the server process.
    void termina();

    struct Esito {
        int codice = -1;
        QString out;
        QString err;
    };
    // Runs "menuserver --name <this server> <argomenti>" and waits for it with the event loop
    // running, so that a program in this process can answer the command.
    Esito invia(const QStringList &argomenti, int ms = 15000);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_proc;
    QString m_servizio;
    QString m_uscita;
    QString m_errore;
    bool m_pronto = false;
};
