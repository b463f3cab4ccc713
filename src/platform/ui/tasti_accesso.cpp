#include "platform/ui/tasti_accesso.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcutEvent>

namespace TastiAccesso {
namespace {

// Takes the focus to the button, so that the field being left runs its exit, and says whether
// the button may then act.
bool focusAlBottone(QAbstractButton *bottone)
{
    const QPointer<QAbstractButton> visto(bottone);
    bottone->setFocus(Qt::ShortcutFocusReason);
    // The exit kept the focus in its field, or its window went: the button does not act.
    if (!visto || !visto->isEnabled() || !visto->isVisible())
        return false;
    // An exit that asked a question leaves its window to be made active again once the
    // question has gone, so no widget has the focus yet: where the exit left the window's
    // own focus says whether the user goes on.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        focus = visto->window()->focusWidget();
    return focus == visto.data();
}

// The buttons of the window whose caption underlines the key pressed with Alt, in sight and
// enabled.
QList<QAbstractButton *> bottoniDelTasto(QWidget *finestra, const QKeyEvent *tasto)
{
    QList<QAbstractButton *> trovati;
    if ((tasto->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || tasto->key() == Qt::Key_Alt)
        return trovati;
    const QKeySequence sequenza(QKeyCombination(Qt::AltModifier, Qt::Key(tasto->key())));
    for (QAbstractButton *b : finestra->findChildren<QAbstractButton *>()) {
        if (b->window() == finestra && b->isVisible() && b->isEnabled() &&
            QKeySequence::mnemonic(b->text()) == sequenza)
            trovati << b;
    }
    return trovati;
}

// Alt with a key that types a character (a letter, a digit), Shift aside: an access key. When no
// button in sight and enabled takes it (its button is greyed out or hidden while a run works,
// or there is none), it must not reach the field with the focus, which would take it as the
// character typed.
bool tastoDiAccesso(const QKeyEvent *tasto)
{
    const Qt::KeyboardModifiers m = tasto->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (m != Qt::AltModifier || tasto->key() == Qt::Key_Alt)
        return false;
    const QString t = tasto->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

// Sees a button's shortcut before the button: the toolkit would press the button where the
// focus is and leave the field's exit unrun. And an access key the toolkit no longer knows: a
// button given another key as its shortcut (Esc for a cancel button) keeps the letter its
// caption underlines, which would otherwise reach the control with the focus as a typed letter.
class FocusPrimaDelTasto : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && oggetto->isWidgetType())
            mostraIlFocus(static_cast<QWidget *>(oggetto));
        if (evento->type() == QEvent::KeyPress && oggetto->isWidgetType())
            return tastoSenzaScorciatoia(static_cast<QWidget *>(oggetto), static_cast<QKeyEvent *>(evento));
        if (evento->type() != QEvent::Shortcut)
            return false;
        auto *bottone = qobject_cast<QAbstractButton *>(oggetto);
        if (!bottone)
            return false;
        const auto *tasto = static_cast<const QShortcutEvent *>(evento);
        if (tasto->isAmbiguous() || tasto->key().isEmpty() || tasto->key() != QKeySequence::mnemonic(bottone->text()))
            return false;
        if (!bottone->isEnabled() || bottone->focusPolicy() == Qt::NoFocus || QApplication::focusWidget() == bottone)
            return false;
        return !focusAlBottone(bottone);
    }

private:
    // The toolkit draws where the focus is only once a key has moved it: a window shows it from
    // the moment it opens, so that the user sees which control the keys go to.
    static void mostraIlFocus(QWidget *w)
    {
        if (w->isWindow() && !w->testAttribute(Qt::WA_KeyboardFocusChange) &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            w->setAttribute(Qt::WA_KeyboardFocusChange);
    }

    // A key press that no shortcut took: when it is a button's access key, the button acts as
    // by its shortcut; a key that several buttons share moves the focus from one to the next.
    static bool tastoSenzaScorciatoia(QWidget *destinatario, QKeyEvent *tasto)
    {
        const QList<QAbstractButton *> bottoni = bottoniDelTasto(destinatario->window(), tasto);
        if (bottoni.isEmpty()) {
            if (!tastoDiAccesso(tasto))
                return false;
            tasto->accept();
            return true;
        }
        tasto->accept();
        if (bottoni.size() > 1) {
            const qsizetype qui = bottoni.indexOf(QApplication::focusWidget());
            bottoni.at((qui + 1) % bottoni.size())->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        QAbstractButton *bottone = bottoni.first();
        const QPointer<QAbstractButton> visto(bottone);
        if (bottone->focusPolicy() != Qt::NoFocus && QApplication::focusWidget() != bottone && !focusAlBottone(bottone))
            return true;
        if (visto) {
            visto->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            visto->animateClick();
        }
        return true;
    }
};

}  // namespace

void installa()
{
    static QPointer<FocusPrimaDelTasto> filtro;
    if (filtro || !qApp)
        return;
    filtro = new FocusPrimaDelTasto(qApp);
    qApp->installEventFilter(filtro);
}

}  // namespace TastiAccesso
