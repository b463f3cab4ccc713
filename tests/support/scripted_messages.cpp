/*
 * Answers each kind of dialog from its own queue, first in first out, with a fixed default once
 * the queue is empty. The handlers capture this object, so it has to stay alive while they are
 * installed; the destructor replaces them with empty ones.
 */
#include "support/scripted_messages.h"

ScriptedMessages::ScriptedMessages()
{
    impostaGestoreMsg([this](const RichiestaMsg &r) {
        m_mostrati.push_back(r);
        m_tutti << r.testo;
        // Runs after the text is recorded and before the queue is read, so the callback can still
        // queue the answer to this very message.
        if (mentreMostra)
            mentreMostra(r.testo);
        if (m_bottoni.empty())
            return 1;
        int b = m_bottoni.front();
        m_bottoni.pop_front();
        return b;
    });
    impostaGestoreInput([this](const RichiestaInput &r) {
        m_inputChiesti.push_back(r);
        if (m_input.empty())
            return QString();
        QString t = m_input.front();
        m_input.pop_front();
        return t;
    });
    impostaGestoreMsgBox([this](const RichiestaMsgBox &r) {
        m_msgBoxMostrati.push_back(r);
        m_tutti << r.testo;
        if (mentreMostra)
            mentreMostra(r.testo);
        if (m_msgBox.empty())
            return primoBottone(r.stile);
        int b = m_msgBox.front();
        m_msgBox.pop_front();
        return b;
    });
    // File requests are answered but not recorded; an empty queue gives an empty list.
    impostaGestoreFile([this](const RichiestaFile &) {
        if (m_file.empty())
            return QStringList();
        QStringList f = m_file.front();
        m_file.pop_front();
        return f;
    });
}

ScriptedMessages::~ScriptedMessages()
{
    impostaGestoreMsg({});
    impostaGestoreInput({});
    impostaGestoreFile({});
    impostaGestoreMsgBox({});
}

QStringList ScriptedMessages::testi() const
{
    QStringList out;
    for (const auto &m : m_mostrati)
        out << m.testo;
    return out;
}

bool ScriptedMessages::haMostrato(const QString &frammento) const
{
    // Searches m_tutti, which also holds message box texts, while testi covers the message window
    // only.
    for (const auto &m : m_tutti)
        if (m.contains(frammento))
            return true;
    return false;
}
