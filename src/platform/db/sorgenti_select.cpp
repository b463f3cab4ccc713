/*
 * Works out which occurrence of a table in the FROM clause each result column is read from, and
 * recognises queries made only of aggregate calls. analizzaSelect breaks the text into tokens,
 * cuts the select list into items that voce classifies, and hands what follows FROM to leggiFrom.
 * originiColonne then sets that analysis against the columns the engine reports, and its answers
 * are positions in sorgenti, so the order in which leggiFrom adds tables matters. A text that
 * cannot be followed gives no analysis, and a column that cannot be placed stays at -1.
 * unaRigaSola stands apart and shares only the tokenizer.
 */
#include "platform/db/sorgenti_select.h"

#include <QStringView>

#include "platform/db/lessico_sql.h"
#include "platform/db/select_una_riga.h"

namespace {

using LessicoSql::Token;
using LessicoSql::scomponi;

// parola, simbolo and nome answer false past the last token, so callers can look ahead to i + 1 or
// i + 2 without a check of their own. testoNome has no such check and needs an index that nome has
// accepted.
class Lettore {
public:
    Lettore(const QString &s, std::vector<Token> t) : m_s(s), m_t(std::move(t)) {}

    int quanti() const { return int(m_t.size()); }
    bool parola(int i, const char *p) const
    {
        return i < quanti() && m_t[size_t(i)].tipo == Token::Tipo::Parola
               && testo(i).compare(QLatin1StringView(p), Qt::CaseInsensitive) == 0;
    }
    bool simbolo(int i, char c) const
    {
        return i < quanti() && m_t[size_t(i)].tipo == Token::Tipo::Simbolo && m_s[m_t[size_t(i)].inizio] == QLatin1Char(c);
    }
    // A name: a plain word that is no keyword of the clauses read here, or a quoted name.
    bool nome(int i) const
    {
        if (i >= quanti())
            return false;
        // A quoted name is accepted before the reserved words are tried, so a table called "Order"
        // is still a name where a bare ORDER ends the clause.
        if (m_t[size_t(i)].tipo == Token::Tipo::Nome)
            return true;
        if (m_t[size_t(i)].tipo != Token::Tipo::Parola)
            return false;
        // These words must not pass for an alias: in "FROM a LEFT JOIN b", LEFT would otherwise be
        // read as the second name of a. A clause word added to leggiFrom belongs here too.
        static const char *const riservate[] = {"AS",    "ON",     "USING",  "INNER",  "LEFT",      "RIGHT",  "FULL",
                                                "OUTER", "CROSS",  "JOIN",   "NATURAL", "WHERE",    "GROUP",  "ORDER",
                                                "HAVING", "LIMIT", "OFFSET", "UNION",  "EXCEPT",    "INTERSECT", "FOR",
                                                "WINDOW", "FETCH", "SELECT", "FROM",   "LATERAL",   "ONLY"};
        for (const char *r : riservate)
            if (parola(i, r))
                return false;
        return true;
    }
    // The name at i without its quotes or brackets.
    QString testoNome(int i) const
    {
        const Token &t = m_t[size_t(i)];
        if (t.tipo == Token::Tipo::Nome)
            return m_s.mid(t.inizio + 1, t.fine - t.inizio - 2);
        return m_s.mid(t.inizio, t.fine - t.inizio);
    }
    // Index of the bracket that closes the one at i; -1 when none does.
    int chiusura(int i) const
    {
        // The bracket at i takes the level from 0 to 1, and the one that brings it back to 0 is
        // its match: "(a (b) c)" goes 1, 2, 1, 0.
        int livello = 0;
        for (int j = i; j < quanti(); ++j) {
            if (simbolo(j, '('))
                ++livello;
            else if (simbolo(j, ')') && --livello == 0)
                return j;
        }
        return -1;
    }

private:
    QStringView testo(int i) const
    {
        const Token &t = m_t[size_t(i)];
        return QStringView(m_s).mid(t.inizio, t.fine - t.inizio);
    }

    // Only a reference: the string must outlive the reader, since tokens hold positions in it and
    // not text.
    const QString &m_s;
    std::vector<Token> m_t;
};

// Case folds one character into one: names of another length differ.
bool stessoNome(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// An item of the select list, tokens [a, b): its label ("AS x" or a trailing name) left out.
VoceSelect voce(const Lettore &l, int a, int b)
{
    // The label goes first so that the shapes below see the bare item: "t.a AS x" and "t.a x" both
    // shrink to the three tokens of "t.a". The lengths asked for guarantee that at least one token
    // is left.
    if (b - a >= 3 && l.parola(b - 2, "AS") && l.nome(b - 1))
        b -= 2;
    else if (b - a >= 2 && l.nome(b - 1) && l.nome(b - 2))
        b -= 1;
    VoceSelect v;
    if (b - a == 1 && l.simbolo(a, '*')) {
        v.tipo = VoceSelect::Tipo::Stella;
    } else if (b - a == 1 && l.nome(a)) {
        v.tipo = VoceSelect::Tipo::Colonna;
    } else if (b - a == 3 && l.nome(a) && l.simbolo(a + 1, '.') && l.simbolo(a + 2, '*')) {
        v.tipo = VoceSelect::Tipo::StellaDi;
        v.qualificatore = l.testoNome(a);
    } else if (b - a >= 3 && (b - a) % 2 == 1 && l.nome(b - 1)) {
        // [schema.]table.column
        bool puntato = true;
        // Names must stand at even distances from a and points between them, so "s.t.c" passes
        // while "COUNT(*)" fails at its first bracket and remains an Espressione.
        for (int j = a; j < b; j += 2)
            puntato = puntato && l.nome(j) && (j + 1 == b || l.simbolo(j + 1, '.'));
        if (puntato) {
            v.tipo = VoceSelect::Tipo::Colonna;
            // The name just before the last point is the table: in "s.t.c" b - 3 falls on t, and
            // the schema is dropped.
            v.qualificatore = l.testoNome(b - 3);
        }
    }
    return v;
}

// The FROM clause from token i: its tables in order. False for a text not followed.
bool leggiFrom(const Lettore &l, int i, std::vector<SorgenteSql> &sorgenti)
{
    // One entry for each open bracket that is not skipped as a subquery. The kind on top decides
    // whether a comma separates tables.
    std::vector<char> parentesi;  // 'G' groups tables, 'E' belongs to an expression
    bool attesaTabella = true;
    while (i < l.quanti()) {
        if (parentesi.empty()) {
            // Clause words count only outside brackets, since the same words inside belong to a
            // nested text.
            for (const char *fine : {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "OFFSET", "FOR", "WINDOW", "FETCH"})
                if (l.parola(i, fine))
                    return true;
            for (const char *insiemi : {"UNION", "EXCEPT", "INTERSECT"})
                if (l.parola(i, insiemi))
                    return false;
            if (l.simbolo(i, ';'))
                return true;
        }
        if (attesaTabella) {
            if (l.parola(i, "LATERAL") || l.parola(i, "ONLY")) {
                ++i;
                continue;
            }
            if (l.simbolo(i, '(')) {
                // A subquery is jumped over whole, so its own tables do not mix with those of this
                // clause. It is still recorded, with an empty tabella, because "*" and the indexes
                // count it as a source in its place.
                if (l.parola(i + 1, "SELECT") || l.parola(i + 1, "WITH")) {
                    i = l.chiusura(i);
                    if (i < 0)
                        return false;
                    ++i;
                    if (l.parola(i, "AS"))
                        ++i;
                    QString alias;
                    if (l.nome(i))
                        alias = l.testoNome(i++);
                    sorgenti.push_back({alias, QString()});
                    attesaTabella = false;
                    continue;
                }
                parentesi.push_back('G');
                ++i;
                continue;
            }
            if (!l.nome(i))
                return false;
            // Steps over schema prefixes to the last part: "s.t" is recorded as t.
            while (l.simbolo(i + 1, '.') && l.nome(i + 2))
                i += 2;
            const QString tabella = l.testoNome(i++);
            QString esposto = tabella;
            // With no alias, the table is exposed under its own name. "ordini o" gives esposto "o"
            // and tabella "ordini"; "ordini" alone gives the same text for both.
            if (l.parola(i, "AS") && l.nome(i + 1)) {
                esposto = l.testoNome(i + 1);
                i += 2;
            } else if (l.nome(i)) {
                esposto = l.testoNome(i++);
            }
            sorgenti.push_back({esposto, tabella});
            attesaTabella = false;
            continue;
        }
        // Between tables only three things matter: JOIN and a separating comma announce a table,
        // and brackets keep the stack right. A comma under 'E', as in "USING (a, b)", announces
        // nothing; the words of a join condition are passed over.
        if (l.parola(i, "JOIN")) {
            attesaTabella = true;
        } else if (l.simbolo(i, ',') && (parentesi.empty() || parentesi.back() == 'G')) {
            attesaTabella = true;
        } else if (l.simbolo(i, '(')) {
            parentesi.push_back('E');
        } else if (l.simbolo(i, ')')) {
            if (parentesi.empty())
                return false;
            parentesi.pop_back();
        }
        ++i;
    }
    // Running out of text is a good end only when each bracket has been closed.
    return parentesi.empty();
}

}  // namespace

std::optional<AnalisiSelect> analizzaSelect(const QString &sql)
{
    auto token = scomponi(sql);
    if (!token)
        return std::nullopt;
    const Lettore l(sql, std::move(*token));
    int i = 0;
    if (!l.parola(i++, "SELECT"))
        return std::nullopt;
    if (l.parola(i, "DISTINCT") || l.parola(i, "ALL"))
        ++i;
    AnalisiSelect a;
    // Items are cut at commas and at FROM only at level 0, so "f(a, b)" stays one item and the
    // FROM of "EXTRACT(YEAR FROM d)" does not end the list.
    int inizioVoce = i, livello = 0;
    for (; i < l.quanti(); ++i) {
        if (l.simbolo(i, '(')) {
            ++livello;
        } else if (l.simbolo(i, ')')) {
            --livello;
        } else if (livello == 0 && (l.simbolo(i, ',') || l.parola(i, "FROM"))) {
            // An empty item means the list was not understood. It also keeps voce from being given
            // an empty range.
            if (i == inizioVoce)
                return std::nullopt;
            a.voci.push_back(voce(l, inizioVoce, i));
            inizioVoce = i + 1;
            if (l.parola(i, "FROM"))
                break;
        }
    }
    if (i >= l.quanti())
        return std::nullopt;  // no FROM: no table to tell
    if (!leggiFrom(l, i + 1, a.sorgenti))
        return std::nullopt;
    return a;
}

std::vector<int> originiColonne(const AnalisiSelect &a, const std::vector<InfoColonna> &colonne,
                                const std::function<std::shared_ptr<const InfoTabella>(const QString &)> &tabellaDi)
{
    const size_t n = colonne.size();
    // Starts with each column unknown; the steps below only replace a -1 by an index they can
    // vouch for.
    std::vector<int> origini(n, -1);
    const auto sorgenteDi = [&](const QString &esposto) {
        for (size_t k = 0; k < a.sorgenti.size(); ++k)
            if (stessoNome(a.sorgenti[k].esposto, esposto))
                return int(k);
        return -1;
    };
    // A table that stands once in the FROM clause is where each of its columns comes from.
    bool ripetute = false;
    for (size_t i = 0; i < n; ++i) {
        // No base table is reported, as for a computed value, so there is nothing to look for.
        if (colonne[i].tabella.isEmpty())
            continue;
        int trovata = -1, volte = 0;
        for (size_t k = 0; k < a.sorgenti.size(); ++k)
            if (stessoNome(a.sorgenti[k].tabella, colonne[i].tabella)) {
                trovata = int(k);
                ++volte;
            }
        if (volte == 1)
            origini[i] = trovata;
        ripetute = ripetute || volte > 1;
    }
    // Without a repeated table the first pass has said all it can, and the table definitions need
    // not be asked for.
    if (!ripetute)
        return origini;

    // A table that stands more than once: the select list tells, item by item, and is trusted only
    // when the columns it stands for are exactly the columns the engine gives.
    std::vector<int> dallaLista(n, -1);
    // The next result column not yet accounted for. Each item moves it on by the columns it
    // yields, so one wrong count would shift all that follow.
    size_t c = 0;
    const auto stella = [&](int k) {
        const SorgenteSql &s = a.sorgenti[size_t(k)];
        // The columns of a subquery are not known here, so a "*" over it cannot be counted.
        if (s.tabella.isEmpty())
            return false;
        auto info = tabellaDi(s.tabella);
        if (!info)
            return false;
        for (const InfoCampo &f : info->campi) {
            // Each field must meet a column of the same table and name, in the same order. With
            // t(id, nome), "SELECT a.*, b.nome FROM t a JOIN t b" takes columns 0 and 1 for a and
            // column 2 for b, giving 0, 0, 1.
            if (c >= n || !stessoNome(colonne[c].tabella, s.tabella) || !stessoNome(colonne[c].colonnaBase, f.nome))
                return false;
            dallaLista[c++] = k;
        }
        return true;
    };
    for (const VoceSelect &v : a.voci) {
        bool ok = true;
        switch (v.tipo) {
        case VoceSelect::Tipo::Stella:
            for (size_t k = 0; k < a.sorgenti.size() && ok; ++k)
                ok = stella(int(k));
            break;
        case VoceSelect::Tipo::StellaDi: {
            const int k = sorgenteDi(v.qualificatore);
            ok = k >= 0 && stella(k);
            break;
        }
        case VoceSelect::Tipo::Colonna:
            if (c >= n) {
                ok = false;
                break;
            }
            if (!v.qualificatore.isEmpty()) {
                const int k = sorgenteDi(v.qualificatore);
                // The engine must agree on the table. Otherwise, or when the item has no
                // qualifier, the column is counted but left unplaced.
                if (k >= 0 && !colonne[c].tabella.isEmpty() && stessoNome(a.sorgenti[size_t(k)].tabella, colonne[c].tabella))
                    dallaLista[c] = k;
            }
            ++c;
            break;
        case VoceSelect::Tipo::Espressione:
            ok = c < n;
            ++c;
            break;
        }
        if (!ok)
            return origini;
    }
    // Columns left over mean the list and the result are out of step, so dallaLista is dropped
    // whole and only the first pass is returned.
    if (c != n)
        return origini;
    // Fills gaps only: an index found from a table that stands once is kept.
    for (size_t i = 0; i < n; ++i)
        if (origini[i] < 0)
            origini[i] = dallaLista[i];
    return origini;
}

// Such a result needs no stream: it is read whole at once, in one round trip. A text taken for
// one when it is not would only be read whole into memory, as an editable recordset is.
bool unaRigaSola(const QString &sql)
{
    // Most queries are told apart by their first words, before the text is read through.
    const auto parolaDopo = [&sql](qsizetype i) {
        while (i < sql.size() && sql.at(i).isSpace())
            ++i;
        qsizetype j = i;
        while (j < sql.size() && sql.at(j).isLetter())
            ++j;
        return QStringView(sql).mid(i, j - i);
    };
    const auto aggregato = [](QStringView p) {
        for (const char *a : {"SUM", "COUNT", "MIN", "MAX", "AVG"})
            if (p.compare(QLatin1StringView(a), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QStringView primo = parolaDopo(0);
    // The offset into sql is worked out from primo only once it has matched SELECT, so it points
    // just past that word. "SELECT country" stops here, since whole words are compared.
    if (primo.compare(QLatin1StringView("SELECT"), Qt::CaseInsensitive) != 0
        || !aggregato(parolaDopo(primo.data() - sql.constData() + primo.size())))
        return false;
    const auto t = LessicoSql::scomponi(sql);
    if (!t)
        return false;
    using Tipo = LessicoSql::Token::Tipo;
    const auto testo = [&sql](const LessicoSql::Token &k) { return QStringView(sql).mid(k.inizio, k.fine - k.inizio); };
    const auto parola = [&](const LessicoSql::Token &k, const char *p) {
        return k.tipo == Tipo::Parola && testo(k).compare(QLatin1StringView(p), Qt::CaseInsensitive) == 0;
    };
    const auto simbolo = [&](const LessicoSql::Token &k, char c) {
        return k.tipo == Tipo::Simbolo && k.fine - k.inizio == 1 && sql.at(k.inizio) == QLatin1Char(c);
    };
    const std::vector<LessicoSql::Token> &k = *t;
    size_t i = 1;
    // The select list: each column an aggregate's call, with or without a name of its own.
    for (;;) {
        // Token 0 is SELECT, so the list starts at 1. Each round needs an aggregate's name
        // directly followed by its bracket.
        if (i + 1 >= k.size() || k[i].tipo != Tipo::Parola || !aggregato(testo(k[i])) || !simbolo(k[i + 1], '('))
            return false;
        int livello = 0;
        for (i += 1; i < k.size(); ++i) {
            if (simbolo(k[i], '('))
                ++livello;
            else if (simbolo(k[i], ')') && --livello == 0)
                break;
        }
        // i moves past the closing bracket. A bracket never closed leaves i at the end, so it is
        // refused here too.
        if (++i >= k.size())
            return false;
        if (parola(k[i], "AS"))
            ++i;
        // OVER is not taken for a label, so "COUNT(*) OVER ()" falls through to the refusal below:
        // a window call gives a value for each row.
        if (i < k.size() && (k[i].tipo == Tipo::Nome || (k[i].tipo == Tipo::Parola && !parola(k[i], "FROM") && !parola(k[i], "OVER"))))
            ++i;
        if (i < k.size() && simbolo(k[i], ',')) {
            ++i;
            continue;
        }
        if (i < k.size() && parola(k[i], "FROM"))
            break;
        // Anything else after the call, such as the "+ 1" of "SUM(a) + 1", is refused, and the
        // query is handled as an ordinary one.
        return false;
    }
    // The rest, outside parentheses: nothing that makes groups or joins results.
    int livello = 0;
    // Words within brackets are ignored: a GROUP BY inside a subquery changes what is aggregated,
    // not the number of rows the outer aggregate returns.
    for (; i < k.size(); ++i) {
        if (simbolo(k[i], '('))
            ++livello;
        else if (simbolo(k[i], ')'))
            --livello;
        else if (livello == 0)
            for (const char *p : {"GROUP", "UNION", "INTERSECT", "EXCEPT", "WINDOW", "OVER"})
                if (parola(k[i], p))
                    return false;
    }
    return true;
}
