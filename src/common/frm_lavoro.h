// Base of every work window. It carries the members the menu link and the framework read and
// write by name (as Qt properties: osKeySec, osKeyLancia, osKeySecLancia, osParamLancia,
// osParam, oiLoadOk, oiAbilRW, odRisVidVal), the window's life (Load runs Form_Load once per
// load, Unload runs Form_QueryUnload and Form_Unload and may be cancelled) and the key preview
// that hands every key to Form_KeyDown / Form_KeyPress / Form_KeyUp before the control that
// has the focus. A work window subclasses it, builds its controls in its constructor (their
// given names as objectName, "txt(20)" for element 20 of the field array "txt"), and overrides
// Prepara (its own part of the standard load), txt_KeyUp, PassaA and the focus hooks it needs.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/errors.h"

class FrmLavoro;

// What the work-window layer of start-up plugs in: the hand-back of a closing window to its
// launcher and the report of a window's error to the menu.
namespace GanciFinestre {
// TornaAlChiamante(window, return): called by a loaded window's unload.
extern std::function<void(FrmLavoro &, bool)> tornaAlChiamante;
// GestErrFrm(error, text before, text after): error of a window's load or event handler.
extern std::function<void(const VbError &, const QString &, const QString &)> gestErrFrm;
}  // namespace GanciFinestre

class FrmLavoro : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString osKeySec MEMBER osKeySec)
    Q_PROPERTY(QString osKeyLancia MEMBER osKeyLancia)
    Q_PROPERTY(QString osKeySecLancia MEMBER osKeySecLancia)
    Q_PROPERTY(QString osParamLancia MEMBER osParamLancia)
    Q_PROPERTY(QString osParam MEMBER osParam)
    Q_PROPERTY(short oiLoadOk MEMBER oiLoadOk)
    Q_PROPERTY(short oiAbilRW MEMBER oiAbilRW)
    Q_PROPERTY(double odRisVidVal MEMBER odRisVidVal)
    Q_PROPERTY(bool KeyPreview MEMBER KeyPreview)

public:
    explicit FrmLavoro(QWidget *parent = nullptr);
    ~FrmLavoro() override;

    QString osKeySec;        // the window's key at the menu
    QString osKeyLancia;     // program to return to on close; empty: the menu
    QString osKeySecLancia;  // its secondary key
    QString osParamLancia;   // parameter handed back to it
    QString osParam;         // launch switches ("RO" read-only)
    short oiLoadOk = -1;     // -1 during and after a failed load, 1 after a good one
    short oiAbilRW = 1;      // 1 may change data, 0 read-only
    double odRisVidVal = 1;  // screen factor applied at load
    bool KeyPreview = false; // set by the standard load: keys reach the window first

    // Loads the window (Form_Load) unless it is loaded; it joins the loaded windows.
    void Load();
    // Unloads the window; false when Form_QueryUnload or Form_Unload cancelled it.
    bool Unload();
    bool caricata() const { return m_caricata; }

    // Hands the menu the window's title, name and key (MenuClient.PassaAFrm).
    virtual void PassaA();
    // Key-up handler of the field array "txt"; FocusTxt calls it as well.
    virtual void txt_KeyUp(int index, int keyCode, int shift);

    // Controls of the window by given name: txt(20) is element 20 of "txt".
    QWidget *controllo(const QString &nome, int indice = -1) const;

protected:
    // The standard load: oiLoadOk -1, CaricaFrm, Prepara, ScaricaFrm, oiLoadOk 1; a failure is
    // reported (GestErrFrm with the caption and a line break before the error text), closing
    // is flagged and oiLoadOk stays -1.
    virtual void Form_Load();
    // The window's own part of the standard load, between CaricaFrm and ScaricaFrm.
    virtual void Prepara() {}
    // Unload events: set cancel to keep the window loaded. The default Form_Unload hands
    // control back to the launcher when the load went well.
    virtual void Form_QueryUnload(bool &cancel) { Q_UNUSED(cancel); }
    virtual void Form_Unload(bool &cancel);
    // Keys, with the program's key codes and shift states. A key code set to 0 by
    // Form_KeyDown, or a character set to 0 by Form_KeyPress, does not reach the control.
    virtual void Form_KeyDown(int &keyCode, int &shift);
    virtual void Form_KeyPress(int &keyAscii);
    virtual void Form_KeyUp(int &keyCode, int &shift);
    // Focus of the window's controls (named controls only).
    virtual void controlloGotFocus(QWidget *controllo) { Q_UNUSED(controllo); }
    virtual void controlloLostFocus(QWidget *controllo) { Q_UNUSED(controllo); }

    // Options of the standard load.
    bool mbLeggiRO = true;       // read the "RO" switch of osParam
    bool mbSenzaAvviso = false;  // no loading notice
    bool mbAdatta = true;        // adapt to the screen
    QString msEsclusioniColore;  // controls that keep their colour, each followed by ","

    // Runs an event handler's body, reporting a failure through GestErrFrm.
    void gestito(const std::function<void()> &corpo);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void childEvent(QChildEvent *e) override;

private:
    void osserva(QWidget *w);
    bool tastoGiu(QKeyEvent *e, QObject *destinatario);
    bool tastoSu(QKeyEvent *e);

    bool m_caricata = false;
    bool m_inviando = false;  // a replacement character is being delivered
};
