/*
 * Measures screens, turns twips into pixels and keeps windows in sight. An event filter on the
 * application catches a window's Show; datiDi then picks its screen, cornice finds or estimates
 * its frame, and dentro works out where it goes. The primary screen's data come through dati(),
 * where a replaced source takes effect, while another screen is read straight from Qt.
 */
#include "platform/ui/schermo.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Schermo {
namespace {
std::function<DatiSchermo()> &sorgente()
{
    static std::function<DatiSchermo()> s;
    return s;
}

QMargins margini(const QRect &interno, const QRect &esterno)
{
    return QMargins(interno.left() - esterno.left(), interno.top() - esterno.top(), esterno.right() - interno.right(),
                    esterno.bottom() - interno.bottom());
}

void collocaDentro(QWidget *finestra)
{
    switch (finestra->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
    case Qt::SplashScreen:
        break;
    default:
        return;  // menus, lists of a combo box and tips are placed by the toolkit
    }
    if (finestra->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const DatiSchermo d = datiDi(finestra);
    // A source that fills in only the geometry leaves disponibile invalid, so the whole screen
    // stands in for it.
    const QRect area = d.disponibile.isValid() ? d.disponibile : d.geometria;
    if (!area.isValid())
        return;
    // A window's place is its frame's outer corner.
    const QRect esterno(finestra->pos(), finestra->size().grownBy(cornice(finestra)));
    const QRect posto = dentro(esterno, area);
    if (posto.topLeft() != esterno.topLeft())
        finestra->move(posto.topLeft());
}

// Sees each window as it shows, after its own code and the toolkit have placed it and before the
// window system maps it.
class FinestreDentro : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        // Spontaneous shows come from the window system, as when a minimised window is restored;
        // only shows the program makes are corrected.
        if (evento->type() == QEvent::Show && !evento->spontaneous() && oggetto->isWidgetType()) {
            auto *w = static_cast<QWidget *>(oggetto);
            if (w->isWindow())
                collocaDentro(w);
        }
        return false;
    }
};
}  // namespace

DatiSchermo dati()
{
    // Data from a replaced source go out untouched: its dpi must be positive, since the fallback
    // below is not applied and twipsPerPixel divides by it.
    if (sorgente())
        return sorgente()();
    DatiSchermo d;
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        d.geometria = s->geometry();
        d.disponibile = s->availableGeometry();
        d.dpi = s->logicalDotsPerInch();
    }
    if (d.dpi <= 0)
        d.dpi = 96.0;
    return d;
}

void impostaSorgente(std::function<DatiSchermo()> s) { sorgente() = std::move(s); }

namespace {
// The screen that holds the point, else the one nearest to it; none without screens.
QScreen *schermoPiuVicino(const QPoint &punto)
{
    if (QScreen *s = QGuiApplication::screenAt(punto))
        return s;
    QScreen *vicino = nullptr;
    long long distanza = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        // The gap on each axis is 0 when the point is within the screen's span: for a screen from
        // 0 to 1919 and x = 2000 it is max(-2000, 0, 81) = 81. Of equally near screens the first
        // is kept.
        const long long dx = std::max({g.left() - punto.x(), 0, punto.x() - g.right()});
        const long long dy = std::max({g.top() - punto.y(), 0, punto.y() - g.bottom()});
        if (!vicino || dx * dx + dy * dy < distanza) {
            vicino = s;
            distanza = dx * dx + dy * dy;
        }
    }
    return vicino;
}

QScreen *schermoDi(const QWidget *finestra)
{
    // Climbs from window to parent window while the parent is visible, so a dialog over a dialog
    // ends on the outermost one's screen.
    if (const QWidget *padre = finestra->parentWidget()) {
        // A hidden parent (the program's main window holds the lookup) is not where the user works.
        if (const QWidget *suo = padre->window(); suo->isVisible())
            return schermoDi(suo);
    }
    return schermoPiuVicino(QRect(finestra->pos(), finestra->size().grownBy(cornice(finestra))).center());
}
}  // namespace

DatiSchermo datiDi(const QWidget *finestra)
{
    QScreen *s = finestra ? schermoDi(finestra->window()) : nullptr;
    if (!s || s == QGuiApplication::primaryScreen())
        return dati();
    DatiSchermo d;
    d.geometria = s->geometry();
    d.disponibile = s->availableGeometry();
    d.dpi = s->logicalDotsPerInch() > 0 ? s->logicalDotsPerInch() : 96.0;
    return d;
}

void centraSulloSchermoDi(QWidget *finestra, const QWidget *sopra)
{
    const QRect s = datiDi(sopra).geometria;
    const QSize esterno = finestra->size().grownBy(cornice(finestra));
    finestra->move(s.x() + (s.width() - esterno.width()) / 2, s.y() + (s.height() - esterno.height()) / 2);
}

double twipsPerPixel() { return 1440.0 / dati().dpi; }

int pixel(double twips) { return int(std::lround(twips / twipsPerPixel())); }

QRect rettangolo(int sinistra, int alto, int larghezza, int altezza)
{
    // Each measure is rounded by itself: at 96 dpi a left of 8 and a width of 8 twips give 1 pixel
    // each, though 16 twips together also round to 1.
    return QRect(pixel(sinistra), pixel(alto), pixel(larghezza), pixel(altezza));
}
int larghezzaPixel() { return dati().geometria.width(); }
int altezzaPixel() { return dati().geometria.height(); }

QRect dentro(const QRect &esterno, const QRect &area)
{
    // Right and bottom go first so that left and top win when the window is too large: 1200 wide
    // in an area from 0 to 999, it goes to left -200, then back to 0.
    QRect r = esterno;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

std::optional<QMargins> corniceTra(const QRect &interno, const QRect &esterno)
{
    if (!esterno.contains(interno))
        return std::nullopt;
    return margini(interno, esterno);
}

QMargins cornice(const QWidget *finestra)
{
    if (finestra->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    // Null margins count as no frame yet, so the search goes on to another visible framed window;
    // without one the frame is taken as zero.
    if (const auto propria = corniceTra(finestra->geometry(), finestra->frameGeometry()); propria && !propria->isNull())
        return *propria;
    for (const QWidget *altra : QApplication::topLevelWidgets()) {
        if (altra == finestra || !altra->isVisible() || altra->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        if (const auto sua = corniceTra(altra->geometry(), altra->frameGeometry()); sua && !sua->isNull())
            return *sua;
    }
    return {};
}

void tieniFinestreDentro()
{
    // The filter belongs to the application and is deleted with it; the QPointer then turns null,
    // so a later application gets a new filter, while repeated calls add none.
    static QPointer<FinestreDentro> filtro;
    if (filtro || !qApp)
        return;
    filtro = new FinestreDentro(qApp);
    qApp->installEventFilter(filtro);
}

}  // namespace Schermo
