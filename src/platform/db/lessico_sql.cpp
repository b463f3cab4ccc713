#include "platform/db/lessico_sql.h"

namespace LessicoSql {

namespace {

bool lettera(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool continuaParola(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

}  // namespace

std::optional<std::vector<Token>> scomponi(const QString &s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    // About a token for every five characters of a statement: one allocation for most.
    out.reserve(size_t(n / 4 + 8));
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int f = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (f < 0)
                return std::nullopt;
            i = f + 2;
            continue;
        }
        const int inizio = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar chiude = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (s[i] == chiude) {
                    if (chiude != QLatin1Char(']') && i + 1 < n && s[i + 1] == chiude) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({c == QLatin1Char('\'') ? Token::Tipo::Testo : Token::Tipo::Nome, inizio, i});
        } else if (lettera(c)) {
            while (i < n && continuaParola(s[i]))
                ++i;
            out.push_back({Token::Tipo::Parola, inizio, i});
        } else if (c.isDigit()) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('.')))
                ++i;
            out.push_back({Token::Tipo::Numero, inizio, i});
        } else {
            ++i;
            out.push_back({Token::Tipo::Simbolo, inizio, i});
        }
    }
    return out;
}


}  // namespace LessicoSql
