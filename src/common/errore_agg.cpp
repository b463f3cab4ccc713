#include "common/errore_agg.h"

#include <cstdio>

#include "platform/utillib.h"
#include "programma/globals.h"

void DisplayErrAgg::mostra(const DatiErrAgg &dati) const
{
    if (m_gestore) {
        m_gestore(dati);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(dati.titolo), qPrintable(dati.messaggio));
}

QString ImportoErrAgg(const Variant &valore) { return UtilLib.FormattaVal(valore, QStringLiteral("#,###.^^^^^^")); }

QString QtaErrAgg(const Variant &valore)
{
    return UtilLib.CreaMaschera(valore, giNumDecQta, QStringLiteral("#,##0"), QStringLiteral("^"));
}
