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
// The same for a query whose "?" take the texts of `valori` in order, bound.
RigaLetta PrimaRiga(const QString &nomeConn, const QString &sql, const QStringList &valori,
                    const QStringList &colonne);

class scDbRs;
// Opens a read-only recordset under a new key of `rs` on a query whose "?" take the texts of
// `valori` in order; answers the key.
QString ApriLettura(scDbRs &rs, const QString &nomeConn, const QString &sql, const QStringList &valori);

// The user's settings of order loading, read when the loading window opens.
struct ImpostazioniCarOrd {
    QString TabTrascod;                           // translated tables, framed by ";" (empty: all)
    QString OrdRIc = QStringLiteral("A");         // "I": table rows inserted first, else updated first
    QString GruppoDef = QStringLiteral("03");     // group of a new customer account
    QStringList MastroDef{QStringLiteral("01")};  // candidate ledgers of a new account, in order
    QString ContoDesSin = QStringLiteral("D");    // "S": account base from the code's left, else right
    QString ContoKeyBase;                         // prefix of generated account numbers
    QString CodIvaDef;                            // VAT code of articles that give none

    // "tutti"/"TabTrascod", "Ordini"/"CarOrdOrdRIc", "CarOrdGruppoDef", "CarOrdMastroDef",
    // "CarOrdContoDesSin", "CarOrdContoKeyBase" and "Articoli"/"CodIvaDef".
    static ImpostazioniCarOrd Leggi();
    // The ledger list of "CarOrdMastroDef": split at ",", a trailing "," not making an empty entry.
    static QStringList DividiMastri(const QString &testo);
};

// The internal code of an external code of a table (TabTrascod.CodInt1), or the code itself,
// trailing blanks included, when there is no row.
Variant CercaCodTrasc(const QString &nomeConn, const QString &tabella, const QString &codice);

// The account of a table-file row of PianoConti given by its external code: -1 it exists (its
// key in the outs), 1 a new account with the key in the outs, -2 no number can be made (after
// the message "Impossibile creare codice nel Pianoconti per ..."). A key base longer than 4
// characters raises 5.
int16_t CercaCliFor(const QString &nomeConn, const ImpostazioniCarOrd &imp, const QString &codiceEsterno,
                    QString &gruppo, QString &mastro, QString &conto);
