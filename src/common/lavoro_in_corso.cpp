#include "common/lavoro_in_corso.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

#include "common/frm_lavoro.h"

namespace {

int s_livello = 0;
QList<QPointer<QWidget>> s_usabili;

// The user's input: what could type into a field, move the focus or press a button. Painting,
// timers, moves of the pointer and the window system's own events go on.
bool inputUtente(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool usabile(const QWidget *w)
{
    for (const QPointer<QWidget> &u : s_usabili)
        if (u && (u == w || u->isAncestorOf(w)))
            return true;
    return false;
}

bool daScartare(const QWidget *w) { return qobject_cast<const FrmLavoro *>(w->window()) && !usabile(w); }

// The work window a window of the window system shows, or nullptr.
QWidget *finestraDi(const QWindow *finestra)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == finestra)
            return w;
    return nullptr;
}

class FiltroLavoro : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (!inputUtente(evento->type()))
            return false;
        if (oggetto->isWidgetType()) {
            if (!daScartare(static_cast<const QWidget *>(oggetto)))
                return false;
            evento->accept();
            return true;
        }
        // A press is seen where the window system delivers it, before the toolkit hands it to
        // the control under the pointer: by then that control would have taken the focus, and
        // the field being left would have run its exit.
        auto *finestra = qobject_cast<QWindow *>(oggetto);
        const auto *p = dynamic_cast<const QSinglePointEvent *>(evento);
        if (!finestra || !p)
            return false;
        QWidget *w = finestraDi(finestra);
        if (!w)
            return false;
        QWidget *sotto = w->childAt(w->mapFromGlobal(p->globalPosition().toPoint()));
        if (!daScartare(sotto ? sotto : w))
            return false;
        evento->accept();
        return true;
    }
};

QPointer<FiltroLavoro> s_filtro;

}  // namespace

LavoroInCorso::LavoroInCorso(std::initializer_list<QWidget *> usabili) : m_usabiliPrima(s_usabili)
{
    for (QWidget *w : usabili)
        if (w)
            s_usabili << QPointer<QWidget>(w);
    if (s_livello++ == 0 && qApp) {
        s_filtro = new FiltroLavoro(qApp);
        qApp->installEventFilter(s_filtro);
    }
}

LavoroInCorso::~LavoroInCorso()
{
    s_usabili = m_usabiliPrima;
    if (s_livello == 1 && s_filtro) {
        // Input the window system still holds (a wait for another user lets only painting and
        // timers run) arrives now, while the filter still drops it.
        try {
            QApplication::processEvents();
        } catch (...) {
        }
    }
    if (--s_livello == 0)
        delete s_filtro;
}

bool LavoroInCorso::attivo() { return s_livello > 0; }
