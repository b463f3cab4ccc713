// The orderly close. The program ends when its last window is unloaded; closing is a pass that
// unloads every window newest first, releases the program-wide objects, ends the registration
// with the menu server and unloads the hidden main window last. A pass refused by a modal
// window keeps the reason "Maschera Modal" for the menu's "fine"; a window that cancels its
// unload stops the pass. The close timer of the main window repeats the attempt every 100 ms
// while the utility library says some window is busy.
#pragma once

#include <QString>
#include <functional>

// Asks for the close. Mode -1: one attempt at once, nothing more when a window is busy; any
// other mode: through the close timer (first tick at once, then every 100 ms while busy).
void ChiudiProgramma(short modo);
// The same, as the work-window services call it.
void ChiudiPrgModo(short modo);
// The close at the next tick of the timer, without asking whether windows are busy (start-up
// failures). Answers True.
bool ChiudiPrg();
// One close attempt: with piChiudi 0 a pass at once, otherwise a pass only when no window is
// busy. Sets piChiudi to 0; True when a pass ran, whatever its outcome.
bool ProvaChiusura(short &piChiudi);
// One closing pass over every window, without asking whether they are busy ("fine").
bool ChiudiTutteFrm();
// True when every window closed and the main window was unloaded.
bool ChiudiFrmAperte();
// Unloads every loaded window but the one with the caption given, newest first. True when
// every other window closed.
bool ChiudiAiuti(const QString &captionDaTenere);
// Releases the program-wide objects (database objects, registration with the menu, menu link).
void RilasciaOggetti();
void RilasciaGlobali();
// FinePrg's release: RilasciaOggetti when the flag is True, errors ignored.
void RilasciaSeRichiesto(bool rilascia);

// Whether a closing pass is running now (a window unloaded by "fine" must not hand control back).
bool passoChiusuraInCorso();
// The program's end, once its last window is unloaded.
void TerminaProgramma();
// Whether the program has ended (its last window is unloaded) since the main window was last
// loaded. A close that completes before the event loop has started (a menu command taken while
// start-up lets events run) cannot end a loop that is not running yet: the entry point asks
// this before entering it.
bool ProgrammaTerminato();
// A new run of the program begins (the main window loads).
void AzzeraProgrammaTerminato();

// Start-up failed and closes the program: the process then ends with a status other than 0,
// so that the menu and scripts can tell a failed start from an ordinary end.
void SegnaAvvioFallito();
bool AvvioFallito();
// The process's exit status once the program has ended: 0, or 1 after a failed start-up.
int CodiceUscitaProgramma();
// Destroys every window and program-wide object that is left (work windows, lookup library,
// menu link, databases, main window). The entry point calls it after the event loop has ended
// and before the application object goes; nothing may outlive the application.
void RilasciaProgramma();

// A window other than a work window or the main window that has its own way of unloading (the
// message window, the lookup library's windows). False when it cancelled its unload; an error
// it raises ends the closing pass, which then fails.
class ScaricabileDaChiusura {
public:
    virtual ~ScaricabileDaChiusura() = default;
    virtual bool scarica() = 0;
};

// What the close releases that other libraries own: each is called with errors ignored. Left
// unset, nothing happens for it.
namespace GanciChiusura {
extern std::function<void()> rilasciaDbDao;   // the company database's engine object
extern std::function<void()> rilasciaDbConn;  // the company connection DbConn
// The program's end once no window is left; by default the application's event loop quits.
extern std::function<void()> fineProgramma;
}  // namespace GanciChiusura
