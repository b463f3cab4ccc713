// Before a counter-sale run of quotes, now and then (a die of its own), the quote type has lost
// its counter-sale causal and the user runs first: that run must be refused with the reason and
// leave every table as it was (no lock, no saved parameter, no movement). The causal is then put
// back and the step's run goes on as drawn. Drawn only while the user has nothing of an earlier
// run left, whose refusal would come first.
#pragma once

#include "scenario_casuale.h"
#include "support/interruzioni.h"
#include "support/scripted_messages.h"

namespace scenario_casuale {

inline const char *const kSenzaCausaleCorrisp =
    "Nel tipo documento PV manca la causale di magazzino per evasione a corrispettivo";

// The refused run and what broke; `lancia` runs the user's counter-sale run of the quotes.
inline QStringList RunSenzaCausale(const QString &c, uint32_t seme, int passo, const FamGen &f, bool corrisp,
                                   bool soloASaldo, const QString &utente, ScriptedMessages &msg,
                                   const std::function<void()> &lancia, QSet<QString> &raggiunte)
{
    Dado d(seme * 2654435761u + uint32_t(passo) * 40503u + 0x7f4a7c15u);
    const bool estratto = d.su(30);
    if (!Con(estratto, "corrispettivi_senza_causale") || &f != &kPreventivi || !corrisp || soloASaldo)
        return {};
    const QString u = UtilLib.SqlVal(Variant(utente), 8);
    if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Utente = %1").arg(u)) +
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM DocDaElab WHERE Utente = %1").arg(u)) +
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM AppoggioTemp WHERE Utente = %1").arg(u)) >
        0)
        return {};
    Esegui(c, QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = NULL WHERE FattDocumento = 'PV'"));
    const QStringList prima = FotoTabelle(c);
    const QStringList testiPrima = msg.tuttiITesti();
    const size_t mostratiPrima = msg.mostrati().size();
    lancia();
    const QStringList testi = msg.tuttiITesti().mid(testiPrima.size());
    // The refusal's messages are this side run's alone: the step's oracles read the step's run.
    msg.dimenticaDopo(int(testiPrima.size()), mostratiPrima);
    QStringList rotti;
    if (!testi.contains(QLatin1String(kSenzaCausaleCorrisp)))
        rotti << QStringLiteral("run a corrispettivi senza causale non rifiutato col motivo: ") +
                     testi.join(QStringLiteral(" / "));
    if (const QStringList diverse = RigheDiverse(FotoTabelle(c), prima); !diverse.isEmpty())
        rotti << QStringLiteral("run a corrispettivi senza causale ha scritto: ") +
                     diverse.mid(0, 12).join(QStringLiteral("; "));
    Esegui(c, QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'PV'"));
    raggiunte.insert(QStringLiteral("run a corrispettivi senza causale"));
    return rotti;
}

}  // namespace scenario_casuale
