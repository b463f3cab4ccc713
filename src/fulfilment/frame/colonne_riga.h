// Reads of the current row of a recordset by column names written in the code. A run reads the
// same twenty to fifty columns of every line and level it takes, out of a hundred and more: each
// name is looked up once for a set of columns (Recordset::idColonne, which changes whenever the
// recordset gets other columns) and read by its position from then on.
#pragma once

#include <QString>
#include <vector>

#include "platform/db/recordset.h"

class ColonneRiga {
public:
    // `prefisso` goes before every name: a table and its point ("OrdVenDett."), or nothing.
    explicit ColonneRiga(QString prefisso = {}) : m_prefisso(std::move(prefisso)) {}

    // What LeggiCampoNull reads: Null as it is; a column the recordset lacks, or no current row,
    // Empty. `nome` is a literal: it is known again by its address. The reference holds until the
    // next call on the recordset.
    const Variant &nullo(Recordset &r, const char *nome)
    {
        const int i = indice(r, nome);
        const Recordset::Riga *riga = i >= 0 ? r.rigaCorrente() : nullptr;
        return riga ? (*riga)[size_t(i)] : ValoreAssente;
    }
    // What LeggiCampo reads: Null as Empty.
    Variant campo(Recordset &r, const char *nome)
    {
        const Variant &v = nullo(r, nome);
        return v.isNull() ? Variant() : v;
    }

    // What ScriviCampo writes into the row being added or edited, with the same errors.
    void scrivi(Recordset &r, const char *nome, const Variant &valore);

private:
    int indice(Recordset &r, const char *nome);

    struct Voce {
        const char *nome;
        int indice;
        QString pieno;  // the name as the recordset knows it, for its errors
    };
    QString m_prefisso;
    unsigned long long m_idColonne = 0;
    std::vector<Voce> m_voci;
    size_t m_prossima = 0;  // the entry after the one found last: rows ask in the same order
};
