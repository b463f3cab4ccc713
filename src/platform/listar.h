// Keyed collections of values (exchange rates by currency, charges by code): elements kept in
// the order they were added, keys compared without regard to case (Unicode case folding).
// A key the collection does not hold answers the empty value (Empty from Valore, 0 from
// ValoreImporto), never an error. The Boolean argument the callers pass after the key is
// accepted and unused.
#pragma once

#include "platform/variant.h"

#include <QHash>
#include <QList>
#include <QString>

struct ListarElem {
    QString Chiave;  // as first added
    Variant Valore;
};

class ListarColl {
public:
    // Adds the value under the key; an element already under the key is kept as it is.
    // True when the element was added.
    bool Aggiungi(const QString &chiave, bool = true, const Variant &valore = {});
    // The key holds the amount afterwards: added when absent, replaced when present.
    void AggiungiImporto(const QString &chiave, bool, Currency importo);
    void AggiungiImporto(const QString &chiave, bool, const Variant &importo) { AggiungiImporto(chiave, true, importo.toCurrency()); }

    // The value under the key; Empty (0 as a number, "" as a text) when the key is absent.
    Variant Valore(const QString &chiave, bool = true) const;
    // The amount under the key as Currency; 0 when the key is absent.
    Currency ValoreImporto(const QString &chiave, bool = true) const;
    bool Esiste(const QString &chiave) const;

    // The elements in the order they were added.
    const QList<ListarElem> &Elementi() const { return m_elementi; }
    int Conta() const { return int(m_elementi.size()); }
    void Svuota();

    QList<ListarElem>::const_iterator begin() const { return m_elementi.cbegin(); }
    QList<ListarElem>::const_iterator end() const { return m_elementi.cend(); }

private:
    QList<ListarElem> m_elementi;
    QHash<QString, qsizetype> m_indice;  // folded key -> position
};
