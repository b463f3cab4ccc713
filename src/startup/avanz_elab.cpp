#include "startup/avanz_elab.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "platform/ui/schermo.h"

namespace {
bool opzione(const Variant &v, bool predefinita)
{
    if (v.isMissing() || v.isNull())
        return predefinita;
    return v.truthy();
}
}  // namespace

void EventiDiradati::operator()(bool subito)
{
    if (EventiSospesi::attivi())
        return;
    if (subito || !m_ultimi.isValid() || m_ultimi.elapsed() >= m_intervallo) {
        QApplication::processEvents();
        m_ultimi.start();
    }
}

FrmInElab *AvanzElab::ImpostaFrm(FrmInElab *frm)
{
    m_frm = frm;
    return m_frm;
}

void AvanzElab::AvviaConFrm(FrmInElab *frm, long totale, const QString &testo, const Variant &posizione,
                            const Variant &conteggio, const Variant &barra, const Variant &dimFont,
                            const Variant &titolo, const Variant &posFinestra, const Variant &primoPiano)
{
    ImpostaFrm(frm);
    Avvia(totale, testo, posizione, conteggio, barra, dimFont, titolo, posFinestra, primoPiano);
}

void AvanzElab::Avvia(long totale, const QString &testo, const Variant &posizione, const Variant &conteggio,
                      const Variant &barra, const Variant &dimFont, const Variant &titolo,
                      const Variant &posFinestra, const Variant &primoPiano)
{
    m_attivo = true;
    m_totale = totale;
    m_minimo = 0;
    m_posizione = posizione.isMissing() || posizione.isNull() ? 0 : long(posizione.toDouble());
    m_testo = testo;
    m_conteggio = opzione(conteggio, true);
    m_barra = opzione(barra, true);
    if (!m_frm)
        return;
    FrmInElab *f = m_frm;
    if (!titolo.isMissing() && !titolo.isNull())
        f->setWindowTitle(titolo.text());
    if (!dimFont.isMissing() && dimFont.isNumeric() && dimFont.toDouble() > 0) {
        QFont font = f->LabMsgElab->font();
        font.setPointSizeF(dimFont.toDouble());
        f->LabMsgElab->setFont(font);
    }
    f->setWindowFlag(Qt::WindowStaysOnTopHint, opzione(primoPiano, false));
    if (!posFinestra.isMissing() && posFinestra.isNumeric() && posFinestra.toDouble() == 2) {
        const QRect s = Schermo::dati().geometria;
        f->move(s.x() + (s.width() - f->frameGeometry().width()) / 2,
                s.y() + (s.height() - f->frameGeometry().height()) / 2);
    }
    f->PicMsgElab->show();
    aggiorna();
    f->show();
    f->raise();
    m_eventi(true);
}

void AvanzElab::ImpostaOpzioni(const Variant &conteggio, const Variant &barra, const Variant &dimFont)
{
    m_conteggio = opzione(conteggio, m_conteggio);
    m_barra = opzione(barra, m_barra);
    if (m_frm && !dimFont.isMissing() && dimFont.isNumeric() && dimFont.toDouble() > 0) {
        QFont font = m_frm->LabMsgElab->font();
        font.setPointSizeF(dimFont.toDouble());
        m_frm->LabMsgElab->setFont(font);
    }
    aggiorna();
}

void AvanzElab::ImpostaTesto(const QString &testo)
{
    m_testo = testo;
    aggiorna();
}

void AvanzElab::ImpostaMax(long totale, const Variant &minimo)
{
    m_totale = totale;
    m_minimo = minimo.isMissing() || minimo.isNull() ? 0 : long(minimo.toDouble());
    aggiorna();
}

void AvanzElab::Avanza(long posizione, const Variant &testo, bool eventi)
{
    m_posizione = posizione;
    if (!testo.isMissing() && !testo.isNull())
        m_testo = testo.text();
    aggiorna();
    // A run may advance thousands of times a second: the window is painted as events run, and
    // always at the last position.
    if (eventi)
        m_eventi(m_posizione >= m_totale);
}

bool AvanzElab::Termina(bool chiudi)
{
    m_attivo = false;
    if (m_frm) {
        if (chiudi) {
            // The program's shared window is unloaded; a window of the caller's is hidden.
            if (m_frm == FrmInElab::istanzaSeCaricata())
                FrmInElab::scaricaSeCaricata();
            else
                m_frm->hide();
            m_frm = nullptr;
        }
    }
    return true;
}

void AvanzElab::aggiorna()
{
    if (!m_frm)
        return;
    FrmInElab *f = m_frm;
    f->LabMsgElab->setText(QString(m_testo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    f->LabFatti->setText(QString::number(m_posizione));
    f->labDaFare->setText(QString::number(m_totale));
    f->LabFatti->setVisible(m_conteggio);
    f->LabDi->setVisible(m_conteggio);
    f->labDaFare->setVisible(m_conteggio);
    f->proDaFare->setVisible(m_barra);
    const long massimo = std::max(m_totale, m_minimo);
    f->proDaFare->setRange(int(m_minimo), int(massimo));
    // The widgets ask for their own painting, done when events next run: drawing the window at
    // every call cost more than the rows being processed. The bar would draw itself at once on
    // each new value, so its updates are held while the value is set.
    f->proDaFare->setUpdatesEnabled(false);
    f->proDaFare->setValue(int(std::clamp(m_posizione, m_minimo, massimo)));
    f->proDaFare->setUpdatesEnabled(true);
}
