/*
 * Parses ini text into hashes of sections and keys, then answers lookups from memory. The path
 * runs from apri, which reads and decodes the whole file, to daTesto, which walks the lines under
 * the section last opened. Names pass through chiaveDi both when stored and when looked up, and
 * the two sides must stay alike or keys are no longer found. The readers with a default build on
 * valore.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QStringDecoder>
#include <climits>

namespace {

QString chiaveDi(const QString &nome) { return nome.trimmed().toCaseFolded(); }

}  // namespace

std::optional<IniFile> IniFile::apri(const QString &percorso)
{
    if (percorso.isEmpty())
        return std::nullopt;
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray dati = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString testo = utf8(dati);
    // The error state is known only once the conversion above has run. Latin-1 gives every byte a
    // character, so this second reading cannot fail.
    if (utf8.hasError())
        testo = QString::fromLatin1(dati);
    return daTesto(testo);
}

IniFile IniFile::daTesto(const QString &testo)
{
    IniFile ini;
    QString t = testo;
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Sezione *corrente = nullptr;
    for (const QString &grezza : t.split(QLatin1Char('\n'))) {
        const QString riga = grezza.trimmed();
        if (riga.isEmpty() || riga.startsWith(QLatin1Char(';')))
            continue;
        if (riga.startsWith(QLatin1Char('['))) {
            qsizetype fine = riga.indexOf(QLatin1Char(']'));
            const QString nome = (fine < 0 ? riga.mid(1) : riga.mid(1, fine - 1)).trimmed();
            const QString k = chiaveDi(nome);
            // A repeated section reuses its entry: keys new to it are added to the earlier ones,
            // and its name is listed once, as first written.
            if (!ini.m_sezioni.contains(k))
                ini.m_nomiSezioni << nome;
            // An insertion into the hash can move its entries, so the pointer is taken afresh at
            // each header and no section is inserted between headers.
            corrente = &ini.m_sezioni[k];
            continue;
        }
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        // Position 0 is a line with nothing before "=", which has no key to store.
        if (!corrente || uguale <= 0)
            continue;
        const QString k = chiaveDi(riga.left(uguale));
        if (!corrente->valori.contains(k))
            corrente->valori.insert(k, riga.mid(uguale + 1).trimmed());
    }
    return ini;
}

std::optional<QString> IniFile::valore(const QString &sezione, const QString &chiave) const
{
    auto s = m_sezioni.constFind(chiaveDi(sezione));
    if (s == m_sezioni.constEnd())
        return std::nullopt;
    auto v = s->valori.constFind(chiaveDi(chiave));
    if (v == s->valori.constEnd())
        return std::nullopt;
    return *v;
}

QString IniFile::leggi(const QString &sezione, const QString &chiave, const QString &predefinito) const
{
    return valore(sezione, chiave).value_or(predefinito);
}

int IniFile::leggiIntero(const QString &sezione, const QString &chiave, int predefinito) const
{
    auto v = valore(sezione, chiave);
    if (!v)
        return predefinito;
    const QString &s = *v;
    qsizetype i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negativo = s[i++] == QLatin1Char('-');
    long long n = 0;
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i) {
        n = n * 10 + (s[i].unicode() - '0');
        // Capping after each digit keeps the next multiplication far inside long long.
        // "99999999999" gives 2147483647, and with a minus sign -2147483647.
        if (n > INT_MAX)
            n = INT_MAX;
    }
    return int(negativo ? -n : n);
}
