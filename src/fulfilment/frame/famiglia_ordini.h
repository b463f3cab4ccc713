// The order family a fulfilment engine works on: its tables, the per-user selection tables,
// the kind of its order locks, the management code its locks carry, the program name of its
// saved parameters and the one program id of its run journal, which a run writes and a
// recovery reads.
#pragma once

#include <QString>

struct FamigliaOrdini {
    QString tabTes, tabDett, tabLiv, tabSpese;
    QString tabEvaTest, tabEvaDett, tabEvaSpese;
    QString tipoLock;        // LockGest.Tipo of an order of the family
    QString gestione;        // LockGest.Gestione of the fulfilment's locks
    QString idProgramma;     // AppoggioTemp.IdProgramma of the engine
    QString programmaGiornale;  // DocDaElab.Programma of the engine's runs
};

// Sales orders.
const FamigliaOrdini &FamigliaOrdVen();
// Customer quotes.
const FamigliaOrdini &FamigliaPrev();
// Purchase orders: no charges are carried and no run journal is kept.
const FamigliaOrdini &FamigliaOrdAcq();
