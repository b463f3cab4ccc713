#include "platform/ui/tasti_accesso.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcutEvent>

namespace TastiAccesso {
namespace {

// Sees a button's shortcut before the button: the toolkit would press the button where the
// focus is and leave the field's exit unrun.
class FocusPrimaDelTasto : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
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
        const QPointer<QAbstractButton> visto(bottone);
        bottone->setFocus(Qt::ShortcutFocusReason);
        // The exit kept the focus in its field, or its window went: the button does not act.
        if (!visto || !visto->isEnabled() || !visto->isVisible())
            return true;
        // An exit that asked a question leaves its window to be made active again once the
        // question has gone, so no widget has the focus yet: where the exit left the window's
        // own focus says whether the user goes on.
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            focus = visto->window()->focusWidget();
        return focus != visto.data();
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
