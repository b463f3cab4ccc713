#include "startup/frm_principale.h"

#include <QCoreApplication>

#include "platform/ui/finestre.h"

frmPrincipale::frmPrincipale()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      lblChiusura(new QLabel(QStringLiteral("Chiusura in corso"), this)),
      timChiudi(new QTimer(this)),
      TimVarie(new QTimer(this))
{
    setObjectName(QStringLiteral("frmPrincipale"));
    setWindowTitle(QStringLiteral("Form Principale del programma"));
    lblChiusura->setObjectName(QStringLiteral("lblChiusura"));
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
    Finestre::registra(this);
}

void frmPrincipale::Unload()
{
    timChiudi->stop();
    TimVarie->stop();
    hide();
    m_caricata = false;
    Finestre::rimuovi(this);
}

void frmPrincipale::timChiudi_Timer() { timChiudi->stop(); }

void frmPrincipale::timVarie_Timer() { TimVarie->stop(); }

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
