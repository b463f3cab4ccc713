// Criteria texts of a find in a recordset, in SQL syntax: comparisons (= <> != < <= > >=),
// AND / OR / NOT, parentheses, Like with % and _, Is [Not] Null, column names plain, qualified
// or in brackets, and literals as the program writes them ('text' with '' for a quote,
// numbers with '.', dates as 'yyyy-mm-dd[ hh:mm:ss]'). Texts compare without regard to case;
// a comparison with Null is neither true nor false, as in SQL.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/variant.h"

// How deep brackets, Not and functions may nest in a criteria or a lookup filter; deeper texts
// are refused (3075) rather than read by recursion without end. Chains of And / Or do not nest:
// any number of terms in a row is one level.
constexpr int AnnidamentoMassimoCriteri = 20;

class Criterio {
public:
    struct Nodo;

    // Raises 3075 when the text is not a valid criteria or nests deeper than allowed.
    static std::shared_ptr<Criterio> analizza(const QString &testo);

    // Resolves every column name to its index in the row; raises 3070 for an unknown name.
    void lega(const std::function<int(const QString &)> &indiceDi);
    bool vale(const std::vector<Variant> &riga) const;

    const QString &testo() const { return m_testo; }
    ~Criterio();

private:
    QString m_testo;
    std::unique_ptr<Nodo> m_radice;
};

// Like with % (any run) and _ (one character), without regard to case.
bool somigliaA(const QString &testo, const QString &modello);
