// Scripted answers for the message window, input boxes and file dialogs: a test queues the
// buttons to press and reads back every message that was shown.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/messaggi.h"
#include "platform/msgbox.h"

class ScriptedMessages {
public:
    ScriptedMessages();   // installs itself as the handler of every seam
    ~ScriptedMessages();  // removes itself

    // Buttons to press, in order; when the queue is empty, button 1 is pressed.
    void rispondi(std::initializer_list<int> bottoni) { m_bottoni.insert(m_bottoni.end(), bottoni); }
    void rispondiInput(const QString &testo) { m_input.push_back(testo); }
    void rispondiFile(const QStringList &files) { m_file.push_back(files); }
    // Answers of the system message box (MsgBoxRisposta values); when the queue is empty, the
    // first button of the set is pressed.
    void rispondiMsgBox(std::initializer_list<int> risposte) { m_msgBox.insert(m_msgBox.end(), risposte); }
    // Drops the answers still queued: what comes next is answered afresh.
    void senzaRisposte()
    {
        m_bottoni.clear();
        m_input.clear();
        m_file.clear();
        m_msgBox.clear();
    }

    // Called with the text of every message and message box as it is shown, before it is
    // answered: what happens meanwhile elsewhere (another user's work) while the user reads it.
    std::function<void(const QString &)> mentreMostra;

    const std::vector<RichiestaMsg> &mostrati() const { return m_mostrati; }
    QStringList testi() const;
    bool haMostrato(const QString &frammento) const;  // any message or message box containing the text
    const std::vector<RichiestaMsgBox> &msgBoxMostrati() const { return m_msgBoxMostrati; }
    // Every text shown, message window and message box alike, in the order shown.
    QStringList tuttiITesti() const { return m_tutti; }
    const std::vector<RichiestaInput> &inputChiesti() const { return m_inputChiesti; }
    // Forgets what was shown after the first `tutti` texts and `mostrati` messages: the messages
    // of a side step that the test has read itself.
    void dimenticaDopo(int tutti, size_t mostrati)
    {
        if (m_tutti.size() > tutti)
            m_tutti.erase(m_tutti.begin() + tutti, m_tutti.end());
        if (m_mostrati.size() > mostrati)
            m_mostrati.erase(m_mostrati.begin() + long(mostrati), m_mostrati.end());
    }
    void azzera()
    {
        m_mostrati.clear();
        m_inputChiesti.clear();
        m_msgBoxMostrati.clear();
        m_tutti.clear();
    }

private:
    std::deque<int> m_bottoni;
    std::deque<QString> m_input;
    std::deque<QStringList> m_file;
    std::vector<RichiestaMsg> m_mostrati;
    std::vector<RichiestaInput> m_inputChiesti;
    std::deque<int> m_msgBox;
    std::vector<RichiestaMsgBox> m_msgBoxMostrati;
    QStringList m_tutti;
};
