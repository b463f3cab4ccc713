#include "maintenance/posta_riga.h"

#include "platform/errors.h"

void PostaRigaOrdinato(scDbRs &, const QString &, const QString &, const QString &, const QString &, int16_t)
{
    throw VbError(445, QStringLiteral("Esplosione della distinta base non disponibile"), QStringLiteral("Ricalcolo"));
}
