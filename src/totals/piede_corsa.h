// Values one footer run hands from step to step, and the small money helpers the steps share.
#pragma once

#include <QString>
#include <array>

#include "platform/utillib.h"
#include "platform/variant.h"
#include "totals/calc_piede_fat.h"

struct scCalcPiedeFat::Corsa {
    bool pbCalcRitAcc = false;
    Variant pvAddBolli;
    bool bBolliDaTestata = true;

    // header and parameters
    QString sContoVen;
    bool bGestVuotiCauz = false;
    QString sPrezziIvati = QStringLiteral("N");
    int iNumDec = 0;
    QString sMoneta;
    QString sTipoEffetto;

    // stamp duty
    bool bBolliLetti = false;
    QString sIvaEseBollo;
    QString sContoBollo;
    Currency cPercBolloTratte, cMaxNoBollo, cBolloEsente, cArrotondBollo;
    std::array<Currency, 6> acScaglioneRB{};  // 1..5
    std::array<Currency, 6> acBolloRB{};      // 1..5
    bool bBolliDaSpesa = false;
    QString sModoArrotBollo;
    double dMinBollo = 0, dMaxBollo = 0;

    // charges
    Currency cBaseSpese;

    bool prezziIvati() const { return sPrezziIvati.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }
};

namespace piede {

// The amount rounded to `dec` decimals, a half away from zero, as Currency.
inline Currency arrot(double v, int dec)
{
    return Currency::fromDouble(UtilLib.Arrotonda(Variant(v), QStringLiteral("A"), 1, -dec));
}
inline Currency arrot(Currency v, int dec) { return arrot(v.toDouble(), dec); }

// A code equal to a flag letter, without regard to case.
inline bool e(const Variant &v, const char *codice) { return testoUguale(v.text(), QString::fromLatin1(codice)); }
inline bool e(const QString &v, const char *codice) { return testoUguale(v, QString::fromLatin1(codice)); }

// VAT types "2" to "5" are exempt.
inline bool tipoEsente(const QString &tipo)
{
    const QString t = tipo.trimmed();
    return t == QLatin1String("2") || t == QLatin1String("3") || t == QLatin1String("4") || t == QLatin1String("5");
}

inline bool positivo(Currency v) { return v.raw > 0; }

// A fixed charge applies within its bounds: from the lower up to the upper amount; up to a
// lower amount given alone; from an upper amount given alone (bounds compared at 8 decimals).
bool spesaFissaApplicabile(Currency base, Currency minimo, Currency massimo);
// A valued charge held within its bounds: the upper first, then the lower, which wins.
inline Currency entroLimiti(Currency v, Currency minimo, Currency massimo)
{
    if (positivo(massimo) && v > massimo)
        v = massimo;
    if (positivo(minimo) && v < minimo)
        v = minimo;
    return v;
}

}  // namespace piede
