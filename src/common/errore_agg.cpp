#include "common/errore_agg.h"

#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void DisplayErrAgg::mostra(const DatiErrAgg &dati) const
{
    if (m_gestore) {
        // What the window shows is told only once the work before it lasts.
        primaDiMostrare();
        m_gestore(dati);
        return;
    }
    // No window of its own: the error still reaches the user the way every other error does.
    MsgBox(dati.messaggio, MsgBoxStile::Esclamativo + MsgBoxStile::Ok, dati.titolo);
}

QString ImportoErrAgg(const Variant &valore) { return UtilLib.FormattaVal(valore, QStringLiteral("#,###.^^^^^^")); }

QString QtaErrAgg(const Variant &valore)
{
    return UtilLib.CreaMaschera(valore, giNumDecQta, QStringLiteral("#,##0"), QStringLiteral("^"));
}
