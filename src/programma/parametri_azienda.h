// Company and general parameters: LeggiParAzie loads, once during start-up, the company
// parameters and personal settings the program keeps in program-wide values (globals.h);
// LeggiPersonal reads one personal setting of the current user; MostraVersione fills the
// version texts of the connection window. All of them read the menu through menuClient().
//
// What these routines need of parts built elsewhere goes through ServiziParametri, filled at
// start-up; a hook left empty raises 91 naming the missing service.
#pragma once

#include <QString>
#include <functional>

#include "platform/menu/menu_client.h"
#include "platform/variant.h"

class QWidget;

struct ServiziParametri {
    // LeggiMoneta: the management decimals and the amount decimals of a currency code.
    std::function<void(const QString &codice, int16_t &numDecGest, int16_t &numDec)> leggiMoneta;
    // DATABASE HOOK (CreaConnOdbc): opens the database engine object of the company database
    // with the SQL login and password and keeps it as goDbDao. The password is never shown.
    std::function<void(const QString &nomeDb, const QString &login, const QString &password)> creaConnOdbc;
    // LeggiIni over the suite ini and the chosen database ini: the value or the default.
    std::function<QString(const QString &sezione, const QString &chiave, const QString &predefinito)> leggiIni;
    // The lookup library's companion: Imposta(True), then ImpostaMenu(the menu client).
    std::function<void(MenuClient &menu)> impostaAiutoSupp;
    // The connection window frmConn, created when it does not exist.
    std::function<QWidget *()> frmConn;
};

// The program-wide services, filled by start-up.
ServiziParametri &serviziParametri();

void LeggiParAzie();

// A personal setting of the current user: the menu's reply, or the default when the setting is
// not stored ("§ç~$!^") and a default is given. When it is not stored and both a second section
// and a second key are given, that second setting is asked the same way first. The raw reply
// (of the last question asked) goes to pvValore.
Variant LeggiPersonal(const QString &psSezione, const QString &psChiave, const Variant &pvDefault = Variant::missing(),
                      Variant *pvValore = nullptr, const Variant &pvSezione2 = Variant::missing(),
                      const Variant &pvChiave2 = Variant::missing());

void MostraVersione(int16_t piCarica, bool pbMostraAccess);

// A company parameter read as a 16-bit integer: unset or empty reads as 0; a value that is not
// a number raises 13 with a description naming the parameter and its value.
int16_t LeggiParamIntero(const QString &chiave);

// Whether the window-state list of the personal setting "Massimizzato" maximises the windows of
// the named program: the list is "tutti", or one of its comma-separated names is the program's.
bool StatoMassimizzato(const QString &lista, const QString &nomeProgramma);
