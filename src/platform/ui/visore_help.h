// The help viewer: shows the contents, the index or the topic of a context id of the program's
// help. Help is a set of HTML pages described by a help map, a text file in ini form:
//
//     [Pagine]
//     Sommario=sommario.html
//     Indice=indice.html
//     [Contesti]
//     31800=ricalcolo.html
//     35200=cancellazione.html#filtri
//
// "Pagine" names the contents and index pages; "Contesti" the topic page of each context id
// (a topic may point inside a page with "#"). The program's ini reader reads it (";" starts a
// comment line; values are raw).
// Page paths are relative to the map's folder (absolute paths and http(s) addresses are taken
// as they are). A context id the map does not list, and 0, show the contents page; without a
// contents page the index page. The map keeps the name the launch data give the help file.
// Pages open in the desktop's browser (QDesktopServices, no shell). Tests install a viewer of
// their own to record what was asked.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace VisoreHelp {

enum Comando { Sommario = 1, Indice = 2, Contesto = 15 };

struct Richiesta {
    QWidget *finestra = nullptr;  // the window asking
    QString file;                 // the help map
    int comando = Sommario;
    long contextId = 0;           // Contesto only
};

using Visore = std::function<void(const Richiesta &)>;
void imposta(Visore visore);  // an empty function puts back the desktop viewer
void mostra(const Richiesta &r);

// The page a request shows; an invalid URL when the map cannot be read or names no page.
QUrl pagina(const QString &fileMappa, int comando, long contextId);

}  // namespace VisoreHelp
