// One quote line bought: its quantities and prices are worked out first (reads only, and the
// promotion notice a price may show), then the purchase line, its level rows, the ordered
// quantities and the quote line's marks are written in one transaction. Quantities are in the
// purchase unit; what the availability tests in stock units is converted, and a level that
// needs nothing is not bought.
#include <QList>

#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/acquisti_non_piu_scelti.h"
#include "purchasing/crea_acq.h"
#include "startup/avvio_globali.h"
#include "startup/transazioni.h"

namespace {

// Units are matched as in fattoreInMagazzino, without regard to case, so both conversions take the
// same branch for the same line.
bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// One row to write: the line itself (no levels) or one of its levels.
struct RigaAcq {
    // Both stay empty for a line without levels, and are handed on empty when the ordered
    // quantities are posted.
    QString livello1, livello2;
    int32_t rigLivOrig = 0;
    // q is in the purchase unit, q0 in the quote's own unit. valTotale is in the order's currency;
    // valLire and valEuro are its conversions.
    double q = 0, q0 = 0, prezzo = 0, valTotale = 0, valLire = 0, valEuro = 0;
    QString sconto;
};

// Floating-point division by zero would give infinity or NaN and carry on into quantities.
// Throwing instead stops a line whose conversion factor is 0; every use comes before the
// transaction starts, so nothing has been written by then.
double dividi(double a, double b)
{
    if (b == 0)
        throw VbError(ErrNum::DivisionByZero, QStringLiteral("Divisione per zero"));
    return a / b;
}

}  // namespace

// Needs an open order (msRAcqTes, miAnnoTesAcq, mlNumRifAcq) and the selection standing on the
// line's first row. pdDispon and pdScortaMin serve only a line without levels; with levels both
// are worked out again for each one. piRigaCreata becomes 1 when writing begins and is not reset
// by a failure, so success must be judged with obEsci.
void scCreaAcq::CreaDettAcq(int16_t &piRigaCreata, double pdDispon, double pdScortaMin)
{
    msFase = QStringLiteral("Evasione dettagli");
    piRigaCreata = 0;
    bool inTrans = false;
    try {
        scDbRs &r = recs();
        msFase = QStringLiteral("Creazione dettagli documento: Creazione dettaglio");
        const auto pre = [&](const char *c) { return r.LeggiCampo(msRPreDet, QLatin1String(c)); };
        const QString articolo = pre("PreVenDett.Articolo").text();
        const QString um = pre("PreVenDett.UM").text();
        const QString umAcq = pre("Articoli.ArtUMAcq").text();
        const QString umVen = pre("Articoli.ArtUMVen").text();
        const QString umBase = pre("Articoli.ArtUM").text();
        const double fatConAcq = UtilLib.ValDbl(pre("Articoli.FatConAcq"));
        const double fatConVen = UtilLib.ValDbl(pre("Articoli.FatConVen"));
        // Levels count only if the company uses them and this row carries one; otherwise the line
        // is bought as a single row.
        const bool livelli = msGesTaglie == QLatin1String("S") && !pre("PreVenLiv.Livello1").text().isEmpty();

        // What the quote still asks for, in the purchase unit (every marked line).
        const auto inUnitaAcq = [&](double q0) {
            double q;
            // With a purchase factor of 12, 30 in the base unit become 2.5. In a sales unit of
            // factor 6, 5 become 5 × 6 / 12 = 2.5. Any other unit is taken as the purchase unit
            // already and is returned unrounded.
            if (uguali(um, umBase))
                q = dividi(q0, fatConAcq);
            else if (uguali(um, umVen))
                q = dividi(q0 * fatConVen, fatConAcq);
            else
                return q0;
            return UtilLib.Arrotonda(q, QStringLiteral("A"), 1, -giNumDecQtaArr);
        };
        // What stock needs (modes 2 and 3), in stock units, brought to the purchase unit; a row
        // whose stock needs nothing gets nothing.
        const auto daScorta = [&](double dispon, double scortaMin) {
            // In mode 2 stock is brought back up to its minimum: minimum 20 and availability -10
            // leave 30 missing, which is 2.5 at a factor of 12. Otherwise only the shortfall below
            // zero counts, here 10.
            const double manca = oiCreAcq == 2 ? scortaMin - dispon : -dispon;
            if (manca <= 0)
                return 0.0;
            return UtilLib.Arrotonda(dividi(manca, fatConAcq), QStringLiteral("A"), 1, -giNumDecQtaArr);
        };

        // Header values the prices and the ordered quantities are read from.
        const auto tes = [&](const char *c) { return r.LeggiCampo(msRAcqTes, QLatin1String(c)); };
        const QString qualeImporto = r.LeggiCampo(msRTabAcq, QStringLiteral("MagCausali.QualeImporto")).text();
        const QString carScar = r.LeggiCampo(msRTabAcq, QStringLiteral("MagCausali.CarScar")).text();
        const QString intest = tes("OrdAcqTes.MagazzProv").text();
        const QString listino = tes("OrdAcqTes.Listino").text();
        const QString przIvato = tes("OrdAcqTes.PrezziIvati").text();
        const QString magDest = tes("OrdAcqTes.MagazzDest").text();
        const Variant cambio = tes("OrdAcqTes.Cambio");
        const QString dataReg = mtDataCreaz.toString();

        // Fills the price, discount and totals of a row whose q is already set. It reads the VAT
        // rate and level flag from the current selection row, so it must run before the cursor
        // moves on.
        const auto prezza = [&](RigaAcq &riga, bool conLivelli) {
            QString sconto, modSconto, prezzoSconto;
            // Number 0 with an empty text stands for "no error". Passing this object makes the
            // search hand its error back instead of showing a message box, and it is then thrown
            // so that the line is given up.
            VbError errore(0, QString());
            bool trovato = false;
            const double aliquota = UtilLib.ValDbl(pre("TabIva.Aliquota"));
            riga.prezzo =
                conLivelli ? CercaListinoDettAcq(qualeImporto, QStringLiteral("2"), intest, miAnnoTesAcq, articolo,
                                                 listino, msPrezziIvati, przIvato, dataReg, msMoneta, miNumDecGest,
                                                 fatConAcq, umAcq, aliquota, sconto, modSconto, prezzoSconto,
                                                 pre("Articoli.FlagLivLis"), Variant(riga.livello1),
                                                 Variant(riga.livello2), &errore, &trovato)
                           : CercaListinoDettAcq(qualeImporto, QStringLiteral("2"), intest, miAnnoTesAcq, articolo,
                                                 listino, msPrezziIvati, przIvato, dataReg, msMoneta, miNumDecGest,
                                                 fatConAcq, umAcq, aliquota, sconto, modSconto, prezzoSconto,
                                                 Variant::missing(), Variant::missing(), Variant::missing(), &errore,
                                                 &trovato);
            if (errore.numero() != 0 || !errore.descrizione().isEmpty())
                throw errore;
            // The line is bought at 0 all the same, but the user is told: no price is no error of
            // the search, yet a line at 0 must not pass unnoticed.
            if (!trovato) {
                QString dove = QStringLiteral(" articolo ") + articolo;
                if (conLivelli) {
                    dove += QStringLiteral(" livello ") + riga.livello1;
                    if (!riga.livello2.trimmed().isEmpty() && riga.livello2 != QStringLiteral("~ç~"))
                        dove += QLatin1Char('/') + riga.livello2;
                }
                // obEsci is left alone here, so the notice does not stop the purchase.
                AggiungiErroreCreaz(0, QStringLiteral("Acquisto n.rif ") + QString::number(mlNumRifAcq) +
                                           QStringLiteral(" anno ") + QString::number(miAnnoTesAcq) + dove +
                                           QStringLiteral(": prezzo d'acquisto non trovato"));
            }
            // The discount that goes with the price found: the price list's, else the supplier's.
            riga.sconto = sconto.isEmpty() ? prezzoSconto : sconto;
            // The discount text is turned into one percentage for the calculation, while the text
            // itself is what gets stored on the row.
            const double perc = CalcSconto(riga.sconto, nullptr, 0.0, 6);
            // The unit price is handled with miNumDecGest decimals, but the row total is rounded
            // to miNumDec, those of the order's currency. Line totals are sums of these rounded
            // values, so they agree with the level rows.
            riga.valTotale = UtilLib.Arrotonda(
                CalcLordoRiga(Variant(riga.prezzo), Variant(riga.q), Variant(perc), gbArrUnitIntermedio, miNumDecGest),
                QStringLiteral("A"), 1, -miNumDec);
            Variant lire, euro;
            ConvValuta(Variant(riga.valTotale), cambio, msOperatore, Variant(msMoneta), &lire, &euro, nullptr, true,
                       true, true, Variant::missing(), Variant::missing(), Variant::missing(), false, false,
                       QStringLiteral("E"), QStringLiteral("E"), false);
            riga.valLire = UtilLib.ValDbl(lire);
            riga.valEuro = UtilLib.ValDbl(euro);
        };

        // All rows are gathered before anything is written, because pricing needs the cursor on
        // each level, while the line's own fields are written later from a single row.
        QList<RigaAcq> righe;
        if (!livelli) {
            RigaAcq riga;
            // q0 is kept in the quote's unit even in the modes that buy for stock, since the
            // package count may be scaled on it.
            riga.q0 = obEvasManule ? UtilLib.ValDbl(pre("PreVenEvaDett.QtaDaEva"))
                                   : UtilLib.ValDbl(pre("PreVenDett.Qta")) - UtilLib.ValDbl(pre("PreVenDett.QtaEvasa"));
            riga.q = oiCreAcq == 1 ? inUnitaAcq(riga.q0) : daScorta(pdDispon, pdScortaMin);
            prezza(riga, false);
            righe.append(riga);
        } else {
            msFase = QStringLiteral("Evasione dettagli: Creazione dettagli fattura: Creazione livello");
            // This number is shared by the level rows of one quote line. The loop stops where it
            // changes, so the selection must keep a line's rows next to each other.
            const int32_t rigLiv = pre("PreVenLiv.RigLiv").toLong();
            for (;;) {
                double dispon = 0, scortaMin = 0;
                // The test works on the current row, so each level is measured against its own
                // stock rather than the figures the caller passed in.
                CalcDispArt(dispon);
                if (!obEsci && oiCreAcq == 2)
                    LeggiScortaMin(scortaMin);
                // An int is thrown, not a VbError, because the lookup has already listed its error
                // and set obEsci; the int handler adds no second entry. No transaction is open
                // yet.
                if (obEsci)
                    throw 0;
                RigaAcq riga;
                riga.livello1 = pre("PreVenLiv.Livello1").text();
                riga.livello2 = pre("PreVenLiv.Livello2").text();
                riga.rigLivOrig = rigLiv;
                riga.q0 = obEvasManule ? UtilLib.ValDbl(pre("PreVenEvaDett.QtaDaEva"))
                                       : UtilLib.ValDbl(pre("PreVenLiv.Qta")) - UtilLib.ValDbl(pre("PreVenLiv.QtaEvasa"));
                riga.q = oiCreAcq == 1 ? inUnitaAcq(riga.q0) : daScorta(dispon, scortaMin);
                // Mode 1 buys what was asked, so every level is kept. In the other modes a level
                // with enough stock is neither priced nor written, and its q0 stays out of the
                // totals as well.
                if (oiCreAcq == 1 || riga.q > 0) {
                    prezza(riga, true);
                    righe.append(riga);
                }
                r.ProssimoRec(msRPreDet);
                if (r.FineRs(msRPreDet) || r.LeggiCampo(msRPreDet, QStringLiteral("PreVenLiv.RigLiv")).toLong() != rigLiv)
                    break;
            }
            // The loop ends one row too far, on the next line or past the end. Stepping back is
            // essential: everything read below, from the description to the key of the quote line
            // to be marked, comes from the current row. A later step forward then reaches the next
            // line.
            if (r.FineRs(msRPreDet))
                r.UltimoRec(msRPreDet);
            else
                r.PrecedenteRec(msRPreDet);
        }

        double qTot = 0, q0Tot = 0, valTot = 0, lireTot = 0, euroTot = 0;
        for (const RigaAcq &riga : righe) {
            qTot += riga.q;
            q0Tot += riga.q0;
            valTot += riga.valTotale;
            lireTot += riga.valLire;
            euroTot += riga.valEuro;
        }
        // The package count stays 0 when the quote line has none. Otherwise 24 bought at 12 pieces
        // per package, with a divisor of 1, give 2 packages. Without a package size, 4 packages
        // quoted for 40 and 30 bought give 3.
        const int colliPre = UtilLib.ValInt(pre("PreVenDett.Colli"));
        double colli = 0;
        if (colliPre >= 1) {
            const int32_t pezzi = UtilLib.ValLng(pre("Articoli.PezziPerConf"));
            if (pezzi != 0)
                colli = UtilLib.Arrotonda(dividi(qTot, dividi(pezzi, mdDivPezziConf)), QStringLiteral("S"), 1);
            else if (q0Tot != 0)  // the quote's packages in proportion; nothing asked, no package
                colli = UtilLib.Arrotonda(qTot * colliPre / q0Tot, QStringLiteral("S"), 1);
        }

        // The condition is never true: the recordset opens without rows and serves only to append.
        msRAcqDett = r.ApriRs(DbConn, gsNomeConn, msRAcqDett, QStringLiteral("Select * from ") + msTabDett +
                                                                  QStringLiteral(" Where 0=1"));
        if (msGesTaglie == QLatin1String("S"))
            msRAcqLiv = r.ApriRs(DbConn, gsNomeConn, msRAcqLiv, QStringLiteral("Select * from ") + msTabLiv +
                                                                    QStringLiteral(" Where 0=1"));
        // From here to ConfermaTrans the new rows, the ordered quantities, the quote's marks and
        // the saved note stand or fall together. A write added for this line belongs between the
        // two calls.
        IniziaTrans();
        inTrans = true;
        // The last numbers are read again for every line, so a rolled-back line leaves no stale
        // counter behind. On an empty order the first line gets 1 and 1.
        CercaUltRigDetLiv();
        ++mlRigDet;
        ++mlRigLiv;
        piRigaCreata = 1;
        const auto scrivi = [&](const char *c, const Variant &v) { r.ScriviCampo(msRAcqDett, QLatin1String(c), v); };
        r.NuovoRec(msRAcqDett);
        scrivi("Anno", miAnnoTesAcq);
        scrivi("NumRif", mlNumRifAcq);
        scrivi("RigDet", mlRigDet);
        scrivi("RigLiv", mlRigLiv);
        scrivi("TipoRiga", QStringLiteral("A"));
        scrivi("FormatoRiga", pre("PreVenDett.FormatoRiga"));
        scrivi("Articolo", articolo);
        // Relies on LeggiArtFor having been run for this line. When the supplier has no code of
        // its own for the article, the field is not written.
        if (!r.RsVuoto(msRArtFor))
            scrivi("ArticoloFor", r.LeggiCampo(msRArtFor, QStringLiteral("ArticoliFor.ArticoloFor")));
        scrivi("Descrizione", pre("PreVenDett.Descrizione"));
        scrivi("DoveStampoDesLung", pre("PreVenDett.DoveStampoDesLung"));
        // Unit and factor are the purchase ones, whatever the quote used, because qTot has already
        // been converted.
        scrivi("UM", umAcq);
        scrivi("Qta", qTot);
        scrivi("FatCon", fatConAcq);
        scrivi("Colli", Variant(int16_t(colli)));
        scrivi("FlScontoPag", pre("PreVenDett.FlScontoPag"));
        scrivi("Promozione", pre("PreVenDett.Promozione"));
        // With levels the unit value is an average: 10 at 5 and 30 at 3 total 140, so 140 / 40 =
        // 3.5. A total quantity of 0 gives 0 rather than a division by zero.
        scrivi("ValUnitario", livelli ? (qTot > 0 ? valTot / qTot : 0.0) : righe.front().prezzo);
        // With levels each row keeps its own discount, and the average above already includes
        // them, so none is written on the line.
        if (!livelli)
            scrivi("ScontoTot", righe.front().sconto);
        scrivi("ValTotale", valTot);
        scrivi("ValLire", lireTot);
        scrivi("ValEuro", euroTot);
        scrivi("Iva", pre("PreVenDett.Iva"));
        // The group alone decides for all three fields: if the article has one, its group, mastro
        // and conto are taken together, else the three defaults. The two accounts are not mixed.
        const bool contoArticolo = !pre("Articoli.GruppoMerAcq").text().isEmpty();
        scrivi("GruppoVen", contoArticolo ? pre("Articoli.GruppoMerAcq") : Variant(msGruppoIvaAcq));
        scrivi("MastroVen", contoArticolo ? pre("Articoli.MastroMerAcq") : Variant(msMastroIvaAcq));
        scrivi("ContoVen", contoArticolo ? pre("Articoli.ContoMerAcq") : Variant(msContoIvaAcq));
        scrivi("Omaggio", QStringLiteral("N"));
        scrivi("PercProvv1", pre("PreVenDett.PercProvv1"));
        scrivi("PercProvv2", pre("PreVenDett.PercProvv2"));
        scrivi("TipoProv", QStringLiteral("P"));
        scrivi("FattDocumentoProv", pre("PreVenTest.FattDocumento"));
        // These three fields are the key of the quote line, the same one used below to mark it,
        // and tie the purchase line to its origin.
        scrivi("AnnoRifProv", pre("PreVenDett.Anno"));
        scrivi("NumRifProv", pre("PreVenDett.NumRif"));
        scrivi("RigaRifProv", pre("PreVenDett.RigLiv"));
        scrivi("Lunghezza", pre("PreVenDett.Lunghezza"));
        scrivi("Larghezza", pre("PreVenDett.Larghezza"));
        scrivi("Altezza", pre("PreVenDett.Altezza"));
        for (int n = 1; n <= 10; ++n)
            r.ScriviCampo(msRAcqDett, QStringLiteral("DescPers") + QString::number(n),
                          r.LeggiCampo(msRPreDet, QStringLiteral("PreVenDett.DescPers") + QString::number(n)));
        scrivi("NotaSopraStamp", QStringLiteral("N"));
        scrivi("NotaSottoStamp", QStringLiteral("N"));
        r.AggiornaRec(msRAcqDett);
        r.VaiUltModif(msRAcqDett);

        const QString tipoIva = pre("TabIva.TipoIva").text();
        const Variant aliquota = pre("TabIva.Aliquota");
        const QString artMag = pre("Articoli.ArtMag").text();
        // A line without levels passes here once, with empty levels: it writes no level row but
        // still posts its ordered quantity.
        for (const RigaAcq &riga : righe) {
            if (livelli) {
                const auto liv = [&](const char *c, const Variant &v) { r.ScriviCampo(msRAcqLiv, QLatin1String(c), v); };
                r.NuovoRec(msRAcqLiv);
                liv("Anno", miAnnoTesAcq);
                liv("NumRif", mlNumRifAcq);
                liv("RigLiv", mlRigLiv);
                liv("Livello1", riga.livello1);
                liv("Livello2", riga.livello2);
                // Holds the quote line's number, while RigLiv above is the purchase line's own;
                // the two are numbered independently.
                liv("RigLivOrig", riga.rigLivOrig);
                liv("UM", umAcq);
                liv("FatCon", fatConAcq);
                liv("Qta", riga.q);
                liv("ValUnitario", riga.prezzo);
                liv("ValTotale", riga.valTotale);
                liv("ScontoTot", riga.sconto);
                liv("FlagStato", QStringLiteral("0"));
                liv("ValLire", riga.valLire);
                liv("ValEuro", riga.valEuro);
                r.AggiornaRec(msRAcqLiv);
            }
            // Progressives are kept in stock units, so the purchase quantity goes back through the
            // factor: 2.5 at 12 post 30. The figure starts from the rounded q, and so matches what
            // is ordered rather than the exact need.
            const double qMag = riga.q * fatConAcq;
            msRArtProgOrd = r.ApriRs(DbConn, gsNomeConn, msRArtProgOrd,
                                     QStringLiteral("Select * from ArticoliProg where 1=2"));
            // Posted to the order's destination warehouse, under the year of the order being
            // filled, which for one left over from an earlier run may differ from the run's.
            AggProgrArtOrd(false, miAnnoTesAcq, magDest, articolo, riga.livello1, riga.livello2, Variant(qMag),
                           Variant(qMag), Variant(0.0), Variant(qMag), Variant(riga.valEuro), Variant(riga.valLire),
                           QStringLiteral("N"), false, tipoIva, aliquota, msPrezziIvati, artMag, carScar, r,
                           msRArtProgOrd, QString(), QString(), true, true, true);
            r.ChiudiRs(msRArtProgOrd);
        }

        // Bought: the line and its marked levels wait for the fulfilment's line step, which takes
        // "4" in a fresh pass and in a resumed one alike.
        const QString chiave = QStringLiteral(" WHERE Anno=") + UtilLib.SqlVal(pre("PreVenDett.Anno"), 2) +
                               QStringLiteral(" AND NumRif=") + UtilLib.SqlVal(pre("PreVenDett.NumRif"), 3) +
                               QStringLiteral(" AND RigLiv=") + UtilLib.SqlVal(pre("PreVenDett.RigLiv"), 3);
        // The line is marked whatever its state, but the levels below only where they are still
        // "N", so a level that was not picked keeps its own mark.
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("update PreVenDett Set FlagStato = ") +
                                         UtilLib.SqlVal(QStringLiteral("4"), 8) + chiave);
        if (livelli)
            DbConn.EseguiSql(gsNomeConn, QStringLiteral("update PreVenLiv Set FlagStato = ") +
                                             UtilLib.SqlVal(QStringLiteral("4"), 8) + chiave +
                                             QStringLiteral(" AND FlagStato = ") +
                                             UtilLib.SqlVal(QStringLiteral("N"), 8));
        // Noted before the commit, so that no note can remain for a purchase that was rolled back,
        // nor a purchase without its note.
        if (!osAppoggio.isEmpty())
            AnnotaRigaComprata(utente(), osAppoggio, pre("PreVenDett.Anno").toInteger(), pre("PreVenDett.NumRif").toLong(),
                               pre("PreVenDett.RigLiv").toLong(), miAnnoTesAcq, mlNumRifAcq, mlRigLiv);
        ConfermaTrans();
        // Cleared only after the commit has returned: if the commit itself throws, the handler
        // still rolls back.
        inTrans = false;
    } catch (const VbError &e) {
        // A failing rollback is ignored so that the error listed is the one that stopped the line.
        // Errors raised before IniziaTrans skip this step.
        if (inTrans) {
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(); });
        }
        AggiungiErroreCreaz(e.numero(), e.descrizione());
        obEsci = true;
    } catch (int) {
        // A lookup of a level failed and has listed its error.
    }
    msFase = QStringLiteral("Evasione dettagli: Chiusura recordset");
    ErroriIgnorati ignora;
    // Reached on success and after either handler. The selection, the order header and the
    // supplier's code are not in the list, so they remain open after this line.
    for (QString *k : {&msRPreDetAgg, &msRAcqDett, &msRAcqLiv, &msRArtProgOrd})
        ignora([&] { recs().ChiudiRs(*k); });
}

// Sets mlRigDet and mlRigLiv to the highest numbers used in the current order; the caller adds 1.
// Errors are not caught here: they reach CreaDettAcq, which rolls back.
void scCreaAcq::CercaUltRigDetLiv()
{
    msFase = QStringLiteral("Ricerca ultimo RigDet e RigLiv");
    scDbRs &r = recs();
    const QString base = QStringLiteral("Select * from ") + msTabDett + QStringLiteral(" where anno = ") +
                         UtilLib.SqlVal(miAnnoTesAcq, 2) + QStringLiteral(" AND NumRif = ") +
                         UtilLib.SqlVal(mlNumRifAcq, 3);
    const auto primaRiga = [&](const QString &ordine) { return DbConn.SqlPrimaRiga(gsNomeConn, base + ordine); };
    // A line with no display order is not the last one, on either engine.
    msRUltRig = r.ApriRs(DbConn, gsNomeConn, msRUltRig,
                         primaRiga(DbConn.SqlOrdinaPer(gsNomeConn, {QStringLiteral("RigDet DESC")})), Variant(false),
                         Variant(int32_t(TipoRs::SolaLettura)));
    // An order with no lines starts both counters from 0, and the second query is skipped.
    if (r.RsVuoto(msRUltRig)) {
        mlRigDet = 0;
        mlRigLiv = 0;
    } else {
        mlRigDet = r.LeggiCampo(msRUltRig, QStringLiteral("RigDet")).toLong();
        r.ChiudiRs(msRUltRig);
        // A second query is needed because the two maxima may sit on different lines: with (RigDet
        // 5, RigLiv 5) and (RigDet 3, RigLiv 7) the result is 5 and 7, so the next line gets 6 and
        // 8. Taking RigLiv from the first row would give 6 and in time reuse 7.
        msRUltRig = r.ApriRs(DbConn, gsNomeConn, msRUltRig, primaRiga(QStringLiteral(" order by RigLiv DESC")), Variant(false),
                             Variant(int32_t(TipoRs::SolaLettura)));
        mlRigLiv = r.LeggiCampo(msRUltRig, QStringLiteral("RigLiv")).toLong();
    }
    r.ChiudiRs(msRUltRig);
}
