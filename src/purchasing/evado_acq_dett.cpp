// The line step: each selected line of the current order staged as a goods-receipt line of the
// order's movement, with the order line, the ordered progressive and the supplier data brought
// up to date in the same transaction; then the movement posted, or deleted with its lock when
// nothing was staged. A recovery takes up the lines the interrupted pass had taken.
#include <algorithm>

#include "commitments/com_lock.h"
#include "commitments/ord_eva_ut.h"
#include "common/conti.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "fulfilment/frame/righe_non_evadibili.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/righe_non_piu_scelte.h"
#include "movements/salva_movimento.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "purchasing/eva_ord_acq.h"
#include "purchasing/in_transazione.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

int32_t scEvaOrdAcq::ultimoRigReg()
{
    // Rows staged before an interruption, or already posted by an interrupted save, keep their
    // numbers: the pass numbers on after them.
    int32_t ultimo = 0;
    for (const char *tab : {"MovMagDettApp", "MovMagDett"}) {
        const QString k = recs().ApriRs(DbConn, gsNomeConn, QString(),
                                        QStringLiteral("SELECT MAX(RigReg) AS Ultimo FROM ") + QLatin1String(tab) +
                                            QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(miAnnoMov, 2) +
                                            QStringLiteral(" AND NumReg = ") + UtilLib.SqlVal(mlNumRegMov, 3),
                                        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (!recs().RsVuoto(k))
            ultimo = std::max(ultimo, int32_t(UtilLib.ValDbl(recs().LeggiCampo(k, QStringLiteral("Ultimo")))));
        recs().ChiudiRs(k);
    }
    return ultimo;
}

long long scEvaOrdAcq::righeMovimento()
{
    const QString k = recs().ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("SELECT COUNT(*) AS Righe FROM MovMagDett WHERE Anno = ") +
                                        UtilLib.SqlVal(miAnnoMov, 2) + QStringLiteral(" AND NumReg = ") +
                                        UtilLib.SqlVal(mlNumRegMov, 3),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const long long n = (long long)UtilLib.ValDbl(recs().LeggiCampo(k, QStringLiteral("Righe")));
    recs().ChiudiRs(k);
    return n;
}

double scEvaOrdAcq::fattore(const Variant &pvFatCon)
{
    const double f = UtilLib.ValDbl(pvFatCon);
    return f > 0 ? f : 1;
}

scEvaOrdAcq::Valori scEvaOrdAcq::valoriRicevuti(const QString &tabella, double pdQtaRic)
{
    const auto c = [&](const char *campo) { return dett(tabella + QLatin1Char('.') + QLatin1String(campo)); };
    const auto converti = [&](Valori &v) {
        ConvValuta(v.totale, mCambioMov.cambio, tes(QStringLiteral("Monete.Operatore")).text(),
                   tes(QStringLiteral("Monete.Moneta")), &v.lire, &v.euro, nullptr, true, true, true, Variant::missing(),
                   Variant::missing(), Variant::missing(), false, false, QStringLiteral("E"), QStringLiteral("E"), false);
    };
    Valori v;
    if (pdQtaRic == UtilLib.ValDbl(c("Qta"))) {
        v.totale = Variant(UtilLib.ValDbl(c("ValTotale")));
        // The stored Lira and Euro values are at the order's rate: at another rate of the
        // receipt's header the total is converted again, as every other row of the receipt.
        if (mCambioMov.diverso) {
            converti(v);
        } else {
            v.lire = Variant(UtilLib.ValDbl(c("ValLire")));
            v.euro = Variant(UtilLib.ValDbl(c("ValEuro")));
        }
        return v;
    }
    const double perc = CalcSconto(c("ScontoTot").text(), nullptr, 0, 6);
    const Variant lordo = CalcLordoRiga(c("ValUnitario"), Variant(pdQtaRic), Variant(perc), false, 0);
    v.totale = Variant(UtilLib.Arrotonda(Variant(lordo.toCurrency()), QStringLiteral("A"), 1, -miNumDec));
    converti(v);
    return v;
}

void scEvaOrdAcq::stageDettaglio(int32_t &plRigReg, double pdQtaRic)
{
    scDbRs &rs = recs();
    const double fatCon = fattore(dett(QStringLiteral("OrdAcqDett.FatCon")));
    const Valori v = valoriRicevuti(QStringLiteral("OrdAcqDett"), pdQtaRic);
    Variant unit, tot, lire, euro;
    ScorporaRigaCorr(Variant(pdQtaRic), dett(QStringLiteral("TabIva.TipoIva")).text(), dett(QStringLiteral("TabIva.Aliquota")),
                     tes(QStringLiteral("OrdAcqTes.PrezziIvati")).text(), miNumDec,
                     tes(QStringLiteral("Monete.NumDecGest")).toInteger(), dett(QStringLiteral("OrdAcqDett.ValUnitario")),
                     v.totale, v.lire, v.euro, unit, tot, lire, euro);
    const QString &k = msRsMovDettApp;
    rs.NuovoRec(k);
    const auto scrivi = [&](const char *campo, const Variant &valore) { rs.ScriviCampo(k, QLatin1String(campo), valore); };
    scrivi("Anno", Variant(miAnnoMov));
    scrivi("NumReg", Variant(mlNumRegMov));
    scrivi("RigReg", Variant(++plRigReg));
    scrivi("RigLiv", dett(QStringLiteral("OrdAcqDett.RigLiv")));
    scrivi("RigDoc", Variant(dett(QStringLiteral("OrdAcqDett.RigDet")).toLong()));
    scrivi("Articolo", dett(QStringLiteral("OrdAcqDett.Articolo")));
    scrivi("UM", dett(QStringLiteral("OrdAcqDett.UM")));
    scrivi("FatCon", Variant(fatCon));
    // The staged quantity as received, in the order's unit, and that quantity in stock units:
    // the order line counts the same quantity, and the stock posting rounds what it loads to
    // the stock decimals.
    scrivi("Qta", Variant(pdQtaRic));
    scrivi("QtaAggMag", Variant(pdQtaRic * fatCon));
    scrivi("ValUnitario", Variant(UtilLib.ValDbl(unit)));
    scrivi("ValTotale", Variant(UtilLib.ValDbl(tot)));
    scrivi("ValLire", Variant(UtilLib.ValDbl(lire)));
    scrivi("ValEuro", Variant(UtilLib.ValDbl(euro)));
    scrivi("FlagStato", Variant(QStringLiteral("0")));
    scrivi("CopiaTaglia", Variant(int16_t(0)));
    scrivi("TipoProv", Variant(QStringLiteral("A")));
    scrivi("AnnoRifProv", dett(QStringLiteral("OrdAcqDett.Anno")));
    scrivi("NumRifProv", dett(QStringLiteral("OrdAcqDett.NumRif")));
    scrivi("RigaRifProv", dett(QStringLiteral("OrdAcqDett.RigLiv")));
    if (!msListDaAgg.isEmpty())
        scrivi("ListDaAgg", Variant(msListDaAgg));
    rs.AggiornaRec(k);
    rs.VaiUltModif(k);
}

void scEvaOrdAcq::aggiornaRigaOrdine(double pdQtaCont)
{
    scDbRs &rs = recs();
    const QString &k = msRsDettAgg;
    const double fatCon = fattore(dett(QStringLiteral("OrdAcqDett.FatCon")));
    const double prima = UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("OrdAcqDett.QtaEvasa")));
    const double qta = UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("OrdAcqDett.Qta")));
    const bool chiusaPrima =
        uguali(rs.LeggiCampo(k, QStringLiteral("OrdAcqDett.StatoRiga")).text(), QStringLiteral("E"));
    const QString aSaldo = obEvasManule ? dett(QStringLiteral("OrdAcqEvaDett.ASaldo")).text() : QString();
    rs.ModificaRec(k);
    const double nuova = QtaEvasaDiPartenza(qta, prima) + pdQtaCont;
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.QtaEvasa"), Variant(nuova));
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.StatoRiga"),
                   Variant(QtaRaggiunta(qta, nuova) || uguali(aSaldo, QStringLiteral("S")) ? QStringLiteral("E") : QStringLiteral("P")));
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.DataUEva"),
                   UtilLib.ValVuoto(ovDocEvaDat, 7) ? Variant() : Variant(UtilLib.ValData(ovDocEvaDat)));
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.DocUEva"),
                   Variant(NumDocSerie(osDocEvaPre, Variant(osDocEvaNum), false).left(6)));
    rs.AggiornaRec(k);
    // The progressive counts stock units: every quantity goes through the line's factor, the
    // line's own as well, so that its values are shared by the part received and the
    // remainder of a settled line is the whole of what is still on order. A line closed before
    // this receipt (picked again) has nothing on order any more: the receipt releases nothing,
    // and puts back on order the remainder it leaves open.
    AggProgrImpegni(true, dett(QStringLiteral("OrdAcqDett.Anno")).toInteger(), tes(QStringLiteral("OrdAcqTes.MagazzDest")).text(),
                    dett(QStringLiteral("OrdAcqDett.Articolo")).text(), QString(), QString(), dett(QStringLiteral("OrdAcqDett.Qta")),
                    dett(QStringLiteral("OrdAcqDett.QtaEvasa")), Variant(prima), Variant(pdQtaCont),
                    dett(QStringLiteral("OrdAcqDett.ValEuro")),
                    dett(QStringLiteral("OrdAcqDett.ValLire")), aSaldo, false, dett(QStringLiteral("TabIva.TipoIva")).text(),
                    dett(QStringLiteral("TabIva.Aliquota")), tes(QStringLiteral("OrdAcqTes.PrezziIvati")).text(),
                    dett(QStringLiteral("Articoli.ArtMag")).text(), msCarScarCau, QString(), QString(), true, false,
                    Variant(fatCon), chiusaPrima);
}

void scEvaOrdAcq::trovaRigheNonEvadibili(const QString &psRs)
{
    // Every row of the selection, a line's level rows included, before any line is worked
    // out: a line is refused whole, whichever of its rows is at fault.
    scDbRs &rs = recs();
    mRigheRifiutate.clear();
    for (rs.PrimoRec(psRs); !rs.FineRs(psRs); rs.ProssimoRec(psRs)) {
        const QString riga = rs.LeggiCampo(psRs, QStringLiteral("OrdAcqDett.RigLiv")).text();
        if (mRigheRifiutate.contains(riga))
            continue;
        const QString errore = ErroreRigaNonEvadibile(rs, psRs, FamigliaOrdAcq(), QStringLiteral("Acquisti"),
                                                      QStringLiteral("riga non evasa"));
        if (!errore.isEmpty())
            mRigheRifiutate.insert(riga, errore);
    }
    if (!rs.RsVuoto(psRs))
        rs.PrimoRec(psRs);
}

// True for a valued line of an order that is not open-ended with nothing left to receive: the
// line itself, or, with levels, every level of it the run takes (the user's picks by hand, the
// levels not closed in an automatic run; the rows of the line from the current one on in the
// selection psRs). A pick of it, or a line saved again below what already came in, moves
// nothing: no staged row, no goods.
bool scEvaOrdAcq::rigaSenzaResto(const QString &psRs)
{
    scDbRs &rs = recs();
    const auto riga = [&](const char *c) { return rs.LeggiCampo(psRs, QLatin1String(c)); };
    const QString tipo = riga("OrdAcqDett.TipoRiga").text();
    if (!((uguali(tipo, QStringLiteral("A")) && msOrdAperto == QLatin1String("N")) || uguali(tipo, QStringLiteral("M"))))
        return false;
    if (msGesTaglie != QLatin1String("S") || riga("OrdAcqLiv.Livello1").text().isEmpty())
        return NullaDaEvadere(UtilLib.ValDbl(riga("OrdAcqDett.Qta")), UtilLib.ValDbl(riga("OrdAcqDett.QtaEvasa")));
    bool nulla = true;
    const int32_t pos = rs.PosizioneRec(psRs);
    const int32_t rigLiv = riga("OrdAcqLiv.RigLiv").toLong();
    for (; nulla && !rs.FineRs(psRs) && riga("OrdAcqLiv.RigLiv").toLong() == rigLiv; rs.ProssimoRec(psRs)) {
        // A level done before an interruption: the line was staged, and is finished as it was.
        if (uguali(riga("OrdAcqLiv.FlagStato").text(), QStringLiteral("D")))
            nulla = false;
        else if (obEvasManule || !uguali(riga("OrdAcqLiv.StatoRiga").text(), QStringLiteral("E")))
            nulla = NullaDaEvadere(UtilLib.ValDbl(riga("OrdAcqLiv.Qta")), UtilLib.ValDbl(riga("OrdAcqLiv.QtaEvasa")));
    }
    rs.VaiPosizione(psRs, pos);
    return nulla;
}

bool scEvaOrdAcq::rifiutaRigaNonEvadibile(const QString &psRs)
{
    scDbRs &rs = recs();
    const auto r = [&](const char *c) { return rs.LeggiCampo(psRs, QLatin1String(c)); };
    const auto trovata = mRigheRifiutate.find(r("OrdAcqDett.RigLiv").text());
    if (trovata == mRigheRifiutate.end())
        return false;
    // The rows of one line's levels follow each other: the line is listed once.
    if (!trovata.value().isEmpty()) {
        msRigaRifiutata = r("OrdAcqDett.NumRif").text() + QLatin1Char('/') + r("OrdAcqDett.RigLiv").text();
        LasciaRigaAperta(FamigliaOrdAcq(), r("OrdAcqDett.Anno"), r("OrdAcqDett.NumRif"), r("OrdAcqDett.RigLiv"));
        obErrore = true;
        AggiungiErroreAcq(0, trovata.value());
        trovata.value().clear();
    }
    return true;
}

void scEvaOrdAcq::liberaRigheNonScelte()
{
    scDbRs &rs = recs();
    const Variant anno = tes(QStringLiteral("OrdAcqTes.Anno"));
    const Variant num = tes(QStringLiteral("OrdAcqTes.NumRif"));
    // The marks of a line do not say whose run took it: they are this run's only while no other
    // work holds the order (an order lock other than this run's own, or another goods receipt of
    // it, under way or left behind). Otherwise the picks still decide, as before.
    const QString kAltre = rs.ApriRsPar(
        DbConn, gsNomeConn, QString(),
        QStringLiteral("SELECT Tipo FROM LockGest WHERE (Tipo = ? AND Anno = ? AND NumReg = ? AND NOT (Utente = ? AND "
                       "Gestione = ?)) OR (Tipo = ? AND Gestione = ? AND PadreTipo = ? AND PadreAnno = ? AND "
                       "PadreNumReg = ? AND NOT (Anno = ? AND NumReg = ?))"),
        {UtilLib.SqlPar(Variant(QStringLiteral("A")), 8), UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3),
         UtilLib.SqlPar(Variant(msUtenteRun), 8), UtilLib.SqlPar(Variant(FamigliaOrdAcq().gestione), 8),
         UtilLib.SqlPar(Variant(QStringLiteral("M")), 8), UtilLib.SqlPar(Variant(FamigliaOrdAcq().gestione), 8),
         UtilLib.SqlPar(Variant(QStringLiteral("A")), 8), UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3),
         UtilLib.SqlPar(Variant(miAnnoMov), 2), UtilLib.SqlPar(Variant(mlNumRegMov), 3)},
        TipoRs::SolaLettura);
    const bool altre = !rs.RsVuoto(kAltre);
    rs.ChiudiRs(kAltre);
    if (altre)
        return;
    QStringList righe = LiberaRigheNonPiuScelte(FamigliaOrdAcq(), msUtenteRun, anno.toInteger(), num.toLong());

    // A line with size levels whose row the run staged ("B"), none of whose picks is left: the
    // levels it staged ("D") are what it received, and the line is completed from them; the
    // levels it never reached are given back. With none staged, its staged row goes with the
    // mark: the line is given back whole.
    const QList<RigaScrittaNonPiuScelta> scritte =
        RigheScritteNonPiuScelte(FamigliaOrdAcq(), msUtenteRun, anno.toInteger(), num.toLong());
    for (const RigaScrittaNonPiuScelta &r : scritte) {
        const ParametriSql riga{UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3), UtilLib.SqlPar(r.rigLiv, 3)};
        const auto conSegno = [&](const char *segno) {
            ParametriSql p{UtilLib.SqlPar(Variant(QStringLiteral("0")), 8)};
            p.insert(p.end(), riga.begin(), riga.end());
            p.push_back(UtilLib.SqlPar(Variant(QString::fromLatin1(segno)), 8));
            return p;
        };
        const QString dove = QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv = ? AND FlagStato = ?");
        InTransazione([&] {
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE OrdAcqLiv SET FlagStato = ?") + dove, conSegno("4"));
            if (r.livelliFatti)
                return;
            if (mlNumRegMov != 0)
                DbConn.EseguiSqlPar(gsNomeConn,
                                    QStringLiteral("DELETE FROM MovMagDettApp WHERE Anno = ? AND NumReg = ? AND TipoProv = "
                                                   "? AND AnnoRifProv = ? AND NumRifProv = ? AND RigaRifProv = ?"),
                                    {UtilLib.SqlPar(Variant(miAnnoMov), 2), UtilLib.SqlPar(Variant(mlNumRegMov), 3),
                                     UtilLib.SqlPar(Variant(QStringLiteral("A")), 8), riga[0], riga[1], riga[2]});
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE OrdAcqDett SET FlagStato = ?") + dove,
                                conSegno("B"));
        });
        if (!r.livelliFatti) {
            righe << r.rigDet;
            continue;
        }
        msRsDett = rs.ApriRsPar(DbConn, gsNomeConn, msRsDett,
                                QStringLiteral("SELECT OrdAcqDett.*, Articoli.ArtMag FROM OrdAcqDett LEFT JOIN Articoli "
                                               "ON OrdAcqDett.Articolo = Articoli.Articolo WHERE OrdAcqDett.Anno = ? "
                                               "AND OrdAcqDett.NumRif = ? AND OrdAcqDett.RigLiv = ?"),
                                riga, TipoRs::SolaLettura);
        fineLinea(uguali(dett(QStringLiteral("OrdAcqDett.TipoRiga")).text(), QStringLiteral("A")) &&
                  uguali(dett(QStringLiteral("Articoli.ArtMag")).text(), QStringLiteral("S")));
        rs.ChiudiRs(msRsDett);
    }
    if (righe.isEmpty())
        return;
    std::sort(righe.begin(), righe.end(), [](const QString &a, const QString &b) { return a.toLong() < b.toLong(); });
    msgCom(MsgRigheNonPiuScelte(QStringLiteral("Ordine"), anno.toInteger(), num.toLong(), righe), QStringLiteral("&Ok"),
           Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600, Variant::missing(), 1,
           Variant::missing(), false);
}

void scEvaOrdAcq::EvadoAcqDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri)
{
    msFase = QStringLiteral("Evasione dettagli");
    piRigheCreate = 0;
    scDbRs &rs = recs();
    const bool gesTaglie = msGesTaglie == QLatin1String("S");
    if (!pbRipri) {
        // The lines and their levels are taken together, so that a recovery finds both or neither.
        InTransazione([&] {
            DbConn.EseguiSql(gsNomeConn, PrepSqlDett(1, false).text());
            if (gesTaglie)
                DbConn.EseguiSql(gsNomeConn, PrepSqlDett(2, false).text());
        });
    }
    mbRigheSegnate = true;
    if (pbEsci)
        return;
    // A hand-picked run resumed after the user picked again: what the picks no longer name is
    // not the recovery's to receive.
    if (pbRipri && obEvasManule)
        liberaRigheNonScelte();
    msListDaAgg = LeggiPersonal(QStringLiteral("Acquisti"), QStringLiteral("ListAcqDaAgg"), Variant(QString())).text();
    msRsDett = rs.ApriRs(DbConn, gsNomeConn, msRsDett, PrepSqlDett(0, pbRipri).text());
    int32_t rigReg = pbRipri && mlNumRegMov != 0 ? ultimoRigReg() : 0;

    if (!rs.RsVuoto(msRsDett)) {
        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset ");
        miNumDec = tes(QStringLiteral("Monete.NumDec")).toInteger();
        // Read now, not at the header's making: a recovery may have given a header left at rate
        // 0 the rate its rows were worked at.
        mCambioMov = CambioDelMovimento(miAnnoMov, mlNumRegMov, tes(QStringLiteral("OrdAcqTes.Cambio")));
        trovaRigheNonEvadibili(msRsDett);
        msRsMovDettApp = rs.ApriRs(DbConn, gsNomeConn, msRsMovDettApp, QStringLiteral("Select * from MovMagDettApp where Anno = -1"));
        msRsMovLivApp = rs.ApriRs(DbConn, gsNomeConn, msRsMovLivApp, QStringLiteral("Select * from MovMagLivApp where Anno = -1"));
        while (!rs.FineRs(msRsDett) && !pbEsci) {
            if (rifiutaRigaNonEvadibile(msRsDett)) {
                rs.ProssimoRec(msRsDett);
                continue;
            }
            const QString tipoRiga = dett(QStringLiteral("OrdAcqDett.TipoRiga")).text();
            const bool livelli = gesTaglie && !dett(QStringLiteral("OrdAcqLiv.Livello1")).text().isEmpty();
            bool magazzino = uguali(tipoRiga, QStringLiteral("A")) &&
                             uguali(dett(QStringLiteral("Articoli.ArtMag")).text(), QStringLiteral("S"));
            if (pbRipri && uguali(dett(QStringLiteral("OrdAcqDett.FlagStato")).text(), QStringLiteral("B"))) {
                // Staged and committed before the interruption: only its levels are left. Its row
                // keeps its number, which the pass's count already starts after: the next line
                // takes the number after it, as it would have in a run left alone.
            } else {
                msFase = QStringLiteral("Evasione dettagli: Creazione dettagli Acquisto: Creazione dettaglio");
                const double residuo = QtaAperta(UtilLib.ValDbl(dett(QStringLiteral("OrdAcqDett.Qta"))),
                                                 UtilLib.ValDbl(dett(QStringLiteral("OrdAcqDett.QtaEvasa"))));
                // A line with nothing left (its levels, when it has them) receives nothing: no
                // staged row; its bookkeeping closes it.
                const bool senzaResto = rigaSenzaResto(msRsDett);
                if (senzaResto)
                    magazzino = false;
                double qtaRic = residuo, qtaCont = residuo;
                if (obEvasManule && !senzaResto) {
                    qtaRic = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqEvaDett.QtaDaEva")));
                    qtaCont = QtaPresa(dett(QStringLiteral("OrdAcqDett.Qta")), Variant(residuo), Variant(qtaRic)).toDouble();
                }
                msRsDettAgg = ApriRilettAcqDett(msRsDettAgg, msRsDett);
                InTransazione([&] {
                    if (magazzino) {
                        ++piRigheCreate;
                        stageDettaglio(rigReg, qtaRic);
                    }
                    if (!livelli && ((uguali(tipoRiga, QStringLiteral("A")) && msOrdAperto == QLatin1String("N")) ||
                                     uguali(tipoRiga, QStringLiteral("M"))))
                        aggiornaRigaOrdine(qtaCont);
                    rs.ModificaRec(msRsDettAgg);
                    rs.ScriviCampo(msRsDettAgg, QStringLiteral("OrdAcqDett.FlagStato"),
                                   Variant(livelli ? QStringLiteral("B") : QStringLiteral("0")));
                    rs.AggiornaRec(msRsDettAgg);
                    // The supplier data follow the receipt in the same transaction: a line done
                    // is never left without them.
                    if (!livelli)
                        AggArtFor();
                });
            }
            if (livelli)
                evadoLivelli(pbRipri, magazzino);
            rs.ProssimoRec(msRsDett);
        }
    }

    if (mlNumRegMov != 0) {
        if (rigReg > 0) {
            QString utente, gestione = QStringLiteral("M"), varie;
            bool nuovo = false;
            LockDati(QStringLiteral("3"), QString(), 0, 0, nuovo, true, msLockMov, QStringLiteral("Il movimento"), utente,
                     gestione, varie);
            // A posting stopped where another user changed or held its lock row can be run again
            // whole: it ends on that error, and the order is taken up again from a fresh read.
            if (!AggiornaMovimento(miAnnoMov, mlNumRegMov, true, false, msLockMov, false)) {
                const long lock = UtilLib.NumErrore(UltimoErroreLock().numero);
                throw VbError(lock == ErrNum::RowChanged || lock == ErrNum::RowLocked ? lock
                                                                                      : long(ErrNum::InvalidProcedureCall),
                              QStringLiteral("Movimento di magazzino non aggiornato: Anno ") + QString::number(miAnnoMov) +
                                  QStringLiteral(" Numero ") + QString::number(mlNumRegMov),
                              QStringLiteral("Evasione acquisti"));
            }
            if (pbRipri && !mbRipresaInterna)
                msgCom(QStringLiteral("Inserito movimento Anno: ") + QString::number(miAnnoMov) +
                           QStringLiteral(" Numero: ") + QString::number(mlNumRegMov),
                       QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
                       Variant::missing(), 1, Variant::missing(), false);
            // The lock goes with the order's state (PostEvasioneDett). A recovery counts the
            // rows the interrupted pass staged too: the order owes its state to them.
            if (pbRipri)
                piRigheCreate = int16_t(std::max<long long>(piRigheCreate, righeMovimento()));
        } else {
            // A recovery step never opened the header: it is found by its key.
            if (msRsMovTes.isEmpty() || !rs.Aperto(msRsMovTes))
                msRsMovTes = rs.ApriRs(DbConn, gsNomeConn, msRsMovTes,
                                       QStringLiteral("select * from MovMagTes where anno = ") +
                                           UtilLib.SqlVal(miAnnoMov, 2) + QStringLiteral(" and NumReg = ") +
                                           UtilLib.SqlVal(mlNumRegMov, 3));
            if (rs.RsVuoto(msRsMovTes)) {
                SbloccaDatiCerto(msLockMov, QStringLiteral("M"), miAnnoMov, mlNumRegMov);
                mbLockMov = false;
            } else
                CancellaTestMovMag(rs, msRsMovTes, msLockMov, msRsTes, false, QStringLiteral("NumMovim"),
                                   QStringLiteral("AnnoMovim"));
        }
    }
    msFase = QStringLiteral("Evasione dettagli: Chiusura recordset");
    ErroriIgnorati err;
    err([&] { rs.ChiudiRs(msRsDett); });
    err([&] { rs.ChiudiRs(msRsDettAgg); });
}
