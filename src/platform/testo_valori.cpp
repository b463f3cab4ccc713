// Numbers and dates as text in the program's convention (decimal comma, "dd/mm/yyyy"), text
// comparison without regard to case, and half-to-even rounding.
#include "platform/decimale.h"
#include "platform/variant.h"

#include <QList>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QChar gSepDecimale = QLatin1Char(',');

bool cifra(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Shortest text of v with at most maxCifre significant digits that reads back as the same
// value (as float when singola). The result is in VB style: fixed notation for magnitudes
// from 1E-5 up to 1E+15, otherwise "1,5E+20".
QString testoBreve(double v, int maxCifre, bool singola)
{
    if (v == 0.0 || !std::isfinite(v))
        return v == 0.0 ? QStringLiteral("0") : QString::number(v);
    char buf[64];
    int p = 1;
    for (; p <= maxCifre; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
        double back = std::strtod(buf, nullptr);
        if (singola ? float(back) == float(v) : back == v)
            break;
    }
    if (p > maxCifre)
        std::snprintf(buf, sizeof buf, "%.*e", maxCifre - 1, v);
    // buf: [-]d.ddde[+-]XX
    std::string s(buf);
    bool neg = s[0] == '-';
    if (neg)
        s.erase(0, 1);
    size_t e = s.find('e');
    int esp = std::atoi(s.c_str() + e + 1);
    std::string cifre;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            cifre += s[i];
    while (cifre.size() > 1 && cifre.back() == '0')
        cifre.pop_back();
    std::string out;
    if (esp >= -5 && esp < 15) {
        if (esp >= 0) {
            if (cifre.size() <= size_t(esp) + 1) {
                out = cifre + std::string(size_t(esp) + 1 - cifre.size(), '0');
            } else {
                out = cifre.substr(0, size_t(esp) + 1) + "." + cifre.substr(size_t(esp) + 1);
            }
        } else {
            out = "0." + std::string(size_t(-esp - 1), '0') + cifre;
        }
    } else {
        out = cifre.substr(0, 1);
        if (cifre.size() > 1)
            out += "." + cifre.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", esp < 0 ? '-' : '+', std::abs(esp));
        out += eb;
    }
    if (neg)
        out.insert(out.begin(), '-');
    QString r = QString::fromStdString(out);
    r.replace(QLatin1Char('.'), gSepDecimale);
    return r;
}

std::optional<int> leggiIntero(const QString &s, int minCifre, int maxCifre)
{
    if (s.size() < minCifre || s.size() > maxCifre)
        return std::nullopt;
    int v = 0;
    for (QChar c : s) {
        if (!cifra(c))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// "hh:mm" or "hh:mm:ss" as seconds of the day.
std::optional<int> leggiOra(const QString &t)
{
    const QStringList p = t.split(QLatin1Char(':'));
    if (p.size() < 2 || p.size() > 3)
        return std::nullopt;
    auto h = leggiIntero(p[0], 1, 2);
    auto m = leggiIntero(p[1], 1, 2);
    auto s = p.size() == 3 ? leggiIntero(p[2], 1, 2) : std::optional<int>(0);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    return *h * 3600 + *m * 60 + *s;
}

std::optional<QDate> leggiGiorno(const QString &t)
{
    QChar sep;
    for (QChar c : t) {
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            sep = c;
            break;
        }
    }
    if (sep.isNull())
        return std::nullopt;
    const QStringList p = t.split(sep);
    if (p.size() != 3)
        return std::nullopt;
    std::optional<int> y, m, d;
    if (p[0].size() == 4) {
        y = leggiIntero(p[0], 4, 4);
        m = leggiIntero(p[1], 1, 2);
        d = leggiIntero(p[2], 1, 2);
    } else {
        d = leggiIntero(p[0], 1, 2);
        m = leggiIntero(p[1], 1, 2);
        y = leggiIntero(p[2], 1, 4);
        // Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
        if (y && p[2].size() <= 2)
            y = *y < 30 ? 2000 + *y : 1900 + *y;
    }
    if (!y || !m || !d || *y < 100 || *y > 9999)
        return std::nullopt;
    QDate r(*y, *m, *d);
    if (!r.isValid())
        return std::nullopt;
    return r;
}

}  // namespace

QChar separatoreDecimale() { return gSepDecimale; }

void impostaSeparatoreDecimale(QChar c)
{
    if (c == QLatin1Char(',') || c == QLatin1Char('.'))
        gSepDecimale = c;
}

// The rule of number texts, one for the whole program:
// 1. a text written the system's way is read that way: the system's decimal separator at most
//    once and last, the other mark only as a thousands mark between groups of three digits,
//    the first group not beginning with 0 ("1.234.567,5" and "1.000" with a decimal comma);
// 2. otherwise a text holding one mark alone has its decimal mark there ("1.5" and "1936.27"
//    with a decimal comma, "3,5" with a decimal point);
// 3. anything else is not a number ("1.234,5" with a decimal point, "1,2,3", "0.125.5").
std::optional<double> leggiNumero(const QString &text)
{
    const QString s = text.trimmed();
    const qsizetype n = s.size();
    qsizetype i = 0;
    std::string out;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        if (s[i] == QLatin1Char('-'))
            out += '-';
        ++i;
    }
    const qsizetype inizio = i;
    QList<qsizetype> segni;
    bool cifre = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (cifra(c))
            cifre = true;
        else if (c == QLatin1Char('.') || c == QLatin1Char(','))
            segni << i;
        else
            break;
    }
    const qsizetype fine = i;
    if (!cifre)
        return std::nullopt;

    // Rule 1: where the decimal mark is when the text is written the system's way.
    const auto allaManieraDelSistema = [&]() -> std::optional<qsizetype> {
        qsizetype decimale = -1;
        for (qsizetype k = 0; k < segni.size(); ++k) {
            const qsizetype p = segni[k];
            if (s[p] == gSepDecimale) {
                if (k != segni.size() - 1)
                    return std::nullopt;
                decimale = p;
                continue;
            }
            // A thousands mark: one to three digits before it (the first group, not beginning
            // with 0) or exactly three (the others), and three digits after it.
            const qsizetype prima = k == 0 ? inizio : segni[k - 1] + 1;
            const qsizetype dopo = k + 1 < segni.size() ? segni[k + 1] : fine;
            const qsizetype lunghezzaPrima = p - prima;
            if (lunghezzaPrima < 1 || lunghezzaPrima > 3 || (k > 0 && lunghezzaPrima != 3) ||
                (k == 0 && s[prima] == QLatin1Char('0')) || dopo - p - 1 != 3)
                return std::nullopt;
        }
        return decimale;
    };
    qsizetype decimale = -1;
    if (const auto d = allaManieraDelSistema())
        decimale = *d;
    else if (segni.size() == 1)
        decimale = segni.first();  // rule 2
    else
        return std::nullopt;  // rule 3
    for (qsizetype k = inizio; k < fine; ++k) {
        if (cifra(s[k]))
            out += char(s[k].unicode());
        else if (k == decimale)
            out += '.';
    }
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        out += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            out += char(s[i++].unicode());
        bool cifreEsp = false;
        for (; i < n && cifra(s[i]); ++i) {
            out += char(s[i].unicode());
            cifreEsp = true;
        }
        if (!cifreEsp)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double v = std::strtod(out.c_str(), nullptr);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<VbDate> leggiData(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    qsizetype cut = s.indexOf(QLatin1Char(' '));
    if (cut < 0) {
        qsizetype t = s.indexOf(QLatin1Char('T'));
        if (t > 0)
            cut = t;
    }
    QString giorno = cut < 0 ? s : s.left(cut);
    QString ora = cut < 0 ? QString() : s.mid(cut + 1).trimmed();
    if (cut < 0 && s.contains(QLatin1Char(':'))) {
        // A time alone lies on day 0.
        auto sec = leggiOra(s);
        if (!sec)
            return std::nullopt;
        return VbDate::fromSerial(*sec / 86400.0);
    }
    auto d = leggiGiorno(giorno);
    if (!d)
        return std::nullopt;
    VbDate r = VbDate::fromQDate(*d);
    if (!ora.isEmpty()) {
        auto sec = leggiOra(ora);
        if (!sec)
            return std::nullopt;
        r = VbDate::fromQDateTime(QDateTime(*d, QTime::fromMSecsSinceStartOfDay(*sec * 1000)));
    }
    return r;
}

QString testoNumero(double v) { return testoBreve(v, 15, false); }

// The text of a Single: at most 7 significant digits, as the program shows them.
QString testoNumeroSingolo(float v) { return testoBreve(double(v), 7, true); }

double arrotondaPari(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    Decimale r = arrotondaMultiplo(Decimale::daDouble(v), Decimale::daIntero(1, -decimals), Arrotondamento::PariPiuVicino);
    return r.toDouble();
}

bool testoUguale(const QString &a, const QString &b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

int confrontaTesto(const QString &a, const QString &b, TextCompare mode)
{
    int c = mode == TextCompare::NoCase ? a.toCaseFolded().compare(b.toCaseFolded()) : a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
