// The run of the footer engine: its steps in their fixed order, the one error path, the reset
// and the small accessors.
#include "totals/calc_piede_fat.h"

#include "common/importi.h"
#include "platform/db/dbrs.h"
#include "totals/piede_corsa.h"

using namespace piede;

// Both are defined here, where scDbRs is a complete type: the header only declares it, and the
// unique_ptr member needs the full class to delete it.
scCalcPiedeFat::scCalcPiedeFat() = default;
scCalcPiedeFat::~scCalcPiedeFat() = default;

bool scCalcPiedeFat::CalcPiedeFat(int16_t piAnno, int32_t plNumRif, bool pbCalcRitAcc, double pdPercRitAcc,
                                  const Variant &pvAddBolli)
{
    Corsa c;
    c.bBolliDaTestata = pvAddBolli.isMissing();
    c.pvAddBolli = pvAddBolli;
    c.pbCalcRitAcc = pbCalcRitAcc;
    // Results of the previous run go first, so a run that stops early cannot show them as its own.
    // The table names and obErrNoDett are inputs and keep the caller's values.
    AzzeraVarPiede();
    miAnno = piAnno;
    mlNumRif = plNumRif;
    try {
        eseguiPassi(c, pbCalcRitAcc, pdPercRitAcc, pvAddBolli);
    } catch (const VbError &e) {
        // The entry quotes msFase, so the phase may be cleared only after the error has been
        // recorded.
        AggErrore(e.numero(), e.descrizione());
    } catch (const std::exception &e) {
        AggErrore(440, QString::fromUtf8(e.what()));
    }
    // End of run: from here on nothing may fail the caller.
    msFase.clear();
    ErroriIgnorati ignora;
    // Dropping the row object here means the next run starts with a new one, made in eseguiPassi.
    ignora([&] { moRs.reset(); });
    msRsTesta.clear();
    msRsDett.clear();
    msRsSpese.clear();
    msRsBolli.clear();
    // The count decides, not the catch blocks: a step can also record an error and end the run by
    // a plain return.
    return oiNumErrori == 0;
}

void scCalcPiedeFat::eseguiPassi(Corsa &c, bool pbCalcRitAcc, double pdPercRitAcc, const Variant &)
{
    if (!moRs)
        moRs = std::make_unique<scDbRs>();
    msFase = QStringLiteral("Lettura testata");
    if (!LetturaTestata(c))
        return;
    msFase = QStringLiteral("Lettura bolli");
    LetturaBolli(c);
    msFase = QStringLiteral("Lettura Dettagli Normali");
    if (!LetturaDettagli(c, pbCalcRitAcc))
        return;
    LetturaSpese(c, pbCalcRitAcc);
    if (c.prezziIvati())
        CalcIvSpese(c.iNumDec);
    // No payment discount is worked out while the summary still holds an entry waiting to be
    // spread.
    if (!ogIve.obEsiste(ChiaveDaRipartire))
        CalcScontoPagam(c.sPrezziIvati, c.iNumDec);
    CalcIva(c.sPrezziIvati, c.iNumDec);
    RipartizioneIvaSpese(c);
    // The withholding step starts an inner run with pbCalcRitAcc set; without this test that run
    // would start another in turn, without end.
    if (!pbCalcRitAcc)
        RitenutaECassa(c, pdPercRitAcc);
    CalcoloTotali(c);
    if (!pbCalcRitAcc && c.bBolliLetti)
        CalcoloBolli(c);
    ParteFinale();
}

void scCalcPiedeFat::AzzeraVarPiede()
{
    ogIve.Clear();
    odTotMerce = odTotEsente = odTotEsenteAppBol = odTotSpese = odTotFattura = odTotIva = odTotBolli = Currency{};
    odAbbuono = odAcconto = odTotOmaggi = odTotOmaggiNoIva = odTotPagare = odTotImponibile = Currency{};
    odTotImpOmaggi = odTotImpRitAcc = odTotImpRitAccEff = odRitAcc = odScontoPag = Currency{};
    oiNumErrori = 0;
    oiNumSconti = 0;
    obFattEsente = obApplScontoPag = obOmaSIvaPres = obOmaTotPres = false;
    osErrori.clear();
    osGruppoBol.clear();
    osMastroBol.clear();
    osContoBol.clear();
    osScontoPag.clear();
    // Slot 0 is only a filler, because discounts are numbered from 1.
    madMerceSco.assign(1, 0.0);
    ogSpese.Svuota();
    ogSpesePerc.Svuota();
}

void scCalcPiedeFat::AggErrore(long plNumErr, const QString &psTesto)
{
    // The first 30 errors get a text, the 31st adds the row of points, and later ones are only
    // counted. With 35 errors the list has 30 texts and one row of points, and oiNumErrori is 35.
    // Counting past 30 is what keeps the points from being repeated.
    if (oiNumErrori < 30) {
        osErrori += QStringLiteral("Errore n°") + QString::number(UtilLib.NumErrore(plNumErr)) +
                    QStringLiteral(" : ") + psTesto + QStringLiteral(" in ") + QStringLiteral(" CalcPiedeFat (") +
                    msFase + QStringLiteral(") ") + QStringLiteral("\r\n");
    } else if (oiNumErrori == 30) {
        osErrori += QStringLiteral("..............");
    }
    ++oiNumErrori;
}

double scCalcPiedeFat::odSpeseScad(int piNumScad) const
{
    // On an empty vector every position raises, 0 included.
    if (piNumScad < 0 || size_t(piNumScad) >= madSpeseScad.size())
        sollevaErrore(ErrNum::SubscriptOutOfRange, QStringLiteral("scCalcPiedeFat"));
    return madSpeseScad[size_t(piNumScad)];
}

void scCalcPiedeFat::setOdSpeseScad(int piNumScad, double mdSpesaScad)
{
    if (piNumScad < 0 || size_t(piNumScad) >= madSpeseScad.size())
        sollevaErrore(ErrNum::SubscriptOutOfRange, QStringLiteral("scCalcPiedeFat"));
    madSpeseScad[size_t(piNumScad)] = mdSpesaScad;
}

int scCalcPiedeFat::oiSpeseScadNum() const
{
    if (madSpeseScad.size() <= 1)
        return 0;
    const int superiore = int(madSpeseScad.size()) - 1;
    // A single amount that rounds to zero counts as no instalments. Two or more count even when
    // all are zero: three slots give 2, as slot 0 is not counted.
    if (superiore == 1 && ConfrontaArrot(Variant(madSpeseScad[1]), Variant(0.0), Variant(int16_t(-8))) == 0)
        return 0;
    return superiore;
}

Variant scCalcPiedeFat::odTotMerceSco(int piIndSco) const
{
    // A position out of range gives 0 instead of raising, unlike odSpeseScad. The vector size is
    // tested too, since oiNumSconti is public and may differ from it.
    if (piIndSco >= 1 && piIndSco <= oiNumSconti && size_t(piIndSco) < madMerceSco.size())
        return Variant(madMerceSco[size_t(piIndSco)]);
    return Variant(int16_t(0));
}
