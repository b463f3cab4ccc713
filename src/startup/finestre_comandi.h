// What the menu's commands do to the program's windows: the closing pass of "fine", the loaded
// windows that "fine", "ritornoa" and "preppassaa" look at, the opening by name of "attiva",
// "passaa" and "ritornoa", and the lookup window's refresh.
#pragma once

#include "startup/menu_comandi.h"

class ServiziFinestre : public ServiziComandiMenu {
public:
    bool ChiudiTutteFrm() override;
    int NumeroFinestreCaricate() override;
    bool FrmCaricata(const QString &nome) override;
    void ApriFrmDaNome(const QString &richiesta, bool pbModoLancio, const QString &osKeySec,
                       const QString &osKeyLancia, const QString &osKeySecLancia,
                       const QString &osParamLancia) override;
    void AggiornaFrmAiuto() override;
    void FocusFinestraAttiva() override;
    void PassaA(int posizione) override;
};

// The program's one instance, handed to scMenuComandiClie at start-up.
ServiziFinestre &serviziFinestre();
