// The size levels of a received line: each level staged, brought up to date on the order and
// counted on its line in one transaction; then the line completed in one transaction of its own
// (state, the staged row's totals from its staged levels, last receipt, flags), so that a
// recovery finds each level and the line either done or still to do, never half.
#include "commitments/ord_eva_ut.h"
#include "common/conti.h"
#include "common/importi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"
#include "purchasing/in_transazione.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

void scEvaOrdAcq::evadoLivelli(bool pbRipri, bool pbMagazzino)
{
    scDbRs &rs = recs();
    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli Acquisto: Creazione livello");
    const int32_t rigLiv = dett(QStringLiteral("OrdAcqLiv.RigLiv")).toLong();
    const bool aperto = msOrdAperto == QLatin1String("S");
    const QString prezziIvati = tes(QStringLiteral("OrdAcqTes.PrezziIvati")).text();
    const QString tipoIva = dett(QStringLiteral("TabIva.TipoIva")).text();
    const bool scorpora = uguali(prezziIvati, QStringLiteral("S")) &&
                          (tipoIva == QLatin1String("0") || tipoIva == QLatin1String("1"));
    while (!rs.FineRs(msRsDett) && dett(QStringLiteral("OrdAcqLiv.RigLiv")).toLong() == rigLiv) {
        // A level staged before an interruption already counts on its order level, on the line
        // and in its staged row: it is not worked out again.
        // A level closed before this run (picked by hand "a saldo") has nothing left to receive:
        // an automatic run stages nothing for it and counts nothing of it.
        const bool chiuso = !obEvasManule && uguali(dett(QStringLiteral("OrdAcqLiv.StatoRiga")).text(), QStringLiteral("E"));
        if (!(pbRipri && uguali(dett(QStringLiteral("OrdAcqLiv.FlagStato")).text(), QStringLiteral("D"))) && !chiuso) {
            const double qtaLiv = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqLiv.Qta")));
            const double residuo = QtaAperta(qtaLiv, UtilLib.ValDbl(dett(QStringLiteral("OrdAcqLiv.QtaEvasa"))));
            // A level with nothing left (received to its quantity, or saved again below it)
            // receives nothing: no staged level row; its bookkeeping closes it.
            const bool senzaResto =
                !aperto && NullaDaEvadere(qtaLiv, UtilLib.ValDbl(dett(QStringLiteral("OrdAcqLiv.QtaEvasa"))));
            double qtaRic = residuo, qtaCont = residuo;
            if (obEvasManule && !senzaResto) {
                qtaRic = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqEvaDett.QtaDaEva")));
                qtaCont = QtaPresa(dett(QStringLiteral("OrdAcqLiv.Qta")), Variant(residuo), Variant(qtaRic)).toDouble();
            }
            const double fatCon = fattore(dett(QStringLiteral("OrdAcqLiv.FatCon")));
            InTransazione([&] {
                // A line that is not a stock article has no staged row: its levels stage nothing.
                if (pbMagazzino && !senzaResto) {
                    const Valori v = valoriRicevuti(QStringLiteral("OrdAcqLiv"), qtaRic);
                    const auto netto = [&](const Variant &x, int dec) {
                        return UtilLib.ValDbl(scorpora ? ScorporaIva(x, dett(QStringLiteral("TabIva.Aliquota")), dec) : x);
                    };
                    const QString &k = msRsMovLivApp;
                    rs.NuovoRec(k);
                    const auto scrivi = [&](const char *c, const Variant &x) { rs.ScriviCampo(k, QLatin1String(c), x); };
                    scrivi("Anno", Variant(miAnnoMov));
                    scrivi("NumReg", Variant(mlNumRegMov));
                    scrivi("RigLiv", Variant(rigLiv));
                    scrivi("Livello1", dett(QStringLiteral("OrdAcqLiv.Livello1")));
                    scrivi("Livello2", dett(QStringLiteral("OrdAcqLiv.Livello2")));
                    scrivi("RigLivDoc", Variant(rigLiv));
                    scrivi("UM", dett(QStringLiteral("OrdAcqLiv.UM")));
                    scrivi("FatCon", Variant(fatCon));
                    // The staged quantity as received, in the order's unit, and that quantity in
                    // stock units: the order level counts the same quantity, and the stock
                    // posting rounds what it loads to the stock decimals.
                    scrivi("Qta", Variant(qtaRic));
                    scrivi("QtaAggMag", Variant(qtaRic * fatCon));
                    scrivi("ValUnitario", Variant(netto(dett(QStringLiteral("OrdAcqLiv.ValUnitario")),
                                                        tes(QStringLiteral("Monete.NumDecGest")).toInteger())));
                    scrivi("ValTotale", Variant(netto(v.totale, miNumDec)));
                    scrivi("ValLire", Variant(netto(v.lire, giNumDecLire)));
                    scrivi("ValEuro", Variant(netto(v.euro, giNumDecEuro)));
                    scrivi("FlagStato", Variant(QStringLiteral("0")));
                    rs.AggiornaRec(k);
                }
                msRsLivAgg = ApriRilettAcqDettLiv(msRsLivAgg, msRsDett);
                const double prima = UtilLib.ValDbl(rs.LeggiCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.QtaEvasa")));
                const bool chiusoPrima =
                    uguali(rs.LeggiCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.StatoRiga")).text(), QStringLiteral("E"));
                const QString aSaldo = obEvasManule ? dett(QStringLiteral("OrdAcqEvaDett.ASaldo")).text() : QString();
                rs.ModificaRec(msRsLivAgg);
                if (!aperto) {
                    const double qta = UtilLib.ValDbl(rs.LeggiCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.Qta")));
                    const double nuova = QtaEvasaDiPartenza(qta, prima) + qtaCont;
                    rs.ScriviCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.QtaEvasa"), Variant(nuova));
                    rs.ScriviCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.StatoRiga"),
                                   Variant(QtaRaggiunta(qta, nuova) || uguali(aSaldo, QStringLiteral("S")) ? QStringLiteral("E")
                                                                                               : QStringLiteral("P")));
                }
                rs.ScriviCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.FlagStato"), Variant(QStringLiteral("D")));
                rs.AggiornaRec(msRsLivAgg);
                rs.ChiudiRs(msRsLivAgg);
                msRsLivAgg.clear();
                if (!aperto) {
                    // Counted in stock units through the level's factor, the level's own quantity
                    // too. A level closed before this receipt (picked again) has nothing on order
                    // any more: the receipt releases nothing, and puts back on order the
                    // remainder it leaves open.
                    AggProgrImpegni(true, dett(QStringLiteral("OrdAcqDett.Anno")).toInteger(),
                                    tes(QStringLiteral("OrdAcqTes.MagazzDest")).text(),
                                    dett(QStringLiteral("OrdAcqDett.Articolo")).text(),
                                    dett(QStringLiteral("OrdAcqLiv.Livello1")).text(),
                                    dett(QStringLiteral("OrdAcqLiv.Livello2")).text(), dett(QStringLiteral("OrdAcqLiv.Qta")),
                                    dett(QStringLiteral("OrdAcqLiv.QtaEvasa")), Variant(prima), Variant(qtaCont),
                                    dett(QStringLiteral("OrdAcqLiv.ValEuro")), dett(QStringLiteral("OrdAcqLiv.ValLire")),
                                    aSaldo, false, tipoIva, dett(QStringLiteral("TabIva.Aliquota")), prezziIvati,
                                    dett(QStringLiteral("Articoli.ArtMag")).text(), msCarScarCau, QString(), QString(),
                                    true, false, Variant(fatCon), chiusoPrima);
                    // The line counts each level's receipt with the level, never twice.
                    ParametriSql par{UtilLib.SqlPar(Variant(qtaCont), 5)};
                    const QString dove = sqlRigaOrdine(par, rigLiv);
                    DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE OrdAcqDett SET QtaEvasa = QtaEvasa + ?") + dove,
                                        par);
                }
                AggArtFor();
            });
        }
        rs.ProssimoRec(msRsDett);
    }
    if (rs.FineRs(msRsDett))
        rs.UltimoRec(msRsDett);
    else
        rs.PrecedenteRec(msRsDett);
    fineLinea(pbMagazzino);
}

// The statements of a line and level are one text for every row, the values bound: the same
// statements as with the values written into them, prepared once.
QString scEvaOrdAcq::sqlRigaOrdine(ParametriSql &parametri, int32_t plRigLiv)
{
    parametri.push_back(UtilLib.SqlPar(dett(QStringLiteral("OrdAcqDett.Anno")), 2));
    parametri.push_back(UtilLib.SqlPar(dett(QStringLiteral("OrdAcqDett.NumRif")), 3));
    parametri.push_back(UtilLib.SqlPar(Variant(plRigLiv), 3));
    return QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv = ?");
}

void scEvaOrdAcq::fineLinea(bool pbMagazzino)
{
    scDbRs &rs = recs();
    const int32_t rigLiv = dett(QStringLiteral("OrdAcqDett.RigLiv")).toLong();
    // The line is completed in one transaction: its state, its staged row's totals, its last
    // receipt and its flags, so that a recovery finds it either whole or still to complete.
    InTransazione([&] {
        msRsDettAgg = ApriRilettAcqDett(msRsDettAgg, msRsDett);
        if (msOrdAperto == QLatin1String("N"))
            ControllaDettaglioEvaso(msRsDettAgg, msRsDett, Currency{});
        if (pbMagazzino) {
            // The totals of the line are those of its staged levels, whichever pass staged them.
            const QString dove = QStringLiteral(" WHERE Anno = ? AND NumReg = ? AND RigLiv = ?");
            const ParametriSql riga{UtilLib.SqlPar(Variant(miAnnoMov), 2), UtilLib.SqlPar(Variant(mlNumRegMov), 3),
                                    UtilLib.SqlPar(Variant(rigLiv), 3)};
            const QString kSom = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                              QStringLiteral("SELECT SUM(Qta) AS Qta, SUM(QtaAggMag) AS QtaAggMag, "
                                                             "SUM(ValTotale) AS ValTotale, SUM(ValLire) AS ValLire, "
                                                             "SUM(ValEuro) AS ValEuro FROM MovMagLivApp") +
                                                  dove,
                                              riga, TipoRs::SolaLettura);
            const auto somma = [&](const char *c) { return Variant(UtilLib.ValDbl(rs.LeggiCampo(kSom, QLatin1String(c)))); };
            const QString kDett = rs.ApriRsPar(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT * FROM MovMagDettApp") + dove,
                                               riga, TipoRs::Modificabile);
            if (!rs.RsVuoto(kDett)) {
                rs.ModificaRec(kDett);
                for (const char *c : {"Qta", "QtaAggMag", "ValTotale", "ValLire", "ValEuro"})
                    rs.ScriviCampo(kDett, QLatin1String(c), somma(c));
                rs.AggiornaRec(kDett);
            }
            rs.ChiudiRs(kDett);
            rs.ChiudiRs(kSom);
        }
        rs.ModificaRec(msRsDettAgg);
        rs.ScriviCampo(msRsDettAgg, QStringLiteral("OrdAcqDett.DataUEva"),
                       UtilLib.ValVuoto(ovDocEvaDat, 7) ? Variant() : Variant(UtilLib.ValData(ovDocEvaDat)));
        rs.ScriviCampo(msRsDettAgg, QStringLiteral("OrdAcqDett.DocUEva"),
                       Variant(NumDocSerie(osDocEvaPre, Variant(osDocEvaNum), false).left(6)));
        rs.ScriviCampo(msRsDettAgg, QStringLiteral("OrdAcqDett.FlagStato"), Variant(QStringLiteral("0")));
        rs.AggiornaRec(msRsDettAgg);
        ParametriSql par{UtilLib.SqlPar(Variant(QStringLiteral("0")), 8)};
        const QString dove = sqlRigaOrdine(par, rigLiv);
        DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE OrdAcqLiv SET FlagStato = ?") + dove, par);
    });
}
