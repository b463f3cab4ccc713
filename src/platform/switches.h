// Command-line switches of the program, one syntax for the command line and for the launch
// data the menu passes:
//
//     /NAME:value       a switch with a value
//     /NAME:"a b"       a value holding blanks is quoted; "" inside quotes is one "
//     /NAME             a switch without a value (a flag, such as /RO)
//
// Switches and other words are separated by blanks; the name is the text between "/" and
// the first ":" (or the end of the word) and compares without regard to case. Quotes may
// also enclose the whole word ("/P:ORV01 Chiave"), as a shell that passes one argument per
// switch produces them. A switch given twice answers with its first occurrence.
//
// Example: /M:menu1 /P:"ORV01 ORDVEN" /F:frmCaricOrd /I:/etc/orvano.ini /RO
#pragma once

#include <QString>
#include <QStringList>

// The value of switch `nome`: the value of "/NAME:value" (quotes removed, blanks kept), the
// switch itself as written ("/RO") when it has no value, empty when absent.
QString leggiSwitch(const QString &rigaComando, const QString &nome);

// The program's arguments joined into one command line for leggiSwitch: an argument holding
// blanks or quotes is quoted whole, its quotes doubled.
QString rigaComando(const QStringList &argomenti);
