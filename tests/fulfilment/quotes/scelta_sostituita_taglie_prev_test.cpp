// A hand-picked quote run of "mario" in sizes (fulfilment/sales/scelta_taglie.h), stopped at each
// of its writes; before recovering, mario picks quote 3 instead. A line whose document line the
// run wrote ("B") is ended from what the run did: completed with the sizes it delivered, the
// others given back, or, none delivered, its document line removed and the line given back, with
// the recovery's message naming it. Never a document line without its sizes, never more
// delivered than quoted. The same for a counter sale of the picks.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/scelta_taglie.h"

namespace scelta_sostituita_taglie_prev {

void Avvia(bool manuale, bool alBanco)
{
    scEvaPrev e;
    e.oiAnno = 2024;
    e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e.osFattDocPre = QStringLiteral("PV");
    e.osTipoDocEva = QStringLiteral("BV");
    e.obEvACorrisp = alBanco;
    e.obEvasManule = manuale;
    e.LanciaEvasionePrev();
    goRsLock.reset();
}
void Lancia(bool manuale) { Avvia(manuale, false); }
void LanciaAlBanco(bool manuale) { Avvia(manuale, true); }

// Quotes 1 to 3 as orders 1 to 3, their sizes included.
void Preventivi(const QString &conn)
{
    run_completo::AziendaSu(conn, true);
    run_completo::Esegui(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES "
                                              "('PV', 'P', 'BV')"));
    for (int numero : {1, 2, 3})
        run_completo_prev::Preventivo(conn, numero, numero, "0001", nullptr);
    run_completo::Esegui(conn, QStringLiteral("INSERT INTO PreVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, "
                                              "Qta, QtaEvasa, ValUnitario, ValTotale, ValEuro) SELECT Anno, NumRif, RigLiv, "
                                              "Livello1, Livello2, UM, FatCon, Qta, 0, ValUnitario, ValTotale, ValEuro FROM "
                                              "OrdVenLiv"));
}

class SceltaSostituitaTagliePrev : public scelta_taglie::BaseTaglie {
protected:
    void SetUp() override
    {
        BaseTaglie::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        gbArrUnitIntermedio = false;
    }
};

TEST_P(SceltaSostituitaTagliePrev, APickInSizesReplacedBeforeItsRecoveryInterruptedAtEveryWriteNeverDeliversMoreThanQuoted)
{
    provaOgniScrittura([this] {
        return scelta_taglie::Operazione("preventivo in taglie scelte, scelta sostituita", FamigliaPrev(),
                                         Famiglia::Preventivi, "Preventivo", "P", "", false, messaggi, Preventivi, Lancia);
    });
}

// The new pick run before the recovery as well, at every write of the interrupted run: refused
// with nothing written, or gone ahead; never neither.
TEST_P(SceltaSostituitaTagliePrev, ARunOfOtherPicksBeforeTheRecoveryIsRefusedOrGoesAheadAtEveryWrite)
{
    provaOgniScritturaAncheUscendo([this] {
        return scelta_taglie::Operazione("preventivo in taglie scelte, nuove scelte lanciate prima del ripristino",
                                         FamigliaPrev(), Famiglia::Preventivi, "Preventivo", "P", "", false, messaggi,
                                         Preventivi, Lancia, scelta_taglie::kNuove, scelta_taglie::kNote, [] { Lancia(true); });
    });
}

ORV_SU_OGNI_MOTORE(SceltaSostituitaTagliePrev);

// The same picks sold over the counter: a line whose staged movement line the sale wrote is
// ended from the sizes it staged, or, none staged, its staged line removed and the line given
// back; no line is left taken by the sale.
class SceltaSostituitaCorrispPrev : public scelta_taglie::BaseTaglieCorrisp {
protected:
    void SetUp() override
    {
        BaseTaglieCorrisp::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        gbArrUnitIntermedio = false;
    }
};

TEST_P(SceltaSostituitaCorrispPrev, ACounterSaleInSizesWhosePicksWereReplacedBeforeItsRecoveryLeavesNoLineTaken)
{
    provaOgniScrittura([this] {
        return scelta_taglie::Operazione(
            "preventivo al banco in taglie scelte, scelta sostituita", FamigliaPrev(), Famiglia::Preventivi,
            "Preventivo", "P", "", false, messaggi,
            [](const QString &conn) {
                Preventivi(conn);
                scelta_taglie::AlBanco(conn, "PV");
            },
            LanciaAlBanco, scelta_taglie::kNuove, scelta_taglie::kMovimenti);
    });
}

// The new pick run before the recovery as well, at every write of the interrupted sale.
TEST_P(SceltaSostituitaCorrispPrev, ARunOfOtherPicksBeforeTheRecoveryIsRefusedOrGoesAheadAtEveryWrite)
{
    provaOgniScritturaAncheUscendo([this] {
        return scelta_taglie::Operazione(
            "preventivo al banco in taglie scelte, nuove scelte lanciate prima del ripristino", FamigliaPrev(),
            Famiglia::Preventivi, "Preventivo", "P", "", false, messaggi,
            [](const QString &conn) {
                Preventivi(conn);
                scelta_taglie::AlBanco(conn, "PV");
            },
            LanciaAlBanco, scelta_taglie::kNuove, scelta_taglie::kMovimenti, [] { LanciaAlBanco(true); });
    });
}

ORV_SU_OGNI_MOTORE(SceltaSostituitaCorrispPrev);

}  // namespace scelta_sostituita_taglie_prev
