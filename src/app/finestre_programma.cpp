/*
 * Pairs each window name with a function that builds the window, so registering constructs none
 * here and each call of such a function makes a new one.
 */
#include "app/finestre_programma.h"

#include "commitments/frm_err_agg_ord.h"
#include "maintenance/frm_canc_ordini.h"
#include "maintenance/frm_ricalc_ord.h"
#include "movements/frm_err_agg_mov.h"
#include "orderload/frm_caric_ord.h"
#include "recovery/frm_unlock.h"
#include "startup/finestre_lavoro.h"

// One line per work window the libraries bring.
void RegistraFinestreProgramma()
{
    // These two are installed through their own functions, with no name given here.
    InstallaFrmErrAggOrd();
    InstallaFrmErrAggMov();
    RegistraFinestraLavoro(QStringLiteral("frmRicalcOrd"), [] { return new FrmRicalcOrd; });
    RegistraFinestraLavoro(QStringLiteral("frmRicalcAcq"), [] { return new FrmRicalcAcq; });
    RegistraFinestraLavoro(QStringLiteral("frmCancOrdini"), [] { return new FrmCancOrdini; });
    RegistraFinestraLavoro(QStringLiteral("frmCaricOrd"), [] { return new FrmCaricOrd; });
    // One class serves three names, and only the family passed in tells them apart: frmUnLockPrev,
    // for example, builds FrmUnLock with Famiglia::Preventivi.
    RegistraFinestraLavoro(QStringLiteral("frmUnLockOrdVen"), [] { return new FrmUnLock(Famiglia::Vendite); });
    RegistraFinestraLavoro(QStringLiteral("frmUnLockPrev"), [] { return new FrmUnLock(Famiglia::Preventivi); });
    RegistraFinestraLavoro(QStringLiteral("frmUnLockOrdAcq"), [] { return new FrmUnLock(Famiglia::Acquisti); });
}
