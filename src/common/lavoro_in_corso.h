// While a run works, the user's keys and clicks reach no work window. The run lets pending
// events run so that its windows repaint and their clocks go on, and a wait for another user
// holds the user's input back only until events next run: without this, a key typed during the
// run would edit a field, move the focus or press a button of the window the run is using, in
// the middle of its work. Such input is dropped, not held for later: held, it would land in
// whatever has the focus once the run has ended, which is not what the user typed it for.
// The windows a run opens to ask or to show (its questions, the processing window, the lookup)
// take input as always, and so do the controls the run names (its window's "&Interrompi").
// Instances nest; the outermost one, as it ends, drops what the window system still holds
// from the run's time.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <initializer_list>

class LavoroInCorso {
public:
    // `usabili`: controls of a work window that stay usable while the run works.
    explicit LavoroInCorso(std::initializer_list<QWidget *> usabili = {});
    ~LavoroInCorso();
    LavoroInCorso(const LavoroInCorso &) = delete;
    LavoroInCorso &operator=(const LavoroInCorso &) = delete;

    // True while a run works.
    static bool attivo();

private:
    QList<QPointer<QWidget>> m_usabiliPrima;
};
