// The hidden main window: loaded first at start-up and unloaded last by the orderly close. It
// is the program's window at position 0 of the loaded windows, shows "Chiusura in corso" while
// a closing pass runs and carries the two timers of the program: the close retry (timChiudi)
// and the deferred focus of a work window opened while the lookup window was in the way
// (TimVarie).
#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class frmPrincipale : public QWidget {
    Q_OBJECT
    Q_PROPERTY(short oiChiudi MEMBER oiChiudi)
    Q_PROPERTY(short oiFlagVarie MEMBER oiFlagVarie)
    Q_PROPERTY(QString osNomeForm MEMBER osNomeForm)
    Q_PROPERTY(short oiTmpAttesa MEMBER oiTmpAttesa)

public:
    frmPrincipale();
    ~frmPrincipale() override;

    // 1: the close waits until no window is busy; 0: close at the next attempt without asking.
    short oiChiudi = 0;
    // 1: a deferred focus is pending, for the window named osNomeForm.
    short oiFlagVarie = 0;
    QString osNomeForm;
    // Milliseconds between two close attempts while a window is busy.
    short oiTmpAttesa = 100;

    QLabel *lblChiusura;
    QTimer *timChiudi;  // the close retry: 1 ms, disabled until a close is asked for
    QTimer *TimVarie;   // the deferred focus: 1 ms, single tick

    // Loads the window (hidden); it becomes the first of the loaded windows.
    void Load();
    // Unloads it: it leaves the loaded windows, and when no window is left the program ends.
    void Unload();
    bool caricata() const { return m_caricata; }

private:
    void timChiudi_Timer();
    void timVarie_Timer();

    bool m_caricata = false;
};

// The program's one main window, created on first use.
frmPrincipale *gfrmPrincipale();
// Whether the main window exists (it is not created by asking).
bool esisteFrmPrincipale();
// Deletes the main window (tests: a fresh program for each case).
void DistruggiFrmPrincipale();
