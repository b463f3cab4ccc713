/*
 * Carries the menu's operations over D-Bus as blocking calls, and receives its commands on an
 * object exported on the same connection. The constructor resolves the service name to the bus
 * name of its current owner, and later calls go to that owner. Registra then records it as the one
 * sender whose commands are accepted, until Deregistra clears it. Values other than plain texts
 * cross the bus as VarDBus, and errors travel as D-Bus error replies in both directions.
 */
#include "platform/menu/menu_client_dbus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

using namespace MenuDBus;

VarDBus OggettoProgrammaDBus::EseguiComando(const QString &idMenu, const QString &keySec, const QString &com,
                                            const VarDBus &param)
{
    // The sender is compared by its unique bus name, so commands are refused before Registra,
    // after Deregistra, and from a menu that has restarted, since it comes back under another
    // name.
    if (!m_client || m_client->m_registratoCon.isEmpty() || message().service() != m_client->m_registratoCon) {
        sendErrorReply(QDBusError::AccessDenied,
                       QStringLiteral("Comando rifiutato: il mittente non è il menu con cui il programma è registrato"));
        return {};
    }
    // The handler may end the program and release this client; it runs from a copy.
    const MenuClient::GestoreComandi gestore = m_client->m_gestore;
    // Starts Empty, which is therefore the answer when no handler is set or the handler leaves it
    // alone.
    Variant rit;
    // No exception may escape into Qt's dispatch of the call. A VbError keeps its number; other
    // standard exceptions are reported as ErroreAutomazione.
    try {
        const DatoMenu p = daDBus(param);
        if (gestore)
            gestore(idMenu, keySec, com, p, rit);
        return aDBus(rit);
    } catch (const VbError &e) {
        sendErrorReply(QString::fromLatin1(NomeErrore), testoErrore(e.numero(), e.descrizione()));
    } catch (const std::exception &e) {
        sendErrorReply(QString::fromLatin1(NomeErrore),
                       testoErrore(ErrMenu::ErroreAutomazione, QString::fromUtf8(e.what())));
    }
    // Once an error reply has been sent, Qt does not send this value.
    return {};
}

MenuClientDBus::MenuClientDBus(const QDBusConnection &connessione, const QString &servizio)
    : m_conn(connessione), m_servizio(servizio)
{
    // Custom types must be known to Qt's D-Bus layer before a message can carry them.
    registraTipi();
    const QString origine = QStringLiteral("MenuClient");
    // Has to come first: interface() is null on a connection that is not open.
    if (!m_conn.isConnected())
        throw VbError(ErrMenu::ClientNonCreato,
                      QStringLiteral("Il bus di sessione non è disponibile: %1").arg(m_conn.lastError().message()),
                      origine);
    const auto proprietario = m_conn.interface()->serviceOwner(m_servizio);
    if (!proprietario.isValid() || proprietario.value().isEmpty())
        throw VbError(ErrMenu::ClientNonCreato,
                      QStringLiteral("Il menu principale non è in esecuzione (%1)").arg(m_servizio), origine);
    // Keeping the owner's unique name ties this client to one running menu. If that menu ends,
    // calls fail rather than reach a successor, and a new client is needed.
    m_server = proprietario.value();

    auto *oggetto = new OggettoProgrammaDBus(this);
    // A connection accepts one object per path, so a second client on the same connection fails
    // here. The object is deleted by hand because the destructor does not run when the constructor
    // throws.
    if (!m_conn.registerObject(QString::fromLatin1(PercorsoProgramma), oggetto,
                               QDBusConnection::ExportAllSlots)) {
        delete oggetto;
        throw VbError(ErrMenu::ClientNonCreato,
                      QStringLiteral("Il programma ha già un collegamento col menu su questa connessione"), origine);
    }
    m_oggetto = oggetto;
}

MenuClientDBus::~MenuClientDBus()
{
    // The path is released first, so no new command can reach the object while it waits for its
    // deletion.
    m_conn.unregisterObject(QString::fromLatin1(PercorsoProgramma));
    if (m_oggetto) {
        // The client may be released from inside one of its commands: the object goes after
        // the command has returned.
        m_oggetto->scollega();
        m_oggetto->deleteLater();
    }
}

QDBusMessage MenuClientDBus::chiama(const char *metodo, const QList<QVariant> &argomenti)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(m_server, QString::fromLatin1(PercorsoMenu),
                                                      QString::fromLatin1(InterfacciaMenu),
                                                      QString::fromLatin1(metodo));
    msg.setArguments(argomenti);
    // Block waits without running an event loop, so the calling thread handles no user input and
    // no incoming command until the reply or a timeout.
    const QDBusMessage risposta = m_conn.call(msg, QDBus::Block);
    if (risposta.type() != QDBusMessage::ReplyMessage)
        sollevaErrore(QDBusError(risposta), QString::fromLatin1(metodo));
    return risposta;
}

static QVariant primo(const QDBusMessage &r, const char *metodo)
{
    if (r.arguments().isEmpty())
        throw VbError(ErrMenu::ErroreAutomazione, QStringLiteral("Risposta vuota del menu"),
                      QStringLiteral("MenuClient.") + QString::fromLatin1(metodo));
    return r.arguments().constFirst();
}

static DatoMenu datoDaRisposta(const QDBusMessage &r, const char *metodo)
{
    const QVariant v = primo(r, metodo);
    // A structured value arrives still packed as a QDBusArgument. Any other type means the menu
    // answered something that is not a VarDBus, and casting it would quietly give a default value.
    if (v.userType() != qMetaTypeId<QDBusArgument>())
        throw VbError(ErrMenu::ErroreAutomazione, QStringLiteral("Risposta non valida del menu"),
                      QStringLiteral("MenuClient.") + QString::fromLatin1(metodo));
    return daDBus(qdbus_cast<VarDBus>(v));
}

QString MenuClientDBus::chiamaTesto(const char *metodo, const QList<QVariant> &argomenti)
{
    return primo(chiama(metodo, argomenti), metodo).toString();
}

static QVariant viaFilo(const DatoMenu &d) { return QVariant::fromValue(aDBus(d)); }

void MenuClientDBus::Registra(const QString &idMenu, const QString &parPrg, const QString &parPrgAgg)
{
    chiama("Registra", {idMenu, parPrg, parPrgAgg});
    // Set only after the call has succeeded, so a failed first registration leaves commands
    // refused.
    m_registratoCon = m_server;
}

void MenuClientDBus::Deregistra()
{
    // Cleared before the call, so commands stop being accepted even if the menu fails to answer.
    m_registratoCon.clear();
    chiama("Deregistra");
}

QString MenuClientDBus::MsgMenu(const QString &parola, const QString &area, const DatoMenu &dati)
{
    return chiamaTesto("MsgMenu", {parola, area, viaFilo(dati)});
}

DatiLancioMenu MenuClientDBus::DatiLancio()
{
    const QVariant v = primo(chiama("DatiLancio"), "DatiLancio");
    // A key missing from the map gives an empty text, not an error.
    const auto mappa = qdbus_cast<QMap<QString, QString>>(v);
    DatiLancioMenu d;
    d.osParam = mappa.value(QStringLiteral("osParam"));
    d.osChiLancia = mappa.value(QStringLiteral("osChiLancia"));
    d.osKeySecLancia = mappa.value(QStringLiteral("osKeySecLancia"));
    d.osParamLancia = mappa.value(QStringLiteral("osParamLancia"));
    d.osTipoForm = mappa.value(QStringLiteral("osTipoForm"));
    return d;
}

QString MenuClientDBus::FileIni() { return chiamaTesto("FileIni"); }

VbDate MenuClientDBus::DataMenu()
{
    // An array in the reply already raises type mismatch in valore(); the check below covers
    // single values that are not dates.
    const Variant v = datoDaRisposta(chiama("DataMenu"), "DataMenu").valore();
    if (v.type() != VarType::Date)
        throw VbError(ErrNum::TypeMismatch, QStringLiteral("La data del menu non è una data"),
                      QStringLiteral("MenuClient.DataMenu"));
    return VbDate::fromSerial(v.rawDouble());
}

QString MenuClientDBus::NomeProgramma() { return chiamaTesto("NomeProgramma"); }

QString MenuClientDBus::Utente() { return chiamaTesto("Utente"); }

Variant MenuClientDBus::LeggiParam(const QString &chiave, const Variant &predefinito)
{
    // The default travels with the request and the menu applies it; this side does not substitute
    // it when the call fails.
    return datoDaRisposta(chiama("LeggiParam", {chiave, viaFilo(predefinito)}), "LeggiParam").valore();
}

// Like the other operations without a result, it still waits for the reply, so a failure in the
// menu reaches the caller.
void MenuClientDBus::AttivaKey(const QString &keySec) { chiama("AttivaKey", {keySec}); }

void MenuClientDBus::LanciaPrg(const QString &keyLancia, const QString &keySecLancia, const QString &paramLancia)
{
    chiama("LanciaPrg", {keyLancia, keySecLancia, paramLancia});
}

void MenuClientDBus::MostraMenu(const QString &area) { chiama("MostraMenu", {area}); }

void MenuClientDBus::ChiudiKey(const QString &keySec) { chiama("ChiudiKey", {keySec}); }

void MenuClientDBus::PassaAFrm(const QString &titolo, const QString &nomeFrm, const QString &keySec)
{
    chiama("PassaAFrm", {titolo, nomeFrm, keySec});
}

// A command already running keeps its own copy of the old handler; the new one serves from the
// next command on.
void MenuClientDBus::impostaGestoreComandi(GestoreComandi gestore) { m_gestore = std::move(gestore); }
