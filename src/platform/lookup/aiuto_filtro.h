// Filters and column lists of a lookup, as the program and the user's personal settings write
// them, turned into SQL that can only name columns of the lookup's table and compare them with
// literal values. A filter is read into its parts (columns, literals, comparisons, And / Or /
// Not, parentheses) and written again: its text never reaches the database as it is.
//
// Filter syntax: comparisons (= <> != < <= > >=), Like, [Not] In (values), Between a And b,
// Is [Not] Null, And / Or / Not, parentheses; operands are column names (plain, qualified by
// the lookup's table, or in brackets), UCase / LCase / Upper / Lower / Trim of a column, and
// literals: 'text' or "text" (a doubled quote inside), numbers with ".", #dd/mm/yyyy# dates,
// True and False.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/db/dao.h"
#include "platform/db/tipi.h"

class ColonneTabella {
public:
    explicit ColonneTabella(const DbTableDef &def);
    const QString &tabella() const { return m_tabella; }
    // The column's name as the table has it, for a plain name or one qualified by this table;
    // nothing for a name the table lacks.
    std::optional<QString> risolvi(const QString &nome) const;
    TipoCampo tipo(const QString &nome) const;

private:
    QString m_tabella;
    QHash<QString, QString> m_nomi;  // folded -> as in the table
    QHash<QString, TipoCampo> m_tipi;
};

// The filter as SQL for the table's columns; empty for an empty filter. Raises 3075 for a text
// that is not a filter, nests deeper than AnnidamentoMassimoCriteri or holds more than 500
// conditions, 3070 for a column the table does not have.
QString filtroSql(const QString &filtro, const ColonneTabella &colonne, Motore motore);

// The columns named in a list separated by commas (blanks around names ignored), as the table
// has them, in order and once each; names the table lacks are left out.
QStringList colonneElenco(const QString &elenco, const ColonneTabella &colonne);
