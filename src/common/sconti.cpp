#include "common/sconti.h"

#include <cmath>

#include "platform/utillib.h"

namespace {

bool cifraOVirgola(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(','); }

// Blanks stand around the signs only: one inside a number ("0 5", "10, 5") would have the term
// read as another number, or as none.
bool blancoDentroUnNumero(const QString &testo)
{
    QChar prima;
    bool blanchi = false;
    for (QChar c : testo) {
        if (c == QLatin1Char(' ')) {
            blanchi = !prima.isNull();
            continue;
        }
        if (blanchi && cifraOVirgola(prima) && cifraOVirgola(c))
            return true;
        blanchi = false;
        prima = c;
    }
    return false;
}

}  // namespace

bool VerificaSconto(const QString &psSconto)
{
    if (blancoDentroUnNumero(psSconto))
        return false;
    QString copia = psSconto;
    copia.remove(QLatin1Char(' '));
    for (const char *doppio : {"+-", "-+", "--", "++"}) {
        if (copia.contains(QLatin1String(doppio)))
            return false;
    }
    static const QString ammessi = QStringLiteral("1234567890+- ,");
    for (QChar c : copia) {
        if (!ammessi.contains(c))
            return false;
    }
    return true;
}

namespace {

double applicaTermine(double p, QString termine)
{
    // The sign starts the term even when blanks follow it: "10 - 5" is a 5 % surcharge, not a
    // term of 0.
    if (termine.startsWith(QLatin1Char('+')) || termine.startsWith(QLatin1Char('-'))) {
        qsizetype fine = 1;
        while (fine < termine.size() && termine.at(fine) == QLatin1Char(' '))
            ++fine;
        termine.remove(1, fine - 1);
    }
    // The comma of a discount is its decimal mark whatever the system's separator is.
    const double d = UtilLib.ValDbl(Variant(QString(termine).replace(QLatin1Char(','), UtilLib.SepDecimale())), false);
    // The conversion answers 0 for a number no Double can hold: a term whose whole part has a
    // significant digit and still reads as 0 overflowed.
    if (d == 0.0) {
        for (QChar c : termine) {
            if (c == QLatin1Char(','))
                break;
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
                sollevaErrore(ErrNum::Overflow);
        }
    }
    return 100.0 - (100.0 - p) * (100.0 - d) / 100.0;
}

}  // namespace

double CalcSconto(const QString &psSconto, bool *pbErrore, double pdSconto, int piNumDec)
{
    if (pbErrore)
        *pbErrore = false;
    // Only the blank is a blank: a tab or a no-break space is a character no discount holds.
    if (QString(psSconto).remove(QLatin1Char(' ')).isEmpty())
        return pdSconto;
    if (!VerificaSconto(psSconto)) {
        if (pbErrore)
            *pbErrore = true;
        return pdSconto;
    }
    try {
        double p = pdSconto;
        QString termine;
        const qsizetype ultimo = psSconto.size() - 1;
        for (qsizetype i = 0; i <= ultimo; ++i) {
            const QChar c = psSconto.at(i);
            const bool segno = c == QLatin1Char('+') || c == QLatin1Char('-');
            if (segno || i == ultimo) {
                // The last character closes the last term; a trailing sign, comma or blank is
                // not part of any number and is dropped.
                if (i == ultimo && c.isDigit() && c.unicode() < 128)
                    termine += c;
                p = applicaTermine(p, termine);
                termine.clear();
            }
            termine += c;
        }
        // A term too large for a Double overflows: the same answer as an unreadable text.
        if (!std::isfinite(p))
            sollevaErrore(ErrNum::Overflow);
        if (piNumDec != -999)
            p = UtilLib.Arrotonda(Variant(p), QStringLiteral("A"), 1, -piNumDec);
        return p;
    } catch (const VbError &) {
        if (pbErrore)
            *pbErrore = true;
        return pdSconto;
    }
}
