/*
 * Sorts the key-down events of a window and leaves notes for the key press that follows. GestTasti
 * offers the key to the help first, records it in the globals, then picks one route from the exact
 * shift state: the menu, find and replace, or Enter. Each route returns 1 with the key code zeroed
 * when it used the key, or 0 with the code intact. TastoVirgola must run after GestTasti, because
 * it judges a character by the recorded key, shift state and Enter flag.
 */
#include "common/tasti.h"

#include <QApplication>

#include "common/frm_help.h"
#include "common/frm_standard.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/ui/codici_tasti.h"
#include "platform/ui/controlli.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"

int16_t giUltimoKeyCode = 0;
int16_t giUltimoShift = 0;
bool gbInvioAlCampo = false;
CercaSost grCercaSost;

namespace {
constexpr int kCtrlAlt = Tasti::Ctrl | Tasti::Alt;
constexpr int kCtrlAltShift = Tasti::Ctrl | Tasti::Alt | Tasti::Shift;

// Climbs from the focused widget to the nearest ancestor that has a name, so focus on an unnamed
// inner widget still yields the named control around it. Reaching the window itself counts as no
// control and gives nullptr.
QWidget *controlloAttivo(QWidget *frm)
{
    QWidget *w = frm ? frm->focusWidget() : QApplication::focusWidget();
    while (w && !w->isWindow() && Controlli::nome(w).isEmpty())
        w = w->parentWidget();
    return (w && !w->isWindow()) ? w : nullptr;
}

int gestito(int &keyCode)
{
    keyCode = 0;
    return 1;
}

// Ctrl and Ctrl+Shift: the menu may act on the key or hand back a text for the field.
int tastoCtrl(int &keyCode, int shift, QWidget *frm)
{
    // The sign carries the Shift state in a single number: key 65 goes out as 65 with Ctrl and as
    // -65 with Ctrl+Shift.
    const int16_t codice = int16_t(shift == Tasti::Ctrl ? keyCode : -keyCode);
    const QString risposta = menuClient().MsgMenu(QStringLiteral("TastiCtrl"), QStringLiteral("Tutti"), DatoMenu(Variant(codice)));
    if (UtilLib.ValInt(Variant(risposta)) == 1)
        return gestito(keyCode);
    // The first letter is only a marker and the rest is the text for the field: "N 125" gives
    // "125".
    if (risposta.startsWith(QLatin1Char('N'), Qt::CaseInsensitive) ||
        risposta.startsWith(QLatin1Char('D'), Qt::CaseInsensitive)) {
        const QString testo = risposta.mid(1).trimmed();
        QWidget *attivo = controlloAttivo(frm);
        if (attivo && Controlli::haNome(attivo, QStringLiteral("txt"))) {
            // A multi-line field keeps its text and takes the reply at the selection; a
            // single-line field is overwritten whole.
            if (Controlli::multiLinea(attivo))
                Controlli::sostituisciSelezione(attivo, testo);
            else
                Controlli::impostaTesto(attivo, testo);
        }
        if (frm)
            frm->activateWindow();
        return gestito(keyCode);
    }
    return 0;
}

// Ctrl+Alt and Ctrl+Alt+Shift: find and replace inside the text field with the focus.
int cercaSostituisci(int &keyCode, int shift, QWidget *frm)
{
    // This key only sets the comparison mode (Ctrl+Alt ignores case, adding Shift makes it exact).
    // It is not a search key, so the test further down returns 0 for it.
    if (keyCode == Tasti::WinDestro)
        grCercaSost.vConfronto = Variant(int16_t(shift == kCtrlAlt ? 1 : 0));
    if (grCercaSost.vConfronto.isEmpty())
        grCercaSost.vConfronto = Variant(int16_t(1));
    QWidget *campo = controlloAttivo(frm);
    const bool tastoRicerca = keyCode == Tasti::LetteraF || keyCode == Tasti::LetteraS || keyCode == Tasti::PagSu ||
                              keyCode == Tasti::PagGiu;
    if (!campo || !Controlli::eCasellaTesto(campo) || !tastoRicerca)
        return 0;

    ErroriIgnorati ignora;
    const bool indietro = shift == kCtrlAltShift;
    QString lavoro;
    int scarto = 0;
    // The sign is the direction and the size is the range: 1 searches the whole text, 2 only what
    // lies before or after the selection. scarto is the length cut off the front of lavoro, added
    // back when a match is placed.
    int direzione = 0;
    if (keyCode == Tasti::LetteraF || keyCode == Tasti::LetteraS) {
        const QString risposta = inputBox(QStringLiteral("Stringa da cercare"), QString(), grCercaSost.sCerca);
        // Cancelling keeps the previous search text, yet the key still counts as handled.
        if (UtilLib.ValVuoto(Variant(risposta)))
            return gestito(keyCode);
        grCercaSost.sCerca = risposta;
        lavoro = Controlli::testo(campo);
        direzione = indietro ? -1 : 1;
    }
    // PageUp and PageDown ask nothing, so before a first search there is no text to look for.
    if (grCercaSost.sCerca.isEmpty())
        return gestito(keyCode);
    if (keyCode == Tasti::LetteraS) {
        const QString risposta = inputBox(QStringLiteral("Sostituire con"), QString(), grCercaSost.sSostituisci);
        if (UtilLib.ValVuoto(Variant(risposta)))
            return gestito(keyCode);
        grCercaSost.sSostituisci = risposta;
    }
    if (keyCode == Tasti::PagSu)
        direzione = -2;
    else if (keyCode == Tasti::PagGiu)
        direzione = 2;

    const int confronto = UtilLib.ValInt(grCercaSost.vConfronto);
    const Qt::CaseSensitivity cs = confronto == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // S replaces, and so do PageUp and PageDown when Shift is held; with F, Shift only turns the
    // search backwards.
    const bool modoSostituzione = keyCode == Tasti::LetteraS || (indietro && keyCode != Tasti::LetteraF);
    bool sostituisciTrovato = false;
    if (modoSostituzione) {
        ignora([&] {
            if (Controlli::selText(campo).compare(grCercaSost.sCerca, Qt::CaseInsensitive) == 0) {
                const int inizio = Controlli::selStart(campo);
                Controlli::sostituisciSelezione(campo, grCercaSost.sSostituisci);
                // Selecting the replacement keeps selStart at its beginning, the point from which
                // the next block cuts the text.
                Controlli::impostaSelezione(campo, inizio, int(grCercaSost.sSostituisci.size()));
                if (keyCode == Tasti::LetteraS)
                    direzione = indietro ? -2 : 2;
            } else {
                // Nothing suitable is selected yet, so the next match found is the one replaced,
                // in the last block.
                sostituisciTrovato = true;
            }
        });
    }
    ignora([&] {
        if (direzione == -2) {
            lavoro = Controlli::testo(campo).left(Controlli::selStart(campo));
            scarto = 0;
        } else if (direzione == 2) {
            // Starts one character past the selection's start, so that the current match is not
            // found again.
            scarto = Controlli::selStart(campo) + 1;
            lavoro = Controlli::testo(campo).mid(scarto);
        }
    });
    // Positions from 1, 0 when not found.
    qsizetype posizione = 0;
    if (direzione < 0)
        posizione = UtilLib.CercaIndietro(long(lavoro.size()), lavoro, grCercaSost.sCerca, confronto);
    else
        posizione = lavoro.indexOf(grCercaSost.sCerca, 0, cs) + 1;
    if (posizione > 0) {
        ignora([&] {
            // With the selection at 4, scarto is 5; a match at position 3 of the cut text is
            // selected at 3 - 1 + 5 = 7.
            const int inizio = int(posizione - 1 + scarto);
            Controlli::impostaSelezione(campo, inizio, int(grCercaSost.sCerca.size()));
            if (sostituisciTrovato) {
                Controlli::sostituisciSelezione(campo, grCercaSost.sSostituisci);
                Controlli::impostaSelezione(campo, inizio, int(grCercaSost.sSostituisci.size()));
            }
        });
    } else {
        ignora([] {
            msgCom(QStringLiteral("Testo non trovato"), QStringLiteral("&Ok"), Variant::missing(), Variant::missing(),
                   QApplication::applicationName());
        });
    }
    return gestito(keyCode);
}

int invio(int &keyCode, int shift, QWidget *frm, bool griglia, bool multiLinea)
{
    QWidget *attivo = controlloAttivo(frm);
    bool resta = false;
    // A text of 12 characters with 5 selected keeps the Enter. An empty field has 0 equal to 0, so
    // Enter moves on.
    if (multiLinea && attivo && Controlli::multiLinea(attivo))
        resta = Controlli::testo(attivo).size() != Controlli::selLength(attivo);
    gbInvioAlCampo = resta;
    bool sposta = !resta;
    // A grid keeps its Enter unless the caller passed griglia.
    if (!griglia && attivo && Controlli::tipo(attivo) == Controlli::Tipo::Griglia)
        sposta = false;
    if (!sposta)
        return 0;
    ErroriIgnorati ignora;
    ignora([&] { SpostaFocus(1, Variant(int16_t(shift)), frm); });
    gbInvioAlCampo = false;
    return gestito(keyCode);
}
}  // namespace

int GestTasti(int &keyCode, int &shift, QWidget *frm, bool griglia, bool multiLinea)
{
    // Runs before the globals are written, so a key taken by the help leaves them as they were.
    if (MostraHelp(keyCode, shift, frm))
        return 1;
    giUltimoKeyCode = int16_t(keyCode);
    giUltimoShift = int16_t(shift);
    // The comparisons are exact, not bit tests: Ctrl+Alt does not enter the Ctrl branch.
    if (shift == Tasti::Ctrl || shift == (Tasti::Ctrl | Tasti::Shift))
        return tastoCtrl(keyCode, shift, frm);
    if (shift == kCtrlAlt || shift == kCtrlAltShift)
        return cercaSostituisci(keyCode, shift, frm);
    if (keyCode == Tasti::Invio && (shift == 0 || shift == Tasti::Shift))
        return invio(keyCode, shift, frm, griglia, multiLinea);
    return 0;
}

int TastoVirgola(int keyAscii, QWidget *)
{
    // A dot from another key, or with a modifier recorded at key down, stays a dot.
    if (keyAscii == '.' && gsTastierinoVirgola.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 &&
        giUltimoKeyCode == Tasti::TastierinoDecimale && giUltimoShift <= 0)
        return ',';
    if (keyAscii == Tasti::Invio)
        return gbInvioAlCampo ? keyAscii : 0;
    if (keyAscii == Tasti::Esc)
        return 0;
    return keyAscii;
}

int GestToolbar(int &, int &, QWidget *) { return 0; }
