// The closing shared by the steps that resume a fulfilment run.
#include "commitments/com_lock.h"
#include "platform/db/dbrs.h"
#include "recovery/elenco_lock.h"
#include "recovery/passi.h"

void ChiusuraRunRipresa(RipristinoLock &r, const QString &psUtente)
{
    SbloccaDati(r.msRsLockPadre, true);
    scDbRs rs;
    QString chiave;
    const bool rimasti = LockDiRunRimasti(r.config(), psUtente, rs, chiave);
    if (!chiave.isEmpty())
        rs.ChiudiRs(chiave);
    if (!rimasti)
        r.SbloccaAppoggioEDocDaElab(psUtente);
}
