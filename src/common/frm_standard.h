// Standard behaviour shared by the work windows: the start and end of a window's load, the
// caption, the colours of the field with the focus and of a field in error (a field's back
// colour is its error state: glColErrore marks it wrong), moving the focus by tab order, the
// date check of a field, giving the focus to a field as if a key was pressed in it, and the
// lookups over the loaded windows and the hourglass pointer.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/utillib.h"
#include "platform/variant.h"

// Mouse pointer in force when the hourglass was switched on.
extern int16_t giPuntatoreSalvato;

// The loading notice: start-up may plug in its own showing and closing of the connection
// window; left empty, the notice is shown on serviziParametri().frmConn().
namespace AvvisoCaricamento {
extern std::function<void(const QString &testo)> mostra;  // testo: "Caricamento maschera " & caption
extern std::function<void()> chiudi;
}  // namespace AvvisoCaricamento

// First step of a work window's load: window colour (except the controls named in
// esclusioni, each name followed by ","), loading notice on the connection window frmConn
// ("Caricamento maschera" and the window's caption; unless senzaAvviso), labels without
// access keys, caption joined with the company, key preview, and with leggiRO the read-only
// switch "RO" of osParam into oiAbilRW. With adatta the window's screen factor starts at 1.
void CaricaFrm(QWidget *frm, bool leggiRO, bool senzaAvviso, bool adatta, const QString &esclusioni);
// Last step of the load: window state from the settings, loading notice closed (unless
// senzaAvviso), screen adaptation (with adatta), then the window's place (PosizionaFinestra).
void ScaricaFrm(QWidget *frm, bool senzaAvviso, bool adatta);

// caption & " - " & (second part, or the company description when it is missing).
QString UnisciCaption(const QString &caption, const Variant &secondo = Variant::missing());

// A field gets the focus: the other fields showing the focus colour go back to normal, and
// this one takes the focus colour unless it shows an error (or force).
void ColoriCampi(QWidget *controllo, bool forza);
// A field loses the focus: normal colour unless it shows an error (or force).
void ColoreCampo(QWidget *controllo, bool forza);

// Moves the focus by tab order in the window (the active window when none is given): steps
// forward when positive, backward when negative; with a direction, |steps| and direction 1
// backward. True (as a Variant Boolean) when the focus moved.
Variant SpostaFocus(int passi, const Variant &direzione = Variant::missing(), QWidget *finestra = nullptr);

// Results of a date check meaning "no acceptable date" (a good date answers its serial, which
// may be -2: 28/12/1899).
constexpr long DataNonValida = UtilLibrary::DataCampoNonValida;
constexpr long DataTroppoPiccola = UtilLibrary::DataCampoNessuna;
// Checks the date in a field: the date check's result, or -657434 when the date lies before
// gsDataMinima. modo is handed to the date check unchanged. azione 1 colours a wrong field, 2 gives it the focus, 3 both (above 3: as 2).
// colore is the back colour of a field that passes (default glColNormale); messaggio, when
// given, receives the check's message ("Data troppo piccola"). Never raises.
Variant ControllaData(QWidget *campo, int modo, int azione, const Variant &colore = Variant::missing(),
                     QString *messaggio = nullptr, bool messaggi = false);

// A loaded window has this name (ignoring case).
bool FrmCaricata(const QString &nome);
// Position (from 0) among the loaded windows of the first with this name and, when given, a
// caption containing the text (both ignoring case); -1 when none.
Variant CercaFrm(const QString &nome, const Variant &testoCaption = Variant::missing());

// Hourglass pointer on or off. Nested "on" calls need a single "off".
void Clessidra(bool acceso);

// Gives the focus to element index of the window's "txt" array, lets pending events run and
// calls the window's txt_KeyUp with the key code and shift 0.
void FocusTxt(QWidget *frm, int index, int keyCode, bool nonUsato = false);
