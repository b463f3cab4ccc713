#include "commitments/frm_err_agg_ord.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "common/frm_risvid.h"
#include "platform/ui/puntatore.h"
#include "platform/ui/schermo.h"

namespace {

int px(double twips) { return int(std::lround(twips / Schermo::twipsPerPixel())); }

QPointer<FrmErrAggOrd> &aperta()
{
    static QPointer<FrmErrAggOrd> f;
    return f;
}

struct Posto {
    int indice, sinistra, alto, largo;
    const char *didascalia;
};
// Design positions in twips of the value fields and the captions beside them.
constexpr Posto kCampi[] = {
    {10, 1980, 180, 855, "Ordine Numero:"}, {20, 5820, 180, 1095, "Del:"},
    {30, 1980, 540, 5955, "Cliente:"},       {60, 1980, 1320, 675, "Listino:"},
    {70, 5820, 1380, 675, "Moneta:"},        {80, 7680, 1320, 1095, "Cambio:"},
    {90, 1980, 1800, 2355, "Articolo"},      {100, 1980, 2220, 2355, "Quantità"},
    {120, 5760, 2640, 2355, "Importo"},      {140, 5760, 3240, 2355, "Prezzo In Lire"},
    {150, 5760, 3600, 2355, "Prezzo in Euro"},
};

}  // namespace

FrmErrAggOrd::FrmErrAggOrd()
{
    setObjectName(QStringLiteral("frmErrAggOrd"));
    setWindowTitle(QStringLiteral("Errore"));
    setModal(true);
    resize(px(9225), px(6495));
    for (const Posto &p : kCampi) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Lab(%1)").arg(p.indice));
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: #0000FF;"));
        l->setGeometry(px(p.sinistra), px(p.alto), px(p.largo), px(285));
        m_lab[p.indice / 10] = l;
        auto *d = new QLabel(QString::fromUtf8(p.didascalia), this);
        d->setObjectName(QStringLiteral("Label1(%1)").arg(p.indice));
        d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        d->setGeometry(px(std::max(0, p.sinistra - 1900)), px(p.alto), px(1860), px(285));
    }
    labErrore = new QLabel(QStringLiteral("Errore durante il disaggiornamento"), this);
    labErrore->setObjectName(QStringLiteral("labErrore"));
    labErrore->setGeometry(px(1980), px(4260), px(5955), px(375));
    QFont f = labErrore->font();
    f.setPointSizeF(13.5);
    labErrore->setFont(f);
    LabMsgErr = new QLabel(this);
    LabMsgErr->setObjectName(QStringLiteral("LabMsgErr"));
    LabMsgErr->setFrameShape(QFrame::Box);
    LabMsgErr->setAlignment(Qt::AlignCenter);
    LabMsgErr->setGeometry(px(120), px(4740), px(8955), px(945));
    LabMsgErr->setWordWrap(true);
    f.setPointSizeF(12);
    LabMsgErr->setFont(f);
    comPresegui = new QPushButton(QStringLiteral("Prosegui"), this);
    comPresegui->setObjectName(QStringLiteral("comPresegui"));
    comPresegui->setGeometry(px(3840), px(5880), px(1455), px(495));
    f.setPointSizeF(13.5);
    comPresegui->setFont(f);
    connect(comPresegui, &QPushButton::clicked, this, &QDialog::accept);
    double scala = -2;
    ApplicaRisVid(this, 0, scala);
}

QLabel *FrmErrAggOrd::Lab(int indice) const
{
    return indice % 10 == 0 && indice >= 10 && indice <= 150 ? m_lab[indice / 10] : nullptr;
}

FrmErrAggOrd *FrmErrAggOrd::corrente() { return aperta(); }

void FrmErrAggOrd::mostra(const DatiErrAggOrd &dati)
{
    auto *f = new FrmErrAggOrd;
    f->setWindowTitle(dati.titolo);
    f->labErrore->setText(dati.titolo);
    for (int i = 1; i <= 15; ++i)
        if (f->m_lab[i])
            f->m_lab[i]->setText(dati.campi[i]);
    f->LabMsgErr->setText(dati.messaggio);
    aperta() = f;
    const auto salvato = Puntatore::corrente();
    Puntatore::imposta(Puntatore::Predefinito);
    f->exec();
    Puntatore::imposta(salvato);
    delete f;
}

void InstallaFrmErrAggOrd() { impostaGestoreErrAggOrd(&FrmErrAggOrd::mostra); }
