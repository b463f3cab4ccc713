// The commitments a load posted against the program's own recompute of them from the open order
// rows: the committed quantities and values of ArticoliProg read before the recompute and after
// it must be the same.
#pragma once

#include <QStringList>

#include "maintenance/ricalc_ordinato.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"

// One line per progressive row that holds a commitment: its key and its figures, rounded to the
// amounts' four decimals.
inline QStringList ImpegniArticoliProg(const QString &conn)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(),
                                QStringLiteral("SELECT Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                                               "ValImpCliLire, ValImpCli FROM ArticoliProg ORDER BY Anno, Magazzino, "
                                               "Articolo, Livello1, Livello2"),
                                false, int32_t(TipoRs::SolaLettura));
    QStringList righe;
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        QStringList cifre;
        bool qualcosa = false;
        for (const char *c : {"QtaImpCli", "ValImpCliLire", "ValImpCli"}) {
            const double v = UtilLib.ValDbl(rs.LeggiCampo(k, QLatin1String(c)));
            qualcosa = qualcosa || v != 0;
            cifre << QString::number(v, 'f', 4);
        }
        if (!qualcosa)
            continue;
        QStringList chiave;
        for (const char *c : {"Anno", "Magazzino", "Articolo", "Livello1", "Livello2"})
            chiave << rs.LeggiCampo(k, QLatin1String(c)).text();
        righe << chiave.join(QLatin1Char('|')) + QStringLiteral(" = ") + cifre.join(QLatin1Char('|'));
    }
    return righe;
}

// The commitments as posted, then as the recompute of the working year gives them (every
// warehouse); the caller compares the two. The recompute's error, if any, shows as its number.
struct ImpegniConfrontati {
    QStringList postati, ricalcolati;
    long esito = 0;
};
inline ImpegniConfrontati ConfrontaConRicalcolo(const QString &conn, int16_t annoCorr)
{
    ImpegniConfrontati r;
    r.postati = ImpegniArticoliProg(conn);
    AvanzElab avanz;
    RicalcoloOrdinato ricalcolo(gemelloRicalcolo(false), annoCorr, QString());
    r.esito = ricalcolo.Esegui(avanz);
    r.ricalcolati = ImpegniArticoliProg(conn);
    return r;
}
