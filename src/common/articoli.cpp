// Stock sums, price-list validity chain and the promotional-price warning.
#include "common/articoli.h"

#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

const QString kA = QStringLiteral("A");

// The figures LeggiProgArt hands out all pass through here, so they are rounded to the same number
// of decimals.
double quantita(const Variant &valore)
{
    return UtilLib.Arrotonda(valore, kA, 1, -giNumDecQtaArr);
}

}  // namespace

Variant LeggiProgArt(const QString &psArticolo, int16_t piAnno, const Variant &pvMagazzino,
                     const Variant &pvLivello1, const Variant &pvLivello2, Variant *pvDisponibile,
                     Variant *pvGiacenza, Variant *pvOrdinato, const Variant &pvTipo)
{
    // An explicit kind wins over the default, and any kind other than "D" ends up as the stock on
    // hand.
    QString tipo;
    if (!pvTipo.isMissing())
        tipo = pvTipo.text();
    else
        tipo = pvDisponibile ? QStringLiteral("D") : QStringLiteral("G");

    // One query brings all five sums, so the figures derived below come from the same reading of
    // the rows.
    QString sql = QStringLiteral("Select sum(QtaIniziale) As SumQtaIniziale") + QStringLiteral(", sum(QtaCarico) As SumQtaCarico")
                  + QStringLiteral(", sum(QtaSCarico) As SumQtaSCarico") + QStringLiteral(", sum(QtaOrdFor) As SumQtaOrdFor")
                  + QStringLiteral(", sum(QtaImpCli) As SumQtaImpCli") + QStringLiteral(" from ArticoliProg")
                  + QStringLiteral(" Where Anno = ? and Articolo = ?");
    // The values bound, not written into the text: the text is the same for every article, and
    // the engine prepares it once. A value bound finds what its literal finds (an empty text, as
    // its literal Null, finds nothing).
    ParametriSql par{UtilLib.SqlPar(Variant(piAnno), 2), UtilLib.SqlPar(Variant(psArticolo), 8)};
    // Each optional condition adds its "?" and its value together: the values are matched by
    // position, so the two must stay in the same order.
    if (!pvMagazzino.isMissing() && !UtilLib.ValVuoto(pvMagazzino, 8, 1, false)) {
        sql += QStringLiteral(" and Magazzino = ?");
        par.push_back(UtilLib.SqlPar(pvMagazzino, 8));
    }
    // A level left out counts as Null: every value of that level.
    if (!pvLivello1.isNull() && !pvLivello1.isMissing()) {
        sql += QStringLiteral(" and Livello1 = ?");
        par.push_back(UtilLib.SqlPar(pvLivello1, 8));
    }
    // Unlike an empty warehouse, an empty level still adds its condition and so matches no row; to
    // sum over the levels a caller passes Null or leaves them out.
    if (!pvLivello2.isNull() && !pvLivello2.isMissing()) {
        sql += QStringLiteral(" and Livello2 = ?");
        par.push_back(UtilLib.SqlPar(pvLivello2, 8));
    }

    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sql, par, TipoRs::SolaLettura);
    // The sums of no rows read as Empty, that is 0: an article without progressives has nothing.
    const Variant iniziale = rs.LeggiCampo(k, QStringLiteral("SumQtaIniziale"));
    const Variant carico = rs.LeggiCampo(k, QStringLiteral("SumQtaCarico"));
    const Variant scarico = rs.LeggiCampo(k, QStringLiteral("SumQtaScarico"));
    const Variant ordinato = rs.LeggiCampo(k, QStringLiteral("SumQtaOrdFor"));
    const Variant impegnato = rs.LeggiCampo(k, QStringLiteral("SumQtaImpCli"));
    rs.ChiudiRs(k);

    // With 10 initial, 5 loaded, 3 unloaded, 4 ordered and 6 committed, 12 are on hand and 10
    // available. Both start from the unrounded sums, so that the rounding of one does not enter
    // the other.
    const Variant disponibile(quantita(iniziale + carico - scarico + ordinato - impegnato));
    const Variant giacenza(quantita(iniziale + carico - scarico));
    if (pvDisponibile)
        *pvDisponibile = disponibile;
    if (pvGiacenza)
        *pvGiacenza = giacenza;
    if (pvOrdinato)
        *pvOrdinato = Variant(quantita(ordinato));
    return testoUguale(tipo, QStringLiteral("D")) ? disponibile : giacenza;
}

// Relies on the rows being ordered by start date: it finds the row of the date, looks at the next
// one for the end date, returns, and then steps back to close the row before. The new price must
// already be saved, or the search does not find it.
void AggDataFineListino(const QString &psArticolo, const QString &psLivello1, const QString &psLivello2,
                        const QString &psListino, const QString &psDataInizio)
{
    // ValLivello trims the text it is given in place, so it works on copies of the constant
    // parameters.
    QString livello1 = psLivello1;
    QString livello2 = psLivello2;
    const QString sql = QStringLiteral("SELECT ArtListini.* FROM ArtListini WHERE")
                        + QStringLiteral(" Articolo = ") + UtilLib.SqlVal(Variant(psArticolo), 8)
                        + QStringLiteral(" and Livello1 = ") + UtilLib.SqlVal(Variant(ValLivello(livello1)), 8)
                        + QStringLiteral(" and Livello2 = ") + UtilLib.SqlVal(Variant(ValLivello(livello2)), 8)
                        + QStringLiteral(" and Listino = ") + UtilLib.SqlVal(Variant(psListino), 8)
                        + QStringLiteral(" order by DataInizio");
    const QString conn = gsNomeConn;
    const QString dataFine = QStringLiteral("DataFine");
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::Modificabile)));
    if (rs.RsVuoto(k))
        return;
    // A single row is left open-ended without comparing its start with psDataInizio; being one
    // save, it needs no transaction.
    if (rs.ContaRec(k) == 1) {
        rs.ModificaRec(k);
        rs.ScriviCampo(k, dataFine, Variant(VbDate::maxDate()));
        rs.AggiornaRec(k);
        return;
    }

    const VbDate inizio = Variant(psDataInizio).toDate();
    const QString criteri = QStringLiteral("datainizio = ") + UtilLib.SqlVal(Variant(inizio), 7);
    rs.CercaPrimo(k, criteri);
    // Without a row starting on that date nothing is written, and the existing end dates stay as
    // they are.
    if (rs.NonTrovato(k))
        return;
    VbDate nuovaFine = VbDate::maxDate();
    rs.ProssimoRec(k);
    // With rows starting on the 1st, the 10th and the 20th and the 10th as the date, this row ends
    // on the 19th and the one before it on the 9th. Past the last row the maximum date stays.
    if (!rs.FineRs(k))
        nuovaFine = rs.LeggiCampo(k, QStringLiteral("DataInizio")).toDate().addDays(-1);
    // The look at the next row moved the cursor, possibly past the end, so the row is searched
    // again before it is edited.
    rs.CercaPrimo(k, criteri);

    // The row of the date and the one before it form one chain: both saves or neither.
    DbConn.IniziaTransazione(conn);
    try {
        rs.ModificaRec(k);
        rs.ScriviCampo(k, dataFine, Variant(nuovaFine));
        rs.AggiornaRec(k);
        rs.PrecedenteRec(k);
        // The first row of the chain has none before it; its own new end date is still committed.
        if (!rs.InizioRs(k)) {
            rs.ModificaRec(k);
            rs.ScriviCampo(k, dataFine, Variant(inizio.addDays(-1)));
            rs.AggiornaRec(k);
        }
        DbConn.ConfermaTransazione(conn);
    } catch (...) {
        DbConn.AnnullaTransazione(conn);
        // Raised again after the rollback, so that the caller learns the dates were not changed.
        throw;
    }
}

void MsgPromo(scDbRs &poRs, const QString &psChiave)
{
    // Both fields are read from the row the caller is on, so the recordset must stand on a valid
    // one; it is neither moved nor closed here.
    if (testoUguale(poRs.LeggiCampo(psChiave, QStringLiteral("MessProm")).text(), QStringLiteral("S")))
        MostraPromo(poRs.LeggiCampo(psChiave, QStringLiteral("Descrizione")).text());
}

void MostraPromo(const QString &psDescrizione)
{
    msgCom(QStringLiteral("Articolo con prezzo in promozione: ") + QStringLiteral("\r\n") + psDescrizione,
           QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           Variant::missing(), 1, Variant::missing(), false);
}
