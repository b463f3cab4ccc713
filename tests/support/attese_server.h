// The waits of one server session for the locks of others, as the server shows them. A test
// looks from the program's timers, which fire while a statement waits (the windows are served
// meanwhile): every look that finds the session waiting notes when its wait began, so that the
// waits it went through are counted, each once however long it lasted.
#pragma once

#include <QSet>
#include <QString>

class AtteseSulServer {
public:
    // conn: the session watched; osserva: another connection on the same database, to look from.
    AtteseSulServer(const QString &conn, QString osserva);
    // One look.
    void guarda();
    // The waits seen, and the looks that found the session waiting.
    int attese() const { return int(m_inizi.size()); }
    int volteInAttesa() const { return m_volte; }

private:
    QString m_osserva;
    long long m_pid = -1;
    QSet<QString> m_inizi;
    int m_volte = 0;
};
