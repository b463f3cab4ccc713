// Stand-in work windows for the eight request names: what start-up makes of a window whose
// library has not registered its real window (RegistraFinestraLavoro). The program registers all
// of them; start-up's own tests, which link none of the libraries above start-up, open these. They keep the
// contract the menu link and the close rely on: name, caption, launch keys, standard load,
// PassaA, hand-back on unload; the order-loading one refuses to close while its load runs.
#pragma once

#include <QString>

#include "common/frm_lavoro.h"

class FrmSegnaposto : public FrmLavoro {
    Q_OBJECT
public:
    FrmSegnaposto(const QString &classe, const QString &caption, const QString &titoloPassaA = QString());
    void PassaA() override;

protected:
    void Form_Load() override;
    void controlloGotFocus(QWidget *controllo) override;

    QString msCaption;
    QString msTitoloPassaA;  // empty: the current caption
};

// The deletion window: "A" purchase orders, anything else sales orders and quotes.
class FrmCancOrdiniSegnaposto : public FrmSegnaposto {
    Q_OBJECT
    Q_PROPERTY(QString osTipoLancio MEMBER osTipoLancio)
public:
    FrmCancOrdiniSegnaposto();
    QString osTipoLancio;

protected:
    void Form_Load() override;
};

// The order-loading window: while a load runs it is busy and cancels its unload.
class FrmCaricOrdSegnaposto : public FrmSegnaposto {
    Q_OBJECT
    Q_PROPERTY(bool obOccupata READ caricamentoInCorso)
public:
    FrmCaricOrdSegnaposto();
    bool caricamentoInCorso() const { return mbCaricamentoInCorso; }
    void impostaCaricamentoInCorso(bool inCorso) { mbCaricamentoInCorso = inCorso; }

protected:
    void Form_Unload(bool &cancel) override;

private:
    bool mbCaricamentoInCorso = false;
};

// A stand-in of the window class ("frmRicalcOrd", "frmCancOrdini", ...); nullptr for a class
// that is not one of the work windows.
FrmLavoro *CreaFinestraSegnaposto(const QString &classe);
