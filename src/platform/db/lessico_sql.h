// The words of an SQL statement as the program writes it: names, quoted names ("..." or
// [...]), text literals, numbers and single symbols, with comments passed over. Used where the
// layer reads a statement's text: where its columns come from, which literals it compares.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace LessicoSql {

struct Token {
    enum class Tipo { Parola, Nome, Testo, Numero, Simbolo };
    Tipo tipo;
    int inizio;  // [inizio, fine) in the text, quotes included
    int fine;
};

// Nothing for a text whose quote, bracket or comment never closes.
std::optional<std::vector<Token>> scomponi(const QString &s);

}  // namespace LessicoSql
