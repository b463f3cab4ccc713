#include "recovery/run_in_vita.h"

#include "commitments/com_lock.h"
#include "platform/db/vita_esecuzione.h"
#include "programma/globals.h"

namespace VitaRun {
std::function<bool(const LockDiRun &)> lettore;
}  // namespace VitaRun

bool RunDelLockInVita(const LockDiRun &lock)
{
    if (VitaRun::lettore)
        return VitaRun::lettore(lock);
    // A lock the recovery under way here has claimed is the work it is recovering.
    if (MarcaDelRecuperoInCorso(lock.varie))
        return false;
    // A marking run writes its mark in the lock's Varie.
    return StatoEsecuzione(gsNomeConn, lock.varie) == VitaEsecuzione::Viva;
}

QString MsgLockInVita(const QString &utente)
{
    return QStringLiteral("Il blocco è dell'utente ") + utente +
           QStringLiteral(", la cui elaborazione è ancora in corso: non viene ripristinato");
}
