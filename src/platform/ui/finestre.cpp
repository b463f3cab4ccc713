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

int eseguiModale(QDialog &dialogo)
{
    const QPointer<QWidget> attiva = QApplication::activeWindow();
    const QPointer<QWidget> fuoco = attiva ? attiva->focusWidget() : nullptr;
    const int esito = dialogo.exec();
    if (attiva && attiva != &dialogo && attiva->isVisible() && QApplication::activeWindow() != attiva) {
        attiva->activateWindow();
        if (fuoco && fuoco->isVisible() && fuoco->isEnabled())
            fuoco->setFocus(Qt::ActiveWindowFocusReason);
    }
    return esito;
}

}  // namespace Finestre
