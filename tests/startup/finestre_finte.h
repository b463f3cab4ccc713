// A test double of what the menu's commands need of the work windows and the close: it records
// every call and does what the test sets.
#pragma once

#include <QStringList>
#include <functional>

#include "programma/globals.h"
#include "startup/menu_comandi.h"

class FinestreFinte : public ServiziComandiMenu {
public:
    QStringList chiamate;
    QStringList caricate{QStringLiteral("frmPrincipale")};  // loaded windows, in order
    // What a closing pass leaves loaded (by default it closes everything).
    std::function<void(FinestreFinte &)> allaChiusura = [](FinestreFinte &f) { f.caricate.clear(); };
    bool inChiusuraDuranteIlPasso = false;  // gbInChiusura seen by the closing pass
    QStringList senzaPassaA;                // windows whose PassaA raises
    bool aiutoFallisce = false;

    bool ChiudiTutteFrm() override
    {
        chiamate << QStringLiteral("ChiudiTutteFrm");
        inChiusuraDuranteIlPasso = gbInChiusura;
        allaChiusura(*this);
        return caricate.isEmpty();
    }
    int NumeroFinestreCaricate() override { return static_cast<int>(caricate.size()); }
    bool FrmCaricata(const QString &nome) override
    {
        for (const QString &c : caricate)
            if (c.compare(nome, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    void ApriFrmDaNome(const QString &richiesta, bool pbModoLancio, const QString &osKeySec, const QString &osKeyLancia,
                       const QString &osKeySecLancia, const QString &osParamLancia) override
    {
        chiamate << QStringLiteral("ApriFrmDaNome(%1|%2|%3|%4|%5|%6)")
                        .arg(richiesta, pbModoLancio ? QStringLiteral("True") : QStringLiteral("False"), osKeySec,
                             osKeyLancia, osKeySecLancia, osParamLancia);
    }
    void AggiornaFrmAiuto() override
    {
        chiamate << QStringLiteral("AggiornaFrmAiuto");
        if (aiutoFallisce)
            throw VbError(91, QStringLiteral("Object variable not set"));
    }
    void FocusFinestraAttiva() override { chiamate << QStringLiteral("FocusFinestraAttiva"); }
    void PassaA(int posizione) override
    {
        const QString nome = caricate.value(posizione);
        chiamate << QStringLiteral("PassaA(%1)").arg(nome);
        if (senzaPassaA.contains(nome))
            throw VbError(438, QStringLiteral("Object doesn't support this property or method"));
    }
};
