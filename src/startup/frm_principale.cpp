#include "startup/frm_principale.h"

#include <QCoreApplication>
#include <QFont>

#include "common/frm_standard.h"
#include "platform/errors.h"
#include "platform/ui/caratteri.h"
#include "platform/ui/finestre.h"
#include "startup/chiusura.h"

namespace {
// The window's measures are given in twips; 15 twips make a pixel on the usual screen.
constexpr int TwipPerPixel = 15;
}  // namespace

frmPrincipale::frmPrincipale()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      lblChiusura(new QLabel(QStringLiteral("Chiusura in corso"), this)),
      timChiudi(new QTimer(this)),
      TimVarie(new QTimer(this))
{
    setObjectName(QStringLiteral("frmPrincipale"));
    setWindowTitle(QStringLiteral("Form Principale del programma"));
    setGeometry(4575 / TwipPerPixel, 3885 / TwipPerPixel, 4095 / TwipPerPixel, 615 / TwipPerPixel);

    lblChiusura->setObjectName(QStringLiteral("lblChiusura"));
    lblChiusura->setFont(Caratteri::font(24, true));
    lblChiusura->adjustSize();

    timChiudi->setObjectName(QStringLiteral("timChiudi"));
    timChiudi->setInterval(1);
    TimVarie->setObjectName(QStringLiteral("TimVarie"));
    TimVarie->setInterval(1);
    connect(timChiudi, &QTimer::timeout, this, [this] { timChiudi_Timer(); });
    connect(TimVarie, &QTimer::timeout, this, [this] { timVarie_Timer(); });
}

frmPrincipale::~frmPrincipale() { Finestre::rimuovi(this); }

void frmPrincipale::Load()
{
    if (m_caricata)
        return;
    m_caricata = true;
    AzzeraProgrammaTerminato();
    oiChiudi = 0;
    oiFlagVarie = 0;
    oiTmpAttesa = 100;
    Finestre::registra(this);
}

void frmPrincipale::Unload()
{
    // A close requested while the pass ran (a work window's unload arms the timer) must not
    // come back once the program has gone.
    timChiudi->stop();
    TimVarie->stop();
    hide();
    if (!m_caricata)
        return;
    m_caricata = false;
    Finestre::rimuovi(this);
    if (Finestre::conta() == 0)
        TerminaProgramma();
}

// One tick of the close retry: a pass when nothing is busy, otherwise again after oiTmpAttesa.
void frmPrincipale::timChiudi_Timer()
{
    timChiudi->stop();
    const short tenuto = oiChiudi;
    const bool fatto = ProvaChiusura(oiChiudi);
    if (!fatto && m_caricata) {
        oiChiudi = tenuto;
        timChiudi->setInterval(oiTmpAttesa);
        timChiudi->start();
    }
}

// The deferred focus of a window opened while the lookup window was being hidden.
void frmPrincipale::timVarie_Timer()
{
    TimVarie->stop();
    const int posizione = oiFlagVarie == 1 ? CercaFrm(osNomeForm).toInteger() : -1;
    if (posizione > 0) {
        ErroriIgnorati err;
        err([&] {
            QWidget *w = Finestre::caricate().value(posizione);
            if (w) {
                w->raise();
                w->activateWindow();
                w->setFocus();
            }
        });
    } else {
        oiFlagVarie = 0;
    }
}

namespace {
frmPrincipale *g_principale = nullptr;
}

frmPrincipale *gfrmPrincipale()
{
    if (!g_principale)
        g_principale = new frmPrincipale;
    return g_principale;
}

bool esisteFrmPrincipale() { return g_principale != nullptr; }

void DistruggiFrmPrincipale()
{
    delete g_principale;
    g_principale = nullptr;
}
