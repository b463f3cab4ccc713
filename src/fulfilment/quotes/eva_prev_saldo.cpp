// Settle-only closing: the selected quote lines and their size levels are marked fulfilled as
// they stand, with no document line and nothing added to their fulfilled quantities. Quote
// lines never add to the committed quantities (only the sales-order lines a quote creates do),
// so the closing releases nothing; the commitment posting of a sales-order target is called
// with nothing fulfilled now and no value, as the closing makes no order line to commit one.
// Each line is closed whole in a transaction of its own (its levels, its state and their
// postings): a line is closed or untouched, never left with levels closed and itself open, or
// closed while a level of it the user did not pick is still open.
#include "commitments/ord_eva_ut.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/in_transazione.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "platform/db/dbconn.h"
#include "programma/globals.h"

void scEvaPrev::EvadeDettSoloASaldo(bool &pbEsci)
{
    if (Uguale(Variant(msPrevAperto), "S"))
        return;
    scDbRs &rs = recs();
    const auto sel = [&](const char *campo) { return rs.LeggiCampo(msRPreDetSaldo, QLatin1String(campo)); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) {
        return obEvasManule ? rs.LeggiCampo(msRPreDetSaldo, QStringLiteral("PreVenEvaDett.") + QLatin1String(campo)) : Variant();
    };
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };
    const bool ordine = Uguale(Variant(osDocEvaTipo), "O");
    const bool livelliInUso = Uguale(Variant(msGesTaglie), "S");
    const auto impegni = [&](const QString &tab, const QString &kRil, bool livello) {
        const auto riga = [&](const char *c) { return rs.LeggiCampo(msRPreDetSaldo, tab + QLatin1Char('.') + QLatin1String(c)); };
        Variant evasaRil(rs.LeggiCampo(kRil, tab + QStringLiteral(".QtaEvasa")).toDouble());
        AggProgrImpegni(false, sel("PreVenDett.Anno").toInteger(), tes("PreVenTest.MagazzProv").text(),
                        sel("PreVenDett.Articolo").text(), livello ? sel("PreVenLiv.Livello1").text() : QString(),
                        livello ? sel("PreVenLiv.Livello2").text() : QString(), riga("Qta"), riga("QtaEvasa"), evasaRil,
                        Variant(0.0), Variant(Currency{}), Variant(Currency{}), eva("ASaldo").text(), false,
                        sel("TabIva.TipoIva").text(), sel("TabIva.Aliquota"), tes("PreVenTest.PrezziIvati").text(),
                        sel("Articoli.ArtMag").text(), msCarScar, QString(), QString(), false, true);
    };

    msFase = QStringLiteral("Evasione dettagli solo a saldo");
    const QString sql = PrepSqlDett(0, false).text();
    msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset della fattura");
    msRPreDetSaldo = rs.ApriRs(DbConn, gsNomeConn, msRPreDetSaldo, sql);
    if (rs.RsVuoto(msRPreDetSaldo))
        return;
    while (!rs.FineRs(msRPreDetSaldo) && !pbEsci) {
        msFase = QStringLiteral("Evasione dettagli: Evasione dei dettagli Solo a Saldo");
        const bool perLivelli = livelliInUso && !sel("PreVenLiv.Livello1").text().isEmpty();
        int32_t chiusa = 0;
        InTransazione([&] {
            if (perLivelli) {
                const int32_t chiave = sel("PreVenLiv.RigLiv").toLong();
                do {
                    msRPreLivSaldo = ApriRilettLivRun(rs, msRPreLivSaldo, msRPreDetSaldo, FamigliaPrev());
                    rs.ModificaRec(msRPreLivSaldo);
                    rs.ScriviCampo(msRPreLivSaldo, QStringLiteral("PreVenLiv.StatoRiga"), QStringLiteral("E"));
                    rs.AggiornaRec(msRPreLivSaldo);
                    if (ordine)
                        impegni(QStringLiteral("PreVenLiv"), msRPreLivSaldo, true);
                    rs.ProssimoRec(msRPreDetSaldo);
                } while (!rs.FineRs(msRPreDetSaldo) && sel("PreVenLiv.RigLiv").toLong() == chiave);
                if (rs.FineRs(msRPreDetSaldo))
                    rs.UltimoRec(msRPreDetSaldo);
                else
                    rs.PrecedenteRec(msRPreDetSaldo);
            }
            msRPreDetSaldoAgg = ApriRilettDettRun(rs, msRPreDetSaldoAgg, msRPreDetSaldo, FamigliaPrev());
            rs.ModificaRec(msRPreDetSaldoAgg);
            rs.ScriviCampo(msRPreDetSaldoAgg, QStringLiteral("PreVenDett.StatoRiga"), QStringLiteral("E"));
            rs.AggiornaRec(msRPreDetSaldoAgg);
            if (!perLivelli && ordine)
                impegni(QStringLiteral("PreVenDett"), msRPreDetSaldoAgg, false);
            ControllaDettaglioEvaso(msRPreDetSaldoAgg, msRPreDetSaldo, Currency{});
            chiusa = sel("PreVenDett.RigLiv").toLong();
        });
        // Committed: the line is one this run closed.
        mRigheChiuseDalRun.insert(chiusa);
        rs.ProssimoRec(msRPreDetSaldo);
    }
}
