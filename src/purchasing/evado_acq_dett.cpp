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
#include "movements/salva_movimento.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "purchasing/eva_ord_acq.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
QString testo(const char *v) { return UtilLib.SqlVal(Variant(QString::fromLatin1(v)), 8); }

// Rolls back the transaction of a line or level that an error left open, then lets the error go.
template <class F>
void inTransazione(F &&passo)
{
    IniziaTrans();
    try {
        passo();
        ConfermaTrans();
    } catch (...) {
        ErroriIgnorati err;
        err([] { AnnullaTrans(); });
        throw;
    }
}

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

scEvaOrdAcq::Valori scEvaOrdAcq::valoriRicevuti(const QString &tabella, double pdQtaRic)
{
    const auto c = [&](const char *campo) { return dett(tabella + QLatin1Char('.') + QLatin1String(campo)); };
    if (pdQtaRic == UtilLib.ValDbl(c("Qta")))
        return {Variant(UtilLib.ValDbl(c("ValTotale"))), Variant(UtilLib.ValDbl(c("ValLire"))),
                Variant(UtilLib.ValDbl(c("ValEuro")))};
    const double perc = CalcSconto(c("ScontoTot").text(), nullptr, 0, 6);
    const Variant lordo = CalcLordoRiga(c("ValUnitario"), Variant(pdQtaRic), Variant(perc), false, 0);
    Valori v;
    v.totale = Variant(UtilLib.Arrotonda(Variant(lordo.toCurrency()), QStringLiteral("A"), 1, -miNumDec));
    ConvValuta(v.totale, tes(QStringLiteral("OrdAcqTes.Cambio")), tes(QStringLiteral("Monete.Operatore")).text(),
               tes(QStringLiteral("Monete.Moneta")), &v.lire, &v.euro, nullptr, true, true, true, Variant::missing(),
               Variant::missing(), Variant::missing(), false, false, QStringLiteral("E"), QStringLiteral("E"), false);
    return v;
}

void scEvaOrdAcq::stageDettaglio(int32_t &plRigReg, double pdQtaRic)
{
    scDbRs &rs = recs();
    double fatCon = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqDett.FatCon")));
    if (fatCon <= 0)
        fatCon = 1;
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
    double fatCon = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqDett.FatCon")));
    if (fatCon <= 0)
        fatCon = 1;
    const double prima = UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("OrdAcqDett.QtaEvasa")));
    const double qta = UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("OrdAcqDett.Qta")));
    const QString aSaldo = obEvasManule ? dett(QStringLiteral("OrdAcqEvaDett.ASaldo")).text() : QString();
    rs.ModificaRec(k);
    const double nuova = prima + pdQtaCont;
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.QtaEvasa"), Variant(nuova));
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.StatoRiga"),
                   Variant(nuova >= qta || uguali(aSaldo, QStringLiteral("S")) ? QStringLiteral("E") : QStringLiteral("P")));
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.DataUEva"),
                   UtilLib.ValVuoto(ovDocEvaDat, 7) ? Variant() : Variant(UtilLib.ValData(ovDocEvaDat)));
    rs.ScriviCampo(k, QStringLiteral("OrdAcqDett.DocUEva"),
                   Variant(NumDocSerie(osDocEvaPre, Variant(osDocEvaNum), false).left(6)));
    rs.AggiornaRec(k);
    AggProgrImpegni(true, dett(QStringLiteral("OrdAcqDett.Anno")).toInteger(), tes(QStringLiteral("OrdAcqTes.MagazzDest")).text(),
                    dett(QStringLiteral("OrdAcqDett.Articolo")).text(), QString(), QString(),
                    dett(QStringLiteral("OrdAcqDett.Qta")),
                    Variant(fatCon * UtilLib.ValDbl(dett(QStringLiteral("OrdAcqDett.QtaEvasa")))),
                    Variant(fatCon * prima), Variant(fatCon * pdQtaCont), dett(QStringLiteral("OrdAcqDett.ValEuro")),
                    dett(QStringLiteral("OrdAcqDett.ValLire")), aSaldo, false, dett(QStringLiteral("TabIva.TipoIva")).text(),
                    dett(QStringLiteral("TabIva.Aliquota")), tes(QStringLiteral("OrdAcqTes.PrezziIvati")).text(),
                    dett(QStringLiteral("Articoli.ArtMag")).text(), msCarScarCau, QString(), QString(), true, false);
}

void scEvaOrdAcq::EvadoAcqDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri)
{
    msFase = QStringLiteral("Evasione dettagli");
    piRigheCreate = 0;
    scDbRs &rs = recs();
    const bool gesTaglie = msGesTaglie == QLatin1String("S");
    if (!pbRipri) {
        // The lines and their levels are taken together, so that a recovery finds both or neither.
        inTransazione([&] {
            DbConn.EseguiSql(gsNomeConn, PrepSqlDett(1, false).text());
            if (gesTaglie)
                DbConn.EseguiSql(gsNomeConn, PrepSqlDett(2, false).text());
        });
    }
    if (pbEsci)
        return;
    msListDaAgg = LeggiPersonal(QStringLiteral("Acquisti"), QStringLiteral("ListAcqDaAgg"), Variant(QString())).text();
    msRsDett = rs.ApriRs(DbConn, gsNomeConn, msRsDett, PrepSqlDett(0, pbRipri).text());
    int32_t rigReg = pbRipri && mlNumRegMov != 0 ? ultimoRigReg() : 0;

    if (!rs.RsVuoto(msRsDett)) {
        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset ");
        miNumDec = tes(QStringLiteral("Monete.NumDec")).toInteger();
        rs.PrimoRec(msRsDett);
        msRsMovDettApp = rs.ApriRs(DbConn, gsNomeConn, msRsMovDettApp, QStringLiteral("Select * from MovMagDettApp where Anno = -1"));
        msRsMovLivApp = rs.ApriRs(DbConn, gsNomeConn, msRsMovLivApp, QStringLiteral("Select * from MovMagLivApp where Anno = -1"));
        while (!rs.FineRs(msRsDett) && !pbEsci) {
            const QString tipoRiga = dett(QStringLiteral("OrdAcqDett.TipoRiga")).text();
            const bool livelli = gesTaglie && !dett(QStringLiteral("OrdAcqLiv.Livello1")).text().isEmpty();
            const bool magazzino = uguali(tipoRiga, QStringLiteral("A")) &&
                                   uguali(dett(QStringLiteral("Articoli.ArtMag")).text(), QStringLiteral("S"));
            if (pbRipri && uguali(dett(QStringLiteral("OrdAcqDett.FlagStato")).text(), QStringLiteral("B"))) {
                // Staged and committed before the interruption: only its levels are left.
                ++rigReg;
            } else {
                msFase = QStringLiteral("Evasione dettagli: Creazione dettagli Acquisto: Creazione dettaglio");
                const double residuo = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqDett.Qta"))) -
                                       UtilLib.ValDbl(dett(QStringLiteral("OrdAcqDett.QtaEvasa")));
                double qtaRic = residuo, qtaCont = residuo;
                if (obEvasManule) {
                    qtaRic = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqEvaDett.QtaDaEva")));
                    qtaCont = std::min(residuo, qtaRic);
                }
                msRsDettAgg = rs.ApriRs(DbConn, gsNomeConn, msRsDettAgg, PrepSqlRilettAcqDett(msRsDett).text());
                inTransazione([&] {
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
            if (!AggiornaMovimento(miAnnoMov, mlNumRegMov, true, false, msLockMov, false))
                throw VbError(ErrNum::InvalidProcedureCall,
                              QStringLiteral("Movimento di magazzino non aggiornato: Anno ") + QString::number(miAnnoMov) +
                                  QStringLiteral(" Numero ") + QString::number(mlNumRegMov),
                              QStringLiteral("Evasione acquisti"));
            if (pbRipri)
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
        if (!(pbRipri && uguali(dett(QStringLiteral("OrdAcqLiv.FlagStato")).text(), QStringLiteral("D")))) {
            const double residuo = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqLiv.Qta"))) -
                                   UtilLib.ValDbl(dett(QStringLiteral("OrdAcqLiv.QtaEvasa")));
            double qtaRic = residuo, qtaCont = residuo;
            if (obEvasManule) {
                qtaRic = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqEvaDett.QtaDaEva")));
                qtaCont = std::min(residuo, qtaRic);
            }
            double fatCon = UtilLib.ValDbl(dett(QStringLiteral("OrdAcqLiv.FatCon")));
            if (fatCon <= 0)
                fatCon = 1;
            inTransazione([&] {
                // A line that is not a stock article has no staged row: its levels stage nothing.
                if (pbMagazzino) {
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
                msRsLivAgg = rs.ApriRs(DbConn, gsNomeConn, msRsLivAgg, PrepSqlRilettAcqDettLiv(msRsDett).text());
                const double prima = UtilLib.ValDbl(rs.LeggiCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.QtaEvasa")));
                const QString aSaldo = obEvasManule ? dett(QStringLiteral("OrdAcqEvaDett.ASaldo")).text() : QString();
                rs.ModificaRec(msRsLivAgg);
                if (!aperto) {
                    const double nuova = prima + qtaCont;
                    rs.ScriviCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.QtaEvasa"), Variant(nuova));
                    const double qta = UtilLib.ValDbl(rs.LeggiCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.Qta")));
                    rs.ScriviCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.StatoRiga"),
                                   Variant(nuova >= qta || uguali(aSaldo, QStringLiteral("S")) ? QStringLiteral("E")
                                                                                               : QStringLiteral("P")));
                }
                rs.ScriviCampo(msRsLivAgg, QStringLiteral("OrdAcqLiv.FlagStato"), Variant(QStringLiteral("D")));
                rs.AggiornaRec(msRsLivAgg);
                rs.ChiudiRs(msRsLivAgg);
                msRsLivAgg.clear();
                if (!aperto) {
                    AggProgrImpegni(true, dett(QStringLiteral("OrdAcqDett.Anno")).toInteger(),
                                    tes(QStringLiteral("OrdAcqTes.MagazzDest")).text(),
                                    dett(QStringLiteral("OrdAcqDett.Articolo")).text(),
                                    dett(QStringLiteral("OrdAcqLiv.Livello1")).text(),
                                    dett(QStringLiteral("OrdAcqLiv.Livello2")).text(), dett(QStringLiteral("OrdAcqLiv.Qta")),
                                    Variant(fatCon * UtilLib.ValDbl(dett(QStringLiteral("OrdAcqLiv.QtaEvasa")))),
                                    Variant(fatCon * prima), Variant(fatCon * qtaCont),
                                    dett(QStringLiteral("OrdAcqLiv.ValEuro")), dett(QStringLiteral("OrdAcqLiv.ValLire")),
                                    aSaldo, false, tipoIva, dett(QStringLiteral("TabIva.Aliquota")), prezziIvati,
                                    dett(QStringLiteral("Articoli.ArtMag")).text(), msCarScarCau, QString(), QString(),
                                    true, false);
                    // The line counts each level's receipt with the level, never twice.
                    DbConn.EseguiSql(gsNomeConn, QStringLiteral("UPDATE OrdAcqDett SET QtaEvasa = QtaEvasa + ") +
                                                     UtilLib.SqlVal(Variant(qtaCont), 5) + sqlRigaOrdine(rigLiv));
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

QString scEvaOrdAcq::sqlRigaOrdine(int32_t plRigLiv)
{
    return QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(dett(QStringLiteral("OrdAcqDett.Anno")), 2) +
           QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(dett(QStringLiteral("OrdAcqDett.NumRif")), 3) +
           QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(Variant(plRigLiv), 3);
}

void scEvaOrdAcq::fineLinea(bool pbMagazzino)
{
    scDbRs &rs = recs();
    const int32_t rigLiv = dett(QStringLiteral("OrdAcqDett.RigLiv")).toLong();
    // The line is completed in one transaction: its state, its staged row's totals, its last
    // receipt and its flags, so that a recovery finds it either whole or still to complete.
    inTransazione([&] {
        msRsDettAgg = rs.ApriRs(DbConn, gsNomeConn, msRsDettAgg, PrepSqlRilettAcqDett(msRsDett).text());
        if (msOrdAperto == QLatin1String("N"))
            ControllaDettaglioEvaso(msRsDettAgg, msRsDett, Currency{});
        if (pbMagazzino) {
            // The totals of the line are those of its staged levels, whichever pass staged them.
            const QString dove = QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(miAnnoMov, 2) +
                                 QStringLiteral(" AND NumReg = ") + UtilLib.SqlVal(mlNumRegMov, 3) +
                                 QStringLiteral(" AND RigLiv = ") + UtilLib.SqlVal(Variant(rigLiv), 3);
            const QString kSom = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                           QStringLiteral("SELECT SUM(Qta) AS Qta, SUM(QtaAggMag) AS QtaAggMag, "
                                                          "SUM(ValTotale) AS ValTotale, SUM(ValLire) AS ValLire, "
                                                          "SUM(ValEuro) AS ValEuro FROM MovMagLivApp") +
                                               dove,
                                           Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
            const auto somma = [&](const char *c) { return Variant(UtilLib.ValDbl(rs.LeggiCampo(kSom, QLatin1String(c)))); };
            const QString kDett = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT * FROM MovMagDettApp") + dove);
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
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("UPDATE OrdAcqLiv SET FlagStato = ") + testo("0") +
                                         sqlRigaOrdine(rigLiv));
    });
}
