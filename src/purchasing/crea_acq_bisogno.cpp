// The need test's lookups on the current row of the quote-line selection: the article's
// availability in the quote's warehouse, its minimum stock and the supplier's own code of it.
// Article data keep "~ç~" where a row has no level, so a line without level rows, or a company
// without size levels, is looked up under "~ç~".
#include "common/articoli.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/crea_acq.h"

// Both levels are resolved in one call and n only picks which one comes back: 1 gives the first,
// any other value the second. The lookups below put the result straight into their conditions, so
// they must keep going through here to match how article rows are stored.
QString scCreaAcq::livelloRiga(int n)
{
    const CoppiaLivelli l =
        LivelliArticolo(msGesTaglie == QLatin1String("S"), 0, recs().LeggiCampo(msRPreDet, QStringLiteral("PreVenLiv.Livello1")),
                        recs().LeggiCampo(msRPreDet, QStringLiteral("PreVenLiv.Livello2")), false, true);
    return n == 1 ? l.livello1 : l.livello2;
}

// The units are compared without regard to case, and the base unit is tried first, so an article
// whose sales unit equals its base unit gets 1 whatever FatConVen holds. With FatConVen 12, a line
// of 5 in the sales unit stands for 60 in stock.
double scCreaAcq::fattoreInMagazzino()
{
    const auto testo = [&](const char *c) { return recs().LeggiCampo(msRPreDet, QLatin1String(c)).text(); };
    const QString um = testo("PreVenDett.UM");
    if (um.compare(testo("Articoli.ArtUM"), Qt::CaseInsensitive) == 0)
        return 1;
    if (um.compare(testo("Articoli.ArtUMVen"), Qt::CaseInsensitive) == 0)
        return UtilLib.ValDbl(recs().LeggiCampo(msRPreDet, QStringLiteral("Articoli.FatConVen")));
    return UtilLib.ValDbl(recs().LeggiCampo(msRPreDet, QStringLiteral("Articoli.FatConAcq")));
}

// Gives what would remain in stock once the current row is delivered; below zero, that much is
// missing. On an error pdDispon keeps the caller's value and obEsci is set, so test obEsci before
// using the figure.
void scCreaAcq::CalcDispArt(double &pdDispon)
{
    try {
        ErroriIgnorati ignora;
        ignora([&] { recs().ChiudiRs(msRArtProg); });
        // The stock year comes from the warehouse parameter, not from the run's year or the
        // quote's.
        const QString anno = menuClient().LeggiParam(QStringLiteral("Mag.AnnoCorr"), Variant(QString())).text();
        const QString sql =
            QStringLiteral("Select ArticoliProg.* from ArticoliProg  Where Articolo = ") +
            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PreVenDett.Articolo")), 8) +
            QStringLiteral(" and Anno = ") + UtilLib.SqlVal(UtilLib.ValInt(anno), 2) +
            QStringLiteral(" And Magazzino = ") +
            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PreVenTest.MagazzProv")), 8) +
            PrepSqlLivelli(0, livelloRiga(1), livelloRiga(2), false, true);
        msRArtProg = recs().ApriRs(DbConn, gsNomeConn, msRArtProg, sql, Variant(false),
                                   Variant(int32_t(TipoRs::SolaLettura)));
        // An article with no progressives row for this year, warehouse and levels counts as zero
        // stock, not as an error.
        double giacenza = 0;
        if (!recs().RsVuoto(msRArtProg)) {
            const auto q = [&](const char *c) { return UtilLib.ValDbl(recs().LeggiCampo(msRArtProg, QLatin1String(c))); };
            // Opening 100, loaded 40 and unloaded 90 give 50; with obSuDispon, 30 on order from
            // suppliers and 20 committed to customers make it 60.
            giacenza = q("ArticoliProg.QtaIniziale") + q("ArticoliProg.QtaCarico") - q("ArticoliProg.QtaScarico");
            if (obSuDispon)
                giacenza += q("ArticoliProg.QtaOrdFor") - q("ArticoliProg.QtaImpCli");
        }
        const auto r = [&](const char *c) { return UtilLib.ValDbl(recs().LeggiCampo(msRPreDet, QLatin1String(c))); };
        double daEvadere;
        // A manual run takes the quantity the user chose. Otherwise the level row decides when it
        // holds a quantity, else the line itself, each less what was already delivered.
        if (obEvasManule)
            daEvadere = r("PreVenEvaDett.QtaDaEva");
        else if (r("PreVenLiv.Qta") > 0)
            daEvadere = r("PreVenLiv.Qta") - r("PreVenLiv.QtaEvasa");
        else
            daEvadere = r("PreVenDett.Qta") - r("PreVenDett.QtaEvasa");
        // Stock is kept in stock units, the quote in its own unit.
        pdDispon = giacenza - daEvadere * fattoreInMagazzino();
    } catch (const VbError &e) {
        AggiungiErroreCreaz(e.numero(), e.descrizione());
        obEsci = true;
    }
}

// Outside mode 2 the result is 0 and no query is run. In mode 2 the row for warehouse and levels
// comes first, then the article's own minimum.
void scCreaAcq::LeggiScortaMin(double &pdScortaMin)
{
    try {
        ErroriIgnorati ignora;
        ignora([&] { recs().ChiudiRs(msRArtScorte); });
        pdScortaMin = 0;
        if (oiCreAcq != 2)
            return;
        const QString sql = QStringLiteral(" Select * From ArtScorte where Articolo = ") +
                            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PreVenDett.Articolo")), 8) +
                            QStringLiteral(" And Magazzino = ") +
                            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PreVenTest.MagazzProv")), 8) +
                            QStringLiteral(" And Livello1 = ") + UtilLib.SqlVal(livelloRiga(1), 8) +
                            QStringLiteral(" And Livello2 = ") + UtilLib.SqlVal(livelloRiga(2), 8);
        msRArtScorte = recs().ApriRs(DbConn, gsNomeConn, msRArtScorte, sql, Variant(false),
                                     Variant(int32_t(TipoRs::SolaLettura)));
        const double articolo = UtilLib.ValDbl(recs().LeggiCampo(msRPreDet, QStringLiteral("Articoli.ScortaMinima")));
        if (recs().RsVuoto(msRArtScorte)) {
            pdScortaMin = articolo;
            return;
        }
        pdScortaMin = UtilLib.ValDbl(recs().LeggiCampo(msRArtScorte, QStringLiteral("ArtScorte.ScortaMinima")));
        // A stored 0 reads as "not set", so a level or warehouse cannot switch off the article's
        // minimum with a zero.
        if (pdScortaMin == 0)
            pdScortaMin = articolo;
    } catch (const VbError &e) {
        AggiungiErroreCreaz(e.numero(), e.descrizione());
        obEsci = true;
    }
}

// Returns nothing: the rows stay open under msRArtFor, and CreaDettAcq reads the supplier's code
// from there. It must therefore run on the same selection row before that line is bought. The
// supplier is the account in the row's PianoConti columns.
void scCreaAcq::LeggiArtFor()
{
    try {
        ErroriIgnorati ignora;
        ignora([&] { recs().ChiudiRs(msRArtFor); });
        // The supplier's code is kept per level only as far as the article's price data are.
        const Variant flag = recs().LeggiCampo(msRPreDet, QStringLiteral("Articoli.FlagLivLis"));
        const QString sql =
            QStringLiteral("Select ArticoliFor.ArticoloFor from ArticoliFor WHERE Articolo = ") +
            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PreVenDett.Articolo")), 8) +
            PrepSqlLivelli(UtilLib.ValInt(flag), livelloRiga(1), livelloRiga(2), false, false) +
            QStringLiteral(" And ArticoliFor.GruppoFor  = ") +
            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PianoConti.Gruppo")), 8) +
            QStringLiteral(" And ArticoliFor.MastroFor = ") +
            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PianoConti.Mastro")), 8) +
            QStringLiteral(" And ArticoliFor.ContoFor = ") +
            UtilLib.SqlVal(recs().LeggiCampo(msRPreDet, QStringLiteral("PianoConti.Conto")), 8);
        msRArtFor = recs().ApriRs(DbConn, gsNomeConn, msRArtFor, sql, Variant(false),
                                  Variant(int32_t(TipoRs::SolaLettura)));
    } catch (const VbError &e) {
        // The error is listed and obEsci raised; nothing is thrown on, so the caller learns of it
        // only from the flag.
        AggiungiErroreCreaz(e.numero(), e.descrizione());
        obEsci = true;
    }
}
