// The entry of an order whose settle-only closing conflicts kept stopping and that the run let
// go: it names the lines the run's closing committed, not a line another user changed or added
// meanwhile, nor one found closed already.
#include "common/db_comune.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "programma/globals.h"

namespace {
namespace ripresa_conflitto_test {

using RipresaConflitto = DbComune;

// Purchase order 2024/2: lines 1 to 3 open, line 4 closed before the run.
TEST_P(RipresaConflitto, AClosingLetGoNamesOnlyTheLinesTheRunClosed)
{
    gsNomeConn = nome;
    for (int r = 1; r <= 4; ++r)
        esegui(QStringLiteral("INSERT INTO OrdAcqDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, StatoRiga) VALUES "
                              "(2024, 2, %1, %1, 'A', %2)")
                   .arg(r)
                   .arg(r == 4 ? QStringLiteral("'E'") : QStringLiteral("NULL")));
    const QMap<int32_t, QString> prima = StatiChiusuraRighe(FamigliaOrdAcq(), 2024, 2);
    // The run closed line 1, and line 4 again; meanwhile another user closed line 2 by hand and
    // added line 5, closed.
    esegui(QStringLiteral("UPDATE OrdAcqDett SET StatoRiga = 'E' WHERE RigLiv IN (1, 2, 4)"));
    esegui(QStringLiteral("INSERT INTO OrdAcqDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, StatoRiga) VALUES "
                          "(2024, 2, 5, 5, 'A', 'E')"));
    const QString ordine = QStringLiteral("Acquisti n.rif 2 anno 2024");
    const struct {
        QSet<int32_t> chiuse;
        const char *atteso;
    } casi[] = {
        {{1, 4}, "Acquisti n.rif 2 anno 2024 chiuso a saldo nella riga 1: modificato da un altro utente durante "
                 "l'evasione"},
        {{}, "Acquisti n.rif 2 anno 2024 non evaso: modificato da un altro utente durante l'evasione"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.chiuse.size());
        EXPECT_EQ(MsgLasciatoDaAltroUtente(FamigliaOrdAcq(), 2024, 2, true, prima, c.chiuse, ordine, QString()).toStdString(),
                  c.atteso);
    }
}

ORV_SU_OGNI_MOTORE(RipresaConflitto);

}  // namespace ripresa_conflitto_test
}  // namespace
