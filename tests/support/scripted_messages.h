// Scripted answers for the message window, input boxes and file dialogs: a test queues the
// buttons to press and reads back every message that was shown.
#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "platform/messaggi.h"

class ScriptedMessages {
public:
    ScriptedMessages();   // installs itself as the handler of every seam
    ~ScriptedMessages();  // removes itself

    // Buttons to press, in order; when the queue is empty, button 1 is pressed.
    void rispondi(std::initializer_list<int> bottoni) { m_bottoni.insert(m_bottoni.end(), bottoni); }
    void rispondiInput(const QString &testo) { m_input.push_back(testo); }
    void rispondiFile(const QStringList &files) { m_file.push_back(files); }

    const std::vector<RichiestaMsg> &mostrati() const { return m_mostrati; }
    QStringList testi() const;
    bool haMostrato(const QString &frammento) const;  // any message containing the text
    const std::vector<RichiestaInput> &inputChiesti() const { return m_inputChiesti; }
    void azzera() { m_mostrati.clear(); m_inputChiesti.clear(); }

private:
    std::deque<int> m_bottoni;
    std::deque<QString> m_input;
    std::deque<QStringList> m_file;
    std::vector<RichiestaMsg> m_mostrati;
    std::vector<RichiestaInput> m_inputChiesti;
};
