// Charges of a footer run: the document's charge rows valued by kind and posted into the VAT
// summary, and the charges whose VAT follows the goods spread over the goods' VAT keys.
#include "common/importi.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "programma/globals.h"
#include "totals/piede_corsa.h"

using namespace piede;

// Both joins are left joins, so a charge row whose VAT code or charge code has no master record is
// still returned. Rows come by VAT code, then account, then row number. The summary keeps keys in
// order of addition, so this order decides where keys and accounts first met among the charges are
// placed.
QString scCalcPiedeFat::PrepSqlSpese() const
{
    const QString &s = osTabSpese;
    const QString conto = DbConn.SqlConcatena(gsNomeConn, {QStringLiteral("Spese.Gruppo"), QStringLiteral("Spese.Mastro"),
                                                           QStringLiteral("Spese.Conto")});
    return QStringLiteral("SELECT ") + s + QStringLiteral(".*,TabIva.*,Spese.* FROM ") + s +
           QStringLiteral(" LEFT JOIN TabIva ON ") + s + QStringLiteral(".Iva = TabIva.Iva LEFT JOIN Spese ON ") + s +
           QStringLiteral(".Spesa = Spese.Spesa WHERE ") + s + QStringLiteral(".Anno = ") +
           UtilLib.SqlVal(Variant(miAnno), 2) + QStringLiteral(" AND ") + s + QStringLiteral(".NumRif = ") +
           UtilLib.SqlVal(Variant(mlNumRif), 3) + QStringLiteral(" ORDER BY ") + s + QStringLiteral(".Iva, ") + conto +
           QStringLiteral(", ") + s + QStringLiteral(".Riga");
}

void scCalcPiedeFat::apriSpese()
{
    msRsSpese = moRs->ApriRs(DbConn, gsNomeConn, QString(), PrepSqlSpese(), Variant(false),
                             Variant(int32_t(TipoRs::SolaLettura)));
}

// The query returns three tables side by side and some column names, such as TipoAddebito,
// ImportoMin and ImportoMax, are read from two of them, so the table name must go with the column.
// This one reads the document's own row, datoSpesa the charge master joined to it.
Variant scCalcPiedeFat::rigaSpesa(const char *colonna) const
{
    return moRs->LeggiCampo(msRsSpese, osTabSpese + QLatin1Char('.') + QString::fromLatin1(colonna));
}

Variant scCalcPiedeFat::datoSpesa(const char *colonna) const
{
    return moRs->LeggiCampo(msRsSpese, QStringLiteral("Spese.") + QString::fromLatin1(colonna));
}

void scCalcPiedeFat::aggiungiIvaDaTabIva(const QString &chiave, const QString &chiaveRs, const QString &prefisso,
                                         bool daRipartire)
{
    // A key already in the summary keeps its description and rate; going on would also make AddIva
    // raise on the duplicate.
    if (ogIve.obEsiste(chiave))
        return;
    scIva &k = ogIve.AddIva(chiave);
    const auto leggi = [&](const char *col) { return moRs->LeggiCampo(chiaveRs, prefisso + QString::fromLatin1(col)); };
    // The waiting key keeps rate 0 and is not flagged exempt, so RipartizioneIvaSpese has to
    // recognise it by its name and not by obIvaEsente.
    if (daRipartire) {
        k.osDescrizione = k.osDescrLunga = QStringLiteral("Da ripartire");
    } else {
        k.osDescrizione = leggi("DescrizioneBreve").text();
        k.osDescrLunga = leggi("Descrizione").text();
        k.osDescrMemo = leggi("DescrMemo").text();
        k.osTipoIva = leggi("TipoIva").text();
        k.odAliquota = Currency::fromDouble(UtilLib.ValDbl(leggi("Aliquota")));
        k.obIvaEsente = tipoEsente(k.osTipoIva);
    }
    k.osApplBolloEse = leggi("ApplBolloEse").text();
}

void scCalcPiedeFat::LetturaSpese(Corsa &c, bool pbCalcRitAcc)
{
    // Percentage charges and the thresholds of fixed ones refer to goods net of VAT, so
    // VAT-inclusive goods are stripped at the rate of their own key: 122.00 at 22% counts as
    // 100.00. The base is ready before the exit for documents without a charge table.
    c.cBaseSpese = Currency{};
    for (const scIva &k : ogIve.ocCollIva)
        c.cBaseSpese = c.cBaseSpese + (c.prezziIvati() ? ScorporaIva(Variant(k.odMerce), Variant(k.odAliquota), c.iNumDec).toCurrency()
                                                       : k.odMerce);
    msFase = QStringLiteral("Lettura Spese");
    c.bBolliDaSpesa = false;
    if (UtilLib.ValVuoto(Variant(osTabSpese)))
        return;
    apriSpese();
    const auto importo = [&](const Variant &v) { return arrot(UtilLib.ValDbl(v), c.iNumDec); };

    // The advance to the next record sits in the loop header, so each continue below still moves
    // on.
    for (bool vuoto = moRs->RsVuoto(msRsSpese); !vuoto && !moRs->FineRs(msRsSpese); moRs->ProssimoRec(msRsSpese)) {
        // With pbCalcRitAcc only rows marked SoggRitAcc pass; without it the mark is ignored.
        // CassaPrev rows are left out in both cases. Stamp rows go through this filter too, and
        // one stopped here brings no parameters.
        if (!(e(rigaSpesa("SoggRitAcc"), "S") || !pbCalcRitAcc) || e(rigaSpesa("CassaPrev"), "S"))
            continue;
        if (e(rigaSpesa("TipoAddebito"), "T")) {
            // A stamp row: on a bill-paid document it brings the bill-stamp parameters.
            if (e(c.sTipoEffetto, "3")) {
                // LetturaBolli fills these same fields from TaBolli; bBolliDaSpesa records that
                // the values now come from a charge row. If several such rows occur, the last one
                // read wins.
                c.bBolliLetti = c.bBolliDaSpesa = true;
                c.sIvaEseBollo = rigaSpesa("Iva").text();
                osGruppoBol = datoSpesa("Gruppo").text();
                osMastroBol = datoSpesa("Mastro").text();
                osContoBol = datoSpesa("Conto").text();
                c.sContoBollo = osGruppoBol + osMastroBol + osContoBol;
                c.cPercBolloTratte = Currency::fromDouble(UtilLib.ValDbl(rigaSpesa("Percentuale")));
                // For a stamp charge the master's columns are put to other uses: ImportoLire gives
                // the rounding amount, SoggScontoPagam the rounding mode, and ImportoMin and
                // ImportoMax the limits of the duty.
                c.cArrotondBollo = Currency::fromDouble(UtilLib.ValDbl(datoSpesa("ImportoLire")));
                c.sModoArrotBollo = datoSpesa("SoggScontoPagam").text();
                if (e(c.sModoArrotBollo, "N"))
                    c.sModoArrotBollo = QStringLiteral("5");
                c.dMinBollo = UtilLib.ValDbl(datoSpesa("ImportoMin"));
                c.dMaxBollo = UtilLib.ValDbl(datoSpesa("ImportoMax"));
            }
            // A stamp row is not posted as a charge, whatever the payment type.
            continue;
        }
        const QString conto = datoSpesa("Gruppo").text() + datoSpesa("Mastro").text() + datoSpesa("Conto").text();
        const QString rifStampa = datoSpesa("RifStampa").text();
        const bool daRipartire = e(datoSpesa("AddebitoIva"), "R");
        const QString chiave = daRipartire ? ChiaveDaRipartire : rigaSpesa("Iva").text();

        const Currency massimo = importo(rigaSpesa("ImportoMax"));
        const Currency minimo = importo(rigaSpesa("ImportoMin"));
        Currency valore;
        // The way of valuing comes from the charge master, while the stamp test above looks at the
        // row's column of the same name.
        const Variant tipo = datoSpesa("TipoAddebito");
        // P is a percentage of the net goods, S the header weight times the row's amount: 2.5 on a
        // base of 400.00 gives 10.00, weight 120 at 0.05 gives 6.00. Here the limits act on the
        // result; for a fixed charge they are compared with the base and decide whether it is
        // charged at all.
        if (e(tipo, "P") || e(tipo, "S")) {
            valore = e(tipo, "P")
                         ? arrot(UtilLib.ValDbl(rigaSpesa("Percentuale")) * c.cBaseSpese.toDouble() / 100.0, c.iNumDec)
                         : arrot(UtilLib.ValDbl(moRs->LeggiCampo(msRsTesta, osTabTesta + QStringLiteral(".Peso"))) *
                                     UtilLib.ValDbl(rigaSpesa("Importo")),
                                 c.iNumDec);
            valore = entroLimiti(valore, minimo, massimo);
            // Recorded by row number before the payment discount is considered below, so this
            // amount can differ from the one posted.
            ogSpesePerc.AggiungiImporto(rigaSpesa("Riga").text(), true, valore);
        } else {
            valore = spesaFissaApplicabile(c.cBaseSpese, minimo, massimo) ? importo(rigaSpesa("Importo")) : Currency{};
        }

        // A charge subject to the payment discount takes one of two ways. If the discount is
        // worked on the detail, the value goes through CalcLordo and is posted with the ordinary
        // charges; otherwise it is posted unchanged under odSValSpesePerSco, apart from the
        // charges without discount.
        const bool soggSconto = e(datoSpesa("SoggScontoPagam"), "S") && odScontoPag.raw != 0;
        if (soggSconto && mbScoPagSuDett)
            valore = CalcLordo(Variant(valore), Variant(odScontoPag), c.iNumDec, true).toCurrency();
        postaSpesa(chiave, daRipartire, conto, rifStampa,
                   soggSconto && !mbScoPagSuDett ? &ImportiIva::odSValSpesePerSco : &ImportiIva::odSValSpese, valore);
    }
    moRs->ChiudiRs(msRsSpese);
}

bool piede::spesaFissaApplicabile(Currency base, Currency minimo, Currency massimo)
{
    const Variant otto(int16_t(-8));
    const auto sopra = [&](Currency a, Currency b) { return ConfrontaArrot(Variant(a), Variant(b), otto) == 1; };
    // A limit of zero or less counts as not set.
    const bool conMax = sopra(massimo, Currency{}), conMin = sopra(minimo, Currency{});
    // With both limits the base must lie between them, ends included: with 100 and 500, bases of
    // 100 and 500 are charged, 99 and 501 are not.
    if (conMax && conMin)
        return !(sopra(minimo, base) || sopra(base, massimo));
    if (conMin)
        return !sopra(base, minimo);
    if (conMax)
        return !sopra(massimo, base);
    return true;
}

void scCalcPiedeFat::postaSpesa(const QString &chiave, bool daRipartire, const QString &conto,
                                const QString &rifStampa, ImportoIva dove, Currency valore)
{
    // A new key is described from the record msRsSpese stands on, so this must run before the
    // cursor leaves the charge row.
    aggiungiIvaDaTabIva(chiave, msRsSpese, QStringLiteral("TabIva."), daRipartire);
    scIva &k = ogIve.ogIva(chiave);
    // aggiungiCP raises if the account or its component is absent. Charges carry no cost centre or
    // competence, hence the component with both texts empty.
    k.assicuraControP(conto, QString(), QString());
    k.*dove = k.*dove + valore;
    k.aggiungiCP(conto, QString(), QString(), dove, valore);
    if (!ogSpese.Esiste(rifStampa))
        ogSpese.AggiungiImporto(rifStampa, true, Currency{});
    // The call is handed the new total, not the increment: with 10.00 held and 5.00 posted it
    // passes 15.00. The zero entry above gives the first reading something to find.
    ogSpese.AggiungiImporto(rifStampa, true, ogSpese.ValoreImporto(rifStampa, true) + valore);
    odTotSpese = odTotSpese + valore;
}

namespace {

// Shares of an amount over the receiving keys by their incidence; the last key takes what the
// others leave, so the shares always add up to the amount.
std::vector<Currency> quote(Currency v, const std::vector<scIva *> &riceventi, int dec)
{
    std::vector<Currency> q(riceventi.size());
    Currency somma;
    // For 10.00 over incidences 33.333, 33.333 and 33.334 with two decimals, the first two keys
    // get 3.33 each and the last 3.34. A single key gets the whole amount without entering the
    // loop.
    for (size_t i = 0; i + 1 < riceventi.size(); ++i) {
        q[i] = arrot((v * riceventi[i]->odIncid).toDouble() / 100.0, dec);
        somma = somma + q[i];
    }
    if (!q.empty())
        q.back() = v - somma;
    return q;
}

}  // namespace

void scCalcPiedeFat::RipartizioneIvaSpese(Corsa &c)
{
    msFase = QStringLiteral("Ripartizione IVA spese");
    // Worked out before the exit below, so the flag is set even when no charge is waiting. One
    // taxable key is enough to clear it; the waiting key does not count.
    obFattEsente = true;
    QString primaIva;
    Currency totImpon;
    for (const scIva &k : ogIve.ocCollIva) {
        const bool x = testoUguale(k.osIva, ChiaveDaRipartire);
        if (!k.obIvaEsente && !x)
            obFattEsente = false;
        if (!x) {
            if (primaIva.isEmpty())
                primaIva = k.osIva;
            totImpon = totImpon + k.odImpon;
        }
    }
    if (!ogIve.obEsiste(ChiaveDaRipartire))
        return;
    const int dec = c.iNumDec;
    const bool ivati = c.prezziIvati();
    scIva &x = ogIve.ogIva(ChiaveDaRipartire);
    if (primaIva.isEmpty()) {
        // No goods key to spread over: the charges stay under their own key, taxable at rate 0,
        // rather than being lost or stopping the run.
        CalcScontoPagam(c.sPrezziIvati, dec);
        CalcIva(c.sPrezziIvati, dec);
        return;
    }
    // The amounts spread, in order; with VAT-inclusive prices the net charges go along with the
    // VAT-inclusive ones, so that a later recomputation of the charges' VAT keeps them.
    struct Parte {
        ImportoIva importo;
        ImportoIva ivato;  // VAT-inclusive twin that receives share + VAT, or null
        bool ripartita;    // counts in odSpeseRipart
        bool ripartConIva;
    };
    // Each entry is spread on its own, so charges subject to the payment discount stay apart from
    // the others on the receiving keys.
    std::vector<Parte> parti = {{&ImportiIva::odSVal, nullptr, false, false},
                                {&ImportiIva::odSValPerSco, nullptr, false, false}};
    if (ivati) {
        parti.push_back({&ImportiIva::odSValSpese, &ImportiIva::odSValIvSpese, true, false});
        parti.push_back({&ImportiIva::odSValSpesePerSco, &ImportiIva::odSValIvSpesePerSco, true, true});
    } else {
        parti.push_back({&ImportiIva::odSValSpese, nullptr, true, false});
        parti.push_back({&ImportiIva::odSValSpesePerSco, nullptr, true, false});
    }

    std::vector<scIva *> riceventi;
    // With only exempt goods there is no taxable key to weigh, and the first goods key receives
    // everything.
    if (obFattEsente) {
        riceventi.push_back(&ogIve.ogIva(primaIva));
    } else {
        Currency totIncid, totIncidPrec;
        scIva *ultima = nullptr;
        for (scIva &k : ogIve.ocCollIva) {
            if (testoUguale(k.osIva, ChiaveDaRipartire) || k.obIvaEsente)
                continue;
            // A zero taxable total gives every key no incidence (no division); the last key
            // then takes the whole.
            const double q = totImpon.raw == 0 ? 0.0
                                               : UtilLib.Quoziente(k.odImpon * Currency::fromLongLong(100), Variant(totImpon));
            k.odIncid = Currency::fromDouble(UtilLib.Arrotonda(Variant(q), QStringLiteral("A"), 1, -3));
            totIncidPrec = totIncid;
            totIncid = totIncid + k.odIncid;
            ultima = &k;
        }
        // Rounded incidences may fall short of 100, and the last taxable key is then raised to
        // close the gap: 33.333 three times makes 99.999, so the last becomes 100 - 66.666 =
        // 33.334.
        if (ultima && 100.0 - totIncid.toDouble() >= 1e-4)
            ultima->odIncid = Currency::fromLongLong(100) - totIncidPrec;
        // Keys without a positive incidence receive nothing. The pointers stay valid while the
        // collection changes, because it owns its elements through unique_ptr.
        for (scIva &k : ogIve.ocCollIva)
            if (!testoUguale(k.osIva, ChiaveDaRipartire) && positivo(k.odIncid))
                riceventi.push_back(&k);
    }

    // Used for the key's own amounts and again for those of each account; destinazione decides
    // where a share lands. The chiave flag is true only in the first use, so odSpeseRipart does
    // not count the same charge twice.
    const auto distribuisci = [&](const ImportiIva &da, const Parte &p, auto &&destinazione, bool chiave) {
        const std::vector<Currency> q = obFattEsente ? std::vector<Currency>{arrot(da.*p.importo, dec)}
                                                     : quote(da.*p.importo, riceventi, dec);
        for (size_t i = 0; i < riceventi.size(); ++i) {
            scIva &k = *riceventi[i];
            const Currency netta = q[i];
            const Currency conIva = k.obIvaEsente ? netta : netta + ArrotIva(Variant(netta), Variant(k.odAliquota), dec).toCurrency();
            destinazione(k, p.importo, netta);
            if (p.ivato)
                destinazione(k, p.ivato, conIva);
            if (chiave && p.ripartita)
                k.odSpeseRipart = k.odSpeseRipart + (p.ripartConIva ? conIva : netta);
        }
    };
    for (const Parte &p : parti)
        distribuisci(x, p, [](scIva &k, ImportoIva m, Currency v) { k.*m = k.*m + v; }, true);
    for (scControP &a : x.ocCollControPte) {
        // The receiving key may not know this account yet, and aggiungiCP raises on an absent one.
        for (scIva *k : riceventi)
            k->assicuraControP(a.osConto, QString(), QString());
        for (const Parte &p : parti)
            distribuisci(a, p,
                         [&](scIva &k, ImportoIva m, Currency v) { k.aggiungiCP(a.osConto, QString(), QString(), m, v); },
                         false);
    }
    // This destroys the element x refers to, so it has to follow the last use of x. Discount and
    // VAT are then calculated on keys that already hold their shares.
    ogIve.ocCollIva.rimuovi(ChiaveDaRipartire);
    CalcScontoPagam(c.sPrezziIvati, dec);
    CalcIva(c.sPrezziIvati, dec);
}
