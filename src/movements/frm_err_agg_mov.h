// The posting error window frmErrAggMov: the header and the row of a movement whose posting or
// undo failed, the error's title and message, and the single button "Prosegui". Installed as
// the display of the engine's seam (errore_riga.h) by the program at start-up.
#pragma once

#include <QDialog>

#include "movements/errore_riga.h"

class QLabel;
class QPushButton;

class FrmErrAggMov : public QDialog {
    Q_OBJECT
public:
    FrmErrAggMov();
    // Fills the window from the values and shows it modally, with the default pointer.
    static void mostra(const DatiErrAggMov &dati);
    // The window showing now (nullptr when none): tests press its button.
    static FrmErrAggMov *corrente();

    QLabel *Lab(int indice) const;  // 10 to 150
    QLabel *labErrore = nullptr;
    QLabel *LabMsgErr = nullptr;
    QPushButton *comPresegui = nullptr;

private:
    QLabel *m_lab[16] = {};
};

// Makes frmErrAggMov the display of the posting error seam.
void InstallaFrmErrAggMov();
