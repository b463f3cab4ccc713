/*
 * Answers the menu's calls over D-Bus from a StatoMenu and reports registrations, messages and
 * commands through the Stampa function. Programs are kept by bus address in m_registrati, which
 * Deregistra and the bus watcher both shorten through togli. InviaComando goes the other way: it
 * picks a registered program, forwards the command and passes the answer back when it arrives.
 * avvia has to succeed before clients can find the menu by its name.
 */
#include "menuserver/server_menu.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <climits>

using namespace MenuDBus;

namespace {
// One line per event: line breaks inside a text are shown as "\n".
QString inUnaRiga(QString testo)
{
    // The pair is replaced first; otherwise each "\r\n" would come out as two "\n" marks.
    testo.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    testo.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    testo.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return testo;
}
}  // namespace

ServerMenu::ServerMenu(StatoMenu stato, const QDBusConnection &connessione, Stampa stampa, QObject *parent)
    : QObject(parent), m_stato(std::move(stato)), m_conn(connessione), m_stampa(std::move(stampa))
{
    registraTipi();
    // DatiLancio returns this map type, which QtDBus can marshal only once it is registered.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    m_osservatore.setConnection(m_conn);
    m_osservatore.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // A program that crashes or ends without calling Deregistra loses its bus address, and its
    // registration is removed here.
    connect(&m_osservatore, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString &indirizzo) { togli(indirizzo, QStringLiteral("Programma uscito dal bus")); });
}

ServerMenu::~ServerMenu()
{
    // m_servizio is set only at the end of a successful avvia, so a server that never started has
    // nothing to release.
    if (!m_servizio.isEmpty()) {
        m_conn.unregisterObject(QString::fromLatin1(PercorsoMenu));
        m_conn.unregisterService(m_servizio);
    }
}

// On failure returns false with the reason in errore, which is written without a check and so must
// not be null.
bool ServerMenu::avvia(const QString &servizio, QString *errore)
{
    if (!m_conn.isConnected()) {
        *errore = QStringLiteral("bus di sessione non disponibile: %1").arg(m_conn.lastError().message());
        return false;
    }
    // The object is exported before the name is taken, so a client that finds the name also finds
    // the object; if the name is refused the export is undone.
    if (!m_conn.registerObject(QString::fromLatin1(PercorsoMenu), this, QDBusConnection::ExportAllSlots)) {
        *errore = QStringLiteral("impossibile esportare l'oggetto del menu");
        return false;
    }
    if (!m_conn.registerService(servizio)) {
        m_conn.unregisterObject(QString::fromLatin1(PercorsoMenu));
        *errore = QStringLiteral("il nome %1 è già in uso: %2").arg(servizio, m_conn.lastError().message());
        return false;
    }
    m_servizio = servizio;
    return true;
}

void ServerMenu::stampa(const QString &riga) const
{
    if (m_stampa)
        m_stampa(riga);
}

void ServerMenu::Registra(const QString &idMenu, const QString &parPrg, const QString &parPrgAgg)
{
    // message() is valid only while a D-Bus call is being served; its service is the caller's own
    // bus address, the key of a registration.
    const QString indirizzo = message().service();
    // A program that registers again replaces its old entry. After removeAt the next item slides
    // into place i, so i steps back: removing item 1 makes i 0, and the loop looks at place 1
    // again.
    for (qsizetype i = 0; i < m_registrati.size(); ++i)
        if (m_registrati[i].indirizzo == indirizzo)
            m_registrati.removeAt(i--);
    m_registrati.append({indirizzo, idMenu, parPrg, parPrgAgg});
    m_osservatore.addWatchedService(indirizzo);
    stampa(QStringLiteral("Registra: M=%1 P=%2 %3 (%4)").arg(idMenu, parPrg, parPrgAgg, indirizzo));
}

void ServerMenu::Deregistra() { togli(message().service(), QStringLiteral("Deregistra")); }

void ServerMenu::togli(const QString &indirizzo, const QString &come)
{
    bool tolto = false;
    for (qsizetype i = 0; i < m_registrati.size(); ++i)
        if (m_registrati[i].indirizzo == indirizzo) {
            m_registrati.removeAt(i--);
            tolto = true;
        }
    m_osservatore.removeWatchedService(indirizzo);
    // An address with no entry, such as one already removed, stops here: no line is printed and
    // nessunProgramma is not emitted again.
    if (!tolto)
        return;
    stampa(QStringLiteral("%1 (%2)").arg(come, indirizzo));
    if (m_registrati.isEmpty())
        emit nessunProgramma();
}

QString ServerMenu::MsgMenu(const QString &parola, const QString &area, const VarDBus &dati)
{
    DatoMenu d;
    try {
        d = daDBus(dati);
    } catch (const VbError &e) {
        // The error reply is the answer to the call, so the empty string returned after it is not
        // sent.
        sendErrorReply(QString::fromLatin1(NomeErrore), testoErrore(e.numero(), e.descrizione()));
        return {};
    }
    QString risposta;
    const QString p = parola.toLower();
    if (p == QLatin1String("prepproccorr")) {
        // prepproccorr and addseg draw on the same counter, raised before use: from 4 it gives
        // Proc5, so successive new processes get different names.
        risposta = QStringLiteral("Proc%1").arg(++m_proc);
    } else if (p == QLatin1String("addseg")) {
        // The newer form carries (program, current process): the process stays the same.
        if (d.isVettore() && d.conta() >= 2 && !d.elemento(1).text().isEmpty())
            risposta = d.elemento(1).text();
        else
            risposta = QStringLiteral("Proc%1").arg(++m_proc);
    } else if (p == QLatin1String("tastictrl")) {
        risposta = m_stato.tastoCtrl(d.isVettore() ? QString() : d.valore().text());
    }
    QString riga = QStringLiteral("%1 [%2]: %3").arg(parola, area, inUnaRiga(d.testoLog()));
    if (!risposta.isEmpty())
        riga += QStringLiteral(" -> ") + risposta;
    stampa(riga);
    return risposta;
}

QMap<QString, QString> ServerMenu::DatiLancio()
{
    const DatiLancioMenu d = m_stato.datiLancio();
    return {{QStringLiteral("osParam"), d.osParam},
            {QStringLiteral("osChiLancia"), d.osChiLancia},
            {QStringLiteral("osKeySecLancia"), d.osKeySecLancia},
            {QStringLiteral("osParamLancia"), d.osParamLancia},
            {QStringLiteral("osTipoForm"), d.osTipoForm}};
}

QString ServerMenu::FileIni() { return m_stato.fileIni(); }

VarDBus ServerMenu::DataMenu() { return aDBus(Variant(m_stato.dataMenu())); }

QString ServerMenu::NomeProgramma() { return m_stato.nomeProgramma(); }

QString ServerMenu::Utente() { return m_stato.utente(); }

VarDBus ServerMenu::LeggiParam(const QString &chiave, const VarDBus &predefinito)
{
    // Values are never printed: the parameters include the SQL password.
    const std::optional<QString> v = m_stato.parametro(chiave);
    // A parameter present with empty text still wins over the default; predefinito goes back as it
    // arrived, undecoded, only when the key is missing.
    if (v)
        return aDBus(Variant(*v));
    return predefinito;
}

void ServerMenu::AttivaKey(const QString &keySec) { stampa(QStringLiteral("AttivaKey: %1").arg(keySec)); }

void ServerMenu::LanciaPrg(const QString &keyLancia, const QString &keySecLancia, const QString &paramLancia)
{
    // The request is only printed: no program is started here.
    stampa(QStringLiteral("LanciaPrg: %1 | %2 | %3").arg(keyLancia, keySecLancia, inUnaRiga(paramLancia)));
}

void ServerMenu::MostraMenu(const QString &area) { stampa(QStringLiteral("MostraMenu: %1").arg(area)); }

void ServerMenu::ChiudiKey(const QString &keySec) { stampa(QStringLiteral("ChiudiKey: %1").arg(keySec)); }

void ServerMenu::PassaAFrm(const QString &titolo, const QString &nomeFrm, const QString &keySec)
{
    stampa(QStringLiteral("PassaAFrm: %1 | %2 | %3").arg(inUnaRiga(titolo), nomeFrm, keySec));
}

QStringList ServerMenu::Programmi()
{
    QStringList out;
    for (const auto &r : m_registrati)
        out << QStringLiteral("%1 M=%2 P=%3 %4").arg(r.indirizzo, r.idMenu, r.parPrg, r.parPrgAgg);
    return out;
}

VarDBus ServerMenu::InviaComando(const QString &programma, const QString &keySec, const QString &com,
                                 const VarDBus &param)
{
    const Registrazione *dest = nullptr;
    // The search runs from the newest registration: an empty programma takes the last one, and
    // when two entries share a parPrg or idMenu the later one wins. Those two are compared without
    // regard to case, the address exactly.
    for (auto it = m_registrati.crbegin(); it != m_registrati.crend(); ++it) {
        if (programma.isEmpty() || it->indirizzo == programma ||
            it->parPrg.compare(programma, Qt::CaseInsensitive) == 0 ||
            it->idMenu.compare(programma, Qt::CaseInsensitive) == 0) {
            dest = &*it;
            break;
        }
    }
    if (!dest) {
        sendErrorReply(QString::fromLatin1(NomeErrore),
                       testoErrore(ErrMenu::MenuNonDisponibile,
                                   programma.isEmpty() ? QStringLiteral("Nessun programma registrato")
                                                       : QStringLiteral("Programma non registrato: ") + programma));
        return {};
    }
    // The decoded text serves only the printed line, but decoding here also turns away an invalid
    // param before the program is called.
    QString testoParam;
    try {
        testoParam = inUnaRiga(daDBus(param).testoLog());
    } catch (const VbError &e) {
        sendErrorReply(QString::fromLatin1(NomeErrore), testoErrore(e.numero(), e.descrizione()));
        return {};
    }
    QDBusMessage chiamata = QDBusMessage::createMethodCall(dest->indirizzo, QString::fromLatin1(PercorsoProgramma),
                                                           QString::fromLatin1(InterfacciaProgramma),
                                                           QStringLiteral("EseguiComando"));
    chiamata << m_stato.idMenu() << keySec << com << QVariant::fromValue(param);
    stampa(QStringLiteral("Comando %1 [%2]: %3 -> %4").arg(com, keySec, testoParam, dest->indirizzo));

    // The program may keep the command for long (a message window waiting for the user): the
    // server stays free to answer the program's own calls meanwhile.
    setDelayedReply(true);
    // The request is copied now because the lambda runs after this method has returned, when
    // message() no longer gives it.
    const QDBusMessage richiesta = message();
    // INT_MAX leaves the wait without a practical limit; the default D-Bus timeout would cut off a
    // command held by a message window.
    auto *attesa = new QDBusPendingCallWatcher(m_conn.asyncCall(chiamata, INT_MAX), this);
    connect(attesa, &QDBusPendingCallWatcher::finished, this, [this, richiesta, com](QDBusPendingCallWatcher *w) {
        const QDBusMessage r = w->reply();
        if (r.type() == QDBusMessage::ErrorMessage) {
            stampa(QStringLiteral("Comando %1: errore %2").arg(com, inUnaRiga(r.errorMessage())));
            m_conn.send(richiesta.createErrorReply(r.errorName(), r.errorMessage()));
        } else {
            QString testo;
            if (!r.arguments().isEmpty()) {
                try {
                    testo = daDBus(qdbus_cast<VarDBus>(r.arguments().constFirst())).testoLog();
                } catch (const VbError &) {
                    // Only the printed line is affected: the answer is forwarded as received,
                    // readable or not.
                    testo = QStringLiteral("(risposta non valida)");
                }
            }
            stampa(QStringLiteral("Comando %1: risposta \"%2\"").arg(com, inUnaRiga(testo)));
            m_conn.send(richiesta.createReply(r.arguments()));
        }
        // The watcher is still emitting finished, so its deletion is left to the event loop.
        w->deleteLater();
    });
    return {};
}
