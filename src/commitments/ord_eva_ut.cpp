#include "commitments/ord_eva_ut.h"

#include <functional>
#include <limits>

#include "commitments/distinta.h"
#include "commitments/progressivi.h"
#include "common/articoli.h"
#include "common/contesto.h"
#include "common/importi.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/decimale.h"
#include "platform/errors.h"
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

int16_t annoCorrente() { return int16_t(UtilLib.ValInt(comune::leggiParam(QStringLiteral("Mag.AnnoCorr")))); }

bool ivaDaScorporare(const QString &tipoIva, const QString &prezziIvati)
{
    return (uguale(tipoIva, "0") || uguale(tipoIva, "1")) && uguale(prezziIvati, "S");
}

// The quantity of a component for `qta` parents (signed), as the order posting and the
// recompute explode it: the link quantity times the parent quantity rounded to the quantity
// decimals, times the unit factor at four decimals; a negative quantity as its opposite.
Currency quotaComponente(const ComponenteDiBa &c, Currency qta)
{
    const Currency q = Currency::fromDouble(
        c.fattore * UtilLib.Arrotonda(c.qtaLegame * (qta < Currency{} ? -qta : qta).toDouble(), QStringLiteral("A"),
                                      1, -giNumDecQtaArr));
    return qta < Currency{} ? -q : q;
}

// Posts to each final component of `articolo` its quantity for `dopo` parents less its quantity
// for `prima` parents, each worked out as the order posting and the recompute work out the
// components of an open remainder (a component with a bill of its own explodes in its turn,
// a final one is rounded once more), so that a line's components move from what the recompute
// gives for its remainder before to what it gives after. `posta` posts a final component's
// quantity.
void esplodiVariazione(const QString &articolo, Currency prima, Currency dopo,
                       const std::function<void(const QString &, Currency)> &posta, const QStringList &percorso)
{
    PerOgniComponente(articolo, [&](const ComponenteDiBa &c) {
        const Currency qPrima = quotaComponente(c, prima), qDopo = quotaComponente(c, dopo);
        if (c.distinta) {
            esplodiVariazione(c.articolo, qPrima, qDopo, posta, ScendiInDistinta(percorso, c.articolo));
            return;
        }
        const auto finale = [](Currency q) {
            const Currency a = arrotondaQta((q < Currency{} ? -q : q).toDouble());
            return q < Currency{} ? -a : a;
        };
        posta(c.articolo, finale(qDopo) - finale(qPrima));
    });
}

// What the order posting and the recompute make of an order row without levels of the article:
// whether it is an article with sizes (a size group), whose detail rows they never post (they
// post its level rows), and whether they explode its bill (a bill of its own, DistBase 1 or 2,
// and no size group).
struct ArticoloRiga {
    bool taglie = false, esploso = false;
};
ArticoloRiga articoloRiga(const QString &articolo)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select DistBase, LivGruppo1 from Articoli where Articolo = ") +
                                    UtilLib.SqlVal(articolo, 8),
                                false, int32_t(TipoRs::SolaLettura));
    ArticoloRiga a;
    if (!rs.RsVuoto(k)) {
        a.taglie = !UtilLib.ValVuoto(rs.LeggiCampo(k, QStringLiteral("LivGruppo1")));
        a.esploso = !a.taglie && HaDistinta(rs.LeggiCampo(k, QStringLiteral("DistBase")));
    }
    rs.ChiudiRs(k);
    return a;
}

}  // namespace

Variant QtaInMagazzino(const Variant &pvQta, const Variant &pvFatCon)
{
    const Currency qta = UtilLib.ValCur(pvQta);
    const double fatCon = UtilLib.ValDbl(pvFatCon);
    if (!(fatCon > 0))
        return Variant(qta);
    // The exact product of the quantity and the factor as written (0.45 × 0.333 is 0.14985, not
    // the binary figure just above or below it), rounded once to four decimals, a half away from
    // zero: a remainder comes out the same whichever way it was reached.
    const Decimale f = Decimale::daDouble(fatCon);
    const Decimale prodotto{static_cast<__int128>(qta.raw) * f.mant, f.exp - 4};
    const auto m =
        arrotondaMultiplo(prodotto, Decimale::daIntero(1, -4), Arrotondamento::MetaLontanoDaZero).mantissaA(-4);
    if (!m || *m > std::numeric_limits<int64_t>::max() || *m < std::numeric_limits<int64_t>::min())
        sollevaErrore(ErrNum::Overflow);
    return Variant(Currency::fromRaw(static_cast<int64_t>(*m)));
}

Variant QtaPresa(const Variant &pvQtaRiga, const Variant &pvResiduo, const Variant &pvRichiesta)
{
    const bool chiesta = !(pvRichiesta.isNull() || pvRichiesta.isEmpty() || pvRichiesta.isMissing());
    if (!chiesta || !(UtilLib.ValCur(pvQtaRiga) < Currency{}) || UtilLib.ValCur(pvRichiesta) > Currency{})
        return UtilLib.Minimo({pvResiduo, pvRichiesta});
    // Both at or below zero: the larger is the one nearer zero.
    return UtilLib.Massimo({pvResiduo, pvRichiesta});
}

QString SqlNullaDaEvadere(const QString &psTab)
{
    return QStringLiteral("((%1.Qta > 0 AND COALESCE(%1.QtaEvasa, 0) >= %1.Qta) OR (%1.Qta < 0 AND "
                          "COALESCE(%1.QtaEvasa, 0) <= %1.Qta))")
        .arg(psTab);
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

int16_t AggImpCliComp(bool /*pbTogli*/, int16_t piAnno, const QString &psArticolo, Currency pcQta,
                      const QString &psMagazzino, bool pbCrea)
{
    // A component is committed on its row without levels, as the order posting and the
    // recompute post it: its size rows hold only what its own order lines commit.
    const QString nessuno = LivelloMemorizzato(QString());
    // The years the order posting moved for the line, as for the line's own row
    // (PostaSuiProgressivi): up to the working year for a line of the working year or before.
    const int16_t annoCorr = annoCorrente();
    const QString sql = QStringLiteral("Select * from ArticoliProg") + QStringLiteral(" where Anno>=") +
                        UtilLib.SqlVal(piAnno, 2) +
                        (piAnno <= annoCorr ? QStringLiteral(" And Anno<=") + UtilLib.SqlVal(annoCorr, 2) : QString()) +
                        QStringLiteral(" And Magazzino=") +
                        UtilLib.SqlVal(psMagazzino, 8) + QStringLiteral(" And Articolo=") +
                        UtilLib.SqlVal(psArticolo, 8) + QStringLiteral(" And Livello1=") + UtilLib.SqlVal(nessuno, 8) +
                        QStringLiteral(" And Livello2=") + UtilLib.SqlVal(nessuno, 8);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, false, int32_t(TipoRs::Modificabile));
    if (rs.RsVuoto(k)) {
        if (!pbCrea)
            return 0;
        NuovoProgressivo(rs, k, piAnno, psMagazzino, psArticolo, nessuno, nessuno);
        rs.AggiornaRec(k);
        rs.VaiUltModif(k);
        rs.PrimoRec(k);
    }
    const ColonneProgressivo col = ColonneProgressivo::clienti();
    while (!rs.FineRs(k)) {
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
    const Currency x = UtilLib.ValCur(pvQtaEvasaPrec);
    Currency y = UtilLib.ValCur(pvQtaEvasa);
    if (!pbSottoLivello && pbTogli && uguale(psASaldo, "S"))
        y = UtilLib.ValCur(pvQta);
    // Each component gets its quantity for x parents less its quantity for y.
    esplodiVariazione(
        psArticolo, y, x,
        [&](const QString &comp, Currency q) { AggImpCliComp(pbTogli, piAnno, comp, q, psMagComp, pbCrea); },
        QStringList{psArticolo});
    return 0;
}

void AggProgrArtOrd(bool pbTogli, int16_t piAnno, const QString &psMagazzino, const QString &psArticolo,
                    const QString &psLivello1, const QString &psLivello2, const Variant &pvQta,
                    const Variant & /*pvQtaEvasa*/, const Variant &pvQtaEvasaPrec, const Variant &pvQtaOra,
                    const Variant &pvValEuro, const Variant &pvValLire, const QString &psASaldo, bool /*pbResiduo*/,
                    const QString & /*psTipoIva*/, const Variant &pvAliquota, const QString &psPrezziIvati,
                    const QString &psArtMag, const QString &psCarScar, scDbRs & /*poRs*/, QString & /*psRsProg*/,
                    const QString &psCauDiBa, const QString &psMagComp, bool pbFornitori, bool pbCrea,
                    bool /*pbRiusaRs*/, const Variant &pvFatCon, bool pbChiusaPrima)
{
    // An empty stock flag (a line whose code is not in the article master) is no "N": the posting
    // of the order's rows and the recompute count such a line, so its fulfilment takes off what
    // they put on. It is only taken off, from rows the posting made.
    const bool senzaFlag = psArtMag.isEmpty();
    if ((!senzaFlag && !uguale(psArtMag, "S")) || uguale(psCarScar, "N"))
        return;
    if (senzaFlag && (!pbTogli || psArticolo.trimmed().isEmpty()))
        return;
    // A line without levels of an article with sizes, where the company manages levels, commits
    // nothing (nor do its components): the order posting and the recompute count such an article
    // only through its level rows, and such a line has none (a description line of a quote
    // bought or sold whole, say). Its fulfilment has nothing to take off either.
    const ArticoloRiga art = psLivello1.isEmpty() ? articoloRiga(psArticolo) : ArticoloRiga{};
    if (art.taglie && psLivello2.isEmpty() && uguale(comune::leggiParam(QStringLiteral("Mag.GesTaglie")).text(), "S"))
        return;
    // The levels as the progressives store them, each on its own, as the order posting and the
    // recompute look them up.
    const CoppiaLivelli livelli = LivelliArticolo(0, Variant(psLivello1), Variant(psLivello2), false, true);
    // What the line commits with a given quantity fulfilled, worked out as the order posting and
    // the recompute give it, so that a movement moves the difference between two such figures
    // and the progressives always hold what the recompute would: the open remainder, worked out
    // exactly from the quantities at four decimals as they are stored, turned into stock units
    // once (QtaInMagazzino); the line's values, read at four decimals, whole while nothing is
    // fulfilled, else the remainder's share, of either sign, rounded to each currency's
    // decimals; net of VAT whenever the prices include VAT, whatever the kind of the VAT code.
    const auto inMagazzino = [&pvFatCon](Currency q) { return QtaInMagazzino(Variant(q), pvFatCon).toCurrency(); };
    const Currency qtaRiga = UtilLib.ValCur(pvQta);
    const Currency base = inMagazzino(qtaRiga);
    const bool iva = uguale(psPrezziIvati, "S");
    struct Impegno {
        Currency qta, lire, euro;
    };
    const auto impegno = [&](Currency evasa) {
        Impegno i{inMagazzino(qtaRiga - evasa), Currency::fromDouble(UtilLib.ValDbl(pvValLire)),
                  Currency::fromDouble(UtilLib.ValDbl(pvValEuro))};
        if (evasa != Currency{}) {
            // A line with nothing ordered has nothing left to commit.
            if (base == Currency{}) {
                i.lire = i.euro = Currency{};
            } else {
                const double quota = i.qta.toDouble() / base.toDouble();
                i.lire = Currency::fromDouble(
                    UtilLib.Arrotonda(Variant(quota * i.lire.toDouble()), QStringLiteral("A"), 1, -giNumDecLire));
                i.euro = Currency::fromDouble(
                    UtilLib.Arrotonda(Variant(quota * i.euro.toDouble()), QStringLiteral("A"), 1, -giNumDecEuro));
            }
        }
        if (iva) {
            i.lire = ScorporaIva(Variant(i.lire), pvAliquota, giNumDecLire).toCurrency();
            i.euro = ScorporaIva(Variant(i.euro), pvAliquota, giNumDecEuro).toCurrency();
        }
        return i;
    };
    // A movement of a line saved across zero starts from nothing fulfilled on the line's side.
    const Currency prima = QtaEvasaDiPartenza(qtaRiga, UtilLib.ValCur(pvQtaEvasaPrec)), ora = UtilLib.ValCur(pvQtaOra);
    Currency q, euro, lire;
    bool riaperta = false;
    if (pbTogli) {
        // Taken off: what the line committed before this movement less what it commits after
        // it. A line the movement closes (settled, or fulfilled to its quantity, as the engines
        // mark it "E") commits nothing any more; nor did a line closed before it.
        // Fulfilled beyond the line's quantity (a line saved again below it) counts as fulfilled
        // to it: nothing left, not a remainder of the other sign.
        const Impegno daPrima = pbChiusaPrima ? Impegno{} : impegno(QtaEvasaContata(qtaRiga, prima));
        const bool chiusa = uguale(psASaldo, "S") || QtaRaggiunta(qtaRiga, prima + ora);
        const Impegno dopo = chiusa ? Impegno{} : impegno(QtaEvasaContata(qtaRiga, prima + ora));
        q = -(daPrima.qta - dopo.qta);
        lire = -(daPrima.lire - dopo.lire);
        euro = -(daPrima.euro - dopo.euro);
        if (pbChiusaPrima) {
            // Closed before and closed again: nothing moves, the components neither.
            if (chiusa)
                return;
            // Closed before and left open by this movement with a remainder: the remainder is
            // committed again, added as the order posting adds it (below).
            riaperta = true;
        }
    } else {
        // Added: a line made by this movement, committing what the part it adds stands for,
        // whether a quantity or only a value (a line of no quantity commits its value).
        const Impegno i = impegno(qtaRiga - ora);
        q = i.qta;
        lire = i.lire;
        euro = i.euro;
    }
    const ColonneProgressivo colonne = pbFornitori ? ColonneProgressivo::fornitori() : ColonneProgressivo::clienti();
    // A reopened line puts its remainder back as the order posting adds a row: on the rows of
    // the line's year up to the working year (every later year for a line after it), those of
    // the working year and of the line's year made when missing, so that the working year, which
    // the recompute rebuilds, holds it whatever the order's year. Its components the same way, on
    // their rows without levels.
    const bool rimetti = riaperta && !senzaFlag;
    const int16_t annoCorr = annoCorrente();
    const auto rimettiSu = [&](const QString &magazzino, const QString &articolo, const QString &l1,
                               const QString &l2, const ColonneProgressivo &col, Currency qta, Currency valLire,
                               Currency valEuro) {
        SommaAiProgressivi(piAnno, piAnno > annoCorr ? int16_t(0) : annoCorr, Variant(magazzino), Variant(articolo),
                           Variant(l1), Variant(l2), col, qta, valLire, valEuro,
                           {piAnno > annoCorr ? int16_t(0) : annoCorr, piAnno == annoCorr ? int16_t(0) : piAnno});
    };
    if (rimetti)
        rimettiSu(psMagazzino, psArticolo, livelli.livello1, livelli.livello2, colonne, q, lire, euro);
    else if (!PostaSuiProgressivi(piAnno, psMagazzino, psArticolo, livelli.livello1, livelli.livello2, colonne, q,
                                  lire, euro, pbTogli && !riaperta, pbCrea && !senzaFlag, annoCorr))
        return;  // no progressive row, none created: no components either

    if (!uguale(comune::leggiParam(QStringLiteral("Ditta.InstDiBa")).text(), "S") || UtilLib.ValVuoto(psCauDiBa) ||
        !psLivello1.isEmpty() || pbFornitori || !art.esploso)
        return;
    // The components follow the line as the recompute counts them: the components of the open
    // remainder (ordered less fulfilled, each in stock units) while the line is open, none once
    // it is closed. They move from what they were before this movement to what they are after
    // it, by the same fulfilled quantities as the line itself (the one before this movement and
    // that one plus the movement's), whatever fulfilled quantity the caller read.
    const auto resto = [&](Currency evasa) { return base - inMagazzino(evasa); };
    Currency restoPrima, restoDopo;
    if (pbTogli) {
        restoPrima = pbChiusaPrima ? Currency{} : resto(QtaEvasaContata(qtaRiga, prima));
        const bool chiusa = uguale(psASaldo, "S") || QtaRaggiunta(qtaRiga, prima + ora);
        restoDopo = chiusa ? Currency{} : resto(QtaEvasaContata(qtaRiga, prima + ora));
    } else {
        // A line made by this movement: the components of the part it adds.
        restoDopo = resto(qtaRiga - ora);
    }
    const QString magComp = UtilLib.ValVuoto(psMagComp) ? psMagazzino : psMagComp;
    const QString nessuno = LivelloMemorizzato(QString());
    esplodiVariazione(
        psArticolo, restoPrima, restoDopo,
        [&](const QString &comp, Currency qta) {
            if (rimetti)
                rimettiSu(magComp, comp, nessuno, nessuno, ColonneProgressivo::clienti(), qta, Currency{}, Currency{});
            else
                AggImpCliComp(pbTogli && !riaperta, piAnno, comp, qta, magComp, pbCrea || riaperta);
        },
        QStringList{psArticolo});
}

void AggProgrImpegni(bool pbTogli, int16_t piAnno, const QString &psMagazzino, const QString &psArticolo,
                     const QString &psLivello1, const QString &psLivello2, const Variant &pvQta,
                     const Variant &pvQtaEvasa, const Variant &pvQtaEvasaPrec, const Variant &pvQtaOra,
                     const Variant &pvValEuro, const Variant &pvValLire, const QString &psASaldo, bool pbResiduo,
                     const QString &psTipoIva, const Variant &pvAliquota, const QString &psPrezziIvati,
                     const QString &psArtMag, const QString &psCarScar, const QString &psCauDiBa,
                     const QString &psMagComp, bool pbFornitori, bool pbCrea, const Variant &pvFatCon,
                     bool pbChiusaPrima)
{
    scDbRs rs;
    QString chiave;
    AggProgrArtOrd(pbTogli, piAnno, psMagazzino, psArticolo, psLivello1, psLivello2, pvQta, pvQtaEvasa,
                   pvQtaEvasaPrec, pvQtaOra, pvValEuro, pvValLire, psASaldo, pbResiduo, psTipoIva, pvAliquota,
                   psPrezziIvati, psArtMag, psCarScar, rs, chiave, psCauDiBa, psMagComp, pbFornitori, pbCrea, false,
                   pvFatCon, pbChiusaPrima);
}
