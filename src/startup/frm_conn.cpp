/*
 * Builds, places and unloads one small splash window, reached through a guarded pointer that every
 * static entry point shares. istanza() makes the window and runs Form_Load, which registers it
 * with Finestre and places it; callers then set its public widgets and call mostraSubito() to get
 * it painted while they keep working. The window goes away either by scaricaSeCaricata(), which
 * deletes it at once, or by a close event, which defers the deletion. Both empty the shared
 * pointer first, so the next istanza() starts from a fresh window.
 */
#include "startup/frm_conn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

#include "platform/ui/caratteri.h"
#include "platform/ui/finestre.h"
#include "platform/ui/schermo.h"

namespace {
// As a QPointer it also turns null by itself if the window is destroyed some other way.
QPointer<FrmConn> &unica()
{
    static QPointer<FrmConn> f;
    return f;
}

using Schermo::pixel;
using Schermo::rettangolo;

QLabel *etichetta(QWidget *padre, const char *nome, const QString &testo, int alto, double punti, bool grassetto)
{
    auto *l = new QLabel(testo, padre);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(rettangolo(3660, alto, 2955, 435));
    l->setAlignment(Qt::AlignCenter);
    l->setFont(Caratteri::font(punti, grassetto, QStringLiteral("Arial")));
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->hide();
    return l;
}

// A small drawing of a database (a cylinder) for the database-kind pictures.
QPixmap cilindro(int lato, const QColor &colore)
{
    // With lato 32, m is 4 and e is 6: the body runs from y 7 to 25, and the ellipses, at 4 to 10
    // and 22 to 28, are centred on its two ends.
    QPixmap p(lato, lato);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(colore);
    const int m = lato / 8, e = lato / 5;
    g.drawRect(m, m + e / 2, lato - 2 * m, lato - 2 * m - e);
    g.drawEllipse(m, lato - m - e, lato - 2 * m, e);
    g.setPen(Qt::NoPen);
    // Filled without a pen to cover the upper arc of the bottom ellipse; the sides are drawn again
    // after it, and the top ellipse comes last so that its whole rim shows.
    g.drawRect(m + 1, m + e / 2, lato - 2 * m - 1, lato - 2 * m - e);
    g.setPen(QPen(Qt::black, 1));
    g.drawLine(m, m + e / 2, m, lato - m - e / 2);
    g.drawLine(lato - m, m + e / 2, lato - m, lato - m - e / 2);
    g.drawEllipse(m, m, lato - 2 * m, e);
    return p;
}
}  // namespace

FrmConn::FrmConn() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmConn"));
    setWindowTitle(QStringLiteral("Connessione al database"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setFixedSize(pixel(6930), pixel(3300));

    txtNomeDb = new QLineEdit(this);
    txtNomeDb->setObjectName(QStringLiteral("txtNomeDb"));
    // Needs the fixed size set above, since height() puts the field along the bottom edge.
    txtNomeDb->setGeometry(0, height() - pixel(420), pixel(6915), pixel(420));
    txtNomeDb->setReadOnly(true);
    txtNomeDb->setAlignment(Qt::AlignCenter);
    txtNomeDb->setFocusPolicy(Qt::NoFocus);
    txtNomeDb->setFont(Caratteri::font(12, true));
    QPalette pt = txtNomeDb->palette();
    pt.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    txtNomeDb->setPalette(pt);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(rettangolo(480, 240, 3000, 2430));
    imgLogo->hide();

    labTitolo = etichetta(this, "labTitolo", QStringLiteral("Velmar"), 480, 20.25, true);
    labVersione = etichetta(this, "labVersione", QStringLiteral("Versione 9.99"), 1200, 14.25, true);
    LabDataVer = etichetta(this, "LabDataVer", QStringLiteral("del 06/11/1998"), 1620, 14.25, false);

    imgAccess = new QLabel(this);
    imgAccess->setObjectName(QStringLiteral("imgAccess"));
    imgAccess->setGeometry(rettangolo(0, 0, 480, 480));
    imgAccess->setPixmap(cilindro(pixel(480), QColor(0x80, 0x00, 0x00)));
    imgOracle = new QLabel(this);
    imgOracle->setObjectName(QStringLiteral("imgOracle"));
    imgOracle->setGeometry(rettangolo(0, 480, 480, 480));
    imgOracle->setPixmap(cilindro(pixel(480), QColor(0x00, 0x00, 0x80)));
    imgOracle->hide();
}

// Needed for scaricaSeCaricata(), whose delete sends no close event; after a close the removal
// simply runs a second time.
FrmConn::~FrmConn() { Finestre::rimuovi(this); }

void FrmConn::Form_Load()
{
    Finestre::registra(this);
    colloca();
}

void FrmConn::colloca()
{
    // Centred over the window the user works in (a work window loading another one): on a desk
    // of several screens, on that window's screen; with none (start-up), on the primary one.
    const QWidget *sopra = QApplication::activeWindow();
    Schermo::centraSulloSchermoDi(this, sopra == this ? nullptr : sopra);
}

FrmConn *FrmConn::istanza()
{
    if (!unica()) {
        unica() = new FrmConn();
        unica()->Form_Load();
    }
    return unica();
}

FrmConn *FrmConn::istanzaSeCaricata() { return unica(); }

void FrmConn::scaricaSeCaricata()
{
    if (FrmConn *f = unica()) {
        // Emptied before the hide and the delete, so code that runs during them finds no splash
        // loaded.
        unica() = nullptr;
        f->hide();
        delete f;
    }
}

void FrmConn::mostraSubito(const QString &caption)
{
    // Loaded earlier than shown (start-up fills its texts first): placed as it comes up.
    if (!isVisible())
        colloca();
    show();
    setWindowTitle(caption);
    raise();
    repaint();
    // Lets pending window events through but leaves clicks and keys queued, so the user cannot
    // start another action in the middle of the caller's work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MostraAvvisoCaricamento(const QString &testo)
{
    FrmConn *f = FrmConn::istanza();
    // Works on a splash that is already loaded too, and the picture then stays hidden in that
    // instance; a new one starts with it visible.
    f->imgAccess->hide();
    f->txtNomeDb->setText(testo);
    f->mostraSubito(QStringLiteral("Caricamento maschera"));
}

// Unloads the shared splash even if it was loaded before the notice was asked for.
void ChiudiAvvisoCaricamento() { FrmConn::scaricaSeCaricata(); }

void FrmConn::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    // The deletion below waits for the event loop, so without this istanza() could still return
    // the closing window.
    if (unica() == this)
        unica() = nullptr;
    Finestre::rimuovi(this);
    deleteLater();
}
