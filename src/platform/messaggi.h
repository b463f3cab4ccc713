// The one seam through which the program asks the user something: the shared message window,
// input boxes and file dialogs. Engines call these functions; the window layer installs the real
// windows at start-up, and tests install scripted answers (tests/support/scripted_messages.h).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/variant.h"

// Everything the shared message window is told for one message.
struct RichiestaMsg {
    QString testo;                       // line breaks show as new lines
    QString com1;                        // caption of button 1 ("&" marks the access key)
    Variant com2 = Variant::missing();   // caption of button 2, or missing
    Variant com3 = Variant::missing();   // caption of button 3 (only with button 2)
    Variant titolo = Variant::missing(); // window caption; missing: the application's title
    int largForm = 80;                   // widest width, percent of the screen
    bool suona = false;
    int latiForm = 600;                  // margin in twips for a one-line message
    Variant fontSize = Variant::missing();
    int comDefault = 1;                  // button with the focus when the window opens
    Variant widthCom = Variant::missing();
    bool sempreTxt = false;              // always show the text in the scrolling box

    int numeroBottoni() const;           // 1 to 3
};

// Work done before anything is shown to or asked of the user (a message, a message box, an input
// box, a file dialog; a kept message when it is shown at last): what the user is told of must
// already last. The database layer installs the wait for the commits that have not waited for
// the disk. One function; a new one replaces the old.
void impostaPrimaDiMostrare(std::function<void()> f);
void primaDiMostrare();

// Shows a message and answers the 1-based number of the button pressed (0: another message is
// already showing). With no handler installed it answers button 1 and writes the text to stderr,
// so that an engine run without windows never blocks.
using GestoreMsg = std::function<int(const RichiestaMsg &)>;
void impostaGestoreMsg(GestoreMsg gestore);
int mostraMsg(const RichiestaMsg &richiesta);

int msgCom(const QString &psLabel, const QString &psCom1, const Variant &pvCom2 = Variant::missing(),
           const Variant &pvCom3 = Variant::missing(), const Variant &pvTitolo = Variant::missing(),
           int piLargForm = 80, bool pbSuona = false, int piLatiForm = 600,
           const Variant &pvFontSize = Variant::missing(), int piComDefault = 1,
           const Variant &pvWidthCom = Variant::missing(), bool pbSempreTxt = false);

// Input box: answers the text typed, or an empty text when the user cancels.
struct RichiestaInput {
    QString prompt;
    QString titolo;
    QString predefinito;
};
using GestoreInput = std::function<QString(const RichiestaInput &)>;
void impostaGestoreInput(GestoreInput gestore);
QString inputBox(const QString &prompt, const QString &titolo = {}, const QString &predefinito = {});

// File-open dialog: answers the chosen path(s), empty when cancelled.
struct RichiestaFile {
    QString titolo;
    QString cartella;
    QString filtro;      // e.g. "Ordini (*.ord)"; patterns match names in any letter case
    bool multipla = false;
};
using GestoreFile = std::function<QStringList(const RichiestaFile &)>;
void impostaGestoreFile(GestoreFile gestore);
QStringList scegliFile(const RichiestaFile &richiesta);

// While an instance lives, the messages of the shared message window and of the system message
// box are kept instead of shown: for a stretch of work during which no window may wait on the
// user, such as a database transaction that holds rows other users wait for. Each is answered
// as a run without windows answers it (its first button), so such a stretch must ask nothing
// whose answer matters. Mostra() shows the kept messages through the handlers installed, in
// the order they came; Scarta() forgets them; what is still kept when the instance ends is
// shown then. Instances nest: an inner one hands what it shows to the outer one.
class MessaggiTrattenuti {
public:
    MessaggiTrattenuti();
    ~MessaggiTrattenuti();
    MessaggiTrattenuti(const MessaggiTrattenuti &) = delete;
    MessaggiTrattenuti &operator=(const MessaggiTrattenuti &) = delete;

    void Mostra();
    void Scarta();
    bool Vuoto() const;

    struct Dati;

private:
    std::unique_ptr<Dati> m_d;
};
