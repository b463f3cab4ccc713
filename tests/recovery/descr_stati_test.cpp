// The stage texts each window shows for a lock's stage code.
#include <gtest/gtest.h>

#include "recovery/descr_stati.h"

namespace {

// Checks the text shown for a lock's stage in two steps. A table of cases first pins the exact
// wording each stage function returns, every case passing through one helper that picks the
// function by name. The second test then compares the functions that choose by window, lock kind
// and program code with those stage functions, so wording is written out only in the table. Both
// steps call pure lookups on literals, with no database or window opened.
struct Caso {
    // Must match a name tested in chiama; a name it does not test is run as a movement case.
    const char *funzione;
    // Reaches the called function only for EvaVen and OrdVen; in the other cases it shows up just
    // in the failure message.
    Famiglia famiglia;
    const char *codice;
    // Compared character by character, so double and trailing blanks count. An empty text means
    // the code has no description there.
    const char *testo;
};

// Turns a table row into a call, so that functions with and without a window family can share one
// table.
QString chiama(const Caso &c)
{
    const QString s = QString::fromUtf8(c.codice);
    const QString f = QString::fromLatin1(c.funzione);
    if (f == QLatin1String("EvaVen"))
        return DescrStatoEvaVen(c.famiglia, s);
    if (f == QLatin1String("OrdVen"))
        return DescrStatoOrdVen(c.famiglia, s);
    if (f == QLatin1String("PreVen"))
        return DescrStatoPreVen(s);
    if (f == QLatin1String("Ord"))
        return DescrStatoOrd(s);
    if (f == QLatin1String("Fatt"))
        return DescrStatoFatt(s);
    if (f == QLatin1String("Ddt"))
        return DescrStatoDdt(s);
    // Movement texts are the fallback, so a further function needs its own branch above this line.
    return DescrStatoMov(s);
}

TEST(DescrStati, EachWindowNamesTheStagesOfEachKindOfLock)
{
    const Famiglia V = Famiglia::Vendite, P = Famiglia::Preventivi, A = Famiglia::Acquisti;
    // The same code can differ by window: OrdVen with "V" gives a text for sales and an empty one
    // for purchases. Codes are matched whole, so " 7" with its leading blank yields nothing.
    const Caso casi[] = {
        {"EvaVen", V, "0", "Evasione ord.: Lock iniziale della testata dell' ordine"},
        {"EvaVen", V, "4", "Evasione ord.: Righe dell'ordine in evasione"},
        {"EvaVen", V, "5", "Eavs. solo a saldo non aggiornati"},
        {"EvaVen", V, "6", "Eavs. solo a saldo aggiornata"},
        {"EvaVen", P, "0", "Evasione prev.: Lock iniziale della testata del preventivo"},
        {"EvaVen", P, "1", "Evasione prev.: Inizio stampa"},
        {"EvaVen", P, "5", "Evas. solo a saldo non aggiornati"},
        {"EvaVen", A, "1", "Evasione ord.: Inizio stampa"},
        {"EvaVen", A, "6", "Evas. solo a saldo aggiornata"},
        {"EvaVen", V, "2", ""},
        {"OrdVen", V, "0", "Lock iniziale della testata dell'ordine"},
        {"OrdVen", V, "5", "Lock iniziale della testata dell'ordine"},
        {"OrdVen", A, "0", "Lock  iniziale della testata del DDT"},
        {"OrdVen", A, "5", "Lock  iniziale della testata dell'ordine"},
        {"OrdVen", V, "u", "Creazione testata per duplicazione"},
        {"OrdVen", V, "3", "Inizio dell'aggiornamento dei dettagli "},
        {"OrdVen", V, "4", "Tolgo il flag di stampato nella testata del Ddt."},
        {"OrdVen", V, "V", "Cambio testata: Dettagli in Aggiornamento"},
        {"OrdVen", V, "P", "Gestione dettagli durante duplicazione"},
        {"OrdVen", A, "U", ""},
        {"OrdVen", A, "V", ""},
        {"OrdVen", A, "P", ""},
        {"OrdVen", A, "4", "Tolgo il flag di stampato nella testata del Ddt."},
        {"OrdVen", V, "B", "Cancellazione dei dettagli prima di aggiornare con quelli nel file di appoggio"},
        {"OrdVen", V, " 7", ""},
        {"OrdVen", V, "", ""},
        {"PreVen", P, "0", "Lock iniziale della testata del preventivo"},
        {"PreVen", P, "4", "Tolgo il flag di stampato nella testata del preventivo."},
        {"PreVen", P, "P", "Gestione dettagli durante duplicazione"},
        {"PreVen", P, "V", ""},
        {"PreVen", P, "a", "Gestione dettagli dopo Cambio testata per Ricalcolo Prezzi"},
        // A header change whose undo stopped: every window's dispatch handles the stage, so
        // every window names it.
        {"OrdVen", V, "I", "Cambio testata: Dettagli in disaggiornamento"},
        {"PreVen", P, "I", "Cambio testata: Dettagli in disaggiornamento"},
        {"OrdVen", A, "I", "Cambio testata: Dettagli in disaggiornamento"},
        {"Ord", P, "N", "Inizio Creazione acquisti"},
        {"Ord", P, "2", "Calcolo del piede della ordine"},
        {"Fatt", V, "1", "Fine creazione testata fattura inizio creazione dett."},
        {"Ddt", V, "2", "Calcolo del piede della DDT"},
        {"Ddt", V, "3", ""},
        {"Mov", V, "c", "Creazione Dettagli Movimento collegato di trasformazione"},
        {"Mov", A, "B", "Cancellazione dei dettagli prima di aggiornare con quelli nel file di appoggio"},
        {"Mov", V, "0", "Creazione file d'appoggio"},
        {"Mov", V, "D", ""},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row; the
    // streamed function, family and code tell which one it was.
    for (const Caso &c : casi)
        EXPECT_EQ(chiama(c), QString::fromUtf8(c.testo))
            << c.funzione << " famiglia " << int(c.famiglia) << " codice '" << c.codice << "'";
}

// The expected side calls the stage function itself, so a reworded text only needs changing in the
// table above, while a wrong choice of function fails here.
TEST(DescrStati, ARowShowsItsLockAndItsChildByTheWindowsRules)
{
    // Main lock: the run's code gives the run's texts, any other the editing texts; in the
    // purchase window a movement lock listed on its own shows the movement texts.
    EXPECT_EQ(DescrStatoLock(Famiglia::Vendite, "O", "3", "0"), DescrStatoEvaVen(Famiglia::Vendite, "0"));
    // Same window, kind and stage as the line before; only the third argument changes from "3" to
    // "O", which drops the "Evasione ord.:" wording.
    EXPECT_EQ(DescrStatoLock(Famiglia::Vendite, "O", "O", "0"), DescrStatoOrdVen(Famiglia::Vendite, "0"));
    EXPECT_EQ(DescrStatoLock(Famiglia::Preventivi, "P", "5", "5"), DescrStatoEvaVen(Famiglia::Preventivi, "5"));
    EXPECT_EQ(DescrStatoLock(Famiglia::Preventivi, "P", "p", "4"), DescrStatoPreVen("4"));
    // Kind "M" wins over the run's code "6"; with kind "A" the same code gives the run's texts.
    EXPECT_EQ(DescrStatoLock(Famiglia::Acquisti, "M", "6", "3"), DescrStatoMov("3"));
    EXPECT_EQ(DescrStatoLock(Famiglia::Acquisti, "A", "6", "0"), DescrStatoEvaVen(Famiglia::Acquisti, "0"));
    // Child: by its kind; the sales window has no text for a child order, the purchase window
    // reads every child as a movement.
    EXPECT_EQ(DescrStatoFiglio(Famiglia::Vendite, "O", "0"), QString());
    // Stage "N" makes the match telling: it must come out as "Inizio Creazione acquisti".
    EXPECT_EQ(DescrStatoFiglio(Famiglia::Preventivi, "O", "N"), DescrStatoOrd("N"));
    EXPECT_EQ(DescrStatoFiglio(Famiglia::Vendite, "f", "0"), DescrStatoFatt("0"));
    // Even a kind "D" child gets the movement text here, "Creazione file d'appoggio" for stage
    // "0".
    EXPECT_EQ(DescrStatoFiglio(Famiglia::Acquisti, "D", "0"), DescrStatoMov("0"));
    // As a child, kind "A" has no text in the quotes window; the same kind and stage listed alone
    // does.
    EXPECT_EQ(DescrStatoFiglio(Famiglia::Preventivi, "A", "0"), QString());
    // A purchase order a quote run was creating, listed on its own.
    EXPECT_EQ(DescrStatoSolitario(Famiglia::Preventivi, "A", "0"), DescrStatoOrd("0"));
}

}  // namespace
