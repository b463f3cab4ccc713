#include "commitments/ord_eva_ut.h"

#include "commitments/distinta.h"
#include "commitments/progressivi.h"
#include "common/articoli.h"
#include "common/contesto.h"
#include "common/importi.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

bool uguale(const QString &v, const char *codice)
{
    return v.trimmed().compare(QLatin1String(codice), Qt::CaseInsensitive) == 0;
}

Currency arrotondaQta(double v)
{
    return Currency::fromDouble(UtilLib.Arrotonda(v, QStringLiteral("A"), 1, -giNumDecQtaArr));
}

bool ivaDaScorporare(const QString &tipoIva, const QString &prezziIvati)
{
    return (uguale(tipoIva, "0") || uguale(tipoIva, "1")) && uguale(prezziIvati, "S");
}

int16_t esplodiImp(bool togli, const QString &aSaldo, int16_t anno, const QString &articolo, double y, double x,
                   const QString &magComp, bool crea, const QStringList &percorso)
{
    PerOgniComponente(articolo, [&](const ComponenteDiBa &c) {
        const Currency qY = Currency::fromDouble(
            Currency::fromDouble(UtilLib.Arrotonda(c.qtaLegame * y, QStringLiteral("A"), 1, -giNumDecQtaArr)).toDouble() *
            c.fattore);
        const Currency qX = Currency::fromDouble(
            Currency::fromDouble(UtilLib.Arrotonda(c.qtaLegame * x, QStringLiteral("A"), 1, -giNumDecQtaArr)).toDouble() *
            c.fattore);
        if (c.distinta) {
            esplodiImp(togli, aSaldo, anno, c.articolo, qY.toDouble(), qX.toDouble(), magComp, crea,
                       ScendiInDistinta(percorso, c.articolo));
            return;
        }
        AggImpCliComp(togli, anno, c.articolo, arrotondaQta(qX.toDouble()) - arrotondaQta(qY.toDouble()), magComp,
                      crea);
    });
    return 0;
}

}  // namespace

Variant QtaInMagazzino(const Variant &pvQta, const Variant &pvFatCon)
{
    const double fatCon = UtilLib.ValDbl(pvFatCon);
    return Variant(fatCon > 0 ? Currency::fromDouble(UtilLib.ValDbl(pvQta) * fatCon) : UtilLib.ValCur(pvQta));
}

void ScorporaRigaCorr(const Variant &pvQta, const QString &psTipoIva, const Variant &pvAliquota,
                      const QString &psPrezziIvati, int piNumDec, int piNumDecUnit, const Variant & /*pvValUnitario*/,
                      const Variant &pvImporto, const Variant &pvImportoLire, const Variant &pvImportoEuro,
                      Variant &pvUnitNetto, Variant &pvImportoNetto, Variant &pvLireNetto, Variant &pvEuroNetto)
{
    if (ivaDaScorporare(psTipoIva, psPrezziIvati)) {
        pvImportoNetto = ScorporaIva(pvImporto, pvAliquota, piNumDec);
        pvLireNetto = ScorporaIva(pvImportoLire, pvAliquota, giNumDecLire);
        pvEuroNetto = ScorporaIva(pvImportoEuro, pvAliquota, giNumDecEuro);
    } else {
        pvImportoNetto = pvImporto;
        pvLireNetto = pvImportoLire;
        pvEuroNetto = pvImportoEuro;
    }
    const double qta = UtilLib.ValDbl(pvQta);
    if (qta == 0)
        pvUnitNetto = pvImportoNetto;
    else
        pvUnitNetto = UtilLib.Arrotonda(UtilLib.ValDbl(pvImportoNetto) / qta, QStringLiteral("T"), 1, -piNumDecUnit);
}

int16_t AggImpCliComp(bool pbTogli, int16_t piAnno, const QString &psArticolo, Currency pcQta,
                      const QString &psMagazzino, bool pbCrea)
{
    const QString sql = QStringLiteral("Select * from ArticoliProg") + QStringLiteral(" where Anno>=") +
                        UtilLib.SqlVal(piAnno, 2) + QStringLiteral(" And Magazzino=") +
                        UtilLib.SqlVal(psMagazzino, 8) + QStringLiteral(" And Articolo=") +
                        UtilLib.SqlVal(psArticolo, 8);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, false, int32_t(TipoRs::Modificabile));
    if (rs.RsVuoto(k)) {
        if (!pbCrea)
            return 0;
        const QString nessuno = LivelloMemorizzato(QString());  // a component is posted without levels
        NuovoProgressivo(rs, k, piAnno, psMagazzino, psArticolo, nessuno, nessuno);
        rs.AggiornaRec(k);
        rs.VaiUltModif(k);
        rs.PrimoRec(k);
    }
    const ColonneProgressivo col = ColonneProgressivo::clienti();
    while (!rs.FineRs(k)) {
        if (!pbTogli || UtilLib.ValInt(rs.LeggiCampo(k, QStringLiteral("Anno"))) == piAnno ||
            UtilLib.ValCur(rs.LeggiCampo(k, col.qta)) > Currency{})
            AggiungiAlProgressivo(rs, k, col, pcQta, Currency{}, Currency{});
        rs.ProssimoRec(k);
    }
    rs.ChiudiRs(k);
    return 0;
}

int16_t EsplodiDistBaseImp(bool pbTogli, const QString &psASaldo, bool /*pbResiduo*/, int16_t piAnno,
                           const QString &psArticolo, const Variant &pvQtaEvasa, const Variant &pvQtaEvasaPrec,
                           const Variant &pvQta, const QString &psMagComp, bool pbCrea, bool pbSottoLivello)
{
    const double x = UtilLib.ValDbl(pvQtaEvasaPrec);
    double y = UtilLib.ValDbl(pvQtaEvasa);
    if (!pbSottoLivello && pbTogli && uguale(psASaldo, "S"))
        y = UtilLib.ValDbl(pvQta);
    return esplodiImp(pbTogli, psASaldo, piAnno, psArticolo, y, x, psMagComp, pbCrea, QStringList{psArticolo});
}

void AggProgrArtOrd(bool pbTogli, int16_t piAnno, const QString &psMagazzino, const QString &psArticolo,
                    const QString &psLivello1, const QString &psLivello2, const Variant &pvQta,
                    const Variant &pvQtaEvasa, const Variant &pvQtaEvasaPrec, const Variant &pvQtaOra,
                    const Variant &pvValEuro, const Variant &pvValLire, const QString &psASaldo, bool pbResiduo,
                    const QString &psTipoIva, const Variant &pvAliquota, const QString &psPrezziIvati,
                    const QString &psArtMag, const QString &psCarScar, scDbRs & /*poRs*/, QString & /*psRsProg*/,
                    const QString &psCauDiBa, const QString &psMagComp, bool pbFornitori, bool pbCrea,
                    bool /*pbRiusaRs*/)
{
    // An empty stock flag (a line whose code is not in the article master) is no "N": the posting
    // of the order's rows and the recompute count such a line, so its fulfilment takes off what
    // they put on. It is only taken off, from rows the posting made.
    const bool senzaFlag = psArtMag.isEmpty();
    if ((!senzaFlag && !uguale(psArtMag, "S")) || uguale(psCarScar, "N"))
        return;
    if (senzaFlag && (!pbTogli || psArticolo.trimmed().isEmpty()))
        return;
    // The levels as the progressives store them, each on its own, as the order posting and the
    // recompute look them up.
    const CoppiaLivelli livelli = LivelliArticolo(0, Variant(psLivello1), Variant(psLivello2), false, true);
    const Currency qta = UtilLib.ValCur(pvQta);
    Currency q = UtilLib.ValCur(pvQtaOra);
    if (pbTogli && uguale(psASaldo, "S"))
        q = qta - UtilLib.ValCur(pvQtaEvasaPrec);
    // The values a quantity of the line stands for, as the order posting and the recompute give
    // them: the line's own for its whole quantity, else its share rounded to the currency's
    // decimals, net of VAT on VAT-inclusive prices. A line without a quantity has no value to
    // share out.
    const bool iva = ivaDaScorporare(psTipoIva, psPrezziIvati);
    const auto valore = [&](Currency parte, const Variant &valRiga, int decimali) {
        Currency v;
        if (parte == qta)
            v = UtilLib.ValCur(valRiga);
        else if (qta != Currency{} && parte > Currency{})
            v = Currency::fromDouble(UtilLib.Arrotonda(Variant(parte.toDouble() / qta.toDouble() * UtilLib.ValDbl(valRiga)),
                                                       QStringLiteral("A"), 1, -decimali));
        return iva ? ScorporaIva(v, pvAliquota, decimali).toCurrency() : v;
    };
    Currency euro, lire;
    if (pbTogli) {
        // Taken off: what was committed for the open remainder before this movement less what
        // stays committed for the remainder after it, so that the rounded shares add up to what
        // the recompute gives for the remainder, movement after movement.
        const Currency prima = qta - UtilLib.ValCur(pvQtaEvasaPrec), dopo = prima - q;
        euro = valore(prima, pvValEuro, giNumDecEuro) - valore(dopo, pvValEuro, giNumDecEuro);
        lire = valore(prima, pvValLire, giNumDecLire) - valore(dopo, pvValLire, giNumDecLire);
    } else {
        euro = valore(q, pvValEuro, giNumDecEuro);
        lire = valore(q, pvValLire, giNumDecLire);
    }
    if (pbTogli) {
        q = -q;
        euro = -euro;
        lire = -lire;
    }
    if (!PostaSuiProgressivi(piAnno, psMagazzino, psArticolo, livelli.livello1, livelli.livello2,
                             pbFornitori ? ColonneProgressivo::fornitori() : ColonneProgressivo::clienti(), q, lire,
                             euro, pbTogli, pbCrea && !senzaFlag))
        return;  // no progressive row, none created: no components either

    if (uguale(comune::leggiParam(QStringLiteral("Ditta.InstDiBa")).text(), "S") && !UtilLib.ValVuoto(psCauDiBa) &&
        psLivello1.isEmpty() && !pbFornitori)
        EsplodiDistBaseImp(pbTogli, psASaldo, pbResiduo, piAnno, psArticolo, pvQtaEvasa, pvQtaEvasaPrec, pvQta,
                           UtilLib.ValVuoto(psMagComp) ? psMagazzino : psMagComp, pbCrea, false);
}

void AggProgrImpegni(bool pbTogli, int16_t piAnno, const QString &psMagazzino, const QString &psArticolo,
                     const QString &psLivello1, const QString &psLivello2, const Variant &pvQta,
                     const Variant &pvQtaEvasa, const Variant &pvQtaEvasaPrec, const Variant &pvQtaOra,
                     const Variant &pvValEuro, const Variant &pvValLire, const QString &psASaldo, bool pbResiduo,
                     const QString &psTipoIva, const Variant &pvAliquota, const QString &psPrezziIvati,
                     const QString &psArtMag, const QString &psCarScar, const QString &psCauDiBa,
                     const QString &psMagComp, bool pbFornitori, bool pbCrea)
{
    scDbRs rs;
    QString chiave;
    AggProgrArtOrd(pbTogli, piAnno, psMagazzino, psArticolo, psLivello1, psLivello2, pvQta, pvQtaEvasa,
                   pvQtaEvasaPrec, pvQtaOra, pvValEuro, pvValLire, psASaldo, pbResiduo, psTipoIva, pvAliquota,
                   psPrezziIvati, psArtMag, psCarScar, rs, chiave, psCauDiBa, psMagComp, pbFornitori, pbCrea, false);
}
