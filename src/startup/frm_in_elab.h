// The processing window frmInElab ("In Elaborazione"): a large message, the count done, the
// word "di" and the total, and a progress bar, all inside the container PicMsgElab. One
// program-wide instance, created on first use; its own code only adapts it to the screen at
// load. The progress controller AvanzElab writes its controls.
#pragma once

#include <QFont>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

class FrmInElab : public QWidget {
    Q_OBJECT
public:
    // The program's processing window, created and loaded on first use.
    static FrmInElab *istanza();
    // True while the window is loaded.
    static bool caricata();
    // The loaded instance, or nullptr (does not create one).
    static FrmInElab *istanzaSeCaricata();
    // Unloads the window when it is loaded (the next use gets it as a fresh one).
    static void scaricaSeCaricata();
    // Destroys the window kept for the next use (the program's end).
    static void liberaRiserva();

    QFrame *PicMsgElab = nullptr;
    QLabel *LabMsgElab = nullptr;
    QLabel *LabFatti = nullptr;
    QLabel *LabDi = nullptr;
    QLabel *labDaFare = nullptr;
    QProgressBar *proDaFare = nullptr;

    // The count done and the bar at a position of the range minimo..massimo (set apart). With
    // differita the controls take it the next time events run, unless a later position comes
    // first: a run that advances many times a second does not measure and lay them out for
    // positions nobody would see painted.
    void MostraPosizione(long posizione, long minimo, long massimo, bool differita = false);

protected:
    bool event(QEvent *e) override;
    // Closed by the closing pass or the window system: unloaded, like scaricaSeCaricata().
    void closeEvent(QCloseEvent *e) override;

private:
    FrmInElab();
    ~FrmInElab() override;
    void Form_Load();
    // Puts back what the constructor and Form_Load set, for the window's next use.
    void ripristina();

    QFont m_fontMsg;
    QPoint m_posIniziale;
    QRect m_schermo, m_disponibile;  // the screen Form_Load adapted the window to
    double m_dpi = 0;
    // The position MostraPosizione put off, and whether the event that shows it is queued.
    struct Posizione {
        long posizione = 0, minimo = 0, massimo = 0;
    } m_posDifferita;
    bool m_differita = false;
    bool m_eventoInCoda = false;
};
