/*
 * Splits a command line into unquoted words and looks a switch up among them; rigaComando does the
 * reverse, quoting arguments so that parole gives them back unchanged.
 */
#include "platform/switches.h"

namespace {

bool blank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// The words of a command line with their quotes removed.
QStringList parole(const QString &riga)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = riga.size();
    while (i < n) {
        while (i < n && blank(riga[i]))
            ++i;
        if (i >= n)
            break;
        QString parola;
        bool virgolette = false;
        for (; i < n; ++i) {
            QChar c = riga[i];
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote, and the extra step skips its
                // twin. Any other quote opens or closes, even in mid-word.
                if (virgolette && i + 1 < n && riga[i + 1] == QLatin1Char('"')) {
                    parola += c;
                    ++i;
                } else {
                    virgolette = !virgolette;
                }
            } else if (blank(c) && !virgolette) {
                break;
            } else {
                parola += c;
            }
        }
        out << parola;
    }
    return out;
}

}  // namespace

QString leggiSwitch(const QString &riga, const QString &nome)
{
    if (nome.isEmpty())
        return QString();
    for (const QString &p : parole(riga)) {
        if (!p.startsWith(QLatin1Char('/')))
            continue;
        const qsizetype due = p.indexOf(QLatin1Char(':'));
        const QString n = due < 0 ? p.mid(1) : p.mid(1, due - 1);
        if (n.compare(nome, Qt::CaseInsensitive) != 0)
            continue;
        // "/P:" gives an empty text, which the caller cannot tell from an absent switch.
        return due < 0 ? p : p.mid(due + 1);
    }
    return QString();
}

QString rigaComando(const QStringList &argomenti)
{
    QStringList out;
    for (const QString &a : argomenti) {
        // An empty argument is quoted too, or it would vanish between the blanks.
        if (a.isEmpty() || a.contains(QLatin1Char(' ')) || a.contains(QLatin1Char('\t')) || a.contains(QLatin1Char('"'))) {
            QString q = a;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << a;
        }
    }
    return out.join(QLatin1Char(' '));
}
