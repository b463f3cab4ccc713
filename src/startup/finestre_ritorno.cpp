// What happens when a work window closes: control goes back to the program that launched it,
// or the menu comes forward, and the program closes.
#include <QString>

#include "platform/menu/menu_client.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "startup/chiusura.h"
#include "startup/finestre_lavoro.h"
#include "programma/globals.h"

void TornaAlChiamante(FrmLavoro &finestra, bool pbRitorna)
{
    if (pbRitorna && !gbInChiusura) {
        if (UtilLib.ValVuoto(Variant(finestra.osKeyLancia)))
            TornaAlMenu();
        else
            PassaMenu(finestra.osKeyLancia, finestra.osKeySecLancia, finestra.osParamLancia);
    }
    // While a pass of the menu's "fine" is unloading the windows the flag must hold for all of
    // them, or the second window closed in that pass would hand control back.
    if (!passoChiusuraInCorso())
        gbInChiusura = false;
    ChiudiProgramma(0);

    ErroriIgnorati err;
    err([&finestra] {
        const QString chiave = finestra.osKeySec;
        if (!chiave.isEmpty())
            menuClient().ChiudiKey(chiave);
    });
    err.clear();
}

void PassaMenu(const QString &osKeyLancia, const QString &osKeySecLancia, const QString &osParamLancia)
{
    menuClient().LanciaPrg(osKeyLancia, osKeySecLancia, osParamLancia);
}

void TornaAlMenu() { AttivaMenu(); }

void AttivaMenu()
{
    try {
        menuClient().MostraMenu(QStringLiteral("Tutti"));
    } catch (const VbError &) {
        MsgBox(QStringLiteral("Il menu non è più disponibile"), MsgBoxStile::Ok);
        return;
    }
    // The menu brings its own window forward when asked to show itself; its process
    // identifier is read as the menu expects, but a desktop here offers no call that raises
    // another process's window by it.
    ErroriIgnorati err;
    err([] { menuClient().LeggiParam(QStringLiteral("MenuProcId"), Variant(QString())); });
    err.clear();
}
