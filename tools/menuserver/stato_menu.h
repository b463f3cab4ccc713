// What the stand-in menu knows, read from its ini file: the menu's own values, the company
// parameters, each user's personal settings, the answers to Ctrl keys, and how to launch the
// program with its launch data. The format is described in the README.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/inifile.h"
#include "platform/menu/menu_client.h"
#include "platform/variant.h"

class StatoMenu {
public:
    // An empty menu: every parameter unset, the user from the environment, today's date.
    StatoMenu();
    // Reads the ini file; a missing file raises 53.
    static StatoMenu daFile(const QString &percorso);
    // Reads ini text (tests, and daFile).
    static StatoMenu daTesto(const QString &testo);

    // A value of the ini file, sections and keys compared without regard to case; none when
    // the key is not there (a key with an empty value is there).
    std::optional<QString> valore(const QString &sezione, const QString &chiave) const;

    QString idMenu() const;
    QString utente() const;
    QString nomeProgramma() const;
    QString fileIni() const;
    VbDate dataMenu() const;

    // Answer of LeggiParam: a personal setting "Personal.<section>.§<key>" of the current user
    // ("§ç~$!^" when not stored), else a company parameter or plain key of [Parametri]
    // ("VersMenu" and "MenuProcId" have answers of their own when the file has none), else none.
    std::optional<QString> parametro(const QString &chiave) const;
    QString tastoCtrl(const QString &codice) const;

    DatiLancioMenu datiLancio() const;
    // The program to launch and its arguments (switches "M", "P", "F", "I").
    QString programma() const;
    QStringList argomentiLancio() const;

private:
    IniFile m_ini;
};
