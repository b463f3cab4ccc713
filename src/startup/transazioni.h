// Transactions of the program's work units and the small schema checks used around them.
// IniziaTrans / ConfermaTrans / AnnullaTrans delegate the transaction to a private instance of
// the utility library and, on an SQL server connection, switch the isolation level: reads
// uncommitted while the transaction is open, committed again after it ends.
#pragma once

#include <QString>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/variant.h"

// Parameters: workspace (Integer 0 when not given), option handed to the utility library, the
// connection object used when the fourth is False, True to use the program's DbConn, and the
// connection name (empty: gsNomeConn). The result is always Empty. A failure of the
// transaction itself reaches the caller; the isolation statements never fail.
Variant IniziaTrans(const Variant &workspace = Variant::missing(), const Variant &opzione = Variant(true),
                    scDbConn *connessione = nullptr, bool usaDbConn = true, const QString &nomeConn = {});
Variant ConfermaTrans(const Variant &workspace = Variant::missing(), const Variant &opzione = Variant(true),
                      scDbConn *connessione = nullptr, bool usaDbConn = true, const QString &nomeConn = {});
Variant AnnullaTrans(const Variant &workspace = Variant::missing(), const Variant &opzione = Variant(true),
                     scDbConn *connessione = nullptr, bool usaDbConn = true, const QString &nomeConn = {});

// How many transactions are open on the connection (empty name: gsNomeConn), the outer one
// and the savepoints in it; 0 when it cannot be read (no connection: nothing is open).
int LivelloTrans(const QString &nomeConn = {});

// Writes a date into a field of the row being added or edited; the no-date value "01/01/100"
// is written as an empty text, which leaves the field without a value.
void ImpostaCampoData(scDbRs &rs, const QString &chiave, const QString &campo, const Variant &data);

// Whether the table has the field / the table exists; any failure (no table, no connection)
// gives False. An empty connection name means gsNomeConn.
Variant EsisteCampo(const QString &tabella, const QString &campo, const QString &nomeConn = {});
Variant EsisteTabella(const QString &tabella, const QString &nomeConn = {});
