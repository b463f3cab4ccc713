// A hand-picked counter sale of "mario" in sizes (scelta_taglie.h), stopped at each of its
// writes; before recovering, mario picks order 3 instead. A line whose staged movement line the
// sale wrote ("B") is ended from what the sale did: completed with the sizes it staged, the
// others given back, or, none staged, its staged line removed and the line given back, with the
// recovery's message naming it. Never a line left taken, never a movement line without its
// sizes, never more sold than ordered, and the committed quantities are what the recompute gives.
#include "maintenance/ricalc_ordinato.h"
#include "scelta_taglie.h"
#include "startup/avanz_elab.h"

namespace scelta_sostituita_corrisp {

void Lancia(bool manuale)
{
    run_completo::Lancia("", manuale, true);
    goRsLock.reset();
}

// The company with sizes, its commitments by size as the recompute gives them.
void Azienda(const QString &conn)
{
    run_completo::AziendaSu(conn, true, [] {
        AvanzElab avanz;
        if (const long esito = RicalcoloOrdinato(gemelloRicalcolo(false), 2024, QString()).Esegui(avanz); esito != 0)
            throw VbError(esito, QStringLiteral("impegni non ricalcolati"));
    });
    scelta_taglie::AlBanco(conn, "OV");
}

class SceltaSostituitaCorrisp : public scelta_taglie::BaseTaglieCorrisp {};

TEST_P(SceltaSostituitaCorrisp, ACounterSaleInSizesWhosePicksWereReplacedBeforeItsRecoveryLeavesNoLineTaken)
{
    provaOgniScrittura([this] {
        return scelta_taglie::Operazione("corrispettivo in taglie scelte, scelta sostituita", FamigliaOrdVen(),
                                         Famiglia::Vendite, "Ordine", "O", "4", true, messaggi, Azienda, Lancia,
                                         scelta_taglie::kNuove, scelta_taglie::kMovimenti);
    });
}

// The new pick run before the recovery as well, at every write of the interrupted sale: refused
// with nothing written, or gone ahead; never neither.
TEST_P(SceltaSostituitaCorrisp, ARunOfOtherPicksBeforeTheRecoveryIsRefusedOrGoesAheadAtEveryWrite)
{
    provaOgniScritturaAncheUscendo([this] {
        return scelta_taglie::Operazione("corrispettivo in taglie scelte, nuove scelte lanciate prima del ripristino",
                                         FamigliaOrdVen(), Famiglia::Vendite, "Ordine", "O", "4", true, messaggi, Azienda,
                                         Lancia, scelta_taglie::kNuove, scelta_taglie::kMovimenti, [] { Lancia(true); });
    });
}

ORV_SU_OGNI_MOTORE(SceltaSostituitaCorrisp);

}  // namespace scelta_sostituita_corrisp
