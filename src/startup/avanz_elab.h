// The progress controller that long runs drive: it shows a text, the position against a total
// and a progress bar on the processing window it is given, and lets pending events run while
// the run goes on, so windows repaint and buttons can be pressed. Without a window it only
// keeps count (and still lets events run when asked).
//
// The options the runs pass, in order, mean:
//   posizione     starting position (0)
//   conteggio     show the count "n di m"
//   barra         show the progress bar
//   dimFont       point size of the message (left out: as designed)
//   titolo        caption of the window
//   posFinestra   2 centres the window on the screen; any other value leaves it where it is
//   primoPiano    keep the window above the program's other windows
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include "platform/variant.h"
#include "startup/frm_in_elab.h"

// Lets pending events run (the windows' painting, a stop button) at most every `intervallo` ms:
// a run that yields for every row would otherwise spend more time painting than working, while
// a window painted 25 times a second, and a button answered within that, look no different.
class EventiDiradati {
public:
    explicit EventiDiradati(qint64 intervallo = 40) : m_intervallo(intervallo) {}
    // Runs pending events when they never ran, when the interval has passed since, or `subito`.
    void operator()(bool subito = false);
    // True when the call above would run them now.
    bool dovuti(bool subito = false) const;

private:
    qint64 m_intervallo;
    QElapsedTimer m_ultimi;  // since events last ran; invalid before the first time
};

class AvanzElab {
public:
    // Gives the controller its window; answers the window it holds.
    FrmInElab *ImpostaFrm(FrmInElab *frm);
    FrmInElab *Frm() const { return m_frm; }

    void AvviaConFrm(FrmInElab *frm, long totale, const QString &testo, const Variant &posizione = 0,
                     const Variant &conteggio = true, const Variant &barra = true,
                     const Variant &dimFont = Variant::missing(), const Variant &titolo = Variant::missing(),
                     const Variant &posFinestra = 2, const Variant &primoPiano = true);
    void Avvia(long totale, const QString &testo, const Variant &posizione = 0, const Variant &conteggio = true,
               const Variant &barra = true, const Variant &dimFont = Variant::missing(),
               const Variant &titolo = Variant::missing(), const Variant &posFinestra = 2,
               const Variant &primoPiano = true);
    void ImpostaOpzioni(const Variant &conteggio, const Variant &barra, const Variant &dimFont = Variant::missing());
    void ImpostaTesto(const QString &testo);
    // A new total; the second value is the bottom of the range (0).
    void ImpostaMax(long totale, const Variant &minimo = 0);
    // Shows the position and, when given, a new text; with eventi, lets pending events run
    // (painting the window among them), at most every 40 ms and at the last position. The
    // window takes a new text at once, a new position at most every 40 ms after the first one
    // since the window last changed otherwise, and always the last one and whenever events run;
    // posizione() answers the position given at once.
    void Avanza(long posizione, const Variant &testo = Variant::missing(), bool eventi = true);
    // Ends the display; with chiudi the window is unloaded. Always True.
    bool Termina(bool chiudi = true);

    bool attivo() const { return m_attivo; }
    long posizione() const { return m_posizione; }
    long totale() const { return m_totale; }
    const QString &testo() const { return m_testo; }

private:
    void aggiorna();
    // The position to the window, at once or as events next run.
    void mostraPosizione(bool differita);
    // While events wait (EventiSospesi), the window is painted here, at the pace of the
    // positions: otherwise it would show unpainted until the work is over.
    void ridisegnaSeSospesi(bool subito = false);

    QPointer<FrmInElab> m_frm;
    bool m_attivo = false;
    bool m_conteggio = true;
    bool m_barra = true;
    long m_totale = 0;
    long m_minimo = 0;
    long m_posizione = 0;
    QString m_testo;
    EventiDiradati m_eventi;
    // Since the window last took a position at once; invalid until the first one after anything
    // else changed.
    QElapsedTimer m_posMostrata;
    QElapsedTimer m_ridisegnata;  // since the window was last painted here
};

// While an instance lives, the processing window that a progress display opens is placed where
// it leaves the given controls (a run's stop button, its window's title), and what lies between
// them, in sight. Instances nest: the innermost one's controls count.
class InElabLasciaLiberi {
public:
    explicit InElabLasciaLiberi(QWidget *daLasciareLibero, QWidget *ancheLibero = nullptr);
    ~InElabLasciaLiberi();
    InElabLasciaLiberi(const InElabLasciaLiberi &) = delete;
    InElabLasciaLiberi &operator=(const InElabLasciaLiberi &) = delete;
    // The controls the processing window must not cover now (none: empty).
    static QList<QWidget *> daLasciareLiberi();

private:
    QList<QPointer<QWidget>> m_liberiPrima;
    static inline QList<QPointer<QWidget>> s_liberi;
};

// While an instance lives, no progress controller and no EventiDiradati lets pending events run
// (the widgets are still set; painting waits for the next time events run): for a stretch of
// work inside a database transaction, during which a click or a timer must not start other
// work on the same connection, nor the window keep the transaction open for as long as it
// takes. Instances nest.
class EventiSospesi {
public:
    EventiSospesi() { ++s_livello; }
    ~EventiSospesi() { --s_livello; }
    EventiSospesi(const EventiSospesi &) = delete;
    EventiSospesi &operator=(const EventiSospesi &) = delete;
    static bool attivi() { return s_livello > 0; }

private:
    static inline int s_livello = 0;
};
