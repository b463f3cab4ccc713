// The connection splash frmConn ("Connessione al database"): shown while the company and common
// databases are opened, and reused by the window framework as the loading notice of a work
// window. Created on use, centred on the screen of the window the user works in (the primary
// screen when there is none) at load and as it comes up; unloading it releases the instance,
// so the next use creates it afresh.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

class FrmConn : public QWidget {
    Q_OBJECT
public:
    // The splash, created and loaded when it does not exist.
    static FrmConn *istanza();
    static FrmConn *istanzaSeCaricata();
    // Unloads the splash when it is loaded.
    static void scaricaSeCaricata();

    QLineEdit *txtNomeDb = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *labTitolo = nullptr;
    QLabel *labVersione = nullptr;
    QLabel *LabDataVer = nullptr;
    QLabel *imgAccess = nullptr;
    QLabel *imgOracle = nullptr;

    // Caption and an immediate repaint, so the splash shows while the caller keeps working.
    void mostraSubito(const QString &caption);

protected:
    // Closed by the closing pass or the window system: unloaded, like scaricaSeCaricata().
    void closeEvent(QCloseEvent *e) override;

private:
    FrmConn();
    ~FrmConn() override;
    void Form_Load();
    void colloca();
};

// The splash as the loading notice of a work window: caption "Caricamento maschera" and the
// given text in txtNomeDb; and its end.
void MostraAvvisoCaricamento(const QString &testo);
void ChiudiAvvisoCaricamento();
