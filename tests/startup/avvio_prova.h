// A program started the way the menu starts it, inside the test process: the stand-in menu
// server runs as a separate process on the session bus, the suite's ini files and the company
// and common databases lie in a temporary folder, and message windows are answered from a
// script. The ini texts may be changed before avvia(); "@DIR@" stands for the folder.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "support/scripted_messages.h"
#include "support/server_menu_prova.h"

class AvvioProva {
public:
    AvvioProva();
    ~AvvioProva();

    QString cartella() const { return m_dir.path(); }
    QString percorso(const QString &nome) const { return m_dir.filePath(nome); }
    void scrivi(const QString &nome, const QString &testo) const;

    QString iniInstallazione;  // OrvanoInst.ini
    QString iniSuite;          // orvano.ini
    QString iniDitta;          // ditta.ini
    QString iniMenu;           // the stand-in menu's ini
    QString rigaComando = QStringLiteral("/M:MENU01 /P:\"ORV01 ORDVEN\" /F:frmCaricOrd");
    bool conMenu = true;       // false: no menu server runs

    // Writes the files, starts the menu server and runs the start-up. False when the menu server
    // could not be started (the test is then skipped by the caller).
    bool avvia();
    // Runs the event loop until the orderly close has ended the program; false on time-out.
    bool attendiFine(int ms = 5000);
    bool programmaFinito() const { return m_finito; }

    ServerMenuDiProva *server() { return m_server.get(); }
    ScriptedMessages messaggi;

    // Runs the event loop until the condition holds; false on time-out.
    static bool attendi(const std::function<bool()> &condizione, int ms = 5000);

private:
    QString sostituisci(const QString &testo) const;
    void azzera();

    QTemporaryDir m_dir;
    std::unique_ptr<ServerMenuDiProva> m_server;
    bool m_finito = false;
};
