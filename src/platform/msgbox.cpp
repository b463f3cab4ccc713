/*
 * Answers a message box from the first place that can: the hold, which keeps it for later, then
 * the installed handler, then stderr. Where no user is asked, primoBottone supplies the answer.
 */
#include "platform/msgbox.h"

#include <QTextStream>

#include "platform/messaggi.h"

// Defined with the hold of messages (messaggi.cpp): True when the message was kept.
bool trattieniMsgBox(const RichiestaMsgBox &richiesta);

namespace {
GestoreMsgBox &gestore()
{
    static GestoreMsgBox g;
    return g;
}
}  // namespace

void impostaGestoreMsgBox(GestoreMsgBox g) { gestore() = std::move(g); }

int primoBottone(int stile)
{
    // The icon bits are masked off first: SiNo + Domanda is 36, and 36 & 0x0F is 4, so the answer
    // is Si.
    switch (MsgBoxStile::bottoni(stile)) {
    case MsgBoxStile::InterrompiRiprovaIgnora:
        return MsgBoxRisposta::Interrompi;
    case MsgBoxStile::SiNoAnnulla:
    case MsgBoxStile::SiNo:
        return MsgBoxRisposta::Si;
    case MsgBoxStile::RiprovaAnnulla:
        return MsgBoxRisposta::Riprova;
    default:
        return MsgBoxRisposta::Ok;
    }
}

int MsgBox(const QString &testo, int stile, const QString &titolo)
{
    if (trattieniMsgBox(RichiestaMsgBox{testo, stile, titolo}))
        return primoBottone(stile);
    primaDiMostrare();
    if (gestore())
        return gestore()(RichiestaMsgBox{testo, stile, titolo});
    QTextStream(stderr) << testo << "\n";
    return primoBottone(stile);
}
