#include "platform/ui/finestre.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <vector>

namespace Finestre {
namespace {
std::vector<QPointer<QWidget>> &lista()
{
    static std::vector<QPointer<QWidget>> l;
    return l;
}
void pulisci()
{
    auto &l = lista();
    std::erase_if(l, [](const QPointer<QWidget> &p) { return p.isNull(); });
}
}  // namespace

void registra(QWidget *finestra)
{
    if (!finestra || caricata(finestra))
        return;
    lista().emplace_back(finestra);
}

void rimuovi(QWidget *finestra)
{
    std::erase_if(lista(), [finestra](const QPointer<QWidget> &p) { return p.isNull() || p == finestra; });
}

bool caricata(const QWidget *finestra)
{
    pulisci();
    for (const auto &p : lista())
        if (p == finestra)
            return true;
    return false;
}

QList<QWidget *> caricate()
{
    pulisci();
    QList<QWidget *> out;
    for (const auto &p : lista())
        out << p.data();
    return out;
}

int conta() { return int(caricate().size()); }

namespace {
// The window the last modal window gave the keys back to. Its activation is on its way through
// the window system for a while: a modal window opened meanwhile (a second message right after
// the first) finds no active window, or the one just closed, and opens over this one.
QPointer<QWidget> &restituita()
{
    static QPointer<QWidget> w;
    return w;
}

// The window a modal window opens over, to which it gives the keys back when it closes.
QWidget *finestraSotto(const QDialog &dialogo)
{
    QWidget *attiva = QApplication::activeWindow();
    if (attiva && attiva != &dialogo && attiva->isVisible())
        return attiva;
    QWidget *prima = restituita();
    if (prima && prima != &dialogo && prima->isVisible())
        return prima;
    if (QWidget *padre = dialogo.parentWidget(); padre && padre->window()->isVisible())
        return padre->window();
    return nullptr;
}
}  // namespace

int eseguiModale(QDialog &dialogo)
{
    const QPointer<QWidget> sotto = finestraSotto(dialogo);
    const QPointer<QWidget> fuoco = sotto ? sotto->focusWidget() : nullptr;
    const int esito = dialogo.exec();
    if (sotto && sotto->isVisible()) {
        restituita() = sotto;
        if (QApplication::activeWindow() != sotto) {
            sotto->activateWindow();
            if (fuoco && fuoco->window() == sotto && fuoco->isVisible() && fuoco->isEnabled())
                fuoco->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    return esito;
}

}  // namespace Finestre
