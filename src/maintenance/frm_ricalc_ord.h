// The two recompute windows: frmRicalcOrd rebuilds the quantities and values committed to
// customers from the open sales orders, frmRicalcAcq those ordered from suppliers from the open
// purchase orders. One design: a warehouse field with its lookup (empty: every warehouse),
// "&Esegui" and "&Annulla".
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "common/frm_lavoro.h"

class AvanzElab;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class FrmRicalcOrd : public FrmLavoro {
    Q_OBJECT
public:
    FrmRicalcOrd() : FrmRicalcOrd(false) {}
    ~FrmRicalcOrd() override;

    void txt_KeyUp(int index, int keyCode, int shift) override;
    void ComHlp_Click(int index);
    void ComEsegui_Click();
    void ComAnnulla_Click() { Unload(); }
    void ChiudiFrm() { Unload(); }
    void MenuFrm();

    // The progress controller of the run, created by the first run.
    AvanzElab *mgInElabOrd() const { return m_avanz.get(); }
    bool inEsecuzione() const { return m_inCorso; }

protected:
    explicit FrmRicalcOrd(bool fornitori);
    void Form_Load() override;
    void Prepara() override;
    void Form_QueryUnload(bool &cancel) override;
    void Form_Unload(bool &cancel) override;
    void controlloGotFocus(QWidget *controllo) override;
    void controlloLostFocus(QWidget *controllo) override;

private:
    void aggiornaOrologio();

    bool m_fornitori;
    QString msCaption;
    int16_t miAnnoCorr = 0;
    bool m_inCorso = false;
    std::unique_ptr<AvanzElab> m_avanz;
    QLineEdit *m_txt20 = nullptr;
    QLabel *m_lab20 = nullptr;
    QLabel *m_descrCampo = nullptr;
    QLabel *m_ora = nullptr;   // status bar panel "Time"
    QLabel *m_data = nullptr;  // status bar panel "Date"
    QPushButton *m_comEsegui = nullptr;
    QPushButton *m_comAnnulla = nullptr;
};

class FrmRicalcAcq : public FrmRicalcOrd {
    Q_OBJECT
public:
    FrmRicalcAcq() : FrmRicalcOrd(true) {}
};
