// Where the columns of a query come from, read from its text: the tables of its FROM clause
// under the names the query gives them (an alias, or the table's own name), and for each result
// column the one it is read from. The engines tell only a column's base table, which a table
// joined to itself or joined twice under two aliases leaves ambiguous; the text tells which
// occurrence each column belongs to. Anything the reading does not understand stays unknown.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/driver.h"

// A table of the FROM clause: the name the rest of the query calls it by, and the table itself
// (empty for a subquery).
struct SorgenteSql {
    QString esposto;
    QString tabella;
};

// An item of the select list, as far as it tells where its columns come from.
struct VoceSelect {
    enum class Tipo { Stella, StellaDi, Colonna, Espressione };
    Tipo tipo = Tipo::Espressione;
    QString qualificatore;  // StellaDi, Colonna: the name before the point, when there is one
};

struct AnalisiSelect {
    std::vector<SorgenteSql> sorgenti;
    std::vector<VoceSelect> voci;
};

// The FROM clause and select list of a plain SELECT; nothing for any other text (a UNION, a
// statement that is no SELECT, a text the reading does not follow).
std::optional<AnalisiSelect> analizzaSelect(const QString &sql);

// For each result column, the index in a.sorgenti of the table it is read from; -1 when the text
// does not tell. tabellaDi gives the definition of a table, for the columns a "*" stands for.
std::vector<int> originiColonne(const AnalisiSelect &a, const std::vector<InfoColonna> &colonne,
                                const std::function<std::shared_ptr<const InfoTabella>(const QString &)> &tabellaDi);
