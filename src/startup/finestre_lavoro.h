// The work windows opened by name. The menu (or the command line at start-up) names a window by
// its request text; ApriFrmDaNome picks the window's single instance, AttivaFrm writes the
// launch keys into it, loads and shows it or brings it forward again; when a work window
// closes, TornaAlChiamante hands control back to the program that launched it (or brings the
// menu forward) and starts the orderly close. Also the small services every work window uses:
// the program's message box, the report of a window's error to the menu, the selection of a
// field's text and the program's hook in the lookup library's decoding.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/frm_lavoro.h"
#include "platform/errors.h"
#include "platform/variant.h"

// The single instance of each work window, created on first request and kept. The deletion
// window exists twice: for purchase orders ("A") and for sales orders and quotes ("P").
extern QPointer<FrmLavoro> gfrmRicalcOrd;
extern QPointer<FrmLavoro> gfrmCancOrdAcq;
extern QPointer<FrmLavoro> gfrmCancOrdPrev;
extern QPointer<FrmLavoro> gfrmUnLockOrdVen;
extern QPointer<FrmLavoro> gfrmUnLockPrev;
extern QPointer<FrmLavoro> gfrmUnLockOrdAcq;
extern QPointer<FrmLavoro> gfrmRicalcAcq;
extern QPointer<FrmLavoro> gfrmCaricOrd;

// How each window class is made: "frmRicalcOrd", "frmCancOrdini", "frmUnLockOrdVen",
// "frmUnLockPrev", "frmUnLockOrdAcq", "frmRicalcAcq", "frmCaricOrd". The library of a window
// registers its maker; until then a stand-in window of that name is made.
using CreaFinestraLavoro = std::function<FrmLavoro *()>;
void RegistraFinestraLavoro(const QString &classe, CreaFinestraLavoro crea);
// The request texts the opener knows, one for each window it opens.
QStringList RichiesteFinestreLavoro();
// A new instance of the window a request names, prepared as the opener prepares it (its launch
// kind) but not loaded and not held as the program's instance; nullptr for an unknown request.
// It lets every window be opened by one loop (the layout tests, the screenshots).
FrmLavoro *NuovaFinestraLavoro(const QString &richiesta);
// Deletes every instance (tests: a fresh program for each case).
void DistruggiFinestreLavoro();

// Opens the window named by the request text (trimmed, compared without regard to case). An
// empty or unknown name: "La form richiesta e' inesistente", then the orderly close.
void ApriFrmDaNome(const QString &richiesta, bool pbModoLancio, const QString &osKeySec, const QString &osKeyLancia,
                   const QString &osKeySecLancia, const QString &osParamLancia);
// Loads and shows the window, or brings it forward when loaded; the launch keys are written
// into it before its load. True when it was shown or re-activated. The window may be replaced
// by the reference the utility library hands back when showing it.
bool AttivaFrm(QPointer<FrmLavoro> &finestra, const QString &nomeFinestra, bool pbModoLancio, const QString &osKeySec,
               const QString &osKeyLancia, const QString &osKeySecLancia, const QString &osParamLancia);
// A work window closes: control back to its launcher (or the menu) unless the program is
// closing, then the orderly close, then its key reported closed to the menu.
void TornaAlChiamante(FrmLavoro &finestra, bool pbRitorna);
// The menu launches or brings forward the program known by the key.
void PassaMenu(const QString &osKeyLancia, const QString &osKeySecLancia, const QString &osParamLancia);
void TornaAlMenu();
// Brings the menu forward; "Il menu non è più disponibile" when it is gone.
void AttivaMenu();
// The program's message box; with pbChiudi the orderly close follows.
void MsgProgramma(const QString &prompt, const Variant &bottoni = Variant::missing(), bool pbChiudi = false);
// Reports an error of a window's event handler to the menu ("MsgBox" to "Tutti"): psMsgAggPri
// & "Errore(" & number & "): " & text & psMsgAggDop. A missing text takes the current error's
// source (or its text when it has none), a missing number the current error's number.
void GestErrFrm(const VbError &corrente, const Variant &pvError = Variant::missing(),
                const Variant &pverr = Variant::missing(), const QString &psMsgAggPri = {},
                const QString &psMsgAggDop = {});
void GestErrFrm(const Variant &pvError, const Variant &pverr, const QString &psMsgAggPri = {},
                const QString &psMsgAggDop = {});
// Selects the whole text of the active control of the active window.
void SelezionaTesto();
// The program's part of the lookup library's decoding: a missing pvSqlNoFiltro becomes 113.
bool PrepDecodPrg(const QString &psKeyBase, const QString &psCampo, Variant &pvValore, Variant &pvSoloDecod,
                  Variant &pvSqlNoFiltro, Variant &pv1, Variant &pv2);

// What the utility library asks of the windows. MostraForm shows a window in a mode (-1 as it
// is, 0 normal, 1 minimised, 2 maximised) and answers 0, or -1 when the object is no window.
// FormOccupate answers True while a window says it is busy through its property "obOccupata"
// (a window that must not be closed yet: the order loading while it runs).
long MostraFormFinestra(QObject *&finestra, int modo);
bool FormOccupateFinestre(const QList<QObject *> &finestre);

// Plugs the services above into the window framework (hand-back, error report) and
// the utility library (showing a window, the busy test). Start-up calls it once.
void CollegaFinestreLavoro();
