// The wire of the menu link, shared by the program's client and the stand-in menu server.
//
// The menu server owns a well-known name on the session bus and offers the menu operations at
// PercorsoMenu / InterfacciaMenu. Each registered program offers EseguiComando at
// PercorsoProgramma / InterfacciaProgramma on its own connection; the server calls it there.
//
// Values travel as a struct (nv): the Variant's type code and its value. An array of values
// travels with the code TipoVettore and a value of signature a(nv). Texts are UTF-8 on the bus.
#pragma once

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusVariant>
#include <QList>
#include <QString>

#include "platform/menu/dato_menu.h"

namespace MenuDBus {
inline constexpr const char *ServizioPredefinito = "it.orvano.Menu";
inline constexpr const char *PercorsoMenu = "/it/orvano/Menu";
inline constexpr const char *InterfacciaMenu = "it.orvano.Menu";
inline constexpr const char *PercorsoProgramma = "/it/orvano/Programma";
inline constexpr const char *InterfacciaProgramma = "it.orvano.Programma";
// Error reply carrying one of the program's errors: message "<number>: <description>".
inline constexpr const char *NomeErrore = "it.orvano.Errore";
// The environment variable that names another well-known name for the menu (tests, or two
// stand-in menus on one desktop). The stand-in sets it for the programs it launches.
inline constexpr const char *VariabileServizio = "ORVANO_MENU_SERVIZIO";
// Type code of an array of values on the wire (array flag plus the code of a Variant element).
inline constexpr int16_t TipoVettore = 8192 + 12;

// The well-known name to use: the environment variable when set, else the default.
QString servizioMenu();
}  // namespace MenuDBus

// Error numbers of the menu link.
namespace ErrMenu {
// No menu server owns the name when the client is created.
constexpr long ClientNonCreato = 429;
// The menu server does not answer any more (gone, or its process ended).
constexpr long MenuNonDisponibile = 462;
// Any other failure of a call on the bus.
constexpr long ErroreAutomazione = 440;
}  // namespace ErrMenu

struct VarDBus {
    int16_t tipo = 0;
    QDBusVariant valore;
};
Q_DECLARE_METATYPE(VarDBus)

QDBusArgument &operator<<(QDBusArgument &arg, const VarDBus &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, VarDBus &v);

namespace MenuDBus {
// Registers the wire types with Qt's D-Bus layer; safe to call more than once.
void registraTipi();

VarDBus aDBus(const Variant &v);
VarDBus aDBus(const DatoMenu &d);
// A value as it came from the bus; a malformed value raises 13 (type mismatch).
DatoMenu daDBus(const VarDBus &v);
Variant varianteDaDBus(const VarDBus &v);  // an array here raises 13

// The error reply that carries one of the program's errors, and its reading back.
QString testoErrore(long numero, const QString &descrizione);
// Turns a failed call into the program's error: the menu gone gives 462, an error of the
// program on the other end keeps its number, anything else gives 440.
[[noreturn]] void sollevaErrore(const QDBusError &errore, const QString &operazione);
}  // namespace MenuDBus
