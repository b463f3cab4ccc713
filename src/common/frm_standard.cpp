/*
 * Wraps a window's own preparation in the standard load and supplies the field, focus and lookup
 * helpers that windows use afterwards. CaricaFrm runs first, setting colours, notice, title and
 * access rights; ScaricaFrm runs last, setting the window state, closing the notice, then scaling
 * and placing. Steps under ErroriIgnorati may fail without stopping the load, while the osParam
 * and oiAbilRW access lets its error out. Field background colours double as state: ColoriCampi
 * and ColoreCampo recognise a field in error by glColErrore, which ControllaData paints.
 */
#include "common/frm_standard.h"

#include <QApplication>
#include <QLabel>

#include "common/frm_lavoro.h"
#include "common/frm_risvid.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/ui/controlli.h"
#include "platform/ui/finestre.h"
#include "platform/ui/puntatore.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

int16_t giPuntatoreSalvato = Puntatore::Predefinito;

namespace AvvisoCaricamento {
// Set both hooks or neither: each one falls back separately to the connection window, so a lone
// mostra would open a notice that ScaricaFrm does not close.
std::function<void(const QString &)> mostra;
std::function<void()> chiudi;
}  // namespace AvvisoCaricamento

namespace {
constexpr long kErrMembroMancante = 438;   // object doesn't support this property or method
constexpr long kErrElementoMancante = 340; // control array element doesn't exist
constexpr long kErrFocus = 5;              // the control cannot take the focus

QVariant leggiMembro(const QObject *o, const char *nome)
{
    // Only properties declared by the class count. Without the test a missing name would read as
    // an empty value instead of raising an error.
    if (!o || o->metaObject()->indexOfProperty(nome) < 0)
        sollevaErrore(kErrMembroMancante, QString::fromLatin1(nome));
    return o->property(nome);
}

void scriviMembro(QObject *o, const char *nome, const QVariant &v)
{
    // QObject::setProperty would quietly create a dynamic property under an unknown name, so the
    // name is checked before writing.
    if (!o || o->metaObject()->indexOfProperty(nome) < 0)
        sollevaErrore(kErrMembroMancante, QString::fromLatin1(nome));
    o->setProperty(nome, v);
}

// The named control that a focus widget belongs to (a combo's inner editor is the combo).
QWidget *controlloAttivo(QWidget *finestra)
{
    QWidget *w = finestra ? finestra->focusWidget() : QApplication::focusWidget();
    // The climb stops at the window, so focus on an unnamed widget with no named ancestor below
    // the window gives null.
    while (w && !w->isWindow() && Controlli::nome(w).isEmpty())
        w = w->parentWidget();
    return (w && !w->isWindow()) ? w : nullptr;
}

// The connection window of start-up, which shows the loading notice.
QWidget *frmConn()
{
    const auto &crea = serviziParametri().frmConn;
    QWidget *w = crea ? crea() : nullptr;
    if (!w)
        sollevaErrore(ErrNum::ObjectRequired, QStringLiteral("frmConn"));
    return w;
}

// A message box with an OK button, no icon, under the application's title.
void messaggioOk(const QString &testo)
{
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), QApplication::applicationName());
}
}  // namespace

void CaricaFrm(QWidget *frm, bool leggiRO, bool senzaAvviso, bool adatta, const QString &esclusioni)
{
    ErroriIgnorati ignora;
    // A colour of 0 means that no window colour is configured, and every background stays as
    // designed.
    if (glColBackForm != 0) {
        ignora([&] { Controlli::impostaColoreSfondo(frm, glColBackForm); });
        for (QWidget *c : Controlli::elenco(frm)) {
            ignora([&] {
                // The comma closes the name: "Lab1," is not found in "Lab10,", so Lab1 is still
                // coloured. The last entry of the list needs its comma as well.
                if (esclusioni.contains(Controlli::nome(c) + QStringLiteral(","), Qt::CaseInsensitive))
                    return;
                auto col = Controlli::coloreSfondo(c);
                // Only controls still showing the system button colour follow the window; one with
                // a colour of its own keeps it.
                if (col && *col == Controlli::ColSistemaPulsante)
                    Controlli::impostaColoreSfondo(c, glColBackForm);
            });
        }
    }
    if (!senzaAvviso) {
        ignora([&] {
            const QString titolo = QStringLiteral("Caricamento maschera");
            if (AvvisoCaricamento::mostra) {
                AvvisoCaricamento::mostra(titolo + QStringLiteral(" ") + frm->windowTitle());
                return;
            }
            MostraVersione(1, false);
            QWidget *avviso = frmConn();
            avviso->show();
            avviso->setWindowTitle(titolo);
            if (QWidget *nome = Controlli::trova(avviso, QStringLiteral("txtNomeDb")))
                Controlli::impostaTesto(nome, titolo + QStringLiteral(" ") + frm->windowTitle());
            // repaint draws at once. A load that does not return to the event loop would otherwise
            // leave the notice blank.
            avviso->repaint();
        });
        ignora.clear();
    }

    // An "&" in a label shows as itself.
    for (QWidget *c : Controlli::elenco(frm)) {
        if (auto *l = qobject_cast<QLabel *>(c)) {
            l->setBuddy(nullptr);
            l->setProperty("UseMnemonic", false);
        }
    }
    // This comes after the notice, which therefore shows the title without the suffix.
    frm->setWindowTitle(UnisciCaption(frm->windowTitle()));
    frm->setProperty("KeyPreview", true);
    // The factor reads 1 during the window's own preparation; ScaricaFrm stores the applied one
    // later. A window that does not declare the property is passed over.
    if (adatta && frm->metaObject()->indexOfProperty("odRisVidVal") >= 0)
        frm->setProperty("odRisVidVal", 1.0);
    // A switch read back as "/RO" gives oiAbilRW 0, anything else gives 1. When leggiRO is false,
    // oiAbilRW keeps the value it had.
    if (leggiRO) {
        const QString valore = UtilLib.LeggiSwitch(leggiMembro(frm, "osParam").toString(), QStringLiteral("RO"));
        scriviMembro(frm, "oiAbilRW", QVariant::fromValue<short>(testoUguale(valore, QStringLiteral("/RO")) ? 0 : 1));
    }
}

void ScaricaFrm(QWidget *frm, bool senzaAvviso, bool adatta)
{
    // A value that is not numeric leaves the window state alone. The state is set before placing
    // because PosizionaFinestra does not move a maximized window.
    if (Variant(gsStatoFinestra).isNumeric()) {
        switch (UtilLib.ValInt(Variant(gsStatoFinestra))) {
        case 2: frm->setWindowState(Qt::WindowMaximized); break;
        case 1: frm->setWindowState(Qt::WindowMinimized); break;
        default: frm->setWindowState(Qt::WindowNoState); break;
        }
    }
    ErroriIgnorati ignora;
    // senzaAvviso must match the value given to CaricaFrm, or the notice it opened stays on
    // screen.
    if (!senzaAvviso)
        ignora([] {
            if (AvvisoCaricamento::chiudi)
                AvvisoCaricamento::chiudi();
            else
                frmConn()->hide();
        });
    if (adatta) {
        ignora([&] {
            // -2 asks ApplicaRisVid to take the factor from the settings. The returned value is
            // stored rather than fattore, which can still be -2 when the window is left unscaled.
            double fattore = -2;
            const double applicato = ApplicaRisVid(frm, 0, fattore);
            if (frm->metaObject()->indexOfProperty("odRisVidVal") >= 0)
                frm->setProperty("odRisVidVal", applicato);
        });
    }
    ignora([&] { PosizionaFinestra(frm); });
}

QString UnisciCaption(const QString &caption, const Variant &secondo)
{
    // Only a missing argument brings in gsDescAzie: "Clienti" with "Demo" gives "Clienti - Demo".
    // An empty string is used as given and leaves "Clienti - ".
    const QString parte = (secondo.isMissing()) ? gsDescAzie : secondo.text();
    return caption + QStringLiteral(" - ") + parte;
}

void ColoriCampi(QWidget *controllo, bool forza)
{
    // Clears the focus colour from any "txt" field still wearing it, so that one field at a time
    // shows it. With equal colours there is nothing to tell apart and the pass is skipped.
    if (glColBackGotFocus != glColBackLostFocus) {
        for (QWidget *c : Controlli::elenco(controllo->window())) {
            if (!Controlli::haNome(c, QStringLiteral("txt")))
                continue;
            auto col = Controlli::coloreSfondo(c);
            if (col && *col == Controlli::normalizzaColore(glColBackGotFocus))
                Controlli::impostaColoreSfondo(c, glColBackLostFocus);
        }
    }
    auto col = Controlli::coloreSfondo(controllo);
    // A field in error keeps its colour while focused unless forza is set; one whose colour cannot
    // be read is painted.
    if (forza || !col || *col != Controlli::normalizzaColore(glColErrore))
        Controlli::impostaColoreSfondo(controllo, glColBackGotFocus);
}

void ColoreCampo(QWidget *controllo, bool forza)
{
    auto col = Controlli::coloreSfondo(controllo);
    if (forza || !col || *col != Controlli::normalizzaColore(glColErrore))
        Controlli::impostaColoreSfondo(controllo, glColBackLostFocus);
}

Variant SpostaFocus(int passi, const Variant &direzione, QWidget *finestra)
{
    if (!finestra)
        finestra = QApplication::activeWindow();
    if (!finestra)
        return Variant(false);
    int s = passi;
    // When direzione is given, the sign of passi is dropped: 1 goes backwards and any other value
    // forwards. When it is missing, the sign of passi decides.
    if (!direzione.isMissing()) {
        s = std::abs(passi);
        if (direzione.isNumeric() && direzione.toDouble() == 1.0)
            s = -s;
    }
    QWidget *attivo = controlloAttivo(finestra);
    if (!attivo)
        return Variant(false);

    // Tab indices are positions in the window's focus chain.
    const QList<QWidget *> ordine = Controlli::ordineTab(finestra);
    // massimo is the position of the last tab stop, and the search wraps there, not at the end of
    // the chain.
    int massimo = -1;
    for (int t = 0; t < ordine.size(); ++t)
        if (Controlli::tabStop(ordine.at(t)).value_or(false))
            massimo = t;
    if (massimo < 0)
        return Variant(false);
    const int corrente = int(ordine.indexOf(attivo));

    // With massimo 9, three steps on from 8 give 11, which wraps to 1; three back from 1 give -2,
    // which wraps to 8. Only one wrap is made, and a position still outside the chain yields null
    // below and ends in false.
    int t = corrente + s;
    if (t > massimo)
        t = t - massimo - 1;
    else if (t < 0)
        t = massimo + t + 1;

    // One round over every tab index at most: an active control beyond the last tab stop
    // would otherwise never be met again and the search would not end.
    for (int giri = 0; giri <= massimo + 1; ++giri) {
        QWidget *bersaglio = ordine.value(t);
        if (!bersaglio)
            return Variant(false);
        if (Controlli::tabStop(bersaglio).value_or(false) && Controlli::tipo(bersaglio) != Controlli::Tipo::Riquadro &&
            Controlli::accettaFocus(bersaglio)) {
            // The reason matters: a line edit reached by Tab or Backtab selects its text, as it
            // does when the user presses the key.
            bersaglio->setFocus(s < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return Variant(true);
        }
        // Once the first target is refused, the search goes on one position at a time, whatever
        // the size of the original step.
        if (s > 0) {
            if (t == massimo)
                t = 0;
            else if (t >= 32767)
                return Variant(false);
            else
                ++t;
        } else {
            t = (t == 0) ? massimo : t - 1;
        }
        // Back at the starting control, nothing else could take the focus, and it stays where it
        // was.
        if (t == corrente)
            return Variant(false);
    }
    return Variant(false);
}

Variant ControllaData(QWidget *campo, int modo, int azione, const Variant &colore, QString *messaggio,
                      bool messaggi)
{
    ErroriIgnorati ignora;
    long coloreOk = glColNormale;
    ignora([&] {
        if (!colore.isMissing())
            coloreOk = colore.toLong();
    });
    // Starting from the invalid code means that a check which raises an error counts as a bad
    // date.
    long r = DataNonValida;
    ignora([&] {
        QString testo = Controlli::testo(campo);
        const QString prima = testo;
        r = UtilLib.ControllaDataCampo(testo, modo, messaggi, messaggio);
        // The check may rewrite the text. It is written back only when it differs, so an unchanged
        // field is not set again.
        if (testo != prima)
            Controlli::impostaTesto(campo, testo);
    });

    bool inErrore = (r == DataTroppoPiccola || r == DataNonValida);
    if (!inErrore) {
        const QString testo = Controlli::testo(campo);
        // An empty field or an empty gsDataMinima skips the lower limit. With the default limit,
        // 31/12/1899 becomes DataTroppoPiccola even though the first check accepted it.
        if (!UtilLib.ValVuoto(Variant(testo)) && !UtilLib.ValVuoto(Variant(gsDataMinima))) {
            if (UtilLib.ValData(Variant(testo)) < UtilLib.ValData(Variant(gsDataMinima))) {
                if (messaggi)
                    ignora([] { messaggioOk(QStringLiteral("Data troppo piccola")); });
                if (messaggio)
                    *messaggio = QStringLiteral("Data troppo piccola");
                r = DataTroppoPiccola;
                inErrore = true;
            }
        }
    }
    if (!inErrore) {
        // A date that passes also removes the error colour left by an earlier failure.
        ignora([&] { Controlli::impostaColoreSfondo(campo, coloreOk); });
        return Variant(int32_t(r));
    }
    // With azione 0 the code is only returned; 1 paints the field, 2 moves the focus to it and 3
    // does both.
    if (azione == 1 || azione == 3)
        ignora([&] { Controlli::impostaColoreSfondo(campo, glColErrore); });
    if (azione > 1)
        ignora([&] { campo->setFocus(Qt::OtherFocusReason); });
    return Variant(int32_t(r));
}

bool FrmCaricata(const QString &nome)
{
    for (QWidget *f : Finestre::caricate())
        if (testoUguale(f->objectName(), nome))
            return true;
    return false;
}

// The result is a position in the list of loaded windows at this moment, so it should be used
// before any window loads or unloads. The caption test accepts a fragment in any letter case, and
// -1 means no match.
Variant CercaFrm(const QString &nome, const Variant &testoCaption)
{
    const auto finestre = Finestre::caricate();
    for (int i = 0; i < finestre.size(); ++i) {
        QWidget *f = finestre.at(i);
        if (!testoUguale(f->objectName(), nome))
            continue;
        if (!testoCaption.isMissing() &&
            !f->windowTitle().toCaseFolded().contains(testoCaption.text().toCaseFolded()))
            continue;
        return Variant(int16_t(i));
    }
    return Variant(int16_t(-1));
}

void Clessidra(bool acceso)
{
    if (acceso) {
        // A second switch-on must not save the hourglass itself, or switching off would restore
        // the hourglass. Calls are not counted: after two switch-ons, the first switch-off brings
        // the old pointer back.
        if (Puntatore::corrente() == Puntatore::Clessidra)
            return;
        giPuntatoreSalvato = int16_t(Puntatore::corrente());
        Puntatore::imposta(Puntatore::Clessidra);
    } else {
        Puntatore::imposta(giPuntatoreSalvato);
    }
}

void FocusTxt(QWidget *frm, int index, int keyCode, bool)
{
    auto *finestra = qobject_cast<FrmLavoro *>(frm);
    if (!finestra)
        sollevaErrore(kErrMembroMancante, QStringLiteral("txt_KeyUp"));
    QWidget *campo = finestra->controllo(QStringLiteral("txt"), index);
    if (!campo)
        sollevaErrore(kErrElementoMancante, QStringLiteral("txt"));
    if (!Controlli::accettaFocus(campo))
        sollevaErrore(kErrFocus, QStringLiteral("txt"));
    campo->setFocus(Qt::OtherFocusReason);
    // Pending events run here, so work queued by the focus change is done before txt_KeyUp handles
    // the key.
    QApplication::processEvents();
    finestra->txt_KeyUp(index, keyCode, 0);
}
