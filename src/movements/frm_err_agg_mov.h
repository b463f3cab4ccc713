// The posting error window frmErrAggMov: the header and the row of a movement whose posting or
// undo failed, the error's title and message, and the single button "Prosegui". Installed as
// the display of the engine's seam (errore_riga.h) by the program at start-up.
#pragma once

#include "common/frm_err_agg.h"
#include "movements/errore_riga.h"

// Fields Lab(10) to Lab(150), all fifteen.
class FrmErrAggMov : public FrmErrAgg {
    Q_OBJECT
public:
    FrmErrAggMov();
    // Fills the window from the values and shows it modally, with the default pointer.
    static void mostra(const DatiErrAggMov &dati);
    // The window showing now (nullptr when none): tests press its button.
    static FrmErrAggMov *corrente();
};

// Makes frmErrAggMov the display of the posting error seam.
void InstallaFrmErrAggMov();
