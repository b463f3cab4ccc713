/*
 * Turns a criteria text into a tree and tests rows against it. Criterio::analizza has Analizzatore
 * split the text into tokens with scomponi and build the Nodo tree by recursive descent; lega then
 * gives the column nodes their index in the row, and vale evaluates the tree on one row. That
 * order matters, since a column not yet bound reads as Null. Evaluation works with three truth
 * values, so that Null spreads as in SQL, and only a final True counts as a match. Texts that
 * cannot be read raise 3075 while parsing, before there is any Criterio to use.
 */
#include "platform/db/criteri.h"

#include "platform/db/tipi.h"
#include "platform/utillib.h"

namespace {

enum class Tre { Falso, Vero, Ignoto };

// Unknown stays unknown, so Not (a = 1) does not pick up the rows where a is Null.
Tre non(Tre a) { return a == Tre::Ignoto ? a : (a == Tre::Vero ? Tre::Falso : Tre::Vero); }

enum class TipoToken { Fine, Nome, Numero, Testo, Simbolo };

struct Token {
    TipoToken tipo = TipoToken::Fine;
    QString testo;
    int pos = 0;
};

// Takes pos counted from 0 and shows it from 1. It never returns, which lets the parser's
// functions end on it without a value.
[[noreturn]] void sintassi(const QString &testo, int pos)
{
    throw VbError(3075, QStringLiteral("Errore di sintassi nel criterio \"%1\" (posizione %2)").arg(testo).arg(pos + 1),
                  QStringLiteral("DbRs"));
}

// The list ends with one Fine token at position n, so an error at the end of the text has a place
// to point to: "a =" with nothing after it is refused at position 4.
std::vector<Token> scomponi(const QString &s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QChar q = c;
            ++i;
            bool chiuso = false;
            while (i < n) {
                if (s[i] == q) {
                    // A doubled quote stands for one quote and the text goes on: 'l''uno' gives
                    // l'uno. The other kind of quote needs no doubling, as only the one that
                    // opened the text can close it.
                    if (i + 1 < n && s[i + 1] == q) {
                        t.testo += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    chiuso = true;
                    break;
                }
                t.testo += s[i++];
            }
            if (!chiuso)
                sintassi(s, t.pos);
            // As the engines store texts, so that a text just written is found by its own value.
            t.testo = UtilLibrary::TestoBenFormato(t.testo);
            t.tipo = TipoToken::Testo;
        } else if (c == QLatin1Char('[')) {
            int f = s.indexOf(QLatin1Char(']'), i);
            if (f < 0)
                sintassi(s, i);
            // The brackets are dropped and the qualified parts joined with a dot, so [T].[C] gives
            // the same name T.C as the plain spelling. Spaces are allowed inside brackets, not
            // around the dot between them.
            t.testo = s.mid(i + 1, f - i - 1);
            i = f + 1;
            // [Tabella].[Campo]
            while (i + 1 < n && s[i] == QLatin1Char('.') && s[i + 1] == QLatin1Char('[')) {
                int g = s.indexOf(QLatin1Char(']'), i + 1);
                if (g < 0)
                    sintassi(s, i);
                t.testo += QLatin1Char('.') + s.mid(i + 2, g - i - 2);
                i = g + 1;
            }
            t.tipo = TipoToken::Nome;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int inizio = i;
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            // The exponent is taken only when a digit follows the e and its optional sign. 2e+5 is
            // one number, while 2ex gives the number 2 and then the name ex.
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            t.testo = s.mid(inizio, i - inizio);
            t.tipo = TipoToken::Numero;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int inizio = i;
            // The dot belongs to the name, so Tabella.Campo is a single token and the parser needs
            // no rule for qualified names.
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('.')))
                ++i;
            t.testo = s.mid(inizio, i - inizio);
            t.tipo = TipoToken::Nome;
        } else {
            static const char *doppi[] = {"<>", "<=", ">=", "!="};
            t.tipo = TipoToken::Simbolo;
            // The pairs are tried before the single characters; otherwise <= would come out as <
            // followed by =. A lone ! is in neither list and is refused.
            for (const char *d : doppi)
                if (s.mid(i, 2) == QLatin1String(d)) {
                    t.testo = QLatin1String(d);
                    break;
                }
            if (t.testo.isEmpty()) {
                if (QStringLiteral("=<>()-+").contains(c))
                    t.testo = c;
                else
                    sintassi(s, i);
            }
            // The token's text is what was read from the source here, so its length, 1 or 2, is
            // the step forward.
            i += int(t.testo.size());
        }
        out.push_back(std::move(t));
    }
    Token fine;
    fine.pos = n;
    out.push_back(fine);
    return out;
}

// Keywords are ordinary Nome tokens told apart by their text. A quoted 'and' is a Testo token and
// so is never taken for the operator.
bool parola(const Token &t, const char *p)
{
    return t.tipo == TipoToken::Nome && t.testo.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
}

}  // namespace

// One node of the tree; tipo decides which of the other fields mean anything. Confronto and Like
// have their operands in a and b, ENull and Non use a alone, E and O use termini. Each node owns
// its children.
struct Criterio::Nodo {
    enum class Tipo { Costante, Colonna, Confronto, Like, ENull, E, O, Non };
    Tipo tipo;
    Variant valore;      // Costante
    QString nome;        // Colonna
    int indice = -1;     // Colonna, once bound
    QString operatore;   // Confronto
    bool negato = false; // Like, ENull
    std::unique_ptr<Nodo> a, b;
    std::vector<std::unique_ptr<Nodo>> termini;  // E, O: a chain of any length as one node

    explicit Nodo(Tipo t) : tipo(t) {}

    Variant valoreDi(const std::vector<Variant> &riga) const
    {
        if (tipo == Tipo::Costante)
            return valore;
        // An unbound column, or a row shorter than the index, reads as Null instead of reaching
        // outside the row.
        if (indice < 0 || indice >= int(riga.size()))
            return Variant::null();
        return riga[size_t(indice)];
    }

    Tre valuta(const std::vector<Variant> &riga) const;
};

namespace {

// Brings a literal to the kind of the value it is compared with: a date column against the
// text of a date literal compares as dates.
Variant allinea(const Variant &v, const Variant &altro)
{
    // The ISO form is tried first, then the wider reading of leggiData. A text that neither can
    // read is returned as it is, and compare decides what to make of it.
    if (v.isString() && altro.isDate()) {
        if (auto d = dataDaIso(v.rawString()))
            return Variant(*d);
        if (auto d = leggiData(v.rawString()))
            return Variant(*d);
    }
    return v;
}

// One method for each level of precedence, from loosest to tightest: o, e, non, confronto,
// operando. So a = 1 Or b = 2 And c = 3 becomes an O node whose second term is the E node of b and
// c. Each method leaves the current token on the first one it did not use.
class Analizzatore {
public:
    Analizzatore(const QString &testo) : m_testo(testo), m_t(scomponi(testo)) {}

    std::unique_ptr<Criterio::Nodo> tutto()
    {
        auto n = o();
        // o() stops at the first token that cannot continue the condition. Without this test "a =
        // 1 b" would be accepted and its tail silently ignored.
        if (cur().tipo != TipoToken::Fine)
            sintassi(m_testo, cur().pos);
        return n;
    }

private:
    using N = Criterio::Nodo;
    // Needs no bounds check: avanti is called only once the current token has been recognised as
    // something other than Fine, so m_i never passes the last token.
    const Token &cur() const { return m_t[m_i]; }
    void avanti() { ++m_i; }
    bool simbolo(const char *s) const { return cur().tipo == TipoToken::Simbolo && cur().testo == QLatin1String(s); }

    // One more level of brackets or Not: refused past the limit, before the recursion.
    struct Livello {
        Analizzatore &a;
        explicit Livello(Analizzatore &x) : a(x)
        {
            // Twenty levels pass and the twenty-first is refused. Brackets and Not share the
            // count, so Not (Not (a = 1)) uses four. The destructor gives the level back, so
            // conditions side by side, as in (a = 1) And (b = 2), never go beyond one.
            if (++a.m_livello > AnnidamentoMassimoCriteri)
                throw VbError(3075,
                              QStringLiteral("Criterio troppo annidato (più di %1 livelli di parentesi o Not) alla posizione %2")
                                  .arg(AnnidamentoMassimoCriteri)
                                  .arg(a.cur().pos + 1),
                              QStringLiteral("DbRs"));
        }
        ~Livello() { --a.m_livello; }
    };

    // A chain "x AND y AND z" (or OR) is one node with its terms side by side.
    template <class Termine>
    std::unique_ptr<N> catena(N::Tipo tipo, const char *parolaChiave, Termine termine)
    {
        // A term with no keyword after it is returned as it is, without a chain node around it.
        // Otherwise the loop collects the terms flat, so the depth of the tree, and of the
        // recursions over it, does not grow with the length of the chain.
        auto primo = (this->*termine)();
        if (!parola(cur(), parolaChiave))
            return primo;
        auto n = std::make_unique<N>(tipo);
        n->termini.push_back(std::move(primo));
        while (parola(cur(), parolaChiave)) {
            avanti();
            n->termini.push_back((this->*termine)());
        }
        return n;
    }

    std::unique_ptr<N> o() { return catena(N::Tipo::O, "OR", &Analizzatore::e); }
    std::unique_ptr<N> e() { return catena(N::Tipo::E, "AND", &Analizzatore::non); }

    std::unique_ptr<N> non()
    {
        if (parola(cur(), "NOT")) {
            // Counted before the recursion below, and before avanti, so that the error points at
            // the Not itself. Not covers one comparison or bracket: Not a = 1 And b = 2 reads as
            // (Not a = 1) And b = 2.
            Livello l(*this);
            avanti();
            auto n = std::make_unique<N>(N::Tipo::Non);
            n->a = non();
            return n;
        }
        return confronto();
    }

    std::unique_ptr<N> confronto()
    {
        if (simbolo("(")) {
            // A parenthesis opens a condition here; operands in parentheses are not needed.
            Livello l(*this);
            avanti();
            auto n = o();
            // o() has read as far as it could; anything but the closing bracket here is an error
            // at that token.
            if (!simbolo(")"))
                sintassi(m_testo, cur().pos);
            avanti();
            return n;
        }
        auto sx = operando();
        if (cur().tipo == TipoToken::Simbolo
            && QStringList({"=", "<>", "!=", "<", "<=", ">", ">="}).contains(cur().testo)) {
            auto n = std::make_unique<N>(N::Tipo::Confronto);
            // valuta knows the unequal sign only as <> and treats a sign it does not list as >=,
            // so != has to be rewritten here.
            n->operatore = cur().testo == QLatin1String("!=") ? QStringLiteral("<>") : cur().testo;
            avanti();
            n->a = std::move(sx);
            n->b = operando();
            return n;
        }
        bool negato = false;
        // Looking one token ahead is within bounds: the current token is a Nome, so at least Fine
        // follows it. A Not without Like is left in place and ends in the syntax error below.
        if (parola(cur(), "NOT") && parola(m_t[m_i + 1], "LIKE")) {
            negato = true;
            avanti();
        }
        if (parola(cur(), "LIKE")) {
            avanti();
            auto n = std::make_unique<N>(N::Tipo::Like);
            n->negato = negato;
            n->a = std::move(sx);
            n->b = operando();
            return n;
        }
        if (parola(cur(), "IS")) {
            avanti();
            auto n = std::make_unique<N>(N::Tipo::ENull);
            if (parola(cur(), "NOT")) {
                n->negato = true;
                avanti();
            }
            if (!parola(cur(), "NULL"))
                sintassi(m_testo, cur().pos);
            avanti();
            n->a = std::move(sx);
            return n;
        }
        sintassi(m_testo, cur().pos);
    }

    std::unique_ptr<N> operando()
    {
        const Token &t = cur();
        bool meno = false;
        if (t.tipo == TipoToken::Simbolo && (t.testo == QLatin1String("-") || t.testo == QLatin1String("+"))) {
            meno = t.testo == QLatin1String("-");
            avanti();
            // A sign is accepted only before a number: -5 and - 5 are read, -a and --5 are
            // refused.
            if (cur().tipo != TipoToken::Numero)
                sintassi(m_testo, cur().pos);
        }
        const Token &v = cur();
        if (v.tipo == TipoToken::Numero) {
            auto n = std::make_unique<N>(N::Tipo::Costante);
            QByteArray b = v.testo.toLatin1();
            bool intero = !b.contains('.') && !b.contains('e') && !b.contains('E');
            // Up to nine digits fit an int32_t whatever they are (999999999 at most). Longer ones,
            // and those with a point or an exponent, become double, so 1234567890 is a double even
            // though it would fit.
            if (intero && b.size() < 10)
                n->valore = Variant(int32_t(meno ? -b.toLong() : b.toLong()));
            else
                n->valore = Variant(meno ? -b.toDouble() : b.toDouble());
            avanti();
            return n;
        }
        if (v.tipo == TipoToken::Testo) {
            auto n = std::make_unique<N>(N::Tipo::Costante);
            n->valore = Variant(v.testo);
            avanti();
            return n;
        }
        if (v.tipo == TipoToken::Nome) {
            if (parola(v, "NULL")) {
                auto n = std::make_unique<N>(N::Tipo::Costante);
                n->valore = Variant::null();
                avanti();
                return n;
            }
            if (parola(v, "TRUE") || parola(v, "FALSE")) {
                auto n = std::make_unique<N>(N::Tipo::Costante);
                n->valore = Variant(parola(v, "TRUE"));
                avanti();
                return n;
            }
            // Keeps an operator out of place, as in "a = And", from being taken for a column of
            // that name.
            static const char *riservate[] = {"AND", "OR", "NOT", "LIKE", "IS"};
            for (const char *r : riservate)
                if (parola(v, r))
                    sintassi(m_testo, v.pos);
            auto n = std::make_unique<N>(N::Tipo::Colonna);
            // Only the name is known at this point; legaNodo fills in the index later.
            n->nome = v.testo;
            avanti();
            return n;
        }
        sintassi(m_testo, v.pos);
    }

    QString m_testo;
    std::vector<Token> m_t;
    size_t m_i = 0;
    int m_livello = 0;
};

// Walks the whole tree and overwrites each column's index, so a criteria can be bound again to
// rows laid out differently. A negative answer from indiceDi means an unknown name. When that
// raises, columns visited earlier already hold their new index.
void legaNodo(Criterio::Nodo *n, const std::function<int(const QString &)> &indiceDi)
{
    if (!n)
        return;
    if (n->tipo == Criterio::Nodo::Tipo::Colonna) {
        n->indice = indiceDi(n->nome);
        if (n->indice < 0)
            throw VbError(3070, QStringLiteral("Campo \"%1\" non riconosciuto nel criterio").arg(n->nome),
                          QStringLiteral("DbRs"));
    }
    legaNodo(n->a.get(), indiceDi);
    legaNodo(n->b.get(), indiceDi);
    for (auto &t : n->termini)
        legaNodo(t.get(), indiceDi);
}

// One pass with a single point to go back to (the last %): a text tried against a pattern with
// many % costs at most the product of their lengths, never every way of splitting the text.
bool somiglia(const QString &t, const QString &m)
{
    // After a mismatch the last % swallows one more character and the match resumes just behind
    // it. For abcbd against a%bd, the % first takes nothing, b matches and d fails on c; it then
    // takes b, then bc, and bd matches the rest.
    qsizetype i = 0, j = 0, jStella = -1, iStella = 0;
    while (i < t.size()) {
        if (j < m.size() && m[j] == QLatin1Char('%')) {
            // The % is tested before the plain characters: were a % in the text matched with it as
            // an equal character, it would lose its meaning of any run.
            jStella = ++j;
            iStella = i;
        } else if (j < m.size() && (m[j] == QLatin1Char('_') || m[j] == t[i])) {
            ++i;
            ++j;
        } else if (jStella >= 0) {
            j = jStella;
            i = ++iStella;
        } else {
            return false;
        }
    }
    // The text is used up, and a % left over can stand for nothing: ab matches ab%%. Whatever else
    // remains in the pattern makes the match fail.
    while (j < m.size() && m[j] == QLatin1Char('%'))
        ++j;
    return j == m.size();
}

}  // namespace

Tre Criterio::Nodo::valuta(const std::vector<Variant> &riga) const
{
    switch (tipo) {
    case Tipo::E:
    case Tipo::O: {
        // The first term that settles the chain (False for And, True for Or) ends it; else
        // any unknown term leaves it unknown.
        const Tre decide = tipo == Tipo::E ? Tre::Falso : Tre::Vero;
        Tre esito = tipo == Tipo::E ? Tre::Vero : Tre::Falso;
        for (const auto &t : termini) {
            const Tre x = t->valuta(riga);
            // The terms that follow are not evaluated, so a type mismatch in one of them does not
            // raise for this row.
            if (x == decide)
                return x;
            // The loop goes on after an unknown term because a later one can still settle the
            // chain: unknown And False is False.
            if (x == Tre::Ignoto)
                esito = Tre::Ignoto;
        }
        return esito;
    }
    case Tipo::Non:
        return non(a->valuta(riga));
    case Tipo::ENull: {
        bool nullo = a->valoreDi(riga).isNull();
        // Is Null is never unknown, which makes it the way to pick out the Null that the
        // comparisons leave undecided.
        return (nullo != negato) ? Tre::Vero : Tre::Falso;
    }
    case Tipo::Like: {
        Variant x = a->valoreDi(riga), m = b->valoreDi(riga);
        if (x.isNull() || m.isNull())
            return Tre::Ignoto;
        bool s = somigliaA(x.toString(), m.toString());
        return (s != negato) ? Tre::Vero : Tre::Falso;
    }
    case Tipo::Confronto: {
        Variant x = a->valoreDi(riga), y = b->valoreDi(riga);
        if (x.isNull() || y.isNull())
            return Tre::Ignoto;
        // At most one of the two calls converts: it takes a text on one side and a date on the
        // other, and after the first conversion both sides are dates.
        x = allinea(x, y);
        y = allinea(y, x);
        std::optional<int> c;
        try {
            // Any error of compare is reported as 3464, so the caller sees a fault of the criteria
            // and not of a conversion inside it.
            c = compare(x, y, TextCompare::NoCase);
        } catch (const VbError &) {
            throw VbError(3464, QStringLiteral("Tipi di dati non corrispondenti nel criterio"), QStringLiteral("DbRs"));
        }
        if (!c)
            return Tre::Ignoto;
        const QString &op = operatore;
        bool r = op == QLatin1String("=")    ? *c == 0
                 : op == QLatin1String("<>") ? *c != 0
                 : op == QLatin1String("<")  ? *c < 0
                 : op == QLatin1String("<=") ? *c <= 0
                 : op == QLatin1String(">")  ? *c > 0
                                             : *c >= 0;
        return r ? Tre::Vero : Tre::Falso;
    }
    default: {
        // A bare value as a condition: true when not 0, as a test on a field.
        Variant v = valoreDi(riga);
        if (v.isNull())
            return Tre::Ignoto;
        return v.truthy() ? Tre::Vero : Tre::Falso;
    }
    }
}

// Defined here because Nodo is incomplete in the header, and the unique_ptr to the root needs the
// full type to delete it.
Criterio::~Criterio() = default;

// The result is not bound yet: lega has to run before vale can see the columns.
std::shared_ptr<Criterio> Criterio::analizza(const QString &testo)
{
    auto c = std::make_shared<Criterio>();
    c->m_testo = testo;
    Analizzatore a(testo);
    c->m_radice = a.tutto();
    return c;
}

void Criterio::lega(const std::function<int(const QString &)> &indiceDi) { legaNodo(m_radice.get(), indiceDi); }

// Unknown counts as no match, just like False. The root is used without a test, so the object must
// come from analizza.
bool Criterio::vale(const std::vector<Variant> &riga) const { return m_radice->valuta(riga) == Tre::Vero; }

// Both texts are folded once here, so somiglia can compare character by character. There is no
// escape: % and _ in the pattern are always wildcards.
bool somigliaA(const QString &testo, const QString &modello)
{
    return somiglia(testo.toCaseFolded(), modello.toCaseFolded());
}
