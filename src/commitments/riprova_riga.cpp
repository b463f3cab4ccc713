#include "commitments/riprova_riga.h"

#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "startup/avanz_elab.h"
#include "startup/transazioni.h"

namespace {

void mostraTentativo(const RiprovaRiga &r, const QString &testo, int contatore)
{
    if (r.avanz)
        r.avanz->ImpostaTesto(r.etichetta + QLatin1Char('\n') + testo + QString::number(contatore));
}

}  // namespace

long EseguiRigaConRiprova(const std::vector<std::function<void()>> &passi, const RiprovaRiga &r)
{
    // The caller's transaction, if it holds one: the row's own is then a savepoint in it.
    const int livello = LivelloTrans();
    int contatore = 1;
    size_t passo = 0;
    while (passo < passi.size()) {
        try {
            for (; passo < passi.size(); ++passo)
                passi[passo]();
            return 0;
        } catch (const VbError &e) {
            // Only what the row opened is rolled back: when its begin is what failed, a
            // rollback would take the caller's transaction instead.
            if (LivelloTrans() > livello) {
                ErroriIgnorati ignora;
                ignora([] { AnnullaTrans(); });
            }
            const long numero = UtilLib.NumErrore(e.numero());
            if (livello > 0 && (numero != ErrNum::RowChanged || contatore >= 10)) {
                // Inside the caller's transaction a row may be read again when another user
                // changed it (whose work is committed by then), but never wait on: a locked row
                // means a wait that timed out or a deadlock the server broke, and the rows the
                // caller's transaction already holds may be what the other user waits for. Nor
                // may a question be asked while they are held, nor a step run past a failure
                // (it would commit the caller's work with the row's). The row stops with its
                // error, which the policy is told of, and the caller rolls back and decides.
                if (r.altroErrore)
                    r.altroErrore(e);
                return numero;
            }
            const bool bloccati = numero == ErrNum::RowLocked;
            if (bloccati || numero == ErrNum::RowChanged) {
                const QString testo = bloccati ? QStringLiteral("Dati bloccati tentativo n. ")
                                               : QStringLiteral("Dati modificati tentativo n. ");
                if (contatore < 10) {
                    ++contatore;
                    mostraTentativo(r, testo, bloccati || r.modificatiDopoIncremento ? contatore : contatore - 1);
                    passo = 0;
                    continue;
                }
                const QString domanda = bloccati ? QStringLiteral("Dati in uso da altri: RIPROVARE")
                                                 : QStringLiteral("Dati modificati da altri: RIPROVARE");
                const int risposta =
                    MsgBox(domanda + QStringLiteral("\r\n") +
                               QStringLiteral("(In caso contrario i dati delle sintesi movimenti potrebbero non essere giusti)"),
                           MsgBoxStile::Domanda | MsgBoxStile::SiNo);
                if (risposta == MsgBoxRisposta::Si) {
                    contatore = 1;
                    mostraTentativo(r, testo, contatore);
                    passo = 0;
                } else {
                    ++passo;
                }
                continue;
            }
            if (r.altroErrore && r.altroErrore(e))
                return numero;
            ++passo;
        }
    }
    return 0;
}
