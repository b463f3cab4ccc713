#include "startup/avanz_elab.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>

#include "platform/db/attesa_altri.h"
#include "platform/ui/caratteri.h"
#include "platform/ui/schermo.h"

namespace {
// How often at most the window takes a new position (the pace events run at, too).
constexpr qint64 kIntervalloPosizione = 40;

// Where the processing window, its outer corner at `posto`, leaves the controls that must stay in
// sight (InElabLasciaLiberi) and what lies between them: above them when there is room on the
// usable screen, else below them.
QPoint postoLibero(const FrmInElab *f, const QPoint &posto)
{
    QRect zona;
    const QWidget *finestra = nullptr;  // the window that holds them
    for (QWidget *w : InElabLasciaLiberi::daLasciareLiberi())
        if (w && w->isVisible()) {
            zona |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            finestra = w->window();
        }
    if (zona.isNull())
        return posto;
    constexpr int margine = 4;
    zona.adjust(-margine, -margine, margine, margine);
    const QRect r(posto, f->size().grownBy(Schermo::cornice(f)));
    if (!r.intersects(zona))
        return posto;
    const DatiSchermo d = Schermo::datiDi(finestra);
    const QRect s = d.disponibile.isValid() ? d.disponibile : d.geometria;
    int y = zona.top() - r.height();
    if (y < s.top())
        y = zona.bottom() + r.height() <= s.bottom() ? zona.bottom() + 1 : s.top();
    return QPoint(posto.x(), y);
}

// While a statement waits for another user's work, the windows stay painted and their clocks go
// on: pending events run, except the user's input and the menu's commands, which could start
// other work on the connection that waits (they run once the statement is done). Inside a
// stretch that holds events back (EventiSospesi) the processing window alone is painted.
void serviDuranteAttesa()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (EventiSospesi::attivi()) {
        if (FrmInElab *f = FrmInElab::istanzaSeCaricata(); f && f->isVisible())
            f->repaint();
        return;
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
// Only the window thread's waits serve the windows.
bool suFinestre()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
[[maybe_unused]] const bool attesaServita = (AttesaAltri::imposta(&serviDuranteAttesa, &suFinestre), true);

bool opzione(const Variant &v, bool predefinita)
{
    if (v.isMissing() || v.isNull())
        return predefinita;
    return v.truthy();
}
}  // namespace

bool EventiDiradati::dovuti(bool subito) const
{
    return !EventiSospesi::attivi() && (subito || !m_ultimi.isValid() || m_ultimi.elapsed() >= m_intervallo);
}

void EventiDiradati::operator()(bool subito)
{
    if (dovuti(subito)) {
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
        f->LabMsgElab->setFont(Caratteri::font(dimFont.toDouble(), f->LabMsgElab->font().bold()));
    }
    f->setWindowFlag(Qt::WindowStaysOnTopHint, opzione(primoPiano, false));
    QPoint posto = f->pos();
    const bool centrata = !posFinestra.isMissing() && posFinestra.isNumeric() && posFinestra.toDouble() == 2;
    // Centred on the screen of the window the run was started from. A window the run does not
    // centre comes up there too, at its designed starting place, the middle of the screen (a
    // window already in sight, or placed by an earlier run of this use, stays where it is).
    if (centrata || (!f->isVisible() && !f->testAttribute(Qt::WA_Moved))) {
        const QRect s = Schermo::datiDi(QApplication::activeWindow()).geometria;
        const QSize esterno = f->size().grownBy(Schermo::cornice(f));
        posto = QPoint(s.x() + (s.width() - esterno.width()) / 2, s.y() + (s.height() - esterno.height()) / 2);
    }
    // Moved once, straight to its place: a window in sight moved on its way would leave its
    // picture behind on the windows under it while events wait.
    posto = postoLibero(f, posto);
    if (posto != f->pos())
        f->move(posto);
    f->PicMsgElab->show();
    // A window coming up is painted at once. One already in sight (a run that posts document
    // after document keeps it) takes the new display at the pace of the positions: painting it
    // at every start cost as much as the rows of a small document.
    const bool inVista = f->isVisible();
    aggiorna();
    f->show();
    f->raise();
    m_eventi(!inVista);
    ridisegnaSeSospesi(!inVista);
}

void AvanzElab::ImpostaOpzioni(const Variant &conteggio, const Variant &barra, const Variant &dimFont)
{
    m_conteggio = opzione(conteggio, m_conteggio);
    m_barra = opzione(barra, m_barra);
    if (m_frm && !dimFont.isMissing() && dimFont.isNumeric() && dimFont.toDouble() > 0) {
        m_frm->LabMsgElab->setFont(Caratteri::font(dimFont.toDouble(), m_frm->LabMsgElab->font().bold()));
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
    bool nuovoTesto = false;
    if (!testo.isMissing() && !testo.isNull()) {
        QString t = testo.text();
        nuovoTesto = t != m_testo;
        m_testo = std::move(t);
    }
    // A run may advance thousands of times a second: the window is painted as events run, and
    // always at the last position.
    const bool fine = m_posizione >= m_totale;
    if (nuovoTesto) {
        aggiorna();
    } else if (m_frm) {
        // Each new value costs the bar and the count their measuring and layout, more than a row
        // of the run: in between, the window takes the position as events next run.
        const bool subito = fine || (eventi && m_eventi.dovuti()) || !m_posMostrata.isValid() ||
                            m_posMostrata.elapsed() >= kIntervalloPosizione;
        mostraPosizione(!subito);
        if (subito)
            ridisegnaSeSospesi(fine);
    }
    if (eventi)
        m_eventi(fine);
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
        } else {
            mostraPosizione(false);  // the window stays: with the run's last position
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
    f->labDaFare->setText(QString::number(m_totale));
    f->LabFatti->setVisible(m_conteggio);
    f->LabDi->setVisible(m_conteggio);
    f->labDaFare->setVisible(m_conteggio);
    f->proDaFare->setVisible(m_barra);
    // A new range that leaves the bar's value out resets the bar, which paints the window at once:
    // with the new total beside the old position ("3 di 0"). The window is painted as events next
    // run, with the position below.
    f->proDaFare->setUpdatesEnabled(false);
    f->proDaFare->setRange(int(m_minimo), int(std::max(m_totale, m_minimo)));
    f->proDaFare->setUpdatesEnabled(true);
    mostraPosizione(false);
    // Anything but a position changed: the next position is shown at once.
    m_posMostrata.invalidate();
    ridisegnaSeSospesi();
}

void AvanzElab::ridisegnaSeSospesi(bool subito)
{
    if (!m_frm || !EventiSospesi::attivi() || !m_frm->isVisible())
        return;
    if (!subito && m_ridisegnata.isValid() && m_ridisegnata.elapsed() < kIntervalloPosizione)
        return;
    m_frm->repaint();
    m_ridisegnata.start();
}

InElabLasciaLiberi::InElabLasciaLiberi(QWidget *daLasciareLibero, QWidget *ancheLibero) : m_liberiPrima(s_liberi)
{
    s_liberi.clear();
    for (QWidget *w : {daLasciareLibero, ancheLibero})
        if (w)
            s_liberi << w;
}

QList<QWidget *> InElabLasciaLiberi::daLasciareLiberi()
{
    QList<QWidget *> r;
    for (const QPointer<QWidget> &w : s_liberi)
        if (w)
            r << w.data();
    return r;
}

InElabLasciaLiberi::~InElabLasciaLiberi() { s_liberi = m_liberiPrima; }

void AvanzElab::mostraPosizione(bool differita)
{
    m_frm->MostraPosizione(m_posizione, m_minimo, std::max(m_totale, m_minimo), differita);
    if (!differita)
        m_posMostrata.start();
}
