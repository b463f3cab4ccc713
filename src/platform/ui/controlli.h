// How the window framework sees Qt widgets as the controls of a window: a control's given name
// and array index (objectName "txt(20)" is element 20 of the array "txt"), its kind, its back
// colour as the program's colour number, its tab index, and the text-box operations (text,
// selection) that key handling and lookups use on line edits and multi-line editors alike.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

class QPushButton;

namespace Controlli {

// Kinds of control the framework tells apart.
enum class Tipo {
    Finestra,       // a top-level window
    CasellaTesto,   // QLineEdit, QTextEdit, QPlainTextEdit
    Etichetta,      // QLabel without a picture
    Pulsante,       // QPushButton, QToolButton
    Opzione,        // QRadioButton
    Casella,        // QCheckBox
    Cornice,        // QGroupBox
    Combo,          // QComboBox
    Lista,          // QListWidget / QListView
    Immagine,       // QLabel showing a picture
    Riquadro,       // a plain container (QFrame/QWidget): the picture box
    Linea,          // QFrame drawn as a horizontal or vertical line
    Griglia,        // QTableView / QTreeView
    Avanzamento,    // QProgressBar
    BarraStato,     // QStatusBar
    BarraStrumenti, // QToolBar
    Altro,
};

Tipo tipo(const QWidget *w);

// Given name of a control: the objectName without its "(index)" suffix.
QString nome(const QWidget *w);
// Index of a control array element, -1 for a control outside an array.
int indice(const QWidget *w);
// objectName for element index of the array name.
QString nomeElemento(const QString &nome, int indice);
// Names compare without regard to case.
bool haNome(const QWidget *w, const QString &nomeCercato);

// The controls of a window, in creation order: every descendant widget that has a given name
// (objectName not empty and not one of Qt's own "qt_" children), excluding other top-level
// windows and what lies inside them.
QList<QWidget *> elenco(const QWidget *finestra);
// A control by name (and index for an array element); nullptr when the window has none.
QWidget *trova(const QWidget *finestra, const QString &nome, int indice = -1);

// ---- Colours ------------------------------------------------------------------------------
// Colour numbers as the program stores them: &H00BBGGRR for a colour, &H800000nn for the
// system colour nn. Values are taken as 32-bit (a number read as a 64-bit &H80000005 and the
// 32-bit Long of the same colour are the same colour).
int32_t normalizzaColore(long long colore);
constexpr int32_t ColSistemaFinestra = static_cast<int32_t>(0x80000005u);  // field background
constexpr int32_t ColSistemaPulsante = static_cast<int32_t>(0x8000000Fu);  // button face
QColor colore(long long numero);

// The back colour of a control or window; nullopt for kinds without one (lines, images,
// progress and status bars, toolbars, grids). A control keeps the number it was given, so a
// field coloured in error reads back exactly the error colour.
std::optional<int32_t> coloreSfondo(const QWidget *w);
// Sets the back colour; false (nothing changed) for a kind without one.
bool impostaColoreSfondo(QWidget *w, long long colore);
// The first control of the window, in control order, whose back colour is the colour (a field
// shown in error): true with its name and index (-1 outside an array).
bool cercaCampoErrato(const QWidget *finestra, long long colore, QString &nome, int &indice);

// ---- Tab order ----------------------------------------------------------------------------
// Tab index of a control: its position among the window's controls in the window's focus
// chain (the order setTabOrder gives), counted from 0. -1 when the control is not in it.
int tabIndex(const QWidget *w);
// The window's controls in tab order: the control at position i has tab index i.
QList<QWidget *> ordineTab(const QWidget *finestra);
// Whether a control takes part in moving by Tab (its focus policy accepts the Tab key);
// nullopt for kinds without a tab stop (labels, lines, images, frames).
std::optional<bool> tabStop(const QWidget *w);
// Whether the control can take the focus now (enabled, shown within its window, focusable).
bool accettaFocus(const QWidget *w);

// ---- Captions ------------------------------------------------------------------------------
// A caption as drawn: "&" marks the access key and is not shown, "&&" shows one "&".
QString testoVisibile(const QString &didascalia);
// The width a push button needs so that the caption is drawn whole in its font, with the room
// its style keeps around the contents.
int larghezzaPerTesto(const QPushButton *pulsante, const QString &didascalia);

// ---- Text boxes ---------------------------------------------------------------------------
bool eCasellaTesto(const QWidget *w);
bool multiLinea(const QWidget *w);
QString testo(const QWidget *w);  // text of a text box, label, button, combo; empty otherwise
void impostaTesto(QWidget *w, const QString &t);
int selStart(const QWidget *w);
int selLength(const QWidget *w);
QString selText(const QWidget *w);
void impostaSelezione(QWidget *w, int start, int length);
// Replaces the selection with t, leaving the caret after it (as typing would).
void sostituisciSelezione(QWidget *w, const QString &t);

}  // namespace Controlli
