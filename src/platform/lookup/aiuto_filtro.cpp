/*
 * Reads a filter condition by recursive descent and writes it out again as SQL. filtroSql hands
 * the text to Analisi, which has gettoni cut it into tokens and then walks them once, left to
 * right, through espressione, termine, fattore, confronto and operando, each returning the SQL of
 * the part it consumed. The methods share the reading position m_pos, while m_livello and
 * m_termini bound the depth and the size of the filter. Column names come out in the spelling of
 * the table definition held by ColonneTabella, which also serves colonneElenco. A text that does
 * not fit the grammar ends in a VbError, so no partial SQL is returned.
 */
#include "platform/lookup/aiuto_filtro.h"

#include <QSet>
#include <vector>

#include "platform/db/criteri.h"
#include "platform/db/dialetto.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "platform/variant.h"

namespace {
constexpr long kErrSintassi = 3075;
constexpr long kErrColonna = 3070;
// Counts the comparisons of the whole filter, not of one chain, since m_termini is never reset. An
// In counts once, however many values it lists.
constexpr int TerminiMassimiFiltro = 500;

enum class Tipo { Nome, Testo, Numero, Data, Operatore, Aperta, Chiusa, Virgola, Fine };

// One token. testo holds the bare content: quotes, # marks and square brackets are already
// removed, so only tipo tells the text 'Nome' from the column Nome.
struct Gettone {
    Tipo tipo = Tipo::Fine;
    QString testo;
};

// Being noreturn, it lets callers go on without a return or a break, as the switch in
// letteraleGettone does.
[[noreturn]] void errore(const QString &filtro)
{
    throw VbError(kErrSintassi, QStringLiteral("Errore di sintassi nel filtro: ") + filtro);
}

// Cuts the filter into tokens without judging their order, which is left to Analisi. Blanks
// separate tokens and are dropped, except inside quotes, # marks and brackets.
std::vector<Gettone> gettoni(const QString &s)
{
    std::vector<Gettone> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto nomeCar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString t;
            ++i;
            for (;;) {
                if (i >= n)
                    errore(s);
                if (s.at(i) == c) {
                    // The doubled quote must be tested before the closing one: 'it''s' gives it's,
                    // where a single test would end the text after "it". The other kind of quote
                    // needs no doubling.
                    if (i + 1 < n && s.at(i + 1) == c) {
                        t += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s.at(i++);
            }
            out.push_back({Tipo::Testo, t});
        } else if (c == QLatin1Char('#')) {
            const qsizetype fine = s.indexOf(QLatin1Char('#'), i + 1);
            if (fine < 0)
                errore(s);
            // The text between the marks is taken as it is; whether it is a date is decided by
            // leggiData in letteraleGettone.
            out.push_back({Tipo::Data, s.mid(i + 1, fine - i - 1)});
            i = fine + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            out.push_back({Tipo::Numero, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('[')) {
            QString nome;
            for (;;) {
                const qsizetype fine = s.indexOf(QLatin1Char(']'), i + 1);
                if (fine < 0)
                    errore(s);
                nome += s.mid(i + 1, fine - i - 1);
                i = fine + 1;
                // [X].[Nome] is joined into the single name X.Nome, the qualified form that
                // risolvi splits again. The index is left on the second opening bracket for the
                // next round.
                if (i + 1 < n && s.at(i) == QLatin1Char('.') && s.at(i + 1) == QLatin1Char('[')) {
                    nome += QLatin1Char('.');
                    ++i;
                    continue;
                }
                break;
            }
            out.push_back({Tipo::Nome, nome});
        } else if (nomeCar(c)) {
            qsizetype j = i;
            // A dot belongs to the name only when a name character follows, so X.Nome is one token
            // and a trailing dot is refused on the next round.
            while (j < n && (nomeCar(s.at(j)) || (s.at(j) == QLatin1Char('.') && j + 1 < n && nomeCar(s.at(j + 1)))))
                ++j;
            out.push_back({Tipo::Nome, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('(')) {
            out.push_back({Tipo::Aperta, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            out.push_back({Tipo::Chiusa, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char(',')) {
            out.push_back({Tipo::Virgola, QStringLiteral(",")});
            ++i;
        } else if (QStringLiteral("=<>!-").contains(c)) {
            QString op(c);
            // Pairs are tried before single characters, or <= would be read as < followed by =. In
            // "a=-5" the pair =- is not an operator, so = and - become two tokens and the minus
            // reaches the number.
            if (i + 1 < n && (s.mid(i, 2) == QLatin1String("<>") || s.mid(i, 2) == QLatin1String("<=") ||
                              s.mid(i, 2) == QLatin1String(">=") || s.mid(i, 2) == QLatin1String("!=")))
                op = s.mid(i, 2);
            if (op == QLatin1String("!"))
                errore(s);
            out.push_back({Tipo::Operatore, op});
            i += op.size();
        } else {
            errore(s);
        }
    }
    // The end marker lets attuale() be read without a bounds check: no method steps past it
    // without raising an error.
    out.push_back({Tipo::Fine, {}});
    return out;
}

class Analisi {
public:
    Analisi(const QString &filtro, const ColonneTabella &colonne, Motore motore)
        : m_filtro(filtro), m_g(gettoni(filtro)), m_col(colonne), m_motore(motore)
    {
    }

    QString tutto()
    {
        QString r = espressione();
        // Tokens left over after a complete expression, as in "a = 1 b = 2", are an error;
        // otherwise the second condition would be dropped silently.
        if (attuale().tipo != Tipo::Fine)
            errore(m_filtro);
        return r;
    }

private:
    const Gettone &attuale() const { return m_g[m_pos]; }
    // Keywords are not a token type of their own: they are names compared without regard to case,
    // at the places where the grammar expects them.
    bool parola(const char *p) const
    {
        return attuale().tipo == Tipo::Nome && attuale().testo.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    }
    bool accetta(const char *p)
    {
        if (!parola(p))
            return false;
        ++m_pos;
        return true;
    }
    void attendi(Tipo t)
    {
        if (attuale().tipo != t)
            errore(m_filtro);
        ++m_pos;
    }

    // One more level of brackets, Not or function: refused past the limit (the engines' own
    // parsers refuse far less deep SQL than a recursion could build).
    struct Livello {
        Analisi &a;
        explicit Livello(Analisi &x) : a(x)
        {
            // When the limit is passed the constructor throws, so the destructor does not run and
            // the count stays raised. That does no harm, as the exception ends the whole analysis.
            if (++a.m_livello > AnnidamentoMassimoCriteri)
                throw VbError(kErrSintassi, QStringLiteral("Filtro troppo annidato (più di %1 livelli di parentesi, "
                                                           "Not o funzioni): ")
                                                .arg(AnnidamentoMassimoCriteri)
                                                + a.m_filtro.left(200));
        }
        ~Livello() { --a.m_livello; }
    };

    // A chain of And (or Or) stays one flat list in one pair of brackets: nested pairs make
    // SQLite's parser overflow on a few tens of terms, and rewriting them costs quadratic time.
    template <class Termine>
    QString catena(const char *parolaChiave, const QString &giunto, Termine termine)
    {
        // A single term is returned without further brackets. With columns a, b and c, "a=1 or b=2
        // or c=3" becomes "((a = 1) OR (b = 2) OR (c = 3))", each value being written by SqlVal.
        QString primo = (this->*termine)();
        if (!parola(parolaChiave))
            return primo;
        QString r = QLatin1Char('(') + primo;
        while (accetta(parolaChiave))
            r += giunto + (this->*termine)();
        return r + QLatin1Char(')');
    }
    // Or is the outer chain and And the inner one, so And binds tighter: "a or b and c" groups as
    // a OR (b AND c).
    QString espressione() { return catena("or", QStringLiteral(" OR "), &Analisi::termine); }
    QString termine() { return catena("and", QStringLiteral(" AND "), &Analisi::fattore); }
    QString fattore()
    {
        // Not takes just the next factor: "not a=1 and b=2" negates the first comparison alone.
        // Each repeated Not costs one level of Livello.
        if (accetta("not")) {
            Livello l(*this);
            return QStringLiteral("(NOT %1)").arg(fattore());
        }
        // A parenthesis opens a sub-filter unless it is a value list, which only follows In.
        if (attuale().tipo == Tipo::Aperta) {
            Livello l(*this);
            ++m_pos;
            QString r = espressione();
            attendi(Tipo::Chiusa);
            return QStringLiteral("(%1)").arg(r);
        }
        return confronto();
    }
    QString confronto()
    {
        // SQLite reads a chain as deep as it is long and refuses one past a thousand terms.
        if (++m_termini > TerminiMassimiFiltro)
            throw VbError(kErrSintassi, QStringLiteral("Filtro troppo lungo (più di %1 condizioni): ").arg(TerminiMassimiFiltro)
                                            + m_filtro.left(200));
        const QString sinistra = operando();
        if (accetta("is")) {
            const bool non = accetta("not");
            if (!accetta("null"))
                errore(m_filtro);
            return QStringLiteral("(%1 IS %2NULL)").arg(sinistra, non ? QStringLiteral("NOT ") : QString());
        }
        // This Not stands after the left operand, as in "a not in (1, 2)"; one in front of the
        // comparison was already taken by fattore.
        const bool non = accetta("not");
        if (accetta("like")) {
            if (attuale().tipo != Tipo::Testo)
                errore(m_filtro);
            // The pattern must be a text literal, never a column. The second argument of letterale
            // is the type code handed to SqlVal: 8 for texts, 5 for numbers, 7 for dates.
            const QString modello = letterale(Variant(attuale().testo), 8, true);
            ++m_pos;
            const QString r = Dialetto::like(m_motore, sinistra, modello);
            // Dialetto::like builds the whole comparison for the engine, so the negation is
            // wrapped around it rather than inserted as NOT LIKE.
            return non ? QStringLiteral("(NOT %1)").arg(r) : QStringLiteral("(%1)").arg(r);
        }
        if (accetta("in")) {
            attendi(Tipo::Aperta);
            QStringList valori{letteraleGettone()};
            while (attuale().tipo == Tipo::Virgola) {
                ++m_pos;
                valori << letteraleGettone();
            }
            attendi(Tipo::Chiusa);
            return QStringLiteral("(%1 %2IN (%3))")
                .arg(sinistra, non ? QStringLiteral("NOT ") : QString(), valori.join(QStringLiteral(", ")));
        }
        if (accetta("between")) {
            const QString da = operando();
            // This And belongs to Between and is consumed here, before termine can take it for the
            // start of another condition.
            if (!accetta("and"))
                errore(m_filtro);
            const QString a = operando();
            return QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                .arg(sinistra, non ? QStringLiteral("NOT ") : QString(), da, a);
        }
        // A Not before a plain comparison ("a not = 1") is refused, and so is a minus, which is an
        // operator token but only serves as the sign of a number.
        if (non || attuale().tipo != Tipo::Operatore || attuale().testo == QLatin1String("-"))
            errore(m_filtro);
        QString op = attuale().testo;
        if (op == QLatin1String("!="))
            op = QStringLiteral("<>");
        ++m_pos;
        // All values go into one arg call, which does not look for place markers in the inserted
        // text: a literal holding %3 stays intact, where chained calls would replace it.
        return QStringLiteral("(%1 %2 %3)").arg(sinistra, op, operando());
    }
    QString operando()
    {
        const Gettone &g = attuale();
        // True, False and Null arrive as names too and are passed on to letteraleGettone, so they
        // are not looked up as columns.
        if (g.tipo == Tipo::Nome && !parola("true") && !parola("false") && !parola("null")) {
            // A function of a column.
            if (m_pos + 1 < m_g.size() && m_g[m_pos + 1].tipo == Tipo::Aperta) {
                // Only these functions are let through, each rewritten to a fixed SQL name; any
                // other name before a bracket is a syntax error.
                const QString f = g.testo.toLower();
                QString sql;
                if (f == QLatin1String("ucase") || f == QLatin1String("upper"))
                    sql = QStringLiteral("UPPER");
                else if (f == QLatin1String("lcase") || f == QLatin1String("lower"))
                    sql = QStringLiteral("LOWER");
                else if (f == QLatin1String("trim"))
                    sql = QStringLiteral("TRIM");
                else
                    errore(m_filtro);
                Livello l(*this);
                // Skips the function name and its opening bracket. The argument is again an
                // operand, so ucase(trim(Nome)) gives UPPER(TRIM(Nome)).
                m_pos += 2;
                const QString arg = operando();
                attendi(Tipo::Chiusa);
                return QStringLiteral("%1(%2)").arg(sql, arg);
            }
            ++m_pos;
            // g still refers to the name after m_pos has moved, because m_g is not changed once
            // the constructor has filled it.
            return colonna(g.testo);
        }
        return letteraleGettone();
    }
    QString colonna(const QString &nome)
    {
        auto r = m_col.risolvi(nome);
        if (!r)
            throw VbError(kErrColonna, QStringLiteral("Colonna sconosciuta nel filtro: ") + nome);
        return *r;
    }
    QString letteraleGettone()
    {
        bool meno = false;
        // The sign is accepted before a number only; the branches for texts, dates and names
        // refuse it.
        if (attuale().tipo == Tipo::Operatore && attuale().testo == QLatin1String("-")) {
            meno = true;
            ++m_pos;
        }
        const Gettone g = attuale();
        ++m_pos;
        switch (g.tipo) {
        case Tipo::Numero: {
            bool ok = false;
            const double v = g.testo.toDouble(&ok);
            if (!ok)
                errore(m_filtro);
            return letterale(Variant(meno ? -v : v), 5);
        }
        case Tipo::Testo:
            if (meno)
                errore(m_filtro);
            return letterale(Variant(g.testo), 8, true);
        case Tipo::Data: {
            auto d = leggiData(g.testo.trimmed());
            if (!d || meno)
                errore(m_filtro);
            return letterale(Variant(*d), 7);
        }
        case Tipo::Nome:
            // True is written as -1, its numeric value in Visual Basic and Access.
            if (!meno && g.testo.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("-1");
            if (!meno && g.testo.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("0");
            if (!meno && g.testo.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("NULL");
            errore(m_filtro);
        default:
            errore(m_filtro);
        }
    }
    static QString letterale(const Variant &v, int tipo, bool testo = false)
    {
        // An empty text is the empty text here, not Null: a filter may compare with ''.
        if (testo && v.text().isEmpty())
            return QStringLiteral("''");
        return UtilLib.SqlVal(v, tipo);
    }

    QString m_filtro;
    std::vector<Gettone> m_g;
    size_t m_pos = 0;
    int m_livello = 0;
    int m_termini = 0;
    // Held by reference: the caller's ColonneTabella must outlive the analysis, as it does in
    // filtroSql.
    const ColonneTabella &m_col;
    Motore m_motore;
};
}  // namespace

ColonneTabella::ColonneTabella(const DbTableDef &def) : m_tabella(def.Name)
{
    for (const DbField &f : def.Fields) {
        m_nomi.insert(f.Name.toCaseFolded(), f.Name);
        m_tipi.insert(f.Name.toCaseFolded(), f.Tipo);
    }
}

std::optional<QString> ColonneTabella::risolvi(const QString &nome) const
{
    QString n = nome.trimmed();
    const qsizetype punto = n.indexOf(QLatin1Char('.'));
    if (punto >= 0) {
        // The name is split at its first dot, and a qualifier other than this table gives no
        // column, even if the table has one with the same name.
        if (!testoUguale(n.left(punto), m_tabella))
            return std::nullopt;
        n = n.mid(punto + 1);
    }
    auto it = m_nomi.constFind(n.toCaseFolded());
    if (it == m_nomi.cend())
        return std::nullopt;
    // Returns the table's own spelling, not the one asked for, so the text that enters the SQL
    // comes from the table definition.
    return *it;
}

TipoCampo ColonneTabella::tipo(const QString &nome) const
{
    auto r = risolvi(nome);
    return r ? m_tipi.value(r->toCaseFolded(), TipoCampo::Sconosciuto) : TipoCampo::Sconosciuto;
}

QString filtroSql(const QString &filtro, const ColonneTabella &colonne, Motore motore)
{
    // An empty result means no condition; callers test for it before adding an AND.
    if (filtro.trimmed().isEmpty())
        return {};
    return Analisi(filtro, colonne, motore).tutto();
}

QStringList colonneElenco(const QString &elenco, const ColonneTabella &colonne)
{
    QStringList out;
    QSet<QString> viste;
    for (const QString &parte : elenco.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        auto nome = colonne.risolvi(parte);
        // Duplicates are found after resolving, so for a table X the list "Nome, NOME, X.Nome"
        // gives Nome once, at its first place.
        if (!nome || viste.contains(nome->toCaseFolded()))
            continue;
        viste.insert(nome->toCaseFolded());
        out << *nome;
    }
    return out;
}
