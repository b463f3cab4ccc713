// A return line of a quote (its quantity below zero) picked by hand for part of it goes into the
// delivery note with the rest of the user's pick, below zero, and the quote line counts it
// fulfilled: a pick below zero is a quantity to fulfil, as a pick above zero is.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/run_interrotto.h"

namespace resi_scelti_prev {

using ResiSceltiPrev = run_interrotto::Base;

TEST_P(ResiSceltiPrev, AReturnLinePickedByHandGoesIntoTheNoteBelowZero)
{
    run_interrotto::ApriAiuto(nome);
    // Quote 4: 5 of ART at 5.00 and, taken back, 3 of ART2 at 100.00; mario picks 2 of the
    // first and 2 of the return.
    run_completo::AziendaSu(nome, false, [&] { run_completo::OrdineDueRighe(nome, 4); });
    esegui(QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('PV', 'P', 'BV')"));
    run_completo_prev::Preventivo(nome, 4, 4, "0001", "mario");
    esegui(QStringLiteral("UPDATE PreVenDett SET Qta = -3, ValTotale = -300, ValEuro = -300 WHERE NumRif = 4 AND RigLiv = 2"));
    esegui(QStringLiteral("UPDATE PreVenEvaDett SET QtaDaEva = -2, ASaldo = 'N' WHERE RigLiv = 2"));
    esegui(QStringLiteral("UPDATE PreVenEvaDett SET QtaDaEva = 2, ASaldo = 'N' WHERE RigLiv = 1"));

    const auto e = run_completo_prev::Lancia("BV", true);
    EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();

    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY RigaRifProv"),
                                  {"Articolo", "Qta", "ValTotale", "RigaRifProv"}),
              (QStringList{QStringLiteral("ART|2|10|1"), QStringLiteral("ART2|-2|-200|2")}));
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                                  {"RigLiv", "QtaEvasa", "StatoRiga"}),
              (QStringList{QStringLiteral("1|2|P"), QStringLiteral("2|-2|P")}));
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty())
        << TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString();
}

ORV_SU_OGNI_MOTORE(ResiSceltiPrev);

}  // namespace resi_scelti_prev
