// Deletion of orders and quotes by ranges: the three families with their tables and lock kind,
// the filter on the headers built from the user's ranges, the checks for rows left without
// their parent row (with the printed list of them) and the deletion itself, which removes the
// size levels, lines, charges and headers of the chosen orders as one unit.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class scDbRs;

// One family of documents and what its deletion needs to know.
struct FamigliaOrdini {
    QString testata;       // header table
    QString dettaglio;     // lines
    QString livelli;       // size levels of the lines
    QString spese;         // charges
    QString tipoLock;      // LockGest.Tipo of its runs
    QString testoTipo;     // "degli ordini di acquisto", used in questions and titles
    QString primaRigaLock; // first line of the refusal while locks of the kind exist
};

// 0 purchase orders, 1 sales orders, 2 quotes: the order of the window's option buttons.
const FamigliaOrdini &famigliaOrdini(int indice);

// The ranges the user chose. A range field counts when its text, trimmed, is not empty.
struct RangeCancellazione {
    int16_t annoDa = 0;
    int16_t annoA = 0;
    QString dataRifDa, dataRifA;  // insertion date
    QString numRifDa, numRifA;    // insertion number
    QString dataDocDa, dataDocA;  // document date
    QString numDocDa, numDocA;    // document number
    bool soloEvasi = true;        // only fulfilled orders (Stato "E")
};

// " Where <header>.Anno >= ... and ..." on the header's columns; every value is an SQL literal
// made by the utility library (a value that is not of its kind raises 13).
QString FiltroCancellazione(const FamigliaOrdini &f, const RangeCancellazione &r);

// The three checks for rows without their parent, in the order they run.
enum class ControlloOrfani { DettagliSenzaTestata = 0, SpeseSenzaTestata = 1, LivelliSenzaDettaglio = 2 };
QString SqlOrfani(const FamigliaOrdini &f, ControlloOrfani c);
// The question asked when a check finds rows.
QString DomandaOrfani(ControlloOrfani c);

// Prints the rows of an orphan check, from the current row to the end of the recordset, on the
// system printer: title and headings on every page, one line per row.
void StampaOrfani(const FamigliaOrdini &f, ControlloOrfani c, scDbRs &rs, const QString &chiave);

// The first year from annoDa to annoA in which LockGest holds a lock of the family's kind (a run
// of that family under way), or 0 when there is none.
int16_t AnnoConLock(const FamigliaOrdini &f, int16_t annoDa, int16_t annoA);

// Deletes the size levels, lines, charges and headers of every order whose header passes the
// filter, in that order, inside one transaction: a failure leaves every row as it was. The
// locks of the family's kind in the years are looked for inside that transaction, with other
// users kept from taking one until it ends, so that no order whose run starts meanwhile is
// deleted under it: False, and nothing deleted, when there is one.
bool CancellaOrdini(const FamigliaOrdini &f, const QString &filtro, int16_t annoDa, int16_t annoA);
