// The kinds of code the lookup library knows, by lookup id: the table that holds them, the
// column(s) of the code and the column of the description. An account's code is its group,
// ledger and account written one after the other (two, two and the rest).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct TabellaAiuto {
    QString id;           // "Magazzino", "FattDocumento", ...
    QString tabella;      // "Magazzini", ...
    QStringList chiavi;   // the code's columns, in order
    std::vector<int> lunghezze;  // characters of each code column but the last (composite codes)
    QString descrizione;  // the description column

    // The code split into the values of its columns (one value for a plain code).
    QStringList dividiCodice(const QString &codice) const;
};

// The table of a lookup id (compared without regard to case); nullptr for an unknown id.
const TabellaAiuto *tabellaAiuto(const QString &id);
const std::vector<TabellaAiuto> &tabelleAiuto();
