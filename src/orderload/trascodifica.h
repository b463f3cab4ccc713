// Code translation through TabTrascod: which tables the user's list translates, and the
// lookups shared by the record checks, the header writer and the table-file loader.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/variant.h"

// The list of translated tables with ";" at both ends (an empty list stays empty).
QString IncorniciaListaTrascod(const QString &lista);
// True when the framed list is empty or holds the table as one whole entry, letter case
// ignored.
bool TabellaTradotta(const QString &listaIncorniciata, const QString &tabella);

// The first row of a read-only query on the connection, column by column; `trovata` False
// when there is none (the values are then empty texts). Errors reach the caller.
struct RigaLetta {
    bool trovata = false;
    std::vector<Variant> valori;
    QString testo(size_t i) const { return i < valori.size() ? valori[i].text() : QString(); }
};
RigaLetta PrimaRiga(const QString &nomeConn, const QString &sql, const QStringList &colonne);
