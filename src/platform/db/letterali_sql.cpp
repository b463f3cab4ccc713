#include "platform/db/letterali_sql.h"

#include <QStringView>

#include "platform/db/lessico_sql.h"

namespace {

using LessicoSql::Token;

// `p` is a key word in capitals. Most words are column and table names: their length or their
// first letter turns them away before the comparison, which runs for every word of every query
// opened. Only A-Z and a-z fold into each other among ASCII characters, so an ASCII first letter
// that differs from the key word's once the case bit is off cannot match.
bool parola(const QString &s, const Token &t, const char *p)
{
    const QLatin1StringView chiave(p);
    if (t.tipo != Token::Tipo::Parola || t.fine - t.inizio != chiave.size())
        return false;
    const char16_t c = s[t.inizio].unicode();
    if (c < 0x80 && (c & ~char16_t(0x20)) != char16_t(p[0]))
        return false;
    // An ASCII word against the key word's capitals, a letter at a time; a character beyond
    // ASCII may fold into an ASCII letter, and goes to the full comparison.
    const char16_t *w = reinterpret_cast<const char16_t *>(s.constData()) + t.inizio;
    for (qsizetype k = 0; k < chiave.size(); ++k) {
        if (w[k] >= 0x80)
            return QStringView(s).mid(t.inizio, t.fine - t.inizio).compare(chiave, Qt::CaseInsensitive) == 0;
        if ((w[k] | 0x20) != (char16_t(p[k]) | 0x20))
            return false;
    }
    return true;
}

bool simbolo(const QString &s, const Token &t, char c)
{
    return t.tipo == Token::Tipo::Simbolo && s[t.inizio] == QLatin1Char(c);
}

// The value of a literal as the engine would read it; nothing for one that is left as it is
// (a number with an exponent or out of the Long range, a text with a NUL or a lone half of a
// surrogate pair, which the engine's text conversion may read otherwise).
std::optional<Variant> valoreLetterale(const QString &s, const Token &t)
{
    const QStringView v = QStringView(s).mid(t.inizio, t.fine - t.inizio);
    if (t.tipo == Token::Tipo::Testo) {
        QString testo = v.mid(1, v.size() - 2).toString();
        if (testo.contains(QLatin1Char('\'')))
            testo.replace(QLatin1String("''"), QLatin1String("'"));
        for (QChar c : testo)
            if (c.isNull() || c.isSurrogate())
                return std::nullopt;
        return Variant(std::move(testo));
    }
    int punti = 0;
    for (QChar c : v) {
        if (c == QLatin1Char('.'))
            ++punti;
        else if (!c.isDigit() || c.unicode() > 0x7f)
            return std::nullopt;
    }
    bool ok = false;
    if (punti == 0 && v.size() <= 18) {
        // Plain digits, too few to overflow: the key of nearly every literal bound.
        long long n = 0;
        for (QChar c : v)
            n = n * 10 + (c.unicode() - u'0');
        if (n > 2147483647LL)
            return std::nullopt;
        return Variant(int32_t(n));
    }
    if (punti == 0) {
        const long long n = v.toLongLong(&ok);
        if (!ok || n > 2147483647LL)
            return std::nullopt;
        return Variant(int32_t(n));
    }
    if (punti > 1 || v.endsWith(QLatin1Char('.')))
        return std::nullopt;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<Variant>(Variant(d)) : std::nullopt;
}

enum class Genere { Query, Scrittura };

// The part a word plays among a statement's clauses: a set operation (the text is left as it
// is), the start of the clause whose literals are bound, the start of another clause, or none.
enum class Chiave { Nessuna, Insieme, Inizio, Fine };

Chiave chiaveConfrontata(const QString &s, const Token &t, bool update)
{
    for (const char *insiemi : {"UNION", "EXCEPT", "INTERSECT"})
        if (parola(s, t, insiemi))
            return Chiave::Insieme;
    if (parola(s, t, "WHERE") || (update && parola(s, t, "SET")))
        return Chiave::Inizio;
    if (update && (parola(s, t, "FROM") || parola(s, t, "RETURNING")))
        return Chiave::Fine;
    for (const char *dopo : {"GROUP", "ORDER", "HAVING", "LIMIT", "WINDOW", "OFFSET"})
        if (parola(s, t, dopo))
            return Chiave::Fine;
    return Chiave::Nessuna;
}

// The same, the key words tried by the word's first letter: every word of every statement
// passes here, and most are names.
Chiave chiave(const QString &s, const Token &t, bool update)
{
    const char16_t c = s[t.inizio].unicode();
    if (c >= 0x80)
        return chiaveConfrontata(s, t, update);  // a letter beyond ASCII may fold into one
    switch (char(c & ~char16_t(0x20))) {
    case 'U': return parola(s, t, "UNION") ? Chiave::Insieme : Chiave::Nessuna;
    case 'E': return parola(s, t, "EXCEPT") ? Chiave::Insieme : Chiave::Nessuna;
    case 'I': return parola(s, t, "INTERSECT") ? Chiave::Insieme : Chiave::Nessuna;
    case 'W':
        return parola(s, t, "WHERE") ? Chiave::Inizio : parola(s, t, "WINDOW") ? Chiave::Fine : Chiave::Nessuna;
    case 'S': return update && parola(s, t, "SET") ? Chiave::Inizio : Chiave::Nessuna;
    case 'F': return update && parola(s, t, "FROM") ? Chiave::Fine : Chiave::Nessuna;
    case 'R': return update && parola(s, t, "RETURNING") ? Chiave::Fine : Chiave::Nessuna;
    case 'G': return parola(s, t, "GROUP") ? Chiave::Fine : Chiave::Nessuna;
    case 'O': return parola(s, t, "ORDER") || parola(s, t, "OFFSET") ? Chiave::Fine : Chiave::Nessuna;
    case 'H': return parola(s, t, "HAVING") ? Chiave::Fine : Chiave::Nessuna;
    case 'L': return parola(s, t, "LIMIT") ? Chiave::Fine : Chiave::Nessuna;
    default: return Chiave::Nessuna;
    }
}

// testi: when given, the literals are written "$1", "$2", ... in the text, and their source texts
// go there, in the order of the text.
std::optional<TestoLegato> legaLetterali(const QString &sql, const ParametriSql &parametri, Genere genere,
                                         QStringList *testi = nullptr)
{
    auto token = LessicoSql::scomponi(sql);
    if (!token || token->empty())
        return std::nullopt;
    const std::vector<Token> &t = *token;
    const bool update = genere == Genere::Scrittura && parola(sql, t.front(), "UPDATE");
    if (genere == Genere::Query ? !parola(sql, t.front(), "SELECT") : !update && !parola(sql, t.front(), "DELETE"))
        return std::nullopt;
    // The WHERE clause of the statement itself: from its WHERE to the clause after it; and an
    // UPDATE's SET clause.
    bool inWhere = false;
    int livello = 0;
    std::vector<char> legare(t.size(), 0);
    // The values of the literals to bind, in the order of the text.
    std::vector<Variant> valori;
    bool qualcosa = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const Token &k = t[i];
        if (simbolo(sql, k, ':') || simbolo(sql, k, '@') || simbolo(sql, k, '$'))
            return std::nullopt;
        // One statement only: a prepared statement runs the first of several.
        if (genere == Genere::Scrittura && simbolo(sql, k, ';') && i + 1 < t.size())
            return std::nullopt;
        if (simbolo(sql, k, '?') && i + 1 < t.size() && t[i + 1].inizio == k.fine && t[i + 1].tipo == Token::Tipo::Numero)
            return std::nullopt;
        if (simbolo(sql, k, '(')) {
            ++livello;
            continue;
        }
        if (simbolo(sql, k, ')')) {
            --livello;
            continue;
        }
        if (livello == 0 && k.tipo == Token::Tipo::Parola) {
            switch (chiave(sql, k, update)) {
            case Chiave::Insieme: return std::nullopt;
            case Chiave::Inizio: inWhere = true; continue;
            case Chiave::Fine: inWhere = false; break;
            case Chiave::Nessuna: break;
            }
        }
        // A literal right after a comparison ("=", "<>", "<=", ...) and standing alone there.
        if (!inWhere || (k.tipo != Token::Tipo::Testo && k.tipo != Token::Tipo::Numero) || i == 0)
            continue;
        // Passed on as written, a number keeps its minus sign ("RigLiv = -3"): the change of
        // another record is still the same text.
        const bool segno = testi && k.tipo == Token::Tipo::Numero && i >= 2 && simbolo(sql, t[i - 1], '-')
                           && t[i - 1].fine == k.inizio;
        const Token &prima = t[segno ? i - 2 : i - 1];
        if (!(simbolo(sql, prima, '=') || simbolo(sql, prima, '<') || simbolo(sql, prima, '>')))
            continue;
        if (i + 1 < t.size() && (simbolo(sql, t[i + 1], '.') || simbolo(sql, t[i + 1], '(')))
            continue;
        if (std::optional<Variant> v = valoreLetterale(sql, k)) {
            legare[i] = segno ? 2 : 1;
            valori.push_back(std::move(*v));
            qualcosa = true;
        }
    }
    if (!qualcosa)
        return std::nullopt;
    TestoLegato r;
    r.testo.reserve(sql.size());
    r.parametri.reserve(parametri.size() + valori.size());
    size_t propri = 0;
    size_t letterali = 0;
    int da = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (simbolo(sql, t[i], '?')) {
            if (propri >= parametri.size())
                return std::nullopt;  // the engine will say what is missing
            r.parametri.push_back(parametri[propri++]);
        } else if (legare[i]) {
            const int inizio = legare[i] == 2 ? t[i - 1].inizio : t[i].inizio;
            r.testo += QStringView(sql).mid(da, inizio - da);
            da = t[i].fine;
            if (testi) {
                r.testo += QLatin1Char('$') + QString::number(++letterali);
                testi->push_back(sql.mid(inizio, t[i].fine - inizio));
                continue;
            }
            r.testo += QLatin1Char('?');
            r.parametri.push_back(std::move(valori[letterali++]));
        }
    }
    if (propri != parametri.size())
        return std::nullopt;
    r.testo += QStringView(sql).mid(da);
    return r;
}

}  // namespace

std::optional<TestoLegato> letteraliComeParametri(const QString &sql, const ParametriSql &parametri)
{
    return legaLetterali(sql, parametri, Genere::Query);
}

std::optional<TestoLegato> letteraliScritturaComeParametri(const QString &sql, const ParametriSql &parametri)
{
    return legaLetterali(sql, parametri, Genere::Scrittura);
}

std::optional<LetteraliNumerati> letteraliScritturaNumerati(const QString &sql)
{
    LetteraliNumerati r;
    auto l = legaLetterali(sql, {}, Genere::Scrittura, &r.letterali);
    if (!l)
        return std::nullopt;
    r.testo = std::move(l->testo);
    return r;
}
