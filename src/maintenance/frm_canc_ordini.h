// The order deletion window: the user picks a family (purchase orders, or sales orders and
// quotes), a range of years and optional ranges of insertion and document dates and numbers,
// all orders or only the fulfilled ones, and presses "&Ok". One class, two instances: the menu
// opens "frmcancordacq" with osTipoLancio "A" and "frmcancordprev" with "P".
#pragma once

#include <QString>

#include "common/frm_lavoro.h"
#include "maintenance/canc_ordini.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FrmCancOrdini : public FrmLavoro {
    Q_OBJECT
    Q_PROPERTY(QString osTipoLancio MEMBER osTipoLancio)
public:
    FrmCancOrdini();
    QString osTipoLancio;

    // The run behind "&Ok".
    void comOk_Click();
    void ComAnnulla_Click();

protected:
    void Form_Load() override;
    void Prepara() override;
    void Form_KeyDown(int &keyCode, int &shift) override;
    void controlloGotFocus(QWidget *controllo) override;
    void controlloLostFocus(QWidget *controllo) override;

private:
    QLineEdit *campo(int indice) const;
    int famigliaScelta() const;
    // Reads and checks every field into the ranges; False after telling the user what is wrong
    // (the field named, and given the focus).
    bool controllaCampi(RangeCancellazione &r);
    bool campoErrato(int indice, const QString &messaggio);

    QLabel *m_labelTesta = nullptr;
    QLabel *m_labelTesta1 = nullptr;
    QRadioButton *m_optTipoRec[3] = {};
    QRadioButton *m_optCanc[2] = {};
    QPushButton *m_comOk = nullptr;
    QPushButton *m_comAnnulla = nullptr;
    QString m_captionTesta;
};
