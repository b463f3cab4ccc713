#include "maintenance/posta_riga.h"

#include "commitments/ordinato.h"

void PostaRigaOrdinato(scDbRs &rs, const QString &chiave, const QString &detLiv, const QString &cauDiBa,
                       const QString &magComp, int16_t annoDa)
{
    // One recordset holds both the header's and the row's fields.
    AggRigaOrdinato(QStringLiteral("A"), true, rs, chiave, chiave, detLiv, cauDiBa, magComp, annoDa);
}
