// The counter-sale movement of a quote: its header made with its lock before any line is
// staged, its removal when nothing was staged, and the recovery step that takes up an
// interrupted counter sale from the movement's lock row.
#include "commitments/com_lock.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "movements/salva_movimento.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void scEvaPrev::EvadiPreTesMov(bool &pbEsci)
{
    scDbRs &rs = recs();
    try {
        msFase = QStringLiteral("Evasione Preventivo: Creazione testata mov. di magazzino");
        const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };
        const QString moneta = tes("PreVenTest.Moneta").text();
        double cambio = 0;
        if (Uguale(tes("Monete.Cee"), "S") || Uguale(Variant(moneta), gsCodLira.toUtf8().constData()) ||
            Uguale(Variant(moneta), gsCodEuro.toUtf8().constData()))
            cambio = tes("PreVenTest.Cambio").toDouble();
        else
            cambio = ogCambi.Valore(moneta, true).toDouble();
        QString gruppo = tes("PreVenTest.GruppoCli").text(), mastro = tes("PreVenTest.MastroCli").text(),
                conto = tes("PreVenTest.ContoCli").text();
        if (conto.isEmpty()) {
            gruppo = msGruppoCliCorr;
            mastro = msMastroCliCorr;
            conto = msContoCliCorr;
        }
        if (!Uguale(Variant(msDestCorr), "C")) {
            gruppo.clear();
            mastro.clear();
            conto.clear();
        }
        const QString cliente = gruppo + mastro + conto;
        QString utente;
        if (!CreaTestMovMag(QStringLiteral("5"), oiAnno, otDataEvasione, tes("PreVenTest.NumRif").toLong(), rs,
                            mlNumRegMov, miAnnoRegMov, utente, msMovTes, msCauCorrisp, tes("PreVenTest.MagazzProv").text(),
                            cliente, gruppo, mastro, conto, tes("PreVenTest.Listino").text(), moneta,
                            QStringLiteral("P"), osFattDocPre, cambio, tes("PreVenTest.PreDoc").text(),
                            tes("PreVenTest.NumDoc").toLong(), msLocMov, tes("PreVenTest.DataDoc")))
            // The reason was shown; nothing of the movement is left.
            pbEsci = true;
    } catch (const VbError &e) {
        AggiungiErrorePre(e.numero(), e.descrizione());
        pbEsci = true;
    }
}

void scEvaPrev::CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, QString &psRidDocTest,
                                   bool pbFatRiep, const QString &psCamNumMovim, const QString &psCamAnnoMovim)
{
    (void)psRidDocTest;
    (void)pbFatRiep;
    (void)psCamNumMovim;
    (void)psCamAnnoMovim;
    try {
        InTransazione([&] {
            pgRecs.CancellaRec(psMovTes);
            SbloccaDati(psLocMov, false);
        });
    } catch (const VbError &e) {
        AggiungiErrorePre(e.numero(), e.descrizione());
    }
    SbloccaDati(psLocMov, true);
    psLocMov.clear();
}

void scEvaPrev::RiprendiEvasioneCorrisp(bool &pbEsci)
{
    scDbRs &rs = recs();
    const Variant numPre = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif"));
    QString kLock = rs.ApriRs(DbConn, gsNomeConn, QString(),
                              QStringLiteral("Select * from LockGest where Tipo = ") +
                                  UtilLib.SqlVal(QStringLiteral("M"), 8) + QStringLiteral(" and PadreTipo = ") +
                                  UtilLib.SqlVal(QStringLiteral("P"), 8) + QStringLiteral(" and PadreAnno = ") +
                                  UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" and PadreNumReg = ") +
                                  UtilLib.SqlVal(numPre, 3),
                              Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool conMovimento = !rs.RsVuoto(kLock);
    QString detentore;
    if (conMovimento) {
        miAnnoRegMov = rs.LeggiCampo(kLock, QStringLiteral("Anno")).toInteger();
        mlNumRegMov = rs.LeggiCampo(kLock, QStringLiteral("NumReg")).toLong();
        detentore = rs.LeggiCampo(kLock, QStringLiteral("Utente")).text();
    }
    rs.ChiudiRs(kLock);
    if (conMovimento && !UtenteRun().isEmpty() && detentore.compare(UtenteRun(), Qt::CaseInsensitive) != 0) {
        // Another user's movement is theirs to take up.
        AggiungiErrorePre(0, QStringLiteral("Il movimento n. ") + QString::number(mlNumRegMov) + QStringLiteral(" anno ") +
                                 QString::number(miAnnoRegMov) + QStringLiteral(" è in uso da ") + detentore);
        pbEsci = true;
        return;
    }
    if (!conMovimento) {
        // No movement was made: lines still marked were taken before the header existed, and
        // a fresh pass takes them again; a quote with no marked line has nothing to finish.
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), PrepSqlDett(0, true).text(), Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
        const bool marcate = !rs.RsVuoto(k);
        rs.ChiudiRs(k);
        if (marcate)
            EvadeDettCorrisp(pbEsci, false);
        return;
    }
    QString utente, gestione, varie;
    bool nuovo = true;
    LockDati(QStringLiteral("0"), QStringLiteral("M"), miAnnoRegMov, mlNumRegMov, nuovo, false, msLocMov,
             QStringLiteral("Movimenti di magazzino"), utente, gestione, varie, true);
    msMovTes = rs.ApriRs(DbConn, gsNomeConn, msMovTes,
                         QStringLiteral("select * from MovMagTes where anno = ") + UtilLib.SqlVal(miAnnoRegMov, 2) +
                             QStringLiteral(" and NumReg = ") + UtilLib.SqlVal(mlNumRegMov, 3));
    EvadeDettCorrisp(pbEsci, true);
}
