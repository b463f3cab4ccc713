// The extra columns of order records: the "CampiAgg:" line names, per record type, columns of
// the order tables and the type of their values; each record of that type then carries one
// field per named column after its fixed fields, in the order of the line.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "orderload/tracciato_ordini.h"
#include "platform/db/dbrs.h"
#include "platform/variant.h"

// Whether a declared column is written. Any but Scritta: its field is still taken off the
// record, so that the fields after it reach their own columns, and is then dropped; the file
// run refuses a file whose lists hold a Fissa, Chiave or Ripetuta column (only a column the
// table lacks is passed over without a word).
enum class StatoColonnaAgg {
    Scritta,
    Assente,   // not a column of the table
    Fissa,     // the record's writer sets it itself
    Chiave,    // part of the table's primary key
    Ripetuta,  // named before on the same line for the same record type
};

struct ColonnaAgg {
    QString nome;        // the column as the table names it (as the line names it when absent)
    int16_t tipo = 8;    // 2 Integer, 3 Long, 4 Single, 5 Double, 6 Currency, 7 date, other: text
    StatoColonnaAgg stato = StatoColonnaAgg::Scritta;
    bool scrivi() const { return stato == StatoColonnaAgg::Scritta; }
};

struct CampiAggOrd {
    std::vector<ColonnaAgg> testata, dettaglio, spesa, livello;

    void azzera();
    const std::vector<ColonnaAgg> &lista(TipoRecordOrd tipo) const;
    std::vector<ColonnaAgg> &lista(TipoRecordOrd tipo);
};

// Replaces the four lists from a "CampiAgg:" line: after the first piece, pairs of a column
// piece ("T:", "D:", "S:" or "L:", any case, then the column) and a type piece. A pair with
// another prefix is ignored. A pair whose column the table lacks, that its record writes
// itself, that is part of the table's key or that is already listed keeps its place and is
// never written (its state says why). A last pair without its type piece raises 9.
// `nomeConn` empty: the company connection.
void NomiCamiAggOrd(const QString &psTipoContenuto, CampiAggOrd &liste, const QString &nomeConn = {});

// The next extra field of the line converted by the type code and made an SQL literal; "Null"
// when the field is empty. Extra fields get no decimal-mark rule.
QString ConvSql(QString &psRiga, int16_t piTipo);
// The next extra field converted by the type code and set on column `psCampo` of the row being
// added under `psRidMov`; an empty field sets nothing.
void ConvValore(scDbRs &rs, const QString &psRidMov, const QString &psCampo, QString &psRiga, int16_t piTipo);

// What the writers of detail, charge and level rows add to their INSERT: ", column" and
// ", literal" for each writable entry of the list, in list order, each entry's field cut off
// the line (fields of unwritable entries are cut and dropped).
struct ColonneAggSql {
    QString colonne;
    QString valori;
};
ColonneAggSql ColonneAggInsert(const std::vector<ColonnaAgg> &lista, QString &psRiga);
// The same for the header row built through a recordset: ConvValore for each writable entry.
void ImpostaColonneAgg(scDbRs &rs, const QString &psRidMov, const std::vector<ColonnaAgg> &lista, QString &psRiga);
