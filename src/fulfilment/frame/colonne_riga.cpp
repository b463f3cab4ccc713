#include "fulfilment/frame/colonne_riga.h"

int ColonneRiga::indice(Recordset &r, const char *nome)
{
    if (r.idColonne() != m_idColonne) {
        m_voci.clear();
        m_prossima = 0;
        m_idColonne = r.idColonne();
    }
    // A literal stays at its address: two places that name the same column with literals of
    // their own just take an entry each.
    const size_t n = m_voci.size();
    if (m_prossima < n && m_voci[m_prossima].nome == nome)
        return m_voci[m_prossima++].indice;
    for (size_t k = 0; k < n; ++k)
        if (m_voci[k].nome == nome) {
            m_prossima = k + 1;
            return m_voci[k].indice;
        }
    // Looked up as LeggiCampo looks it up: a name that could stand for columns of more than one
    // table is refused the same way.
    QString pieno = m_prefisso + QLatin1String(nome);
    const int i = r.indice(pieno);
    m_voci.push_back({nome, i, std::move(pieno)});
    m_prossima = n + 1;
    return i;
}

void ColonneRiga::scrivi(Recordset &r, const char *nome, const Variant &valore)
{
    const int i = indice(r, nome);
    const QString &pieno = m_voci[m_prossima - 1].pieno;
    // A column the recordset lacks: the recordset refuses it as it always does.
    if (i < 0)
        r.scrivi(pieno, valore);
    else
        r.scriviColonna(i, valore, pieno);
}
