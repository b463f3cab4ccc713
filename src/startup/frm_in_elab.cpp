#include "startup/frm_in_elab.h"

#include <QFrame>
#include <QCloseEvent>
#include <QCoreApplication>
#include <algorithm>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "platform/ui/caratteri.h"
#include "platform/ui/finestre.h"
#include "platform/ui/schermo.h"
#include "common/frm_help.h"
#include "common/frm_risvid.h"

namespace {
QPointer<FrmInElab> &unica()
{
    static QPointer<FrmInElab> f;
    return f;
}

// An unloaded window kept hidden for the next use: a posting run loads and unloads the window
// around every call, several times per order, and building and destroying it (its native window
// among it) cost more than the rows it shows. Given out again only as it was built.
QPointer<FrmInElab> &riserva()
{
    static QPointer<FrmInElab> f;
    return f;
}

// The event a window posts itself to show a position put off.
const QEvent::Type kEventoPosizione = QEvent::Type(QEvent::registerEventType());

using Schermo::pixel;
using Schermo::rettangolo;

QLabel *etichetta(QWidget *padre, const char *nome, const QString &testo, const QRect &r, double punti, bool grassetto,
                  bool bordo)
{
    auto *l = new QLabel(testo, padre);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(Caratteri::font(punti, grassetto));
    if (bordo)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    return l;
}
}  // namespace

FrmInElab::FrmInElab() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmInElab"));
    setWindowTitle(QStringLiteral("In Elaborazione"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(pixel(8715), pixel(2910));

    PicMsgElab = new QFrame(this);
    PicMsgElab->setObjectName(QStringLiteral("PicMsgElab"));
    PicMsgElab->setGeometry(rettangolo(0, 0, 8715, 2895));
    PicMsgElab->hide();

    LabMsgElab = etichetta(PicMsgElab, "LabMsgElab", QStringLiteral("in Elaborazione"), rettangolo(360, 180, 7980, 1035), 18,
                           false, true);
    LabMsgElab->setWordWrap(true);
    LabFatti = etichetta(PicMsgElab, "LabFatti", QStringLiteral("1"), rettangolo(2400, 1500, 1320, 375), 12, true, true);
    LabDi = etichetta(PicMsgElab, "LabDi", QStringLiteral("di"), rettangolo(4200, 1560, 180, 255), 9.75, false, false);
    labDaFare = etichetta(PicMsgElab, "labDaFare", QStringLiteral("999999"), rettangolo(4800, 1500, 1320, 375), 12, true, true);
    proDaFare = new QProgressBar(PicMsgElab);
    proDaFare->setObjectName(QStringLiteral("proDaFare"));
    proDaFare->setGeometry(rettangolo(360, 2160, 8055, 435));
    proDaFare->setTextVisible(false);
}

FrmInElab::~FrmInElab() { Finestre::rimuovi(this); }

void FrmInElab::Form_Load()
{
    Finestre::registra(this);
    double fattore = -2;
    ApplicaRisVid(this, 0, fattore);
    setFixedSize(size());
    m_fontMsg = LabMsgElab->font();
    m_posIniziale = pos();
    const DatiSchermo d = Schermo::dati();
    m_schermo = d.geometria;
    m_disponibile = d.disponibile;
    m_dpi = d.dpi;
}

void FrmInElab::ripristina()
{
    setWindowTitle(QStringLiteral("In Elaborazione"));
    move(m_posIniziale);
    setAttribute(Qt::WA_Moved, false);
    PicMsgElab->hide();
    LabMsgElab->setFont(m_fontMsg);
    LabMsgElab->setText(QStringLiteral("in Elaborazione"));
    LabFatti->setText(QStringLiteral("1"));
    labDaFare->setText(QStringLiteral("999999"));
    for (QWidget *w : {static_cast<QWidget *>(LabFatti), static_cast<QWidget *>(LabDi),
                       static_cast<QWidget *>(labDaFare), static_cast<QWidget *>(proDaFare)})
        w->setVisible(true);
    proDaFare->setRange(0, 100);
    proDaFare->reset();
    m_differita = false;
}

void FrmInElab::MostraPosizione(long posizione, long minimo, long massimo, bool differita)
{
    if (differita) {
        m_posDifferita = {posizione, minimo, massimo};
        m_differita = true;
        if (!m_eventoInCoda) {
            m_eventoInCoda = true;
            QCoreApplication::postEvent(this, new QEvent(kEventoPosizione));
        }
        return;
    }
    m_differita = false;
    LabFatti->setText(QString::number(posizione));
    // The widgets ask for their own painting, done when events next run: drawing the window at
    // every call cost more than the rows being processed. The bar would draw itself at once on
    // each new value, so its updates are held while the value is set.
    proDaFare->setUpdatesEnabled(false);
    proDaFare->setValue(int(std::clamp(posizione, minimo, massimo)));
    proDaFare->setUpdatesEnabled(true);
}

bool FrmInElab::event(QEvent *e)
{
    if (e->type() == kEventoPosizione) {
        m_eventoInCoda = false;
        if (m_differita)
            MostraPosizione(m_posDifferita.posizione, m_posDifferita.minimo, m_posDifferita.massimo);
        return true;
    }
    return QWidget::event(e);
}

FrmInElab *FrmInElab::istanza()
{
    if (!unica()) {
        FrmInElab *f = riserva();
        riserva() = nullptr;
        const DatiSchermo d = Schermo::dati();
        // Form_Load adapted the kept window to the screen of its time.
        if (f && (f->m_schermo != d.geometria || f->m_disponibile != d.disponibile || f->m_dpi != d.dpi)) {
            delete f;
            f = nullptr;
        }
        if (f) {
            unica() = f;
            Finestre::registra(f);
        } else {
            unica() = new FrmInElab();
            unica()->Form_Load();
        }
    }
    return unica();
}

bool FrmInElab::caricata() { return !unica().isNull(); }

FrmInElab *FrmInElab::istanzaSeCaricata() { return unica(); }

void FrmInElab::scaricaSeCaricata()
{
    if (FrmInElab *f = unica()) {
        unica() = nullptr;
        f->hide();
        Finestre::rimuovi(f);
        if (riserva()) {
            delete f;
        } else {
            f->ripristina();
            riserva() = f;
        }
    }
}

void FrmInElab::liberaRiserva()
{
    if (FrmInElab *f = riserva()) {
        riserva() = nullptr;
        delete f;
    }
}

void FrmInElab::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (unica() == this)
        unica() = nullptr;
    Finestre::rimuovi(this);
    deleteLater();
}
