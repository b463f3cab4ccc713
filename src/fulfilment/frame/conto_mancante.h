// An order whose customer or supplier account is not in the chart of accounts: its documents,
// movements and receipts would carry an account that no ledger, due date or statement finds,
// with the header fields read from it left empty. A fulfilment refuses such an order whole
// before anything of it is written, lists it among the run's errors and leaves it as it was.
#pragma once

#include <QString>

class scDbRs;
struct FamigliaOrdini;

// The run's error for the order at the current row of `psRsTes` (the family's header columns:
// Anno, NumRif and the account's Gruppo, Mastro and Conto followed by `psSuffisso`, "Cli" or
// "For"), empty when the account is in `PianoConti` or the order names none (all three parts
// blank: a counter sale then uses its own customer). `psDocumento` names the order's kind
// ("Ordine", "Preventivo", "Acquisti"), `psRuolo` the account's ("cliente", "fornitore"),
// `psEsito` what is left undone.
QString ErroreContoMancante(scDbRs &prs, const QString &psRsTes, const FamigliaOrdini &f, const QString &psSuffisso,
                            const QString &psDocumento, const QString &psRuolo, const QString &psEsito);
