// The deletion by ranges of the random scenarios. The deletion's family of orders shares its name
// with the fulfilment engines' one, so this source is built on its own, outside the batches of
// the folder's sources, and the scenarios reach it through the one function below.
#include "maintenance/canc_ordini.h"

bool CancellaOrdiniScenario(int famiglia, int16_t annoDa, int16_t annoA, int numDa, int numA, bool soloEvasi)
{
    const FamigliaOrdini &f = famigliaOrdini(famiglia);
    RangeCancellazione r;
    r.annoDa = annoDa;
    r.annoA = annoA;
    r.numRifDa = QString::number(numDa);
    r.numRifA = QString::number(numA);
    r.soloEvasi = soloEvasi;
    return CancellaOrdini(f, FiltroCancellazione(f, r), annoDa, annoA);
}
