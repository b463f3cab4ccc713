// VbDate: day serials since 30/12/1899 with the time of day as fraction.
#include "platform/variant.h"

#include <cmath>

namespace {

// The Julian day of 30/12/1899, a constant: dates made while other files' globals are being
// set up (before this file's own would be) must find it already there.
constexpr qint64 Giorno0 = 2415019;
constexpr double SerialeMin = -657434.0;        // 01/01/100
constexpr double SerialeMax = 2958465.999994;   // 31/12/9999 23:59:59

struct Parti {
    qint64 giorno;
    int secondi;
};

// Negative serials keep the time as a positive fraction: -1.25 is 29/12/1899 06:00.
// A serial whose day lies outside 01/01/100 .. 31/12/9999 (or that is no number at all) is
// not a date of the program: it raises 6 rather than be read as some other day.
Parti scomponi(double s)
{
    double g = std::trunc(s);
    if (!(g >= SerialeMin && g <= std::trunc(SerialeMax)))
        sollevaErrore(ErrNum::Overflow);
    double f = std::fabs(s - g);
    auto giorno = static_cast<qint64>(g);
    auto sec = static_cast<int>(std::llround(f * 86400.0));
    if (sec >= 86400) {
        // A time that rounds up to midnight belongs to the next day, except on the last day,
        // which keeps its last second rather than step into the year 10000.
        if (giorno >= static_cast<qint64>(std::trunc(SerialeMax))) {
            sec = 86399;
        } else {
            sec -= 86400;
            giorno += 1;
        }
    }
    return {giorno, sec};
}

double componi(qint64 giorno, int secondi)
{
    double f = secondi / 86400.0;
    return giorno >= 0 ? double(giorno) + f : double(giorno) - f;
}

void controllaIntervallo(qint64 giorno)
{
    if (double(giorno) < SerialeMin || double(giorno) > SerialeMax)
        sollevaErrore(ErrNum::Overflow);
}

}  // namespace

VbDate VbDate::fromYmd(int y, int m, int d)
{
    // Months and days beyond their range run on into the following ones. Worked out in 64
    // bits, so that any int arguments end in a date or in error 6.
    qint64 m0 = qint64(m) - 1;
    qint64 dy = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    qint64 anno = qint64(y) + dy;
    m0 -= dy * 12;
    if (anno < -1000000 || anno > 1000000)  // far outside the dates; the day check below decides
        sollevaErrore(ErrNum::Overflow);
    QDate primo(int(anno), int(m0) + 1, 1);
    if (!primo.isValid())
        sollevaErrore(ErrNum::Overflow);
    qint64 giorno = primo.toJulianDay() - Giorno0 + (qint64(d) - 1);
    controllaIntervallo(giorno);
    return VbDate{double(giorno)};
}

VbDate VbDate::fromQDate(const QDate &d)
{
    if (!d.isValid())
        sollevaErrore(ErrNum::TypeMismatch);
    qint64 giorno = d.toJulianDay() - Giorno0;
    controllaIntervallo(giorno);
    return VbDate{double(giorno)};
}

VbDate VbDate::fromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        sollevaErrore(ErrNum::TypeMismatch);
    VbDate g = fromQDate(dt.date());
    int sec = dt.time().msecsSinceStartOfDay() / 1000;
    return VbDate{componi(static_cast<qint64>(g.serial), sec)};
}

VbDate VbDate::today() { return fromQDate(QDate::currentDate()); }
VbDate VbDate::now() { return fromQDateTime(QDateTime::currentDateTime()); }
VbDate VbDate::noDate() { return VbDate{SerialeMin}; }
VbDate VbDate::maxDate() { return VbDate{2958465.0}; }

QDate VbDate::toQDate() const
{
    return QDate::fromJulianDay(scomponi(serial).giorno + Giorno0);
}

QDateTime VbDate::toQDateTime() const
{
    Parti p = scomponi(serial);
    return QDateTime(QDate::fromJulianDay(p.giorno + Giorno0), QTime::fromMSecsSinceStartOfDay(p.secondi * 1000));
}

bool VbDate::hasTime() const { return scomponi(serial).secondi != 0; }

VbDate VbDate::dateOnly() const { return VbDate{double(scomponi(serial).giorno)}; }

VbDate VbDate::addDays(int n) const
{
    Parti p = scomponi(serial);
    controllaIntervallo(p.giorno + n);
    return VbDate{componi(p.giorno + n, p.secondi)};
}

VbDate VbDate::addMonths(int n) const
{
    // A day missing from the target month becomes that month's last day.
    Parti p = scomponi(serial);
    QDate d = QDate::fromJulianDay(p.giorno + Giorno0).addMonths(n);
    if (!d.isValid())
        sollevaErrore(ErrNum::Overflow);
    qint64 g = d.toJulianDay() - Giorno0;
    controllaIntervallo(g);
    return VbDate{componi(g, p.secondi)};
}

QString VbDate::toDateString() const
{
    // The year is written without leading zeros, so the no-date value reads "01/01/100".
    QDate d = toQDate();
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

QString VbDate::toDateTimeString() const
{
    int s = scomponi(serial).secondi;
    return toDateString() + QStringLiteral(" %1:%2:%3")
                                .arg(s / 3600, 2, 10, QLatin1Char('0'))
                                .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString VbDate::toString() const
{
    return hasTime() ? toDateTimeString() : toDateString();
}

QString VbDate::toIso() const
{
    Parti p = scomponi(serial);
    QDate d = QDate::fromJulianDay(p.giorno + Giorno0);
    QString s = QStringLiteral("%1-%2-%3")
                    .arg(d.year(), 4, 10, QLatin1Char('0'))
                    .arg(d.month(), 2, 10, QLatin1Char('0'))
                    .arg(d.day(), 2, 10, QLatin1Char('0'));
    if (p.secondi != 0)
        s += QStringLiteral(" %1:%2:%3")
                 .arg(p.secondi / 3600, 2, 10, QLatin1Char('0'))
                 .arg(p.secondi / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(p.secondi % 60, 2, 10, QLatin1Char('0'));
    return s;
}
