// Random texts for the parsers' fuzz tests: runs of the criteria and filter vocabulary (names,
// literals, operators, keywords, brackets) mixed with stray characters, NULs and lone
// surrogates, and now and then a long run of one token. Seeded, so a failure can be repeated;
// ORV_FUZZ_SEED and ORV_FUZZ_INPUTS change the seed and the number of inputs for a longer run.
#pragma once

#include <QString>
#include <QStringList>
#include <random>

// Builds each text from a single generator, so a text depends on the seed and on all the draws
// made before it. Adding a draw or a list entry changes the texts that follow for the same seed.
// prossimo picks between condizione, which nests well-formed conditions, and a loose run of tokens
// from casuale.
class TestiCasuali {
public:
    TestiCasuali() : m_seme(semeScelto()), m_gen(m_seme) {}
    static unsigned semeScelto()
    {
        // A value that is set but not a number reads as 0, which is then the seed.
        return qEnvironmentVariableIsSet("ORV_FUZZ_SEED") ? unsigned(qEnvironmentVariableIntValue("ORV_FUZZ_SEED")) : 20261212u;
    }
    static int quanti(int predefiniti)
    {
        return qEnvironmentVariableIsSet("ORV_FUZZ_INPUTS") ? qEnvironmentVariableIntValue("ORV_FUZZ_INPUTS") : predefiniti;
    }
    unsigned seme() const { return m_seme; }

    QString prossimo()
    {
        // Half the texts are well formed, some of them then spoiled by one random token.
        if (m_gen() % 2) {
            QString t = condizione(0);
            // One in four of these, so about one text in eight overall, is spoiled. The size + 1
            // lets the token land at the very end as well as at the start or inside a word or
            // literal.
            if (m_gen() % 4 == 0)
                t.insert(int(m_gen() % unsigned(t.size() + 1)), QLatin1Char(' ') + casuale() + QLatin1Char(' '));
            return t;
        }
        QString t;
        // Gives 0 to 39 tokens, so an empty text is among the inputs.
        const int n = int(m_gen() % 40);
        for (int i = 0; i < n; ++i) {
            t += casuale();
            // About one token in three gets no space after it and runs into the next: "12" and
            // "Like" become "12Like".
            t += m_gen() % 3 ? QStringLiteral(" ") : QString();
        }
        return t;
    }

private:
    // The list must not be empty, since its size is the divisor.
    QString scegli(const QStringList &tra) { return tra[int(m_gen() % unsigned(tra.size()))]; }

    QString condizione(int livello)
    {
        static const QStringList colonne = {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Prezzo"),
                                            QStringLiteral("Pezzi"), QStringLiteral("[Codice]"),
                                            QStringLiteral("ProvaArticoli.Pezzi")};
        static const QStringList valori = {QStringLiteral("'abc'"), QStringLiteral("'A%'"), QStringLiteral("12"),
                                           QStringLiteral("-3.5"), QStringLiteral("''"), QStringLiteral("'l''a'")};
        static const QStringList operatori = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                              QStringLiteral(">="), QStringLiteral("Like")};
        // From level 6 on only choices 0 to 2 remain, and these do not call condizione again; that
        // is what ends the recursion.
        const unsigned scelta = m_gen() % (livello < 6 ? 6 : 3);
        if (scelta == 0)
            return scegli(colonne) + QLatin1Char(' ') + scegli(operatori) + QLatin1Char(' ') + scegli(valori);
        if (scelta == 1)
            return scegli(colonne) + (m_gen() % 2 ? QStringLiteral(" Is Null") : QStringLiteral(" Is Not Null"));
        // Takes any literal, so Pezzi is also compared with strings, as in "Pezzi = 'abc'".
        if (scelta == 2)
            return QStringLiteral("Pezzi = ") + scegli(valori);
        if (scelta == 3)
            return QStringLiteral("Not ") + condizione(livello + 1);
        if (scelta == 4)
            return QLatin1Char('(') + condizione(livello + 1) + QLatin1Char(')');
        QStringList termini;
        // Joins 2 to 7 terms with one operator and adds no brackets. A nested "a Or b" joined to c
        // by And reads "a Or b And c", so the grouping a parser sees comes from operator
        // precedence, not from the nesting here.
        for (int i = int(m_gen() % 6) + 2; i > 0; --i)
            termini << condizione(livello + 1);
        return termini.join(m_gen() % 2 ? QStringLiteral(" And ") : QStringLiteral(" Or "));
    }

    QString casuale()
    {
        static const QStringList voci = {
            QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Prezzo"), QStringLiteral("Pezzi"),
            QStringLiteral("DataIns"), QStringLiteral("ProvaArticoli.Codice"), QStringLiteral("[Codice]"),
            QStringLiteral("[ProvaArticoli].[Pezzi]"), QStringLiteral("Sconosciuto"), QStringLiteral("'abc'"),
            QStringLiteral("'l''a'"), QStringLiteral("\"x\""), QStringLiteral("''"), QStringLiteral("'"),
            QStringLiteral("12"), QStringLiteral("-3.5"), QStringLiteral("1e3"), QStringLiteral("99999999999"),
            QStringLiteral(".5"), QStringLiteral("#31/12/2024#"), QStringLiteral("#x#"), QStringLiteral("'2024-01-02'"),
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"), QStringLiteral(">="),
            QStringLiteral("AND"), QStringLiteral("Or"), QStringLiteral("NOT"), QStringLiteral("Like"),
            QStringLiteral("Is"), QStringLiteral("Null"), QStringLiteral("In"), QStringLiteral("Between"),
            QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("UCase"), QStringLiteral("Trim"),
            QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","), QStringLiteral("-"), QStringLiteral("+"),
            QStringLiteral(";"), QStringLiteral("--"), QStringLiteral("/*"), QStringLiteral("["), QStringLiteral("]"),
            QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"), QStringLiteral("."),
        };
        // Out of 100 draws, 80 give a vocabulary entry, 10 an ASCII character (control characters
        // included), 3 a NUL, 3 a surrogate and 4 a long run.
        const unsigned scelta = m_gen() % 100;
        if (scelta < 80)
            return scegli(voci);
        if (scelta < 90)
            return QChar(char16_t(m_gen() % 128));
        if (scelta < 93)
            return QChar(char16_t(0));
        // Covers 0xD800 to 0xDFFF, high and low halves alike; one is added at a time, so it is
        // normally unpaired.
        if (scelta < 96)
            return QChar(char16_t(0xD800 + m_gen() % 0x800));
        // A long run of one opening token: the deep nesting that once ran out of stack.
        static const QStringList aperture = {QStringLiteral("("), QStringLiteral("NOT "), QStringLiteral("UCase("),
                                             QStringLiteral("Codice = 1 AND "), QStringLiteral("Pezzi > 1 Or ")};
        // Repeats the token 0 to 2999 times, so the result can be empty or, with the 15 characters
        // of "Codice = 1 AND ", reach 44985 characters. The brackets opened here are not closed by
        // the run.
        return scegli(aperture).repeated(int(m_gen() % 3000));
    }

    // Must stay declared before m_gen: members are initialised in declaration order, and m_gen is
    // seeded from this one.
    unsigned m_seme;
    std::mt19937 m_gen;
};
