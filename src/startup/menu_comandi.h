// The program's end of the menu link: scMenuComandiClie holds the menu client and receives the
// menu's commands ("fine", "esiste", "ritornoa", "attiva", "preppassaa", "passaa",
// "keyprgprim", "keyprgsec", "paramprgclie", "comandoprgclie", "FEInvio", "FEAttesa"), which
// it dispatches and answers through the command's by-reference result.
//
// What the commands do to the windows and the close belongs to the work windows and the
// orderly close; they reach it through ServiziComandiMenu.
#pragma once

#include <QString>
#include <memory>

#include "platform/menu/menu_client.h"

// What the menu's commands need of the work windows and of the orderly close.
class ServiziComandiMenu {
public:
    virtual ~ServiziComandiMenu() = default;
    // ChiudiTutteFrm: one closing pass over every window, without waiting for busy ones.
    virtual bool ChiudiTutteFrm() = 0;
    // Number of windows the program has loaded (the hidden main window included).
    virtual int NumeroFinestreCaricate() = 0;
    // FrmCaricata: whether a loaded window bears the name (compared without regard to case).
    virtual bool FrmCaricata(const QString &nome) = 0;
    virtual void ApriFrmDaNome(const QString &richiesta, bool pbModoLancio, const QString &osKeySec,
                               const QString &osKeyLancia, const QString &osKeySecLancia,
                               const QString &osParamLancia) = 0;
    // When the lookup window is visible: its ButtonComando("Aggiorna").
    virtual void AggiornaFrmAiuto() = 0;
    // Gives the focus to the active window.
    virtual void FocusFinestraAttiva() = 0;
    // Calls PassaA of the loaded window at the position (0 .. NumeroFinestreCaricate() - 1);
    // raises when that window has no PassaA.
    virtual void PassaA(int posizione) = 0;
};

class scMenuComandiClie {
public:
    // Creates the menu client on the session bus (429 when the menu server is not running).
    explicit scMenuComandiClie(ServiziComandiMenu *servizi);
    // Holds the given client (an in-process menu, in tests).
    scMenuComandiClie(std::unique_ptr<MenuClient> client, ServiziComandiMenu *servizi);
    ~scMenuComandiClie();
    scMenuComandiClie(const scMenuComandiClie &) = delete;
    scMenuComandiClie &operator=(const scMenuComandiClie &) = delete;

    MenuClient &ogMenuClient() { return *mgMenuClient; }

    // Runs one command of the menu; its answer goes into pvRitComando.
    void EseguiComando(const QString &psIdMenu, const QString &psKeySec, const QString &psCom,
                       const DatoMenu &pvParam, Variant &pvRitComando);

    // True while a command is running (the object must then outlive the command).
    bool inComando() const { return m_profondita > 0; }

private:
    void collega();
    void EseguiComandoMenu(const QString &psIdMenu, const QString &psKeySec, const QString &psCom,
                           const DatoMenu &pvParam, Variant &pvRitComando);

    std::unique_ptr<MenuClient> mgMenuClient;
    ServiziComandiMenu *m_servizi;
    int m_profondita = 0;
};

// The one instance, created at start-up.
extern std::unique_ptr<scMenuComandiClie> goMenuComandi;

// Releases goMenuComandi and clears the program-wide menu client when it was this one's.
// Called from inside a command (the close that "fine" starts), the object goes once the
// command has returned.
void RilasciaMenuComandi();
