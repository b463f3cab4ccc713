/*
 * Runs a work window's life and its keyboard on top of Qt events. Load registers the window, puts
 * an event filter on its controls and calls Form_Load; closing asks Form_QueryUnload, then
 * Form_Unload, and only then takes the window off the register. The window's handlers see a key
 * before the focused control does and may swallow or change it, while focus changes go to the
 * control hooks. Event handlers run through gestito, which turns exceptions into messages. The two
 * functions in GanciFinestre, shared by all windows, are optional and tested before each call.
 */
#include "common/frm_lavoro.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include "common/frm_standard.h"
#include "common/tasti.h"
#include "platform/messaggi.h"
#include "platform/ui/codici_tasti.h"
#include "platform/ui/controlli.h"
#include "platform/menu/menu_client.h"
#include "platform/ui/finestre.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace GanciFinestre {
std::function<void(FrmLavoro &, bool)> tornaAlChiamante;
std::function<void(const VbError &, const QString &, const QString &)> gestErrFrm;
}  // namespace GanciFinestre

namespace {
void segnala(const VbError &e, const QString &prima, const QString &dopo)
{
    if (GanciFinestre::gestErrFrm) {
        GanciFinestre::gestErrFrm(e, prima, dopo);
        return;
    }
    // Without the menu link the error is at least shown.
    msgCom(prima + QStringLiteral("Errore(") + QString::number(e.numero()) + QStringLiteral("): ") + e.descrizione() +
               dopo,
           QStringLiteral("&Ok"));
}

// The character a key press carries, as the key-press handlers see it (0: none).
int carattere(const QKeyEvent *e)
{
    const QString t = e->text();
    if (t.size() != 1)
        return 0;
    return t.at(0).unicode();
}
}  // namespace

FrmLavoro::FrmLavoro(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // The utility library finds a field in error by its colour through the window layer.
    if (!UtilLib.agganci.cercaCampoErrato) {
        // Installed by the first window built and shared by the later ones; an object that is not
        // a widget reaches the search as a null pointer.
        UtilLib.agganci.cercaCampoErrato = [](QObject *finestra, long colore, QString &nome, int &indice) {
            return Controlli::cercaCampoErrato(qobject_cast<QWidget *>(finestra), colore, nome, indice);
        };
    }
}

FrmLavoro::~FrmLavoro() { Finestre::rimuovi(this); }

void FrmLavoro::Load()
{
    if (m_caricata)
        return;
    // Set before Form_Load, so a Load called from inside it returns at once.
    m_caricata = true;
    Finestre::registra(this);
    for (QWidget *w : findChildren<QWidget *>())
        osserva(w);
    Form_Load();
}

bool FrmLavoro::Unload()
{
    if (!m_caricata)
        return true;
    return close();
}

void FrmLavoro::Form_Load()
{
    try {
        // The value 1 comes only after the last step, so when loading fails halfway Form_Unload
        // does not go back to the caller.
        oiLoadOk = -1;
        CaricaFrm(this, mbLeggiRO, mbSenzaAvviso, mbAdatta, msEsclusioniColore);
        Prepara();
        ScaricaFrm(this, mbSenzaAvviso, mbAdatta);
        oiLoadOk = 1;
    } catch (const VbError &e) {
        segnala(e, windowTitle() + QStringLiteral("\r\n"), QString());
        gbInChiusura = true;
    } catch (const std::exception &e) {
        segnala(VbError(440, QString::fromUtf8(e.what())), windowTitle() + QStringLiteral("\r\n"), QString());
        gbInChiusura = true;
    }
}

void FrmLavoro::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    if (oiLoadOk == 1 && GanciFinestre::tornaAlChiamante)
        GanciFinestre::tornaAlChiamante(*this, true);
}

void FrmLavoro::PassaA() { menuClient().PassaAFrm(windowTitle(), objectName(), osKeySec); }

void FrmLavoro::txt_KeyUp(int index, int keyCode, int shift)
{
    Q_UNUSED(index);
    Q_UNUSED(keyCode);
    Q_UNUSED(shift);
}

QWidget *FrmLavoro::controllo(const QString &nome, int indice) const { return Controlli::trova(this, nome, indice); }

void FrmLavoro::Form_KeyDown(int &keyCode, int &shift)
{
    if (GestTasti(keyCode, shift, this, false, true) > 0)
        return;
    GestToolbar(keyCode, shift, this);
}

void FrmLavoro::Form_KeyPress(int &keyAscii) { keyAscii = TastoVirgola(keyAscii, this); }

void FrmLavoro::Form_KeyUp(int &keyCode, int &shift)
{
    Q_UNUSED(keyCode);
    Q_UNUSED(shift);
}

void FrmLavoro::gestito(const std::function<void()> &corpo)
{
    // Exceptions must not travel through Qt's event loop, so they end here. Values the handler
    // changed by reference before failing keep that change, and the caller goes on with them.
    try {
        corpo();
    } catch (const VbError &e) {
        segnala(e, QString(), QString());
    } catch (const std::exception &e) {
        segnala(VbError(440, QString::fromUtf8(e.what())), QString(), QString());
    }
}

void FrmLavoro::osserva(QWidget *w)
{
    if (w && w != this && w->window() == this) {
        // Load, childEvent and showEvent can all reach the same widget, which still ends up with a
        // single filter. Widgets in a dialog of their own fail the test above and are left alone.
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

void FrmLavoro::childEvent(QChildEvent *e)
{
    QWidget::childEvent(e);
    if (e->added() && e->child()->isWidgetType())
        osserva(static_cast<QWidget *>(e->child()));
}

void FrmLavoro::showEvent(QShowEvent *e)
{
    // childEvent hears only of direct children; controls nested deeper and added after Load are
    // picked up here.
    for (QWidget *w : findChildren<QWidget *>())
        osserva(w);
    QWidget::showEvent(e);
}

// Key down, then key press: true when the key must not reach the control.
bool FrmLavoro::tastoGiu(QKeyEvent *e, QObject *destinatario)
{
    int keyCode = Tasti::codice(e);
    int shift = Tasti::statoShift(e->modifiers());
    if (keyCode != 0) {
        gestito([&] { Form_KeyDown(keyCode, shift); });
        // A handler that sets the code to 0 has consumed the key, and Form_KeyPress is not called.
        if (keyCode == 0)
            return true;
    }
    const int originale = carattere(e);
    if (originale == 0)
        return false;
    int keyAscii = originale;
    gestito([&] { Form_KeyPress(keyAscii); });
    if (keyAscii == 0)
        return true;
    if (keyAscii != originale) {
        // The control receives the character chosen by the key press handler instead.
        const QString testo{QChar(char16_t(keyAscii))};
        // When '.' from the numeric keypad was changed to ',', the control gets a comma key
        // without the keypad mark.
        QKeyEvent sostituto(QEvent::KeyPress, keyAscii == ',' ? Qt::Key_Comma : Qt::Key_unknown,
                            e->modifiers() & ~Qt::KeypadModifier, testo);
        // sendEvent returns only after delivery, so the flag covers just the substitute, which
        // would otherwise come back through eventFilter and be handled as a new key.
        m_inviando = true;
        QCoreApplication::sendEvent(destinatario, &sostituto);
        m_inviando = false;
        return true;
    }
    return false;
}

bool FrmLavoro::tastoSu(QKeyEvent *e)
{
    if (e->isAutoRepeat())
        return false;
    int keyCode = Tasti::codice(e);
    int shift = Tasti::statoShift(e->modifiers());
    gestito([&] { Form_KeyUp(keyCode, shift); });
    QWidget *attivo = focusWidget();
    // Climbs from an inner widget, such as a combo's line edit, to the named control around it.
    while (attivo && attivo != this && Controlli::nome(attivo).isEmpty())
        attivo = attivo->parentWidget();
    if (attivo && attivo != this && Controlli::haNome(attivo, QStringLiteral("txt")) && keyCode != 0)
        gestito([&] { txt_KeyUp(Controlli::indice(attivo), keyCode, shift); });
    return false;
}

bool FrmLavoro::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Only the widget with the focus: the same event travelling to its parents is not
        // handled twice.
        if (!KeyPreview || m_inviando || watched != focusWidget())
            break;
        auto *k = static_cast<QKeyEvent *>(event);
        return event->type() == QEvent::KeyPress ? tastoGiu(k, watched) : tastoSu(k);
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        auto *w = static_cast<QWidget *>(watched);
        if (Controlli::nome(w).isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            break;
        if (event->type() == QEvent::FocusIn)
            gestito([&] { controlloGotFocus(w); });
        else
            gestito([&] { controlloLostFocus(w); });
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The window's own key events: only when no control has the focus (a key a control let pass
// on was handled already on its way in).
void FrmLavoro::keyPressEvent(QKeyEvent *e)
{
    const bool proprio = focusWidget() == nullptr || focusWidget() == this;
    if (KeyPreview && !m_inviando && proprio && tastoGiu(e, this))
        return;
    QWidget::keyPressEvent(e);
}

void FrmLavoro::keyReleaseEvent(QKeyEvent *e)
{
    const bool proprio = focusWidget() == nullptr || focusWidget() == this;
    if (KeyPreview && !m_inviando && proprio)
        tastoSu(e);
    QWidget::keyReleaseEvent(e);
}

void FrmLavoro::closeEvent(QCloseEvent *e)
{
    if (!m_caricata) {
        e->accept();
        return;
    }
    // Either step can stop the closing by setting `cancel`. A handler that throws before setting
    // it leaves it false, so the window still closes.
    bool cancel = false;
    gestito([&] { Form_QueryUnload(cancel); });
    if (!cancel)
        gestito([&] { Form_Unload(cancel); });
    if (cancel) {
        e->ignore();
        return;
    }
    e->accept();
    // From here a further close is accepted without handlers, and Load would run the whole loading
    // again.
    m_caricata = false;
    Finestre::rimuovi(this);
}
