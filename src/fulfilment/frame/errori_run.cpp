/*
 * Keeps a run's error text within bounds and shows it, with a second attempt when showing it
 * fails.
 */
#include "fulfilment/frame/errori_run.h"

#include "platform/errors.h"
#include "platform/utillib.h"

void AccodaErroreRun(QString &psErrori, int16_t &piNumErrori, long plNumero, const QString &psTesto,
                     const QString &psPasso, const QString &psFinale)
{
    if (piNumErrori < 30)
        psErrori += QStringLiteral("Errore n°") + QString::number(UtilLib.NumErrore(plNumero)) + QStringLiteral(" : ") +
                    psTesto + QStringLiteral(" in ") + psPasso + psFinale + QStringLiteral("\r\n");
    else if (piNumErrori == 30)
        psErrori += QStringLiteral("..............");
    // The counter stops at 32767: wrapped round to a negative number it would be below 30 again,
    // and full entries would follow the row of dots.
    if (piNumErrori < INT16_MAX)
        ++piNumErrori;
}

void MostraErroriRun(const std::function<void()> &mostra, const std::function<void(const VbError &)> &aggiungi)
{
    try {
        mostra();
        return;
    } catch (const VbError &e) {
        aggiungi(e);
    }
    // A failed wait is raised once: the list that tells it is shown.
    try {
        mostra();
    } catch (const VbError &) {
    }
}
