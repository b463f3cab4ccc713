#include "startup/frm_in_elab.h"

#include <QFrame>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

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

using Schermo::pixel;
using Schermo::rettangolo;

QLabel *etichetta(QWidget *padre, const char *nome, const QString &testo, const QRect &r, double punti, bool grassetto,
                  bool bordo)
{
    auto *l = new QLabel(testo, padre);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    l->setFont(f);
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
}

FrmInElab *FrmInElab::istanza()
{
    if (!unica()) {
        unica() = new FrmInElab();
        unica()->Form_Load();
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
