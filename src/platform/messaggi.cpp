/*
 * Passes each question for the user to the handler installed for it, or answers on its own when
 * there is none. The handlers and the pointer to the innermost hold are shared by the whole
 * process. Messages and message boxes look at that pointer first and, under a hold, are queued and
 * answered at once; Mostra later sends them through the same functions again. Input boxes and file
 * dialogs ignore holds and ask immediately.
 */
#include "platform/messaggi.h"

#include <QTextStream>
#include <variant>
#include <vector>

#include "platform/msgbox.h"

struct MessaggiTrattenuti::Dati {
    // One list for both kinds of message, since two lists would lose the order between them.
    std::vector<std::variant<RichiestaMsg, RichiestaMsgBox>> elenco;
    // The hold that was in force when this one began; not owned.
    Dati *esterno = nullptr;
};

namespace {
// The innermost hold in force, if any.
MessaggiTrattenuti::Dati *gTrattenuti = nullptr;

GestoreMsg &gestoreMsg()
{
    // Built on first use, so a handler can be installed even while other files' static objects are
    // still being initialised.
    static GestoreMsg g;
    return g;
}
GestoreInput &gestoreInput()
{
    static GestoreInput g;
    return g;
}
GestoreFile &gestoreFile()
{
    static GestoreFile g;
    return g;
}
}  // namespace

int RichiestaMsg::numeroBottoni() const
{
    // A third caption without a second one does not count: the answer is then 1.
    if (com2.isMissing() || com2.isNull() || com2.isEmpty())
        return 1;
    if (com3.isMissing() || com3.isNull() || com3.isEmpty())
        return 2;
    return 3;
}

void impostaGestoreMsg(GestoreMsg gestore) { gestoreMsg() = std::move(gestore); }

namespace {
std::function<void()> &primaDiMostrareFn()
{
    static std::function<void()> f;
    return f;
}
}  // namespace

void impostaPrimaDiMostrare(std::function<void()> f) { primaDiMostrareFn() = std::move(f); }

void primaDiMostrare()
{
    if (primaDiMostrareFn())
        primaDiMostrareFn()();
}

int mostraMsg(const RichiestaMsg &richiesta)
{
    // Tested before primaDiMostrare, so that its work does not run inside the hold; it runs when
    // Mostra passes the message through here again.
    if (gTrattenuti) {
        gTrattenuti->elenco.emplace_back(richiesta);
        return 1;
    }
    primaDiMostrare();
    if (gestoreMsg())
        return gestoreMsg()(richiesta);
    QTextStream(stderr) << richiesta.testo << "\n";
    return 1;
}

int msgCom(const QString &psLabel, const QString &psCom1, const Variant &pvCom2, const Variant &pvCom3,
           const Variant &pvTitolo, int piLargForm, bool pbSuona, int piLatiForm, const Variant &pvFontSize,
           int piComDefault, const Variant &pvWidthCom, bool pbSempreTxt)
{
    RichiestaMsg r;
    r.testo = psLabel;
    r.com1 = psCom1;
    r.com2 = pvCom2;
    r.com3 = pvCom3;
    r.titolo = pvTitolo;
    r.largForm = piLargForm;
    r.suona = pbSuona;
    r.latiForm = piLatiForm;
    r.fontSize = pvFontSize;
    r.comDefault = piComDefault;
    r.widthCom = pvWidthCom;
    r.sempreTxt = pbSempreTxt;
    return mostraMsg(r);
}

void impostaGestoreInput(GestoreInput gestore) { gestoreInput() = std::move(gestore); }

QString inputBox(const QString &prompt, const QString &titolo, const QString &predefinito)
{
    primaDiMostrare();
    if (gestoreInput())
        return gestoreInput()(RichiestaInput{prompt, titolo, predefinito});
    return predefinito;
}

void impostaGestoreFile(GestoreFile gestore) { gestoreFile() = std::move(gestore); }

QStringList scegliFile(const RichiestaFile &richiesta)
{
    primaDiMostrare();
    if (gestoreFile())
        return gestoreFile()(richiesta);
    return {};
}

// The message box's seam keeps its messages here too, so that one hold keeps both in order.
bool trattieniMsgBox(const RichiestaMsgBox &richiesta)
{
    if (!gTrattenuti)
        return false;
    gTrattenuti->elenco.emplace_back(richiesta);
    return true;
}

MessaggiTrattenuti::MessaggiTrattenuti() : m_d(std::make_unique<Dati>())
{
    // Holds form a chain through this pointer and must end in the reverse order of their creation,
    // as local variables do.
    m_d->esterno = gTrattenuti;
    gTrattenuti = m_d.get();
}

MessaggiTrattenuti::~MessaggiTrattenuti()
{
    // Unlinking comes before Mostra, which on leaving puts back the pointer it found. If that were
    // still this hold, the pointer would outlive the data it points to.
    gTrattenuti = m_d->esterno;
    // Also when an error is on its way out: a handler that fails then is not let through.
    try {
        Mostra();
    } catch (...) {
    }
}

void MessaggiTrattenuti::Mostra()
{
    // Shown where this hold's messages would have gone without it: the outer hold, or the user.
    Dati *attuale = gTrattenuti;
    // With this hold still in force, mostraMsg and MsgBox would only queue the messages again.
    gTrattenuti = m_d->esterno;
    auto elenco = std::move(m_d->elenco);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly for the messages
    // still to come.
    m_d->elenco.clear();
    for (const auto &m : elenco) {
        if (const auto *r = std::get_if<RichiestaMsg>(&m))
            mostraMsg(*r);
        else if (const auto *b = std::get_if<RichiestaMsgBox>(&m))
            MsgBox(b->testo, b->stile, b->titolo);
    }
    // After a call in mid-life the hold goes on keeping messages.
    gTrattenuti = attuale;
}

void MessaggiTrattenuti::Scarta() { m_d->elenco.clear(); }

bool MessaggiTrattenuti::Vuoto() const { return m_d->elenco.empty(); }
