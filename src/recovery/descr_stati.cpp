/*
 * Turns the short stage codes kept for an interrupted operation into the Italian text that names
 * the stage. A code has no meaning by itself: the same character stands for different stages in
 * different tables, so the family and the kind of record or operation must select the table first.
 * DescrStatoLock, DescrStatoFiglio and DescrStatoSolitario make that choice and pass the code on
 * to the function holding the table, which looks it up through one common search. Nothing is
 * stored between calls, and a code without an entry comes back as an empty string.
 */
#include "recovery/descr_stati.h"

#include <initializer_list>

#include "platform/variant.h"

namespace {

// Both pointers refer to string literals, so an entry owns nothing and copying it is cheap.
struct Voce {
    const char *codice;
    const char *testo;
};

// The table exists only for the duration of the call; the result is a QString with its own copy of
// the text, so it may outlive the table.
QString cerca(std::initializer_list<Voce> tabella, const QString &stato)
{
    // The scan stops at the first match, so if a code were entered twice in one table the later
    // entry would never be reached.
    for (const Voce &v : tabella)
        if (testoUguale(stato, QString::fromUtf8(v.codice)))
            return QString::fromUtf8(v.testo);
    // The empty result is also a signal: the document window functions test it to decide whether
    // to go on to the shared table. An entry with an empty text would therefore count as not
    // found.
    return {};
}

// The editing texts shared by the sales, quote and purchase windows.
QString statoDocumentoComune(const QString &stato)
{
    return cerca({{"1", "Inizio della stampa del documento"},
                  {"2", "Inizio della creazione dei dettagli di Appoggio"},
                  {"3", "Inizio dell'aggiornamento dei dettagli "},
                  {"7", "Gestione dettagli"},
                  {"D", "Dettagli doc. prov. in Disaggiornamento"},
                  {"8", "Dettagli in Aggiornamento"},
                  {"C", "Movimenti collegati in Aggiornamento"},
                  {"S", "Inizio gestione spese"},
                  // A header change whose undo of the postings stopped: every window's dispatch
                  // handles it, so every window says what it is.
                  {"I", "Cambio testata: Dettagli in disaggiornamento"},
                  {"6", "Disaggiornamento per Cancellazione Testata Doc."},
                  {"9", "Cambio testata per Ricalcolo Prezzi: copio dati in file appoggio"},
                  {"A", "Gestione dettagli dopo Cambio testata per Ricalcolo Prezzi"},
                  {"B", "Cancellazione dei dettagli prima di aggiornare con quelli nel file di appoggio"}},
                 stato);
}

}  // namespace

QString DescrStatoEvaVen(Famiglia f, const QString &lsStato)
{
    // Each family's table is final here: an unlisted code gives an empty string and does not fall
    // back to the shared editing texts. Code "4", for instance, has a text only in the last table,
    // used for families other than quotes and purchases.
    if (f == Famiglia::Preventivi)
        return cerca({{"0", "Evasione prev.: Lock iniziale della testata del preventivo"},
                      {"1", "Evasione prev.: Inizio stampa"},
                      {"5", "Evas. solo a saldo non aggiornati"},
                      {"6", "Evas. solo a saldo aggiornata"}},
                     lsStato);
    if (f == Famiglia::Acquisti)
        return cerca({{"0", "Evasione ord.: Lock iniziale della testata dell' ordine"},
                      {"1", "Evasione ord.: Inizio stampa"},
                      {"5", "Evas. solo a saldo non aggiornati"},
                      {"6", "Evas. solo a saldo aggiornata"}},
                     lsStato);
    return cerca({{"0", "Evasione ord.: Lock iniziale della testata dell' ordine"},
                  {"1", "Evasione ord.: Inizio stampa"},
                  {"4", "Evasione ord.: Righe dell'ordine in evasione"},
                  {"5", "Eavs. solo a saldo non aggiornati"},
                  {"6", "Eavs. solo a saldo aggiornata"}},
                 lsStato);
}

// The window's own table is searched before the shared one, so an entry added here hides a shared
// entry with the same code.
QString DescrStatoOrdVen(Famiglia f, const QString &lsStato)
{
    if (f == Famiglia::Acquisti) {
        const QString t = cerca({{"0", "Lock  iniziale della testata del DDT"},
                                 {"5", "Lock  iniziale della testata dell'ordine"},
                                 {"4", "Tolgo il flag di stampato nella testata del Ddt."}},
                                lsStato);
        // For a purchase, "5" is answered by the table above, while "7" is missing there and
        // becomes "Gestione dettagli" from the shared table. "U", "V" and "P" are in neither, so
        // they give an empty string.
        return t.isEmpty() ? statoDocumentoComune(lsStato) : t;
    }
    const QString t = cerca({{"0", "Lock iniziale della testata dell'ordine"},
                             {"5", "Lock iniziale della testata dell'ordine"},
                             {"4", "Tolgo il flag di stampato nella testata del Ddt."},
                             {"U", "Creazione testata per duplicazione"},
                             {"V", "Cambio testata: Dettagli in Aggiornamento"},
                             {"P", "Gestione dettagli durante duplicazione"}},
                            lsStato);
    return t.isEmpty() ? statoDocumentoComune(lsStato) : t;
}

QString DescrStatoPreVen(const QString &lsStato)
{
    const QString t = cerca({{"0", "Lock iniziale della testata del preventivo"},
                             {"5", "Lock iniziale della testata del preventivo"},
                             {"4", "Tolgo il flag di stampato nella testata del preventivo."},
                             {"U", "Creazione testata per duplicazione"},
                             {"P", "Gestione dettagli durante duplicazione"}},
                            lsStato);
    return t.isEmpty() ? statoDocumentoComune(lsStato) : t;
}

QString DescrStatoOrd(const QString &lsStato)
{
    return cerca({{"0", "Inizio creazione testata ordine"},
                  {"1", "Fine creazione testata Ordine inizio creazione dett."},
                  {"2", "Calcolo del piede della ordine"},
                  {"N", "Inizio Creazione acquisti"}},
                 lsStato);
}

QString DescrStatoFatt(const QString &lsStato)
{
    return cerca({{"0", "Inizio creazione testata fattura"},
                  {"1", "Fine creazione testata fattura inizio creazione dett."},
                  {"2", "Calcolo del piede della fattura"}},
                 lsStato);
}

QString DescrStatoDdt(const QString &lsStato)
{
    return cerca({{"0", "Inizio creazione testata DDT"},
                  {"1", "Fine creazione testata DDT inizio creazione dett."},
                  {"2", "Calcolo del piede della DDT"}},
                 lsStato);
}

// These codes are numbered independently of the document windows: "2" here is the undoing of the
// lines, which the shared table lists under "D", while its own "2" is the start of the staged
// lines.
QString DescrStatoMov(const QString &lsStato)
{
    return cerca({{"0", "Creazione file d'appoggio"},
                  {"1", "Gestione dettagli"},
                  {"2", "Dettagli in Disaggiornamento"},
                  {"3", "Dettagli in Aggiornamento"},
                  {"4", "Cambio testata: Dettagli in disaggiornamento"},
                  {"5", "Cambio testata generico: Dettagli in Aggiornamento"},
                  {"6", "Disaggiornamento per Cancellazione Testata movimenti"},
                  {"7", "Creazione Testata Movimento collegato di trasformazione"},
                  {"C", "Creazione Dettagli Movimento collegato di trasformazione"},
                  {"8", "Cambio testata per Ricalcolo Prezzi: Dettagli in disaggiornamento"},
                  {"9", "Cambio testata per Ricalcolo Prezzi: copio dati in file appoggio"},
                  {"A", "Gestione dettagli dopo Cambio testata per Ricalcolo Prezzi"},
                  {"B", "Cancellazione dei dettagli prima di aggiornare con quelli nel file di appoggio"}},
                 lsStato);
}

QString DescrStatoLock(Famiglia f, const QString &tipo, const QString &gestione, const QString &stato)
{
    const ConfigRipristino &c = configRipristino(f);
    // Tested before the operation, so a purchase lock of type "M" is read from the movement table
    // even when its operation is the fulfilment one.
    if (f == Famiglia::Acquisti && testoUguale(tipo, QStringLiteral("M")))
        return DescrStatoMov(stato);
    // The value that marks a fulfilment comes from the family's recovery configuration; any other
    // operation is described as document editing.
    if (testoUguale(gestione, c.gestEva))
        return DescrStatoEvaVen(f, stato);
    return f == Famiglia::Preventivi ? DescrStatoPreVen(stato) : DescrStatoOrdVen(f, stato);
}

// The type is compared only for families other than purchases, and "O" counts only under quotes;
// the same "O" under a sales family reaches the end and gives an empty string.
QString DescrStatoFiglio(Famiglia f, const QString &tipoFiglio, const QString &stato)
{
    if (f == Famiglia::Acquisti)
        return DescrStatoMov(stato);
    if (f == Famiglia::Preventivi && testoUguale(tipoFiglio, QStringLiteral("O")))
        return DescrStatoOrd(stato);
    if (testoUguale(tipoFiglio, QStringLiteral("F")))
        return DescrStatoFatt(stato);
    if (testoUguale(tipoFiglio, QStringLiteral("D")))
        return DescrStatoDdt(stato);
    if (testoUguale(tipoFiglio, QStringLiteral("M")))
        return DescrStatoMov(stato);
    return {};
}

QString DescrStatoSolitario(Famiglia f, const QString &tipo, const QString &stato)
{
    // The purchase orders a quote run creates go through the same header, lines and footer
    // stages as the sales orders it creates.
    if (f == Famiglia::Preventivi && testoUguale(tipo, QStringLiteral("A")))
        return DescrStatoOrd(stato);
    // Type "A" outside quotes also arrives here: purchases read it from the movement table, other
    // families get an empty string.
    return DescrStatoFiglio(f, tipo, stato);
}
