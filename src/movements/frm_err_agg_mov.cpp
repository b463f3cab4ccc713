#include "movements/frm_err_agg_mov.h"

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

QPointer<FrmErrAggMov> &aperta()
{
    static QPointer<FrmErrAggMov> f;
    return f;
}

struct Posto {
    int indice, sinistra, alto, largo;
    const char *didascalia;
};
// Design positions in twips of the value fields and the captions beside them.
constexpr Posto kCampi[] = {
    {10, 1980, 180, 855, "Movimento Numero:"}, {20, 5820, 180, 1095, "Del:"},
    {30, 1980, 540, 555, "Causale:"},          {40, 1980, 900, 1155, "Unità da: "},
    {50, 5820, 900, 1155, "Unità a: "},        {60, 1980, 1320, 675, "Listino:"},
    {70, 5820, 1380, 675, "Moneta:"},          {80, 7680, 1320, 1095, "Cambio:"},
    {90, 1980, 1800, 2355, "Articolo"},        {100, 1980, 2220, 2355, "Quantità"},
    {110, 5760, 2280, 2355, "Prezzo"},         {120, 5760, 2640, 2355, "Importo"},
    {130, 1980, 3180, 2355, "Qta agg magaz."}, {140, 5760, 3240, 2355, "Prezzo In Lire"},
    {150, 5760, 3600, 2355, "Prezzo in Euro"},
};

QLabel *etichettaValore(QWidget *padre, const QString &nome, int sx, int alto, int largo, int altezza)
{
    auto *l = new QLabel(padre);
    l->setObjectName(nome);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: #0000FF;"));
    l->setGeometry(px(sx), px(alto), px(largo), px(altezza));
    return l;
}

}  // namespace

FrmErrAggMov::FrmErrAggMov()
{
    setObjectName(QStringLiteral("frmErrAggMov"));
    setWindowTitle(QStringLiteral("Errore"));
    setModal(true);
    resize(px(9225), px(6495));
    for (const Posto &p : kCampi) {
        m_lab[p.indice / 10] =
            etichettaValore(this, QStringLiteral("Lab(%1)").arg(p.indice), p.sinistra, p.alto, p.largo, 285);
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
    LabMsgErr = etichettaValore(this, QStringLiteral("LabMsgErr"), 120, 4740, 8955, 945);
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

QLabel *FrmErrAggMov::Lab(int indice) const { return indice % 10 == 0 && indice >= 10 && indice <= 150 ? m_lab[indice / 10] : nullptr; }

FrmErrAggMov *FrmErrAggMov::corrente() { return aperta(); }

void FrmErrAggMov::mostra(const DatiErrAggMov &dati)
{
    auto *f = new FrmErrAggMov;
    f->setWindowTitle(dati.titolo);
    f->labErrore->setText(dati.titolo);
    for (int i = 1; i <= 15; ++i)
        f->m_lab[i]->setText(dati.campi[i]);
    f->LabMsgErr->setText(dati.messaggio);
    aperta() = f;
    const auto salvato = Puntatore::corrente();
    Puntatore::imposta(Puntatore::Predefinito);
    f->exec();
    Puntatore::imposta(salvato);
    delete f;
}

void InstallaFrmErrAggMov() { impostaGestoreErrAggMov(&FrmErrAggMov::mostra); }
