// The keyboard's way through a window: the controls the focus goes to, one Tab (or Shift+Tab)
// at a time, as a user presses it, starting from a control given the focus.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

inline QStringList GiroTab(QWidget *primo, int passi, bool indietro = false)
{
    QStringList nomi;
    primo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    nomi << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    for (int i = 0; i < passi; ++i) {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            break;
        QTest::keyClick(w, indietro ? Qt::Key_Backtab : Qt::Key_Tab, indietro ? Qt::ShiftModifier : Qt::NoModifier);
        nomi << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    return nomi;
}
