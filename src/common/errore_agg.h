// The seam between a posting engine and its error window: the engine fills the values the
// window shows and hands them to the display installed for it (the real window, or a test's
// recorder). Without a display the message and the title go through the system message box,
// the program's own error path (which a run without windows answers at once). The order and the movement engines each keep a display of their own.
#pragma once

#include <QString>
#include <functional>

#include "platform/variant.h"

// What a posting error window shows: caption/title, the message, and the values of its fields,
// already formatted, by field index / 10 (Lab(10) is campi[1] ... Lab(150) is campi[15]; the
// fields a window does not have stay empty).
struct DatiErrAgg {
    QString titolo;
    QString messaggio;
    QString campi[16];
};

using GestoreErrAgg = std::function<void(const DatiErrAgg &)>;

class DisplayErrAgg {
public:
    void imposta(GestoreErrAgg gestore) { m_gestore = std::move(gestore); }
    // Shows the values modally through the installed display, or the message in a message box.
    void mostra(const DatiErrAgg &dati) const;

private:
    GestoreErrAgg m_gestore;
};

// The formats of the window's amounts and quantities.
QString ImportoErrAgg(const Variant &valore);
QString QtaErrAgg(const Variant &valore);
