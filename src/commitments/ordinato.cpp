#include "commitments/ordinato.h"

#include <utility>
#include <vector>

#include "commitments/distinta.h"
#include "commitments/ord_eva_ut.h"
#include "commitments/progressivi.h"
#include "common/articoli.h"
#include "common/contesto.h"
#include "common/importi.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"

namespace {

bool uguale(const Variant &v, const char *codice)
{
    // Codes compare without regard to case; an empty value never equals a code.
    return !v.isNull() && !v.isEmpty() && v.text().trimmed().compare(QLatin1String(codice), Qt::CaseInsensitive) == 0;
}

Currency quattroDecimali(double v) { return Currency::fromDouble(v); }

// "Table.Column" for a column a posting reads: made once for each, as every line and level of
// every order is posted and the names are the same for all of them. `colonna` is a literal:
// its address tells it apart, and the few tables of a posting are compared by their text.
QString nomeCampo(const QString &tabella, const char *colonna)
{
    struct Nome {
        const char *colonna;
        QString tabella, nome;
    };
    static std::vector<Nome> nomi;
    for (const Nome &n : nomi)
        if (n.colonna == colonna && n.tabella == tabella)
            return n.nome;
    // Kept small: a run that went through many table names starts over.
    if (nomi.size() >= 256)
        nomi.clear();
    nomi.reserve(256);
    return nomi.emplace_back(Nome{colonna, tabella, tabella + QLatin1Char('.') + QLatin1String(colonna)}).nome;
}

// The three columns an order kind posts: supplier orders for purchase orders, else customer
// commitments.
ColonneProgressivo colonneOrdine()
{
    return gsTipoDoc.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0 ? ColonneProgressivo::fornitori()
                                                                            : ColonneProgressivo::clienti();
}

void esplodi(const QString &articolo, const QString &magazzino, const QString &modo, scDbRs &poRs,
             const QString &psRsTes, const QString &tipoRiga, Currency qta, int16_t annoDa,
             const QStringList &percorso)
{
    PerOgniComponente(articolo, [&](const ComponenteDiBa &c) {
        const double prodotto =
            UtilLib.Arrotonda(c.qtaLegame * qta.toDouble(), QStringLiteral("A"), 1, -giNumDecQtaArr);
        Currency qtaComp = quattroDecimali(c.fattore * prodotto);
        if (c.distinta) {
            esplodi(c.articolo, magazzino, modo, poRs, psRsTes, tipoRiga, qtaComp, annoDa,
                    ScendiInDistinta(percorso, c.articolo));
            return;
        }
        qtaComp = quattroDecimali(UtilLib.Arrotonda(qtaComp.toDouble(), QStringLiteral("A"), 1, -giNumDecQtaArr));
        AggProgrOrdinato(c.articolo, magazzino, modo, poRs, psRsTes, QStringLiteral("D"), qtaComp, Currency{},
                         Currency{}, QString(), QString(), annoDa);
    });
}

}  // namespace

void EsplodiDistBase(const QString &psArticolo, const QString &psMagazzino, const QString &psModo, scDbRs &poRs,
                     const QString &psRsTes, const QString &psTipoRiga, Currency pcQta, int16_t piAnnoDa)
{
    esplodi(psArticolo, psMagazzino, psModo, poRs, psRsTes, psTipoRiga, pcQta, piAnnoDa, QStringList{psArticolo});
}

void AggProgrOrdinato(const QString &psArticolo, const QString &psMagazzino, const QString &psModo, scDbRs &poRs,
                      const QString &psRsTes, const QString &psTipoRiga, Currency pcQta, Currency pcValLire,
                      Currency pcValEuro, const QString &psLivello1, const QString &psLivello2, int16_t piAnnoDa)
{
    const int16_t annoCorr = UtilLib.ValInt(comune::leggiParam(QStringLiteral("Mag.AnnoCorr")));
    const int16_t annoOrd = UtilLib.ValInt(poRs.LeggiCampo(psRsTes, nomeCampo(gsTabTes, "Anno")));
    int16_t primo = annoCorr, secondo = 0;  // years whose rows are created when missing; 0 none
    int16_t da;
    if (piAnnoDa < 0) {
        da = annoOrd;
        if (annoOrd < annoCorr)
            secondo = annoOrd;
    } else {
        da = std::max(piAnnoDa, annoOrd);
    }
    if (annoOrd > annoCorr) {
        primo = 0;
        secondo = annoOrd;
    }
    const bool livelli = psTipoRiga.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0;
    // A level row's levels as the progressives store them (an empty one is the no-level value).
    ParametriSql livello;
    if (livelli)
        PrepSqlLivelliPar(livello, 0, psLivello1, psLivello2, false, true);
    else
        PrepSqlLivelliPar(livello, 0, QString(), QString(), true, false);

    // The rows of the years found are changed in one statement; a subtraction never creates rows.
    const bool togli = psModo.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    const auto segno = [togli](Currency c) { return togli ? -c : c; };
    if (togli)
        primo = secondo = 0;
    SommaAiProgressivi(da, annoOrd <= annoCorr ? annoCorr : int16_t(0), Variant(psMagazzino), Variant(psArticolo),
                       livello[0], livello[1], colonneOrdine(), segno(pcQta), segno(pcValLire), segno(pcValEuro),
                       {primo, secondo});
}

void AggRigaOrdinato(const QString &psModo, bool pbTabReali, scDbRs &poRs, const QString &psRsTes,
                     const QString &psRsRighe, const QString &psTipoRiga, const QString &psCauDiBa,
                     const QString &psMagComp, int16_t piAnnoDa)
{
    const bool dettaglio = psTipoRiga.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    const bool togli = psModo.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    const bool daApp = !togli && !pbTabReali;
    const QString tabRiga = dettaglio ? (daApp ? gsTabDettApp : gsTabDett) : (daApp ? gsTabLivApp : gsTabLiv);
    const auto tes = [&](const QString &campo) { return poRs.LeggiCampoNull(psRsTes, campo); };
    // A level row carries its detail row's article: a column the row table lacks is read by its
    // plain name.
    const auto riga = [&](const char *campo) { return poRs.LeggiCampoNull(psRsRighe, nomeCampo(tabRiga, campo)); };
    const auto art = [&](const char *campo) {
        static const QString articoli = QStringLiteral("Articoli");
        return poRs.LeggiCampoNull(psRsRighe, nomeCampo(articoli, campo));
    };

    // Without sizes in the company a line counts as a line, whatever its article's size group,
    // and the level rows it may still carry from the time sizes were managed count for nothing:
    // the runs fulfil and release such a line alone, so every piece counts once.
    const bool taglie = uguale(comune::leggiParam(QStringLiteral("Mag.GesTaglie")), "S");
    if (!dettaglio && !taglie)
        return;
    if (uguale(tes(nomeCampo(gsTabTes, "Stato")), "E") || uguale(riga("StatoRiga"), "E"))
        return;
    const Variant artMag = art("ArtMag");
    if (!artMag.isNull() && !artMag.isEmpty() && !uguale(artMag, "S"))
        return;
    if (uguale(tes(QStringLiteral("MagCausali.CarScar")), "N"))
        return;
    const bool gruppoTaglie = !UtilLib.ValVuoto(art("LivGruppo1"));
    if (dettaglio && taglie && gruppoTaglie)
        return;  // articles with sizes are posted through their level rows

    const Variant fatCon = riga("FatCon");
    const auto perFattore = [&](Currency q) { return QtaInMagazzino(Variant(q), fatCon).toCurrency(); };
    const Currency qta = UtilLib.ValCur(riga("Qta"));
    // A row saved again below what was already fulfilled has nothing left, not a remainder of
    // the other sign.
    const Currency qtaEvasa = QtaEvasaContata(qta, UtilLib.ValCur(riga("QtaEvasa")));
    const Currency residuo = perFattore(qta - qtaEvasa);
    const Currency ordinato = perFattore(qta);
    const Currency evaso = perFattore(qtaEvasa);

    const Variant valLire = riga("ValLire"), valEuro = riga("ValEuro");
    Currency lire, euro;
    if (qtaEvasa == Currency{}) {
        lire = UtilLib.ValCur(valLire);
        euro = UtilLib.ValCur(valEuro);
    } else if (ordinato != Currency{}) {
        const double base = ordinato.toDouble();
        lire = quattroDecimali(UtilLib.Arrotonda(residuo.toDouble() * UtilLib.ValDbl(valLire) / base,
                                                 QStringLiteral("A"), 1, -giNumDecLire));
        euro = quattroDecimali(UtilLib.Arrotonda(residuo.toDouble() * UtilLib.ValDbl(valEuro) / base,
                                                 QStringLiteral("A"), 1, -giNumDecEuro));
    }
    // A row without a quantity has no value to share out over its residual: it posts none.

    if (uguale(tes(QStringLiteral("PrezziIvati")), "S")) {
        const Variant aliquota = poRs.LeggiCampoNull(psRsRighe, QStringLiteral("Tabiva.Aliquota"));
        lire = ScorporaIva(lire, aliquota, giNumDecLire).toCurrency();
        euro = ScorporaIva(euro, aliquota, giNumDecEuro).toCurrency();
    }

    const bool acquisti = gsTipoDoc.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
    const QString magazzino = tes(nomeCampo(gsTabTes, acquisti ? "MagazzDest" : "MagazzProv")).text();
    const QString articolo = riga("Articolo").text();
    AggProgrOrdinato(articolo, magazzino, psModo, poRs, psRsTes, psTipoRiga, residuo, lire, euro,
                     riga("Livello1").text(), riga("Livello2").text(), piAnnoDa);

    if (!uguale(comune::leggiParam(QStringLiteral("Ditta.InstDiBa")), "S") || UtilLib.ValVuoto(psCauDiBa) ||
        !dettaglio || gruppoTaglie || !HaDistinta(art("DistBase")))
        return;  // an article with sizes never explodes, as its fulfilment explodes none
    const QString magComp = UtilLib.ValVuoto(psMagComp) ? magazzino : psMagComp;
    // The components follow what is still to be fulfilled, ordered less fulfilled, with the row's
    // own mode and sign, as the row itself is posted: a return line (a negative remainder) adds
    // its negative quantities and creates a missing row as a positive one does, so that what the
    // components hold does not hang on which rows exist or are posted first.
    const Currency netto = ordinato - evaso;
    if (netto != Currency{})
        EsplodiDistBase(articolo, magComp, psModo, poRs, psRsTes, psTipoRiga, netto, piAnnoDa);
}
