/*
 * Splits the amount of a document into dated instalments. CalcScadenze reads one payment row and
 * one customer row, copies the terms into a Calcolo, then asks it for each due date, rounded
 * amount and charge. Calcolo keeps a running date, so the instalments must be asked for in order,
 * after the starting date is set. Failures inside the calculation are caught and put in the
 * module's error list through AccodaErrScad, and the closing step hands that list to the caller.
 * The list is shared state that the next calculation empties.
 */
#include "documents/scad_util.h"

#include "common/importi.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

// Module state of one call: the error count, its text and the step name of each entry.
int16_t miNumErrScad = 0;
QString msErroriScad;
QString msFaseScad;

// Entries written in full; the next one becomes a row of dots and later ones are only counted.
constexpr int MaxVociErrore = 30;

bool codice(const QString &valore, const char *lettera)
{
    return testoUguale(valore, QString::fromLatin1(lettera));
}

// A column that must be there: a missing one is the same failure as a missing table column in
// the engine, so a payment read for more instalments than it has columns stops the call.
Variant leggiObbligatorio(scDbRs &rs, const QString &chiave, const QString &campo)
{
    // A negative index means the recordset has no such column. The throw ends up in the handlers
    // of CalcScadenze as one entry of the error list.
    if (rs.rs(chiave).indice(campo) < 0)
        throw VbError(ErrNum::ItemNotFound, QStringLiteral("Elemento non trovato in questa raccolta: ") + campo);
    return rs.LeggiCampo(chiave, campo);
}

// Checked access for the charges: in mode Date the vector is the caller's and may be shorter than
// the number of instalments, which raises an error here instead of reading past the end.
double elemento(const std::vector<double> &v, long i)
{
    if (i < 0 || size_t(i) >= v.size())
        sollevaErrore(ErrNum::SubscriptOutOfRange);
    return v[size_t(i)];
}

// What one call works with once the payment terms and the customer have been read.
class Calcolo {
public:
    QString decorrenza, periodicita, trattamIva;
    int16_t giornoFisso = 0, numGGMM = 0;
    int16_t meseNoEf1 = 0, meseNoEf2 = 0, gioMesSucc1 = 0, gioMesSucc2 = 0;
    // Both are indexed from 1 like the instalments. A period counts from the previous instalment,
    // not from the starting date.
    std::vector<int16_t> periodi;
    std::vector<double> quote;
    int16_t numDec = 2;
    Currency perc, arrot;
    QString modoArrot;
    double minimo = 0, massimo = 0;

    double arrotValuta(double v) const { return UtilLib.Arrotonda(Variant(v), QStringLiteral("A"), 1, -numDec); }
    // The percentage is rounded first and clamped after, so a bound that applies is returned
    // exactly as given. With perc 2, base 500 and minimum 12, the 10 worked out becomes 12.
    double spesa(double base) const
    {
        const double c = UtilLib.Arrotonda(Variant(perc.toDouble() * base / 100.0), modoArrot, arrot.toDouble());
        return LimitaImporto(minimo, massimo, c);
    }
    bool periodicitaNota() const
    {
        return codice(periodicita, "M") || codice(periodicita, "G") || codice(periodicita, "T") ||
               codice(periodicita, "A");
    }

    VbDate dataDecorrenza(const VbDate &dataDoc) const
    {
        // F starts from the end of the document's month, S from the end of the month after;
        // giornoFisso then counts days past that end. A document of 20 March with F and 10 starts
        // on 10 April.
        if (codice(decorrenza, "F") || codice(decorrenza, "S")) {
            VbDate d = UtilLib.FineMese(Variant(codice(decorrenza, "S") ? dataDoc.addMonths(1) : dataDoc));
            return giornoFisso > 0 ? d.addDays(giornoFisso) : d;
        }
        // D starts on the fixed day of the document's month, or of the next month when that day
        // has already passed: 20 March with day 10 gives 10 April, with day 20 it stays 20 March.
        if (codice(decorrenza, "D") && giornoFisso > 0) {
            VbDate d = VbDate::fromYmd(dataDoc.year(), dataDoc.month(), giornoFisso);
            return giornoFisso < dataDoc.day() ? d.addMonths(1) : d;
        }
        return dataDoc;
    }

    // The due date of instalment `rata`, advancing the running date by one period.
    VbDate passo(int rata)
    {
        // Undoes the move of the previous instalment. If 15 August was moved to 10 September, a
        // monthly step starts again from 15 August and gives 15 September, not 10 October.
        if (m_ripristina) {
            m_ripristina = false;
            m_corrente = m_salvata;
        }
        // Month ends need snapping again after each step, since 28 February plus one month is 28
        // March, not the 31st. With a fixed day the running date is no longer a month end, so it
        // is left alone.
        const bool fineMese = (codice(decorrenza, "F") || codice(decorrenza, "S")) && giornoFisso == 0;
        if (codice(periodicita, "M") || codice(periodicita, "T")) {
            // M repeats the same number of months at each step, T takes the instalment's own:
            // periods 1 and 2 from 15 January give 15 February and 15 April.
            m_corrente = m_corrente.addMonths(codice(periodicita, "M") ? numGGMM : periodi[size_t(rata)]);
            if (fineMese)
                m_corrente = UtilLib.FineMese(Variant(m_corrente));
        } else if (codice(periodicita, "G")) {
            m_corrente = m_corrente.addDays(numGGMM);
        } else if (codice(periodicita, "A")) {
            m_corrente = m_corrente.addDays(periodi[size_t(rata)]);
        }

        const int mese = m_corrente.month();
        // Tells which of the two excluded months was hit, because each has its own day in the
        // following month. A setting of 0 matches no month.
        int escluso = 0;
        if (mese == meseNoEf1)
            escluso = 1;
        else if (mese == meseNoEf2)
            escluso = 2;
        if (escluso == 0)
            return m_corrente;

        // Moved out of an excluded month into the next one; with a day of the following month
        // the next instalment starts again from the unmoved date, without one the move carries on.
        VbDate scad = m_corrente.addMonths(1);
        const int16_t gioMesSucc = escluso == 1 ? gioMesSucc1 : gioMesSucc2;
        // The customer's day for the following month wins over the payment's fixed day. When both
        // are 0 the day reached by adding one month is kept.
        int giorno = giornoFisso > 0 ? (gioMesSucc > 0 ? gioMesSucc : giornoFisso) : gioMesSucc;
        if (gioMesSucc > 0) {
            m_salvata = m_corrente;
            m_ripristina = true;
        }
        if (giorno != 0)
            scad = VbDate::fromYmd(scad.year(), scad.month(), giorno);
        m_corrente = scad;
        return scad;
    }
    // Must run before the first passo: the date given is the start to advance from, not the first
    // due date.
    void parti(const VbDate &d) { m_corrente = d; }

private:
    VbDate m_corrente, m_salvata;
    // True only between an instalment moved to a set day and the next step; m_salvata has a
    // meaning only then.
    bool m_ripristina = false;
};

// An empty key means the recordset was never opened, so the closing step can run whichever query
// the call got to.
void chiudi(scDbRs &rs, const QString &chiave)
{
    if (!chiave.isEmpty())
        rs.ChiudiRs(chiave);
}

}  // namespace

void AccodaErrScad(long plNumErr, const QString &psTesto)
{
    // The count is tested before it grows: counts 0 to 29 write an entry, 30 writes the dots. It
    // stops at INT16_MAX instead of wrapping to a negative number.
    if (miNumErrScad < MaxVociErrore) {
        msErroriScad += QStringLiteral("Errore n°") + QString::number(UtilLib.NumErrore(plNumErr)) +
                        QStringLiteral(" : ") + psTesto + QStringLiteral(" in ") + msFaseScad +
                        QStringLiteral("\r\n");
    } else if (miNumErrScad == MaxVociErrore) {
        msErroriScad += QStringLiteral("..............");
    }
    if (miNumErrScad < INT16_MAX)
        ++miNumErrScad;
}

int16_t NumErroriScad() { return miNumErrScad; }
const QString &ErroriScad() { return msErroriScad; }

double LimitaImporto(double pdMin, double pdMax, double pdImporto)
{
    // The minimum is tested first, so it wins if the bounds cross: with minimum 5 and maximum 3,
    // an amount of 4 gives 5.
    if (pdMin > 0 && ConfrontaArrot(Variant(pdImporto), Variant(pdMin), Variant(int16_t(-8))) == -1)
        return pdMin;
    if (pdMax > 0 && ConfrontaArrot(Variant(pdImporto), Variant(pdMax), Variant(int16_t(-8))) == 1)
        return pdMax;
    return pdImporto;
}

void CalcScadenze(const VbDate &ptDataDoc, double pdImporto, double pdIva, const QString &psPagamento,
                  const QString &psGruppo, const QString &psMastro, const QString &psConto, int16_t piNumDec,
                  std::vector<VbDate> &ptScad, std::vector<double> &pdRate, int16_t &piNumScad,
                  int16_t &piNumErr, QString &psErrori, int16_t piModo, Currency puPerc,
                  std::vector<double> &pvSpeseScad, Currency puArrot, const QString &psArrot, double pdMin,
                  double pdMax, VbDate &ptDecorrenza)
{
    double importo = pdImporto;
    // The caller's charges are inside the amount, so they come off before the division: 1030 with
    // three charges of 10 divides 1000. Element 0 is skipped because instalments start at 1.
    if (piModo == ModoSpeseScad::Date) {
        for (size_t i = 1; i < pvSpeseScad.size(); ++i)
            importo -= pvSpeseScad[i];
    }

    miNumErrScad = 0;
    msErroriScad.clear();
    msFaseScad = QStringLiteral("Calcolo scadenze");

    // Without a payment code there is no schedule, only the unused element 0. The error outputs
    // and ptDecorrenza are not written.
    if (psPagamento.isEmpty()) {
        piNumScad = 0;
        ptScad.assign(1, VbDate{});
        pdRate.assign(1, 0.0);
        return;
    }

    scDbRs rs;
    QString chiavePag, chiaveCli;
    // The final step: both recordsets closed, the error list handed back. The early returns of
    // an immediate payment and of a negative count leave the caller's error outputs alone.
    auto fine = [&] {
        // The keys are captured by reference, so this sees the values they have when it runs, not
        // the empty ones they start with.
        chiudi(rs, chiaveCli);
        chiudi(rs, chiavePag);
        piNumErr = miNumErrScad;
        psErrori = msErroriScad;
    };

    try {
        chiavePag = rs.ApriRs(DbConn, gsNomeConn, QString(),
                              QStringLiteral("Select * From Pagamenti Where Pagamenti.Pagamento = ") +
                                  UtilLib.SqlVal(Variant(psPagamento), 8),
                              Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        // An unknown payment code adds no entry: the error count comes back 0 and the schedule
        // outputs keep what the caller had in them.
        if (rs.RsVuoto(chiavePag)) {
            fine();
            return;
        }
        chiaveCli = rs.ApriRs(DbConn, gsNomeConn, QString(),
                              QStringLiteral("Select * From PianoConti Where") +
                                  QStringLiteral(" PianoConti.Gruppo = ") + UtilLib.SqlVal(Variant(psGruppo), 8) +
                                  QStringLiteral(" And PianoConti.Mastro = ") + UtilLib.SqlVal(Variant(psMastro), 8) +
                                  QStringLiteral(" And PianoConti.Conto = ") + UtilLib.SqlVal(Variant(psConto), 8),
                              Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (rs.RsVuoto(chiaveCli)) {
            AccodaErrScad(0, QStringLiteral("Manca il cliente con codice :") + psGruppo + QStringLiteral("-") +
                                 psMastro + QStringLiteral("-") + psConto);
            fine();
            return;
        }

        Calcolo c;
        c.decorrenza = rs.LeggiCampo(chiavePag, QStringLiteral("Decorrenza")).text();
        c.periodicita = rs.LeggiCampo(chiavePag, QStringLiteral("Periodicita")).text();
        // Written to the output at once, so it holds the count from the terms even when a later
        // step fails.
        piNumScad = rs.LeggiCampo(chiavePag, QStringLiteral("NumScad")).toInteger();
        c.trattamIva = rs.LeggiCampo(chiavePag, QStringLiteral("TrattamIva")).text();
        c.giornoFisso = rs.LeggiCampo(chiavePag, QStringLiteral("GiornoFisso")).toInteger();
        c.numGGMM = rs.LeggiCampo(chiavePag, QStringLiteral("NumGGMM")).toInteger();
        c.meseNoEf1 = rs.LeggiCampo(chiaveCli, QStringLiteral("MeseNoEf1")).toInteger();
        c.meseNoEf2 = rs.LeggiCampo(chiaveCli, QStringLiteral("MeseNoEf2")).toInteger();
        c.gioMesSucc1 = rs.LeggiCampo(chiaveCli, QStringLiteral("GioMesSucc1")).toInteger();
        c.gioMesSucc2 = rs.LeggiCampo(chiaveCli, QStringLiteral("GioMesSucc2")).toInteger();
        c.numDec = piNumDec;
        c.perc = puPerc;
        c.arrot = puArrot;
        c.modoArrot = psArrot;
        c.minimo = pdMin;
        c.massimo = pdMax;

        const int n = piNumScad;
        if (n < 0)
            return;

        if (n == 0) {
            // Immediate payment: one instalment on the document date.
            piNumScad = 1;
            ptScad.assign(2, VbDate{});
            pdRate.assign(2, 0.0);
            ptScad[1] = ptDataDoc;
            pdRate[1] = c.arrotValuta(importo + pdIva);
            if (piModo == ModoSpeseScad::Calcolate) {
                pvSpeseScad.assign(2, 0.0);
                pvSpeseScad[1] = c.spesa(importo + pdIva);
            }
            // Covers both charge modes: the charge just worked out, or the caller's one that was
            // taken off at the start.
            if (piModo >= ModoSpeseScad::Calcolate)
                pdRate[1] += elemento(pvSpeseScad, 1);
            ptDecorrenza = ptDataDoc;
            return;
        }

        // VAT alone on the only instalment would leave none for the amount, and the division below
        // would be by k = 0. P puts both on that instalment.
        if (n == 1 && codice(c.trattamIva, "U"))
            c.trattamIva = QStringLiteral("P");

        ptScad.assign(size_t(n) + 1, VbDate{});
        pdRate.assign(size_t(n) + 1, 0.0);
        c.periodi.assign(size_t(n) + 1, 0);
        c.quote.assign(size_t(n) + 1, 0.0);
        // Only the computed mode resets the charges; in mode Date they are input and are still
        // needed at the end.
        if (piModo == ModoSpeseScad::Calcolate)
            pvSpeseScad.assign(size_t(n) + 1, 0.0);
        // Both columns are required for each instalment whatever the periodicity, even for M and
        // G, which use neither value.
        for (int i = 1; i <= n; ++i) {
            c.periodi[size_t(i)] =
                leggiObbligatorio(rs, chiavePag, QStringLiteral("Periodo") + QString::number(i)).toInteger();
            c.quote[size_t(i)] =
                leggiObbligatorio(rs, chiavePag, QStringLiteral("Percentuale") + QString::number(i)).toDouble();
        }
        if (!c.periodicitaNota()) {
            // Without a known way to advance, no instalment could be dated or valued: a schedule
            // of zero dates and amounts must not pass for a good one.
            AccodaErrScad(ErrNum::InvalidProcedureCall, QStringLiteral("Periodicità \"") + c.periodicita +
                                                            QStringLiteral("\" del pagamento ") + psPagamento +
                                                            QStringLiteral(" non valida"));
            fine();
            return;
        }

        const VbDate decorrenza = c.dataDecorrenza(ptDataDoc);
        ptDecorrenza = decorrenza;
        c.parti(decorrenza);

        // U puts the VAT alone on instalment 1 and divides the amount over the others; P divides
        // the amount over them all and adds the VAT to the first; otherwise amount and VAT are
        // divided together. For 1000 plus 220 in two instalments: 220 and 1000, 720 and 500, 610
        // and 610.
        const bool soloIva = codice(c.trattamIva, "U");
        const bool ivaSullaPrima = codice(c.trattamIva, "P");
        const double daDividere = soloIva || ivaSullaPrima ? importo : importo + pdIva;
        const int prima = soloIva ? 2 : 1;
        const int k = n - prima + 1;
        const bool calcolaSpese = piModo == ModoSpeseScad::Calcolate;

        // Has to come before the loop, because this step moves the running date on to where
        // instalment 2 starts.
        if (soloIva) {
            ptScad[1] = c.passo(1);
            pdRate[1] = c.arrotValuta(pdIva);
            if (calcolaSpese)
                pvSpeseScad[1] = c.spesa(pdIva);
        }

        const bool perMesiOGiorni = codice(c.periodicita, "M") || codice(c.periodicita, "G");
        const double quotaFissa = c.arrotValuta(daDividere / k);
        // For M and G the rounding difference is known beforehand; for T and A the remainder
        // starts as the whole sum and shrinks with each instalment.
        double resto = perMesiOGiorni ? daDividere - quotaFissa * k : daDividere;
        for (int i = prima; i <= n; ++i) {
            ptScad[size_t(i)] = c.passo(i);
            double rata;
            if (perMesiOGiorni) {
                rata = quotaFissa;
            } else {
                const double quota = c.quote[size_t(i)];
                // A percentage of 0 means an equal share.
                rata = c.arrotValuta(quota != 0 ? daDividere * quota / 100.0 : daDividere / k);
                resto -= rata;
            }
            // The last instalment takes what is left, so the parts add up to the sum divided.
            // Percentages of 30, 30 and 30 on 1000 give 300, 300 and 400. Rounding again drops the
            // noise of the subtractions.
            if (i == n)
                rata = c.arrotValuta(rata + resto);
            pdRate[size_t(i)] = rata;
            if (calcolaSpese)
                pvSpeseScad[size_t(i)] = c.spesa(rata);
        }

        // The VAT joins after the loop to stay out of the shares and the remainder; the first
        // charge is worked out again on the larger amount.
        if (ivaSullaPrima) {
            pdRate[1] = c.arrotValuta(pdRate[1] + pdIva);
            if (calcolaSpese)
                pvSpeseScad[1] = c.spesa(pdRate[1]);
        }
        // Charges are added last, so that no charge is computed on an amount that already contains
        // one.
        if (piModo >= ModoSpeseScad::Calcolate) {
            for (int i = 1; i <= n; ++i)
                pdRate[size_t(i)] += elemento(pvSpeseScad, i);
        }
    } catch (const VbError &e) {
        // Dates and amounts written before the failure stay in the outputs, so the caller has to
        // look at the error count before using them.
        AccodaErrScad(e.numero(), e.descrizione());
    } catch (const std::exception &e) {
        AccodaErrScad(440, QString::fromUtf8(e.what()));
    }
    fine();
}
