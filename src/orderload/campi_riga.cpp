/*
 * Cuts TAB-separated record lines into trimmed fields and turns a field into a number or a short
 * message text. A cursor walks one line by position without altering it; ProxDato makes a cursor
 * for a single cut and writes the rest back, so repeated calls use up the caller's string.
 * LeggiNumeroOrd judges the shape of a text before SistSepDec replaces its decimal mark, because
 * afterwards every mark looks the same.
 */
#include "orderload/campi_riga.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/utillib.h"

namespace {
constexpr qsizetype kMaxPosizione = 32767;
}

QString TogliSpazi(QStringView testo)
{
    qsizetype a = 0, b = testo.size();
    while (a < b && testo[a] == QLatin1Char(' '))
        ++a;
    while (b > a && testo[b - 1] == QLatin1Char(' '))
        --b;
    return testo.mid(a, b - a).toString();
}

CursoreCampi::CursoreCampi(const QString &riga) : m_riga(riga), m_fine(riga.size())
{
    // Only the end used by the emptiness test moves; the line keeps its tail. For A, TAB, blank,
    // TAB m_fine is 1: after "A" the next field is empty and resto() still gives the blank and
    // TAB.
    while (m_fine > 0 && m_riga[m_fine - 1].isSpace())
        --m_fine;
}

QString CursoreCampi::prossimo()
{
    // Empty as UtilLib.ValVuoto judges a text: nothing but white space (a line of TABs too);
    // the line is then left as it is.
    if (m_finita || m_pos >= m_fine)
        return QString();
    const qsizetype tab = m_riga.indexOf(QLatin1Char('\t'), m_pos);
    if (tab < 0) {
        m_finita = true;
        return TogliSpazi(QStringView(m_riga).mid(m_pos));
    }
    // Counted from the start of this field, not of the line: 32766 characters before the TAB pass,
    // 32767 raise.
    if (tab - m_pos + 1 > kMaxPosizione)
        sollevaErrore(ErrNum::Overflow, QStringLiteral("ProxDato"));
    const QString campo = TogliSpazi(QStringView(m_riga).mid(m_pos, tab - m_pos));
    m_pos = tab + 1;
    return campo;
}

QString CursoreCampi::resto() const
{
    // m_pos still points at the last field here; without this test it would be handed back again.
    if (m_finita)
        return QString();
    return m_pos == 0 ? m_riga : m_riga.mid(m_pos);
}

void ProxDato(QString &psRiga, QString &pvDato)
{
    CursoreCampi campi(psRiga);
    // If this raises, both arguments are unchanged. The cursor reads psRiga in place, so it must
    // not be used after the assignment below.
    QString campo = campi.prossimo();
    psRiga = campi.resto();
    pvDato = std::move(campo);
}

QString ProxDato(QString &psRiga)
{
    QString d;
    ProxDato(psRiga, d);
    return d;
}

int16_t ContaTab(const QString &psRiga)
{
    int16_t n = 0;
    qsizetype pos = -1;
    // The search that finds nothing counts too, for the field after the last TAB: A, TAB, B gives
    // positions 1 and -1, so n is 2.
    do {
        pos = psRiga.indexOf(QLatin1Char('\t'), pos + 1);
        if (pos + 1 > kMaxPosizione)
            sollevaErrore(ErrNum::Overflow, QStringLiteral("ContaTab"));
        ++n;
    } while (pos >= 0);
    return n;
}

QString SistSepDec(const QString &pvCampo)
{
    static const QString ammessi = QStringLiteral("1234567890- +");
    const QChar sep = separatoreDecimale();
    QString r = pvCampo;
    for (QChar &c : r)
        if (!ammessi.contains(c))
            c = sep;
    return r;
}

std::optional<double> LeggiNumeroOrd(const QString &campo)
{
    // Most number fields of a record are empty: what the rule below would make of them.
    if (campo.isEmpty())
        return 0.0;
    const QString testo = TogliSpazi(campo);
    if (testo.isEmpty())
        return 0.0;
    // Most of the others are a whole number of a few digits: the number they write, which any
    // reading of them gives exactly while it has at most 15 digits.
    if (testo.size() <= 15 &&
        std::all_of(testo.cbegin(), testo.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
        double n = 0;
        for (QChar c : testo)
            n = n * 10 + (c.unicode() - u'0');
        return n;
    }
    bool cifre = false, marca = false;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            cifre = true;
        } else if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            // A sign leaves cifre false, so "-" alone is no number.
            continue;
        } else if ((c.isPunct() || c.isSymbol()) && c.category() != QChar::Punctuation_Dash && !marca &&
                   c != QLatin1Char('+') && c != QLatin1Char('-')) {
            marca = true;
        } else {
            return std::nullopt;
        }
    }
    if (!cifre)
        return std::nullopt;
    // At most one mark is left by now: with a comma as separator "-12.5" becomes "-12,5".
    return UtilLib.ValDbl(Variant(SistSepDec(testo)), false);
}

QString TestoPerMessaggio(const QString &testo)
{
    constexpr qsizetype kMassimo = 120;
    if (testo.size() <= kMassimo)
        return testo;
    // arg() applies to the literal alone, so a "%1" in the file's text stays as it is.
    return testo.left(kMassimo) + QStringLiteral("… (%1 caratteri)").arg(testo.size());
}
