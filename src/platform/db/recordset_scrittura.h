// What a recordset keeps for writing back: the tables behind its columns and the statements
// built for each set of written columns. Shared by the recordset's own files only.
#pragma once

#include <QByteArray>
#include <QHash>

#include "platform/db/recordset.h"

struct Recordset::Scrittura {
    struct Tabella {
        std::shared_ptr<const InfoTabella> info;
        std::vector<const InfoCampo *> campi;      // the table's columns the recordset carries
        std::vector<std::vector<int>> colonne;     // for each, the recordset columns that show it
        std::vector<int> chiave;                   // positions in campi of the primary key, in order
        bool chiaveCompleta = false;
        int origine = -1;  // the table's place in the FROM clause, when the query tells it
    };
    struct Piano {
        std::shared_ptr<Istruzione> ist;
        std::vector<int> parametri;  // positions in campi bound in order (edit: new values first)
        std::vector<int> letti;      // positions whose value is bound from the row as read
        std::vector<int> ritorno;    // positions the engine returns for a new row
    };
    std::vector<Tabella> tabelle;
    std::vector<int> tabellaDi;     // per recordset column: table index, -1 for an expression
    std::vector<int> posizioneDi;   // per recordset column: position in the table's campi
    std::vector<TipoCampo> tipoDi;
    Riga predefiniti;
    QHash<QByteArray, Piano> piani;
};

