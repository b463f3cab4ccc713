/*
 * Runs a row's steps between begin and commit, and starts them again from the beginning after a
 * lock or a concurrent change. Every failure is rolled back first and only then sorted into retry,
 * question or error display, so the user is never asked while the row's transaction is held.
 * Because the steps may run many times, they must not rely on values left by a failed attempt.
 */
#include "movements/riga_transazione.h"

#include "movements/posta_riga.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "startup/transazioni.h"

bool RigaInTransazione::esegui(const std::function<void()> &passi,
                               const std::function<void(const VbError &)> &mostraErrore) const
{
    int tentativo = tentativoIniziale;
    for (;;) {
        long numero = 0;
        VbError errore(0, QString());
        try {
            IniziaTrans();
            passi();
            ConfermaTrans();
            MostraAvvisiListino();
            return true;
        } catch (const VbError &e) {
            errore = e;
        } catch (const std::exception &e) {
            errore = VbError(440, QString::fromUtf8(e.what()));
        }
        ErroriIgnorati err;
        err([] { AnnullaTrans(); });
        MostraAvvisiListino();
        numero = UtilLib.NumErrore(errore.numero());
        if (numero != ErrNum::RowLocked && numero != ErrNum::RowChanged) {
            mostraErrore(VbError(numero, errore.descrizione(), errore.origine()));
            return false;
        }
        const bool bloccati = numero == ErrNum::RowLocked;
        const QString riga = bloccati ? QStringLiteral("Dati bloccati tentativo n. ") : QStringLiteral("Dati modificati tentativo n. ");
        // Starting from 1, failures at counts 1 to 9 retry and the tenth asks the user.
        if (tentativo < 10) {
            ++tentativo;
            // After a first failure from 1, a locked row shows 2; a changed row shows 1 when
            // modificatiDopoIncremento is false.
            avanz.ImpostaTesto(testo + QStringLiteral("\r\n") + riga
                               + QString::number(bloccati || modificatiDopoIncremento ? tentativo : tentativo - 1));
            continue;
        }
        const QString domanda = (bloccati ? QStringLiteral("Dati in uso da altri: RIPROVARE")
                                          : QStringLiteral("Dati modificati da altri: RIPROVARE"))
                                + QStringLiteral("\r\n")
                                + QStringLiteral("(In caso contrario i dati delle sintesi movimenti potrebbero non essere giusti)");
        if (MsgBox(domanda, MsgBoxStile::SiNo + MsgBoxStile::Domanda) != MsgBoxRisposta::Si)
            return false;
        // A yes grants ten more tries, whatever the initial count was.
        tentativo = 1;
        avanz.ImpostaTesto(testo + QStringLiteral("\r\n") + riga + QStringLiteral("1"));
    }
}
