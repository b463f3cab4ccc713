/*
 * Answers the commands that the menu sends to the running program. A constructor registers a
 * handler on the menu client; a command reaches EseguiComando through it, is matched by its word
 * and is carried out through the window services or answered from the globals. A depth counter
 * records that a command is running, because a command can lead to the release of this very
 * object. RilasciaMenuComandi reads that counter and puts the deletion off until the last command
 * has returned.
 */
#include "startup/menu_comandi.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/menu/menu_client_dbus.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"

// Owns the command object. Let go of it through RilasciaMenuComandi, since a plain reset during a
// command would destroy the object still in use.
std::unique_ptr<scMenuComandiClie> goMenuComandi;

scMenuComandiClie::scMenuComandiClie(ServiziComandiMenu *servizi)
    : mgMenuClient(std::make_unique<MenuClientDBus>()), m_servizi(servizi)
{
    collega();
}

// Takes a ready-made client instead of creating the D-Bus one. The services are held by plain
// pointer and are not deleted here.
scMenuComandiClie::scMenuComandiClie(std::unique_ptr<MenuClient> client, ServiziComandiMenu *servizi)
    : mgMenuClient(std::move(client)), m_servizi(servizi)
{
    collega();
}

scMenuComandiClie::~scMenuComandiClie()
{
    // The handler captures this object, so it is removed first; a command arriving later would
    // otherwise call into a destroyed object.
    if (mgMenuClient)
        mgMenuClient->impostaGestoreComandi({});
}

void scMenuComandiClie::collega()
{
    mgMenuClient->impostaGestoreComandi([this](const QString &idMenu, const QString &keySec, const QString &com,
                                               const DatoMenu &param, Variant &rit) {
        EseguiComandoMenu(idMenu, keySec, com, param, rit);
    });
}

void scMenuComandiClie::EseguiComandoMenu(const QString &psIdMenu, const QString &psKeySec, const QString &psCom,
                                          const DatoMenu &pvParam, Variant &pvRitComando)
{
    EseguiComando(psIdMenu, psKeySec, psCom, pvParam, pvRitComando);
}

namespace {

// Lowers the counter on every way out, exceptions included. It holds a reference into the command
// object, which must therefore outlive the running command.
struct Profondita {
    int &n;
    explicit Profondita(int &c) : n(c) { ++n; }
    ~Profondita() { --n; }
};

void avviso(const QString &testo)
{
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           Variant::missing(), 1, Variant::missing(), false);
}

const QString ACapo = QStringLiteral("\r\n");

// Notice of a sending of e-invoices: element 2 the error number (0 none), 3 the error text or
// the invoices not sent, 6 the number of invoices sent.
void avvisoInvio(const DatoMenu &p)
{
    const Variant errore = p.elemento(2);
    const Variant testo = p.elemento(3);
    QString messaggio;
    if (errore == Variant(int32_t(0))) {
        // Error number 0 can still come with a text: some invoices went out and others did not.
        // With 12 sent and no text the notice reads "Inviate 12 fatture".
        QString extra;
        if (!UtilLib.ValVuoto(testo))
            extra = ACapo + QStringLiteral("Fatture non inviate per errori") + testo.text();
        messaggio = QStringLiteral("Inviate ") + UtilLib.FormattaVal(p.elemento(6), QStringLiteral("#,##0")).trimmed() +
                    QStringLiteral(" fatture") + extra;
    } else {
        messaggio = QStringLiteral("Errore nell'invio delle fatture") + ACapo + QStringLiteral("Err: ") + errore.text() +
                    QStringLiteral(" - ") + testo.text();
    }
    avviso(messaggio);
}

// Notice of e-invoices waiting: element 2 the error number (0 none), 3 the count or the error text.
void avvisoAttesa(const DatoMenu &p)
{
    const Variant errore = p.elemento(2);
    const Variant valore = p.elemento(3);
    if (errore == Variant(int32_t(0))) {
        // A count of zero gives no notice.
        if (valore > Variant(int32_t(0)))
            avviso(QStringLiteral("Ci sono ") + valore.text() + QStringLiteral(" fatture in attesa"));
    } else {
        avviso(QStringLiteral("Errore nella richiesta di fatture in attesa") + ACapo + QStringLiteral("Err: ") +
               errore.text() + QStringLiteral(" - ") + valore.text());
    }
}

}  // namespace

void scMenuComandiClie::EseguiComando(const QString &psIdMenu, const QString &psKeySec, const QString &psCom,
                                      const DatoMenu &pvParam, Variant &pvRitComando)
{
    (void)psIdMenu;
    Profondita prof(m_profondita);
    // The close that "fine" starts may release this object; what the commands use is taken first.
    ServiziComandiMenu *const servizi = m_servizi;
    // Without the window services all commands are refused, even those that would not use them.
    if (!servizi)
        throw VbError(91, QStringLiteral("I comandi del menu non hanno le finestre del programma"),
                      QStringLiteral("scMenuComandiClie"));
    MenuClient &menu = *mgMenuClient;

    // The default answer is an empty text, which is also what an unknown command gets.
    pvRitComando = Variant(QString());
    const QString com = psCom.toLower();
    auto e = [&com](const char *parola) { return testoUguale(com, QString::fromLatin1(parola)); };

    if (e("fine")) {
        gbInChiusura = true;
        // The flag is lowered by a destructor so that an exception from the closing pass cannot
        // leave the program marked as closing.
        struct Rilascia {
            ~Rilascia() { gbInChiusura = false; }
        } rilascia;
        servizi->ChiudiTutteFrm();
        // The answer depends on the windows still loaded after the pass: none gives an empty text,
        // otherwise the menu gets the recorded reason or, lacking one, "No Chiudi".
        if (servizi->NumeroFinestreCaricate() == 0)
            pvRitComando = Variant(QString());
        else if (UtilLib.ValVuoto(Variant(gsMotivoNoChiusura)))
            pvRitComando = Variant(QStringLiteral("No Chiudi"));
        else
            pvRitComando = Variant(gsMotivoNoChiusura);
    } else if (e("esiste")) {
        pvRitComando = Variant(true);
    } else if (e("ritornoa")) {
        const QString nome = pvParam.isVettore() ? QString() : pvParam.valore().text();
        // With no name, a parameter that is a vector, or a window that is not loaded, the focus
        // goes back to the active window; nothing is opened.
        if (nome.isEmpty() || !servizi->FrmCaricata(nome)) {
            ErroriIgnorati err;
            err([&] { servizi->AggiornaFrmAiuto(); });
            err([&] { servizi->FocusFinestraAttiva(); });
            err.clear();
        } else {
            // The menu's key only tells apart two loaded windows of one name (the deletion
            // windows for purchase orders and for sales orders and quotes); no key is written.
            servizi->ApriFrmDaNome(nome, false, psKeySec, QString(), QString(), QString());
        }
    } else if (e("attiva")) {
        // DatiLancio takes no key, so the key must be activated before the launch data is read.
        // The window to open is named by switch F of those parameters.
        menu.AttivaKey(psKeySec);
        const DatiLancioMenu dl = menu.DatiLancio();
        const QString finestra = UtilLib.LeggiSwitch(dl.osParam, QStringLiteral("F")).trimmed();
        servizi->ApriFrmDaNome(finestra, true, psKeySec, dl.osChiLancia, dl.osKeySecLancia, dl.osParamLancia);
    } else if (e("preppassaa")) {
        ErroriIgnorati err;
        const int n = servizi->NumeroFinestreCaricate();
        for (int i = 0; i < n; ++i)
            err([&] { servizi->PassaA(i); });
        err.clear();
    } else if (e("passaa")) {
        // Unlike "attiva", this activates no key and takes the window name from the command's
        // parameter.
        const DatiLancioMenu dl = menu.DatiLancio();
        servizi->ApriFrmDaNome(pvParam.valore().text(), false, psKeySec, dl.osChiLancia, dl.osKeySecLancia,
                               dl.osParamLancia);
    } else if (e("keyprgprim")) {
        pvRitComando = Variant(gsLanciaKeyPrim);
    } else if (e("keyprgsec")) {
        pvRitComando = Variant(gsLanciaKeySec);
    } else if (e("paramprgclie")) {
        pvRitComando = Variant(QStringLiteral("$Default$"));
    } else if (e("comandoprgclie")) {
        pvRitComando = Variant(QString());
    } else if (e("feinvio")) {
        avvisoInvio(pvParam);
    } else if (e("feattesa")) {
        avvisoAttesa(pvParam);
    }
}

namespace {
// A nested event loop inside the command may come first: the object waits until no command
// of its own is running.
void eliminaQuandoLibero(scMenuComandiClie *p)
{
    // The timer can fire inside a nested event loop, such as that of a message box opened by the
    // command; it then queues itself again instead of deleting.
    QTimer::singleShot(0, QCoreApplication::instance(), [p] {
        if (p->inComando())
            eliminaQuandoLibero(p);
        else
            delete p;
    });
}
}  // namespace

void RilasciaMenuComandi()
{
    if (!goMenuComandi)
        return;
    // The program-wide menu client is cleared only if it is the one owned here, before it is
    // destroyed; a different client stays in place.
    if (menuClientAttuale() == &goMenuComandi->ogMenuClient())
        impostaMenuClient(nullptr);
    // release() empties goMenuComandi at once, so the rest of the program sees it gone although
    // the deletion comes later. Without an application object no timer could run, and the object
    // is deleted directly.
    if (goMenuComandi->inComando() && QCoreApplication::instance())
        eliminaQuandoLibero(goMenuComandi.release());
    else
        goMenuComandi.reset();
}
