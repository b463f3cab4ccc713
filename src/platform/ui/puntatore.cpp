/*
 * Keeps the last pointer number asked for and mirrors it on Qt's stack of override cursors, which
 * imposta leaves with one entry, or none for Predefinito.
 */
#include "platform/ui/puntatore.h"

#include <QCursor>
#include <QGuiApplication>

namespace Puntatore {
namespace {
int &attuale()
{
    static int p = Predefinito;
    return p;
}
Qt::CursorShape forma(int p)
{
    switch (p) {
    case Freccia: return Qt::ArrowCursor;
    case Croce: return Qt::CrossCursor;
    case IBeam: return Qt::IBeamCursor;
    case Clessidra: return Qt::WaitCursor;
    case NoDrop: return Qt::ForbiddenCursor;
    case FrecciaClessidra: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
    }
}
}  // namespace

int corrente() { return attuale(); }

void imposta(int puntatore)
{
    // Empties the whole stack, entries pushed by other code included; otherwise an older cursor
    // would show again later.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    attuale() = puntatore;
    if (puntatore != Predefinito)
        QGuiApplication::setOverrideCursor(QCursor(forma(puntatore)));
}

}  // namespace Puntatore
