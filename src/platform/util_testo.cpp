// Text helpers and number masks of the utility library.
#include "platform/decimale.h"
#include "platform/utillib.h"

#include <cmath>

namespace {

// Null and missing values become an empty text here, without going through toString.
QString testoDi(const Variant &v)
{
    return (v.isNull() || v.isMissing()) ? QString() : v.toString();
}

// Groups an account code as two characters, two characters and the rest: "1203045" becomes
// "12-03-045" and "1203" becomes "12-03". A code that already has a dash is only trimmed.
QString formattaConto(const QString &codice)
{
    const QString t = codice.trimmed();
    if (t.contains(QLatin1Char('-')) || t.size() <= 2)
        return t;
    if (t.size() <= 4)
        return t.left(2) + QLatin1Char('-') + t.mid(2);
    return t.left(2) + QLatin1Char('-') + t.mid(2, 2) + QLatin1Char('-') + t.mid(4);
}

bool soloCaratteri(const QString &s, QLatin1String ammessi)
{
    for (QChar c : s)
        if (!QString(ammessi).contains(c))
            return false;
    return true;
}

// Formats by a mask, or returns nothing when the mask is empty or has characters it does not
// handle. With "#,##0.00" and a decimal comma, 1234.5 is rounded to two places, its decimals are
// padded to "50" and the result is "1.234,50".
std::optional<QString> formattaNumero(const Decimale &x, const QString &maschera)
{
    const qsizetype punto = maschera.indexOf(QLatin1Char('.'));
    const QString mInt = punto < 0 ? maschera : maschera.left(punto);
    const QString mDec = punto < 0 ? QString() : maschera.mid(punto + 1);
    if (maschera.isEmpty() || !soloCaratteri(mInt, QLatin1String("#0,")) || !soloCaratteri(mDec, QLatin1String("0#^")))
        return std::nullopt;
    const int nDec = int(mDec.size());
    // Decimals up to the last "0" of the mask are fixed; those after it show only when needed.
    // "0.0##" has three places and one fixed, so 2.5 is padded to "500" and cut back to "5".
    const int decFisse = int(mDec.lastIndexOf(QLatin1Char('0')) + 1);
    // At least one whole digit is shown, even with a mask such as "#.00".
    const int cifreInt = std::max<int>(1, int(mInt.count(QLatin1Char('0'))));
    const bool migliaia = mInt.contains(QLatin1Char(','));

    Decimale r = arrotondaMultiplo(x, Decimale::daIntero(1, -nDec), Arrotondamento::MetaLontanoDaZero);
    // The sign is read after rounding, so -0.004 at two places gives 0.00 and not -0.00. It is
    // then taken off, so that the padding and grouping below count digits alone.
    bool negativo = r.mant < 0;
    if (negativo)
        r.mant = -r.mant;
    const QString testo = QString::fromStdString(r.testo());
    const qsizetype p = testo.indexOf(QLatin1Char('.'));
    QString intere = p < 0 ? testo : testo.left(p);
    QString decimali = p < 0 ? QString() : testo.mid(p + 1);
    decimali = decimali.leftJustified(nDec, QLatin1Char('0'), true);
    while (decimali.size() > decFisse && decimali.endsWith(QLatin1Char('0')))
        decimali.chop(1);
    if (intere.size() < cifreInt)
        intere = intere.rightJustified(cifreInt, QLatin1Char('0'));
    if (migliaia) {
        const QChar mark = separatoreDecimale() == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        // Going from the right keeps the remaining positions valid: 1234567 gets marks at 4 and
        // then at 1.
        for (qsizetype i = intere.size() - 3; i > 0; i -= 3)
            intere.insert(i, mark);
    }
    QString out = negativo ? QStringLiteral("-") + intere : intere;
    if (!decimali.isEmpty())
        out += separatoreDecimale() + decimali;
    return out;
}

}  // namespace

QString UtilLibrary::SostTesto(const QString &testo, const QString &cosa, const Variant &con) const
{
    // Replacing an empty text would insert con between the characters.
    if (cosa.isEmpty())
        return testo;
    QString r = testo;
    return r.replace(cosa, testoDi(con), Qt::CaseSensitive);
}

// The pieces start at index 1: element 0 is an empty filler that the returned count leaves out.
// "a;b;" split on ";" gives "", "a", "b" and returns 2.
int UtilLibrary::DividiTesto(const QString &testo, const QString &separatore, QStringList &parti) const
{
    parti.clear();
    parti << QString();
    if (testo.isEmpty())
        return 0;
    if (separatore.isEmpty()) {
        parti << testo;
        return 1;
    }
    QStringList p = testo.split(separatore, Qt::KeepEmptyParts, Qt::CaseSensitive);
    // Just one empty piece is dropped from the end: "a;;" still yields "a" and an empty piece.
    if (p.size() > 1 && p.last().isEmpty())
        p.removeLast();
    parti += p;
    return int(p.size());
}

// Positions count from 1, and 0 means not found. The match must end at or before inizio: in
// "abcabc", "bc" searched from 5 gives 2, as the later one ends at 6.
long UtilLibrary::CercaIndietro(long inizio, const QString &testo, const QString &cercato, int confronto) const
{
    const long n = long(testo.size());
    if (inizio <= 0 || inizio > n)
        inizio = n;
    if (cercato.isEmpty())
        return inizio;
    const long da = inizio - long(cercato.size());
    // lastIndexOf would count a negative start from the end of the text, so it must not get that
    // far.
    if (da < 0)
        return 0;
    const auto cs = confronto == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return long(testo.lastIndexOf(cercato, da, cs)) + 1;
}

QString UtilLibrary::FormattaVal(const Variant &valore, const QString &maschera) const
{
    if (valore.isNull() || valore.isEmpty() || valore.isMissing())
        return QString();
    if (maschera.compare(QLatin1String("conto"), Qt::CaseInsensitive) == 0)
        return formattaConto(valore.toString());
    if (valore.isDate())
        return valore.toString();
    Decimale x;
    switch (valore.type()) {
    // Currency is held in ten-thousandths, so it enters the decimal exactly, without passing
    // through a double.
    case VarType::Currency: x = Decimale{valore.rawInt(), -4}; break;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Boolean: x = Decimale::daIntero(valore.rawInt()); break;
    case VarType::String: {
        auto n = leggiNumero(valore.rawString());
        if (!n)
            return valore.rawString();
        x = Decimale::daDouble(*n);
        break;
    }
    default: {
        double d = valore.toDouble();
        if (!std::isfinite(d))
            return valore.toString();
        x = Decimale::daDouble(d);
    }
    }
    if (auto s = formattaNumero(x, maschera))
        return *s;
    // A mask that formattaNumero refuses leaves the value in its plain form.
    return valore.toString();
}

// Adds the decimals to a whole-number mask: an empty mask with 2 decimals becomes "0.00". The mask
// passed in should have no point of its own, since with a second one formattaNumero refuses it.
QString UtilLibrary::CreaMaschera(const Variant &valore, int decimali, const QString &mascheraIntera,
                                  const QString &) const
{
    QString m = mascheraIntera.isEmpty() ? QStringLiteral("0") : mascheraIntera;
    if (decimali > 0)
        m += QLatin1Char('.') + QString(decimali, QLatin1Char('0'));
    return FormattaVal(valore, m);
}
