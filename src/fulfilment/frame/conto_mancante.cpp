/*
 * Looks the current order's account up in `PianoConti` and turns a miss into the line the run
 * reports; it only reads.
 */
#include "fulfilment/frame/conto_mancante.h"

#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

QString ErroreContoMancante(scDbRs &prs, const QString &psRsTes, const FamigliaOrdini &f, const QString &psSuffisso,
                            const QString &psDocumento, const QString &psRuolo, const QString &psEsito)
{
    const auto tes = [&](const QString &campo) { return prs.LeggiCampo(psRsTes, f.tabTes + QLatin1Char('.') + campo); };
    const Variant gruppo = tes(QStringLiteral("Gruppo") + psSuffisso);
    const Variant mastro = tes(QStringLiteral("Mastro") + psSuffisso);
    const Variant conto = tes(QStringLiteral("Conto") + psSuffisso);
    // One part filled in is enough to go on: group 4 with the other two blank is searched as it
    // stands and reported when no row matches.
    if (gruppo.text().trimmed().isEmpty() && mastro.text().trimmed().isEmpty() && conto.text().trimmed().isEmpty())
        return QString();
    // The lookup has a recordset holder of its own, so `prs` stays on the order whose NumRif and
    // Anno the message still has to read.
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select Gruppo from PianoConti Where Gruppo = ") + UtilLib.SqlVal(gruppo, 8) +
                                    QStringLiteral(" AND Mastro = ") + UtilLib.SqlVal(mastro, 8) +
                                    QStringLiteral(" AND Conto = ") + UtilLib.SqlVal(conto, 8),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    // The answer is taken before the close, since the key cannot be asked afterwards.
    const bool trovato = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    if (trovato)
        return QString();
    return psDocumento + QStringLiteral(" n.rif ") + tes(QStringLiteral("NumRif")).text() + QStringLiteral(" anno ") +
           tes(QStringLiteral("Anno")).text() + QStringLiteral(": ") + psRuolo + QLatin1Char(' ') + gruppo.text() +
           QLatin1Char('-') + mastro.text() + QLatin1Char('-') + conto.text() +
           QStringLiteral(" non trovato nel piano dei conti, ") + psEsito;
}
