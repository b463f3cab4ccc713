// The commitments a load posted (or the quantities ordered from suppliers that a purchase run
// left) against the program's own recompute of them from the open order rows: the quantities
// and values of ArticoliProg read before the recompute and after it must be the same.
#pragma once

#include <QStringList>

#include "maintenance/ricalc_ordinato.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"

// One line per progressive row that holds a commitment (fornitori: a quantity ordered from
// suppliers): its key and its figures, rounded to the amounts' four decimals.
inline QStringList ImpegniArticoliProg(const QString &conn, bool fornitori = false)
{
    const GemelloRicalcolo &g = gemelloRicalcolo(fornitori);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(),
                                QStringLiteral("SELECT Anno, Magazzino, Articolo, Livello1, Livello2, ") + g.colQta +
                                    QStringLiteral(", ") + g.colValLire + QStringLiteral(", ") + g.colVal +
                                    QStringLiteral(" FROM ArticoliProg ORDER BY Anno, Magazzino, Articolo, Livello1, "
                                                   "Livello2"),
                                false, int32_t(TipoRs::SolaLettura));
    QStringList righe;
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        QStringList cifre;
        bool qualcosa = false;
        for (const QString &c : {g.colQta, g.colValLire, g.colVal}) {
            const double v = UtilLib.ValDbl(rs.LeggiCampo(k, c));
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
inline ImpegniConfrontati ConfrontaConRicalcolo(const QString &conn, int16_t annoCorr, bool fornitori = false)
{
    ImpegniConfrontati r;
    r.postati = ImpegniArticoliProg(conn, fornitori);
    AvanzElab avanz;
    RicalcoloOrdinato ricalcolo(gemelloRicalcolo(fornitori), annoCorr, QString());
    r.esito = ricalcolo.Esegui(avanz);
    r.ricalcolati = ImpegniArticoliProg(conn, fornitori);
    return r;
}
