// The order posting error window frmErrAggOrd: the order and the row whose commitment posting
// failed, the error's title and message, and the single button "Prosegui". Installed as the
// display of the drivers' seam (errore_ord.h) by the program at start-up.
#pragma once

#include "commitments/errore_ord.h"
#include "common/frm_err_agg.h"

// Fields Lab(i) for i in 10, 20, 30, 60, 70, 80, 90, 100, 120, 140, 150.
class FrmErrAggOrd : public FrmErrAgg {
    Q_OBJECT
public:
    FrmErrAggOrd();
    // Fills the window from the values and shows it modally, with the default pointer.
    static void mostra(const DatiErrAggOrd &dati);
    // The window showing now (nullptr when none): tests press its button.
    static FrmErrAggOrd *corrente();
};

// Makes frmErrAggOrd the display of the order posting error seam.
void InstallaFrmErrAggOrd();
