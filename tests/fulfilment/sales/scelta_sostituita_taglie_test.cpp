// A hand-picked sales run of "mario" in sizes (scelta_taglie.h), stopped at each of its writes;
// before recovering, mario picks order 3 instead. A line whose document line the run wrote ("B")
// is ended from what the run did: completed with the sizes it delivered, the others given back,
// or, none delivered, its document line removed and the line given back, with the recovery's
// message naming it. Never a document line without its sizes, never more delivered than
// ordered, and the committed quantities are what the recompute gives.
#include "scelta_taglie.h"

namespace scelta_sostituita_taglie {

void Lancia(bool manuale)
{
    run_completo::Lancia("BV", manuale);
    goRsLock.reset();
}

class SceltaSostituitaTaglie : public scelta_taglie::BaseTaglie {};

TEST_P(SceltaSostituitaTaglie, APickInSizesReplacedBeforeItsRecoveryInterruptedAtEveryWriteNeverDeliversMoreThanOrdered)
{
    provaOgniScrittura([this] {
        return scelta_taglie::Operazione(
            "consegna in taglie scelte, scelta sostituita", FamigliaOrdVen(), Famiglia::Vendite, "Ordine", "O", "4", true, messaggi,
            [](const QString &conn) { run_completo::AziendaSu(conn, true); }, Lancia);
    });
}

// The user picks again one size of the line the run was delivering (42, for 1) and leaves out the
// one it may have delivered already (41; a size delivered whole is closed, and no new pick names
// it): the note's line holds every size the run delivered, and the order line counts them all.
TEST_P(SceltaSostituitaTaglie, ALineInSizesPickedAgainInPartBeforeItsRecoveryKeepsEverySizeItDelivered)
{
    provaOgniScrittura([this] {
        return scelta_taglie::Operazione(
            "consegna in taglie scelte, riga scelta di nuovo in parte", FamigliaOrdVen(), Famiglia::Vendite, "Ordine", "O",
            "4", true, messaggi, [](const QString &conn) { run_completo::AziendaSu(conn, true); }, Lancia,
            {{1, "42", "", 1}, {3, "S", "U", 1}});
    });
}

// The new pick run before the recovery as well, at every write of the interrupted run: refused
// with nothing written, or gone ahead; never neither.
TEST_P(SceltaSostituitaTaglie, ARunOfOtherPicksBeforeTheRecoveryIsRefusedOrGoesAheadAtEveryWrite)
{
    provaOgniScritturaAncheUscendo([this] {
        return scelta_taglie::Operazione(
            "consegna in taglie scelte, nuove scelte lanciate prima del ripristino", FamigliaOrdVen(), Famiglia::Vendite,
            "Ordine", "O", "4", true, messaggi, [](const QString &conn) { run_completo::AziendaSu(conn, true); }, Lancia,
            scelta_taglie::kNuove, scelta_taglie::kNote, [] { Lancia(true); });
    });
}

// The same when the user's new pick is run for another year's documents: the interrupted run's
// journal and saved parameters are of its own year, and are kept for its recovery all the same.
TEST_P(SceltaSostituitaTaglie, ARunOfAnotherYearBeforeTheRecoveryIsRefusedOrGoesAheadAtEveryWrite)
{
    provaOgniScritturaAncheUscendo([this] {
        return scelta_taglie::Operazione(
            "consegna in taglie scelte, nuove scelte di un altro anno lanciate prima del ripristino", FamigliaOrdVen(),
            Famiglia::Vendite, "Ordine", "O", "4", true, messaggi,
            [](const QString &conn) { run_completo::AziendaSu(conn, true); }, Lancia, scelta_taglie::kNuove,
            scelta_taglie::kNote, [] {
                run_completo::Lancia("BV", true, false, 2025);
                goRsLock.reset();
            });
    });
}

ORV_SU_OGNI_MOTORE(SceltaSostituitaTaglie);

}  // namespace scelta_sostituita_taglie
