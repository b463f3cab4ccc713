/*
 * Keeps keyed values in the order they were added, with an index from the case-folded key to the
 * position in the list. Aggiungi refuses a key already present, while AggiungiImporto replaces its
 * value, without summing.
 */
#include "platform/listar.h"

bool ListarColl::Aggiungi(const QString &chiave, bool, const Variant &valore)
{
    const QString k = chiave.toCaseFolded();
    if (m_indice.contains(k))
        return false;
    // The size before the append is the position the new element will take, so the index is filled
    // first.
    m_indice.insert(k, m_elementi.size());
    m_elementi.append(ListarElem{chiave, valore});
    return true;
}

void ListarColl::AggiungiImporto(const QString &chiave, bool, Currency importo)
{
    auto it = m_indice.constFind(chiave.toCaseFolded());
    if (it == m_indice.constEnd())
        Aggiungi(chiave, true, Variant(importo));
    else
        m_elementi[*it].Valore = Variant(importo);
}

Variant ListarColl::Valore(const QString &chiave, bool) const
{
    auto it = m_indice.constFind(chiave.toCaseFolded());
    return it == m_indice.constEnd() ? Variant() : m_elementi[*it].Valore;
}

Currency ListarColl::ValoreImporto(const QString &chiave, bool) const
{
    const Variant v = Valore(chiave);
    return v.isEmpty() || v.isNull() ? Currency{} : v.toCurrency();
}

bool ListarColl::Esiste(const QString &chiave) const
{
    return m_indice.contains(chiave.toCaseFolded());
}

void ListarColl::Svuota()
{
    m_elementi.clear();
    m_indice.clear();
}
