// Line completion (fulfilled quantity and state of an order line) and the settle-only closing
// of an order's selected lines and levels, without goods: each line closed with its levels and
// their ordered remainders released in one transaction, so that a resumed closing releases each
// exactly once and a stop leaves every line closed whole or untouched.
#include <optional>

#include "commitments/ord_eva_ut.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"
#include "purchasing/in_transazione.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
QString testo(const char *v) { return UtilLib.SqlVal(Variant(QString::fromLatin1(v)), 8); }

}  // namespace

void scEvaOrdAcq::ControllaDettaglioEvaso(const QString &psRAcqDetAgg, const QString &psRAcqDet, Currency puTotQtaEvaDet)
{
    if (msOrdAperto == QLatin1String("S"))
        return;
    scDbRs &rs = recs();
    QString stato = QStringLiteral("E");
    // Without sizes in the company the line stands for itself: its level rows, left as they
    // were, keep it open no more than they count.
    if (obEvasManule && msGesTaglie == QLatin1String("S")) {
        msRsLivAperti = rs.ApriRs(
            DbConn, gsNomeConn, msRsLivAperti,
            QStringLiteral("SELECT * From OrdAcqLiv WHERE OrdAcqLiv.Anno=") +
                UtilLib.SqlVal(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.Anno")), 2) +
                QStringLiteral(" AND OrdAcqLiv.NumRif=") +
                UtilLib.SqlVal(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.NumRif")), 3) +
                QStringLiteral(" AND OrdAcqLiv.RigLiv=") +
                UtilLib.SqlVal(rs.LeggiCampo(psRAcqDet, QStringLiteral("OrdAcqDett.RigLiv")), 3) +
                QStringLiteral(" AND (OrdAcqLiv.StatoRiga<>") + testo("E") + QStringLiteral(" OR OrdAcqLiv.StatoRiga Is Null)"));
        if (!rs.RsVuoto(msRsLivAperti))
            stato = QStringLiteral("P");
        rs.ChiudiRs(msRsLivAperti);
        msRsLivAperti.clear();
    }
    const double qtaEvasa = UtilLib.ValDbl(rs.LeggiCampo(psRAcqDetAgg, QStringLiteral("OrdAcqDett.QtaEvasa")));
    rs.ModificaRec(psRAcqDetAgg);
    rs.ScriviCampo(psRAcqDetAgg, QStringLiteral("OrdAcqDett.QtaEvasa"),
                   Variant(qtaEvasa + Variant(puTotQtaEvaDet).toDouble()));
    rs.ScriviCampo(psRAcqDetAgg, QStringLiteral("OrdAcqDett.StatoRiga"), Variant(stato));
    rs.AggiornaRec(psRAcqDetAgg);
}

void scEvaOrdAcq::rilasciaResiduo(const QString &psTab, const QString &psLiv1, const QString &psLiv2,
                                  double pdQtaEvasaLetta)
{
    const auto s = [&](const QString &c) { return recs().LeggiCampo(msRsSaldo, c); };
    // A closing without goods releases the whole remainder: every row it writes "E" counts for
    // nothing in the recompute any more, whether picked "to close", picked for a quantity only,
    // or taken by an automatic selection.
    const QString aSaldo = QStringLiteral("S");
    // The row's quantities are in its own unit, the progressive in stock units: the commitment
    // posting turns them through the row's factor.
    const double f = fattore(s(psTab + QStringLiteral(".FatCon")));
    AggProgrImpegni(true, s(QStringLiteral("OrdAcqDett.Anno")).toInteger(), tes(QStringLiteral("OrdAcqTes.MagazzDest")).text(),
                    s(QStringLiteral("OrdAcqDett.Articolo")).text(), psLiv1, psLiv2, s(psTab + QStringLiteral(".Qta")),
                    s(psTab + QStringLiteral(".QtaEvasa")), Variant(pdQtaEvasaLetta), Variant(0.0),
                    s(psTab + QStringLiteral(".ValEuro")), s(psTab + QStringLiteral(".ValLire")), aSaldo, false,
                    s(QStringLiteral("TabIva.TipoIva")).text(), s(QStringLiteral("TabIva.Aliquota")),
                    tes(QStringLiteral("OrdAcqTes.PrezziIvati")).text(), s(QStringLiteral("Articoli.ArtMag")).text(),
                    msCarScarCau, QString(), QString(), true, false, Variant(f));
}

void scEvaOrdAcq::EvadeDettSoloASaldo(bool &pbEsci)
{
    if (msOrdAperto == QLatin1String("S"))
        return;
    scDbRs &rs = recs();
    msFase = QStringLiteral("Evasione dettagli solo a saldo");
    const QString sql = PrepSqlDett(0, false).text();
    msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset dell' Acquisto");
    msRsSaldo = rs.ApriRs(DbConn, gsNomeConn, msRsSaldo, sql);
    if (rs.RsVuoto(msRsSaldo))
        return;
    trovaRigheNonEvadibili(msRsSaldo);
    const bool gesTaglie = msGesTaglie == QLatin1String("S");
    const auto s = [&](const char *c) { return rs.LeggiCampo(msRsSaldo, QLatin1String(c)); };
    // A row found already closed was closed, and its remainder released, by an earlier pass: no
    // quantity read (a return line's fulfilled quantity is below zero, so no figure can say it).
    const auto chiudi = [&](const QString &chiave, const QString &tab) -> std::optional<double> {
        const double qtaEvasa = UtilLib.ValDbl(rs.LeggiCampo(chiave, tab + QStringLiteral(".QtaEvasa")));
        const bool giaChiusa = uguali(rs.LeggiCampo(chiave, tab + QStringLiteral(".StatoRiga")).text(), QStringLiteral("E"));
        rs.ModificaRec(chiave);
        rs.ScriviCampo(chiave, tab + QStringLiteral(".StatoRiga"), Variant(QStringLiteral("E")));
        rs.AggiornaRec(chiave);
        return giaChiusa ? std::nullopt : std::optional<double>(qtaEvasa);
    };
    while (!rs.FineRs(msRsSaldo) && !pbEsci) {
        if (rifiutaRigaNonEvadibile(msRsSaldo)) {
            rs.ProssimoRec(msRsSaldo);
            continue;
        }
        msFase = QStringLiteral("Evasione dettagli: Evasione dei dettagli Solo a Saldo");
        const bool livelli = gesTaglie && !s("OrdAcqLiv.Livello1").text().isEmpty();
        int32_t chiusa = 0;
        // The line is closed whole: its levels, itself and their releases in one transaction, so
        // that no stop leaves levels closed under a line still open.
        InTransazione([&] {
            if (livelli) {
                const int32_t rigLiv = s("OrdAcqLiv.RigLiv").toLong();
                while (!rs.FineRs(msRsSaldo) && s("OrdAcqLiv.RigLiv").toLong() == rigLiv) {
                    msRsSaldoLiv = ApriRilettAcqDettLiv(msRsSaldoLiv, msRsSaldo);
                    if (const std::optional<double> letta = chiudi(msRsSaldoLiv, QStringLiteral("OrdAcqLiv")))
                        rilasciaResiduo(QStringLiteral("OrdAcqLiv"), s("OrdAcqLiv.Livello1").text(),
                                        s("OrdAcqLiv.Livello2").text(), *letta);
                    rs.ProssimoRec(msRsSaldo);
                }
                if (rs.FineRs(msRsSaldo))
                    rs.UltimoRec(msRsSaldo);
                else
                    rs.PrecedenteRec(msRsSaldo);
            }
            msRsSaldoDett = ApriRilettAcqDett(msRsSaldoDett, msRsSaldo);
            const std::optional<double> letta = chiudi(msRsSaldoDett, QStringLiteral("OrdAcqDett"));
            if (!livelli && letta)
                rilasciaResiduo(QStringLiteral("OrdAcqDett"), QString(), QString(), *letta);
            ControllaDettaglioEvaso(msRsSaldoDett, msRsSaldo, Currency{});
            chiusa = s("OrdAcqDett.RigLiv").toLong();
        });
        // Committed: the line is one this run closed.
        mRigheChiuseDalRun.insert(chiusa);
        rs.ProssimoRec(msRsSaldo);
    }
}
