/*
 * Builds a modal dialog from a table of field positions and fills it with an error's values. The
 * constructor makes a boxed label and a caption for each entry and keeps the label in a slot
 * numbered by index / 10, the same numbering as the values in DatiErrAgg; Lab and mostraModale
 * both go through these slots. Design positions are in twips and become pixels through Schermo as
 * each control is placed.
 */
#include "common/frm_err_agg.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "common/frm_risvid.h"
#include "platform/ui/caratteri.h"
#include "platform/ui/finestre.h"
#include "platform/ui/puntatore.h"
#include "platform/ui/schermo.h"

namespace {

QLabel *etichettaValore(QWidget *padre, const QString &nome, int sx, int alto, int largo, int altezza, bool blu)
{
    auto *l = new QLabel(padre);
    l->setObjectName(nome);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    if (blu)
        l->setStyleSheet(QStringLiteral("color: #0000FF;"));
    l->setGeometry(Schermo::pixel(sx), Schermo::pixel(alto), Schermo::pixel(largo), Schermo::pixel(altezza));
    return l;
}

}  // namespace

FrmErrAgg::FrmErrAgg(const QString &nome, std::span<const PostoErrAgg> campi, bool messaggioInBlu)
{
    setObjectName(nome);
    setWindowTitle(QStringLiteral("Errore"));
    setModal(true);
    resize(Schermo::pixel(9225), Schermo::pixel(6495));
    for (const PostoErrAgg &p : campi) {
        // The index must be a multiple of ten from 10 to 150: 150 falls in slot 15, the last, and
        // Lab finds no other.
        m_lab[p.indice / 10] =
            etichettaValore(this, QStringLiteral("Lab(%1)").arg(p.indice), p.sinistra, p.alto, p.largo, 285, true);
        auto *d = new QLabel(QString::fromUtf8(p.didascalia), this);
        d->setObjectName(QStringLiteral("Label1(%1)").arg(p.indice));
        d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption ends 40 twips before its field: for a field at 2400 it runs from 500 to
        // 2360. Near the left edge it starts at 0 instead of outside the window.
        d->setGeometry(Schermo::pixel(std::max(0, p.sinistra - 1900)), Schermo::pixel(p.alto), Schermo::pixel(1860), Schermo::pixel(285));
    }
    labErrore = new QLabel(QStringLiteral("Errore durante il disaggiornamento"), this);
    labErrore->setObjectName(QStringLiteral("labErrore"));
    labErrore->setGeometry(Schermo::pixel(1980), Schermo::pixel(4260), Schermo::pixel(5955), Schermo::pixel(375));
    labErrore->setFont(Caratteri::font(13.5));
    LabMsgErr = etichettaValore(this, QStringLiteral("LabMsgErr"), 120, 4740, 8955, 945, messaggioInBlu);
    LabMsgErr->setWordWrap(true);
    LabMsgErr->setFont(Caratteri::font(12));
    comPresegui = new QPushButton(QStringLiteral("Prosegui"), this);
    comPresegui->setObjectName(QStringLiteral("comPresegui"));
    comPresegui->setGeometry(Schermo::pixel(3840), Schermo::pixel(5880), Schermo::pixel(1455), Schermo::pixel(495));
    comPresegui->setFont(Caratteri::font(13.5));
    connect(comPresegui, &QPushButton::clicked, this, &QDialog::accept);
    double scala = -2;
    ApplicaRisVid(this, 0, scala);
}

QLabel *FrmErrAgg::Lab(int indice) const
{
    return indice % 10 == 0 && indice >= 10 && indice <= 150 ? m_lab[indice / 10] : nullptr;
}

void FrmErrAgg::mostraModale(const DatiErrAgg &dati)
{
    setWindowTitle(dati.titolo);
    labErrore->setText(dati.titolo);
    // Slots without a label are skipped. Empty values are written too, so a window shown again
    // keeps nothing of the error before.
    for (int i = 1; i <= 15; ++i)
        if (m_lab[i])
            m_lab[i]->setText(dati.campi[i]);
    LabMsgErr->setText(dati.messaggio);
    const auto salvato = Puntatore::corrente();
    Puntatore::imposta(Puntatore::Predefinito);
    Finestre::eseguiModale(*this);
    Puntatore::imposta(salvato);
}
