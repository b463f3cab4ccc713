// The order posting error window frmErrAggOrd: the order and the row whose commitment posting
// failed, the error's title and message, and the single button "Prosegui". Installed as the
// display of the drivers' seam (errore_ord.h) by the program at start-up.
#pragma once

#include <QDialog>

#include "commitments/errore_ord.h"

class QLabel;
class QPushButton;

class FrmErrAggOrd : public QDialog {
    Q_OBJECT
public:
    FrmErrAggOrd();
    // Fills the window from the values and shows it modally, with the default pointer.
    static void mostra(const DatiErrAggOrd &dati);
    // The window showing now (nullptr when none): tests press its button.
    static FrmErrAggOrd *corrente();

    QLabel *Lab(int indice) const;  // 10, 20, 30, 60, 70, 80, 90, 100, 120, 140, 150
    QLabel *labErrore = nullptr;
    QLabel *LabMsgErr = nullptr;
    QPushButton *comPresegui = nullptr;

private:
    QLabel *m_lab[16] = {};
};

// Makes frmErrAggOrd the display of the order posting error seam.
void InstallaFrmErrAggOrd();
