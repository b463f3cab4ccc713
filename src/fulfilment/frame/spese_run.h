// The charges of a fulfilled order carried into its document: the charges the run's user
// selected, in row order, each by its charge code's TipoEvasione: 1 once per document, 2 as a
// row of its own, 3 once with the amounts of later ones added to it; other codes are not
// carried. Each charge is carried in a transaction of its own that also marks its selection
// row as carried and keeps a mark among the run's saved parameters, so a step that runs again
// never carries a charge twice, not even after the user picked the order's charges anew.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class scDbRs;
struct FamigliaOrdini;

struct SpeseDaEvadere {
    QString utente;               // the run's user, whose selection is read
    int16_t annoOrd = 0;
    int32_t numOrd = 0;
    QString tabDocSpese;          // the document's charge table
    int16_t annoDoc = 0;
    int32_t numDoc = 0;
    // False: every charge is added as a row of its own, whatever its code's TipoEvasione.
    bool perTipoEvasione = true;
};

// Carries the charges; the loop ends early when pbEsci is set. psPasso follows the steps.
// Errors reach the caller (the charge under way is rolled back).
void EvadiSpeseRun(scDbRs &prs, const FamigliaOrdini &famiglia, const SpeseDaEvadere &s, const bool &pbEsci,
                   QString &psPasso);

// The key, among the run's saved parameters, of the mark that the run carried an order's charge
// row: kept until the run is over, so that a recovery never carries it again, whatever the
// user's picks then are.
QString IdCampoSpesaPortata(int16_t piAnnoOrd, int32_t plNumOrd, int32_t plRiga);

// The highest Riga of the document's charge rows, 0 when it has none.
int32_t CercaUltRigaSpeseRun(scDbRs &prs, const QString &psTabSpese, int16_t piAnno, int32_t plNumRif,
                             QString &psPasso);

// The bank and stamp charge rows of a new document, from its header (customer, payment,
// currency, VAT) read at key psDocTes; each failure goes to errore(number, text) and the
// other is still tried.
void SpeseAutomaticheRun(scDbRs &prs, const QString &psDocTes, const QString &psTabSpese, int16_t piAnno,
                         int32_t plNumDoc, const QString &psSegno,
                         const std::function<void(long, const QString &)> &errore);
