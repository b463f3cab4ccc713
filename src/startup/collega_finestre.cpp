/*
 * Connects the window framework to the program's ini reader, personal settings and menu messages;
 * CollegaFrameworkFinestre must run before a window relies on these hooks.
 */
#include "startup/collega_finestre.h"

#include "common/frm_provvisorio.h"
#include "platform/menu/menu_client.h"
#include "startup/ini_db.h"

void CollegaFrameworkFinestre()
{
    gProvLeggiIni = [](const QString &sezione, const QString &chiave, const QString &predefinito) {
        // LeggiIni answers through its last argument, while the hook must return the text.
        QString valore;
        ::LeggiIni(sezione, chiave, predefinito, valore);
        return valore;
    };
    gProvLeggiPersonal = LeggiPersonalPerFinestre;
    gProvMsgMenu = [](const QString &messaggio, const QString &area, const Variant &dati) {
        return menuClient().MsgMenu(messaggio, area, DatoMenu(dati));
    };
}
