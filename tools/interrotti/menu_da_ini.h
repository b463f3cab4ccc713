// The menu as the stand-in menu server's ini file describes it, answered in process: the
// company parameters, the user, the date and the personal settings, for a tool that runs the
// program's engines without the program and its menu.
#pragma once

#include "menuserver/stato_menu.h"
#include "platform/menu/menu_client.h"

class MenuDaIni : public MenuClient {
public:
    explicit MenuDaIni(StatoMenu stato) : m_stato(std::move(stato)) {}
    const StatoMenu &stato() const { return m_stato; }

    void Registra(const QString &, const QString &, const QString &) override {}
    void Deregistra() override {}
    QString MsgMenu(const QString &, const QString &, const DatoMenu &) override { return {}; }
    DatiLancioMenu DatiLancio() override { return m_stato.datiLancio(); }
    QString FileIni() override { return m_stato.fileIni(); }
    VbDate DataMenu() override { return m_stato.dataMenu(); }
    QString NomeProgramma() override { return m_stato.nomeProgramma(); }
    QString Utente() override { return m_stato.utente(); }
    Variant LeggiParam(const QString &chiave, const Variant &predefinito) override;
    void AttivaKey(const QString &) override {}
    void LanciaPrg(const QString &, const QString &, const QString &) override {}
    void MostraMenu(const QString &) override {}
    void ChiudiKey(const QString &) override {}
    void PassaAFrm(const QString &, const QString &, const QString &) override {}
    void impostaGestoreComandi(GestoreComandi) override {}

private:
    StatoMenu m_stato;
};
