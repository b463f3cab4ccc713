// One quote line into one document line: its columns copied and converted, the part fulfilled
// valued, its recycling-fee link; then the quote line's own update, the commitment of a new
// sales-order line and the line's progress flag. The caller holds the line's transaction.
#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/stato_ordine.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/avvio_globali.h"

namespace {

// The print flag of a note: "N"/"A" stay unprinted, "S"/"E" follow the user's setting; any
// other value leaves the column unset (no value).
Variant FlagNota(const Variant &v)
{
    if (Uguale(v, "N") || Uguale(v, "A"))
        return Variant(QStringLiteral("N"));
    if (Uguale(v, "S") || Uguale(v, "E"))
        return Uguale(LeggiPersonal(QStringLiteral("EvasionePrev"), QStringLiteral("NotaSoSotAttEEva"), Variant(QString())),
                      "S")
                   ? Variant(QStringLiteral("S"))
                   : Variant(QStringLiteral("A"));
    return Variant::missing();
}

}  // namespace

void scEvaPrev::RigaDocumento(RigaPre &r)
{
    scDbRs &rs = recs();
    const QString &k = msRidDocDett;
    Recordset &righe = rs.rs(msRidPreDett);
    const auto sel = [&](const char *campo) { return r.colonne.campo(righe, campo); };
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };
    const auto scrivi = [&](const char *campo, const Variant &v) { r.colonneDoc.scrivi(rs.rs(k), campo, v); };
    const auto copia = [&](const char *campo) { scrivi(campo, r.colonneDett.campo(righe, campo)); };
    const bool descrittiva = Uguale(sel("PreVenDett.TipoRiga"), "D");
    const bool fattura = Uguale(Variant(osDocEvaTipo), "F");

    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli documento: Creazione dettaglio");
    CercaUltRigDetLiv(r.rigDet, r.rigLiv, r.numDoc);
    ++r.rigDet;
    ++r.rigLiv;
    *r.righeCreate = int16_t(*r.righeCreate + 1);
    rs.NuovoRec(k);
    scrivi("Anno", oiAnno);
    scrivi("NumRif", r.numDoc);
    scrivi("RigDet", r.rigDet);
    scrivi("RigLiv", r.rigLiv);
    for (const char *c : {"TipoRiga", "FormatoRiga", "Articolo", "Descrizione"})
        copia(c);

    Variant doveDes = sel("PreVenDett.DoveStampoDesLung");
    if (mbStDesLunDaDoc) {
        const QString fonte = osTipoDocEva.trimmed().isEmpty() ? tes("Doc2DoveDesLung").text() : osDoveDesLunga;
        const int16_t n = UtilLib.ValInt(Variant(fonte));
        if (n <= 2)
            doveDes = Variant(n);
    }
    scrivi("DoveStampoDesLung", doveDes);
    copia("UM");
    // A line with size levels gets its quantity and values as the sums of its levels, added
    // level by level.
    const bool perLivelli = r.conLivelli;
    scrivi("Qta", descrittiva ? Variant::null() : Variant(perLivelli ? Currency() : r.qtaDoc));
    scrivi("FatCon", Variant(sel("PreVenDett.FatCon").toCurrency()));

    const int16_t colli = sel("PreVenDett.Colli").toInteger();
    Variant valColli(int16_t(0));
    if (colli >= 1) {
        const int32_t pezzi = sel("Articoli.PezziPerConf").toLong();
        double x = 0;
        if (pezzi != 0)
            x = r.qtaDoc.toDouble() / (double(pezzi) / (mdDivPezziConf != 0 ? mdDivPezziConf : 1.0));
        else
            x = (Variant(Currency::fromLongLong(colli) * r.qtaDoc) / Variant(r.qtaRiga)).toDouble();
        valColli = Variant(UtilLib.Arrotonda(Variant(x), QStringLiteral("S"), 1));
    }
    scrivi("Colli", valColli);
    scrivi("ValUnitario", descrittiva ? Variant::null() : sel("PreVenDett.ValUnitario"));
    for (const char *c : {"ScontoTab", "ScontoCli", "ScontoArt", "ScontoQuant", "ScontoTot", "FlScontoPag", "Promozione"})
        copia(c);

    // Values of the part fulfilled.
    const Variant cambioDoc = rs.LeggiCampo(msRidDocTes, msTabTes + QStringLiteral(".Cambio"));
    const auto converti = [&](const Variant &importo, Variant &lire, Variant &euro) {
        ConvValuta(importo, cambioDoc, tes("Monete.Operatore").text(), tes("Monete.Moneta"), &lire, &euro, nullptr, true,
                   true, true, Variant::missing(), Variant::missing(), Variant::missing(), false, false,
                   QStringLiteral("E"), QStringLiteral("E"), false);
    };
    Variant totale, lire, euro;
    if (r.qtaDoc == r.qtaRiga) {
        totale = rs.LeggiCampoNull(msRidPreDett, QStringLiteral("PreVenDett.ValTotale"));
        if (cambioDoc != tes("PreVenTest.Cambio")) {
            converti(totale, lire, euro);
        } else {
            lire = sel("PreVenDett.ValLire");
            euro = sel("PreVenDett.ValEuro");
        }
    } else {
        const double pct = CalcSconto(sel("PreVenDett.ScontoTot").text(), nullptr, 0.0, 6);
        const Variant lordo = CalcLordoRiga(sel("PreVenDett.ValUnitario"), Variant(r.qtaDoc), Variant(pct),
                                            gbArrUnitIntermedio, r.numDecGest);
        totale = Variant(Currency::fromDouble(
            UtilLib.Arrotonda(Variant(lordo.toCurrency()), QStringLiteral("A"), 1, -double(r.numDec))));
        converti(totale, lire, euro);
    }
    r.valEuro = euro;
    r.valLire = lire;
    if (perLivelli) {
        const Variant zero(Currency{});
        scrivi("ValTotale", zero);
        scrivi("ValLire", zero);
        scrivi("ValEuro", zero);
    } else {
        scrivi("ValTotale", totale);
        scrivi("ValLire", lire);
        scrivi("ValEuro", euro);
    }
    for (const char *c : {"Iva", "GruppoVen", "MastroVen", "ContoVen", "Omaggio", "PercProvv1", "PercProvv2"})
        copia(c);
    // Every target carries the line's provenance: a recovery finds a line saved before an
    // interruption by it, in whatever document kind.
    scrivi("TipoProv", QStringLiteral("P"));
    scrivi("FattDocumentoProv", tes("PreVenTest.FattDocumento"));
    scrivi("AnnoRifProv", sel("PreVenDett.Anno"));
    scrivi("NumRifProv", sel("PreVenDett.NumRif"));
    scrivi("RigaRifProv", sel("PreVenDett.RigLiv"));
    if (!Uguale(Variant(osDocEvaTipo), "O")) {
        scrivi("Contratto", tes("PreVenTest.Contratto"));
        // A note or invoice line says what it took from its quote line, as a line taken from a
        // sales order does; a line over size levels adds its levels' as they are written.
        scrivi("QtaProv", Variant(perLivelli ? Currency() : r.qtaEvasa));
    }
    for (const char *c : {"Lunghezza", "Larghezza", "Altezza"})
        copia(c);
    for (const char *c : {"DescPers1", "DescPers2", "DescPers3", "DescPers4", "DescPers5", "DescPers6", "DescPers7",
                          "DescPers8", "DescPers9", "DescPers10"})
        copia(c);
    if (fattura)
        scrivi("Riepilogativa", QStringLiteral("N"));
    for (const char *c : {"NotaSopraStamp", "NotaSottoStamp"}) {
        const Variant f = FlagNota(r.colonneDett.campo(righe, c));
        if (!f.isMissing())
            scrivi(c, f);
    }
    for (const char *c : {"NotaSopra", "NotaSotto", "CompGiornMens"})
        copia(c);
    ImpostaCampoData(rs, k, QStringLiteral("DataCompDa"), sel("PreVenDett.DataCompDa"));
    ImpostaCampoData(rs, k, QStringLiteral("DataCompA"), sel("PreVenDett.DataCompA"));
    copia("CentroDiCosto");
    scrivi("BeneUsato", sel("BeneUsato"));
    copia("SoggRitAcc");

    // Recycling-fee link.
    const int32_t q = sel("PreVenDett.RigLiv").toLong();
    if (q >= 1) {
        if (r.docPerRiga.size() <= size_t(q))
            r.docPerRiga.resize(size_t(q) + 1, 0);
        r.docPerRiga[size_t(q)] = r.rigLiv;
    }
    const int32_t legata = sel("PreVenDett.RigLivRAEE").toLong();
    if (legata < 1) {
        for (size_t i = 1; i < r.attesaDoc.size(); ++i) {
            if (r.attesaDoc[i] != 0 && r.attesaRiga[i] == q) {
                DbConn.EseguiSql(gsNomeConn, QStringLiteral("update ") + msTabDett + QStringLiteral(" Set RigLivRAEE = ") +
                                                 UtilLib.SqlVal(r.rigLiv, 3) + QStringLiteral(" WHERE Anno =") +
                                                 UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" AND NumRif = ") +
                                                 UtilLib.SqlVal(r.numDoc, 3) + QStringLiteral(" AND RigLiv = ") +
                                                 UtilLib.SqlVal(r.attesaDoc[i], 3));
                r.attesaDoc[i] = 0;
                r.attesaRiga[i] = 0;
                break;
            }
        }
    } else if (rs.LeggiCampo(k, QStringLiteral("RigLivRAEE")).toLong() == 0) {
        if (r.docPerRiga.size() > size_t(legata) && r.docPerRiga[size_t(legata)] > 0) {
            scrivi("RigLivRAEE", r.docPerRiga[size_t(legata)]);
        } else {
            size_t posto = 0;
            for (size_t i = 1; i < r.attesaDoc.size() && posto == 0; ++i)
                if (r.attesaDoc[i] == 0)
                    posto = i;
            if (posto == 0) {
                r.attesaDoc.push_back(0);
                r.attesaRiga.push_back(0);
                posto = r.attesaDoc.size() - 1;
            }
            r.attesaDoc[posto] = r.rigLiv;
            r.attesaRiga[posto] = legata;
            scrivi("RigLivRAEE", int32_t(-legata));
        }
    }
    if (fattura && descrittiva)
        scrivi("DescPers1", r.xmlGen);
    rs.AggiornaRec(k);
    rs.VaiUltModif(k);
}

void scEvaPrev::AggiornaRigaPre(RigaPre &r)
{
    scDbRs &rs = recs();
    Recordset &righe = rs.rs(msRidPreDett);
    const auto sel = [&](const char *campo) { return r.colonne.campo(righe, campo); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) { return obEvasManule ? r.colonneScelta.campo(righe, campo) : Variant(); };
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };
    const QString &k = msRidPreDettRil;
    const Variant tipo = sel("PreVenDett.TipoRiga");
    const bool articolo = Uguale(tipo, "A") || Uguale(tipo, "M");
    if (articolo && !r.conLivelli) {
        const Currency primaEvasa = rs.LeggiCampo(k, QStringLiteral("PreVenDett.QtaEvasa")).toCurrency();
        // An open-ended quote keeps its article lines as they are: they stay on offer.
        if (!Uguale(tipo, "A") || Uguale(Variant(msPrevAperto), "N")) {
            rs.ModificaRec(k);
            rs.ScriviCampo(k, QStringLiteral("PreVenDett.QtaEvasa"),
                           Variant(QtaEvasaDiPartenza(rs.LeggiCampo(k, QStringLiteral("PreVenDett.Qta")).toCurrency(),
                                                      primaEvasa) +
                                   r.qtaEvasa));
            const bool evasa = QtaRaggiunta(rs.LeggiCampo(k, QStringLiteral("PreVenDett.Qta")).toCurrency(),
                                            rs.LeggiCampo(k, QStringLiteral("PreVenDett.QtaEvasa")).toCurrency());
            rs.ScriviCampo(k, QStringLiteral("PreVenDett.StatoRiga"),
                           evasa || Uguale(eva("ASaldo"), "S") ? QStringLiteral("E") : QStringLiteral("P"));
            rs.AggiornaRec(k);
        }
        if (Uguale(Variant(osDocEvaTipo), "O")) {
            // The new order commits what its line holds: the document line's quantity, counted
            // through the factor the order line is given, and values, as the recompute takes them
            // from the order, and the components of a kit by the order's causal, as the order's
            // posting explodes them. A line settled without a document line commits nothing.
            // The commitment is the new order's: posted from the order's year, as its delivery
            // takes it off and the recompute counts it, not from the quote's, whose row of an
            // earlier year nothing takes it off again and whose posting would make no row of
            // the working year where the article has an older one. An order made from an
            // open-ended quote is an order like any other: it commits its lines too.
            const Variant fatCon(sel("PreVenDett.FatCon").toCurrency());
            if (!r.distintaDoc)
                r.distintaDoc = CausaleDistintaDi(FamigliaOrdVen(), oiAnno, r.numDoc);
            const Variant euro = r.conRigaDoc ? r.valEuro : Variant(Currency{});
            const Variant lire = r.conRigaDoc ? r.valLire : Variant(Currency{});
            const Currency qtaOrdine = r.conRigaDoc ? r.qtaDoc : Currency{};
            AggProgrImpegni(false, oiAnno, tes("PreVenTest.MagazzProv").text(),
                            sel("PreVenDett.Articolo").text(), QString(), QString(), Variant(qtaOrdine),
                            sel("PreVenDett.QtaEvasa"), Variant(primaEvasa), Variant(qtaOrdine), euro, lire,
                            eva("ASaldo").text(), false, sel("TabIva.TipoIva").text(), sel("TabIva.Aliquota"),
                            tes("PreVenTest.PrezziIvati").text(), sel("Articoli.ArtMag").text(), msCarScar,
                            r.distintaDoc->causale, r.distintaDoc->magazzino, false, true, fatCon);
        }
    } else if (Uguale(Variant(osDocEvaTipo), "O") && r.conRigaDoc && !articolo) {
        // A description or command line that carries a stock article is counted by the order's
        // posting and by the recompute like any other line of the new order: it commits what
        // they count, as the line was written.
        ImpegniRigheAperteDi(FamigliaOrdVen(), QStringLiteral("A"), oiAnno, r.numDoc, r.rigLiv);
    }
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("PreVenDett.FlagStato"), r.conLivelli ? QStringLiteral("B") : QStringLiteral("0"));
    rs.AggiornaRec(k);
}
