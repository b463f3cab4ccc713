/*
 * Carries out menu commands on the program's windows. Closing, counting, lookup and opening by
 * name go straight to the shared functions, while the other methods find their window first and
 * raise a VbError if they cannot use it.
 */
#include "startup/finestre_comandi.h"

#include <QApplication>

#include "common/frm_lavoro.h"
#include "common/frm_standard.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/ui/finestre.h"
#include "startup/chiusura.h"
#include "startup/finestre_lavoro.h"
#include "programma/globals.h"

// Without the leading :: the method would call itself endlessly.
bool ServiziFinestre::ChiudiTutteFrm() { return ::ChiudiTutteFrm(); }

int ServiziFinestre::NumeroFinestreCaricate() { return Finestre::conta(); }

bool ServiziFinestre::FrmCaricata(const QString &nome) { return ::FrmCaricata(nome); }

void ServiziFinestre::ApriFrmDaNome(const QString &richiesta, bool pbModoLancio, const QString &osKeySec,
                                    const QString &osKeyLancia, const QString &osKeySecLancia,
                                    const QString &osParamLancia)
{
    ::ApriFrmDaNome(richiesta, pbModoLancio, osKeySec, osKeyLancia, osKeySecLancia, osParamLancia);
}

void ServiziFinestre::AggiornaFrmAiuto()
{
    // A lookup window that is absent or hidden needs no refresh, so this is no error.
    if (!gfrmAiuto || !gfrmAiuto->isVisible())
        return;
    auto *aiuto = qobject_cast<FrmAiuto *>(gfrmAiuto.data());
    if (!aiuto)
        throw VbError(438, QStringLiteral("Proprietà o metodo non supportati dall'oggetto"));
    aiuto->ButtonComando(QStringLiteral("Aggiorna"));
}

void ServiziFinestre::FocusFinestraAttiva()
{
    QWidget *attiva = QApplication::activeWindow();
    if (!attiva)
        throw VbError(91, QStringLiteral("Variabile oggetto non impostata"));
    attiva->activateWindow();
    attiva->setFocus();
}

void ServiziFinestre::PassaA(int posizione)
{
    // A position out of range gives null, which the cast keeps, so it ends in the same error 438
    // as a window that is not a FrmLavoro.
    auto *lavoro = qobject_cast<FrmLavoro *>(Finestre::caricate().value(posizione));
    if (!lavoro)
        throw VbError(438, QStringLiteral("Proprietà o metodo non supportati dall'oggetto"));
    lavoro->PassaA();
}

ServiziFinestre &serviziFinestre()
{
    static ServiziFinestre s;
    return s;
}
