// The program's view of the suite's menu server: every operation the program calls on it, and
// the command handler through which the menu sends its commands (EseguiComando). The program
// talks to the menu only through this interface, so tests can put an in-process menu in place
// of the real link (MenuClientDBus).
//
// All operations are synchronous. A menu that does not answer raises VbError 462
// (ErrMenu::MenuNonDisponibile); an error of the menu's own keeps its number.
#pragma once

#include <QString>
#include <functional>

#include "platform/menu/dato_menu.h"
#include "platform/variant.h"

// The menu's launch data, read by member name.
struct DatiLancioMenu {
    QString osParam;         // a text of switches: "F" the window, "H" the help file, "RO" read-only
    QString osChiLancia;     // key of the program that launched this one
    QString osKeySecLancia;  // its secondary key
    QString osParamLancia;   // the parameter it hands over
    QString osTipoForm;      // window mode
};

class MenuClient {
public:
    // Receives one command of the menu; the answer goes into ritComando (by reference), which
    // the menu reads when the handler returns. A VbError leaving the handler reaches the menu
    // as the failure of the command.
    using GestoreComandi = std::function<void(const QString &idMenu, const QString &keySec, const QString &com,
                                              const DatoMenu &param, Variant &ritComando)>;

    virtual ~MenuClient() = default;

    virtual void Registra(const QString &idMenu, const QString &parPrg, const QString &parPrgAgg) = 0;
    virtual void Deregistra() = 0;
    // A message to the menu ("PrepProcCorr", "AddSeg", "MsgBox", "TastiCtrl", ...) for an area
    // ("Tutti"), with optional data; the menu's answer as text.
    virtual QString MsgMenu(const QString &parola, const QString &area, const DatoMenu &dati = DatoMenu()) = 0;
    virtual DatiLancioMenu DatiLancio() = 0;
    virtual QString FileIni() = 0;
    virtual VbDate DataMenu() = 0;
    virtual QString NomeProgramma() = 0;
    virtual QString Utente() = 0;
    // A parameter held by the menu: a company parameter "Section.Key", a plain key, or a
    // personal setting "Personal.<section>.§<key>" (answered "§ç~$!^" when not stored).
    // An unset parameter answers the default.
    virtual Variant LeggiParam(const QString &chiave, const Variant &predefinito = Variant(QString())) = 0;
    virtual void AttivaKey(const QString &keySec) = 0;
    virtual void LanciaPrg(const QString &keyLancia, const QString &keySecLancia, const QString &paramLancia) = 0;
    virtual void MostraMenu(const QString &area) = 0;
    virtual void ChiudiKey(const QString &keySec) = 0;
    virtual void PassaAFrm(const QString &titolo, const QString &nomeFrm, const QString &keySec) = 0;

    // Where the menu's commands go. Commands that arrive while no handler is set answer Empty.
    virtual void impostaGestoreComandi(GestoreComandi gestore) = 0;
};

// The marker with which the menu answers a personal setting that is not stored.
inline const QString MarcaNonMemorizzato = QStringLiteral("§ç~$!^");

// The program-wide reference to the menu client, set at start-up and cleared at close.
// menuClient() raises 91 when none is set.
MenuClient &menuClient();
MenuClient *menuClientAttuale();
void impostaMenuClient(MenuClient *client);
