// The menu client over the D-Bus session bus.
//
// On creation it finds the unique bus name of the server that owns the menu's well-known name
// (no owner: error 429) and sends every call there, so the program stays linked with that one
// server instance: when it goes, calls raise 462. It exports the program's object, on which
// the server calls EseguiComando; commands are delivered on the thread that created the client
// (the window thread), also inside nested event loops, and are accepted only from the server
// the program registered with; any other sender gets an AccessDenied error and nothing runs.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QPointer>

#include "platform/menu/menu_client.h"
#include "platform/menu/protocollo.h"

class MenuClientDBus;

// The object the program exports for the menu's commands.
class OggettoProgrammaDBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "it.orvano.Programma")
public:
    explicit OggettoProgrammaDBus(MenuClientDBus *client) : m_client(client) {}
    void scollega() { m_client = nullptr; }

public slots:
    VarDBus EseguiComando(const QString &idMenu, const QString &keySec, const QString &com, const VarDBus &param);

private:
    MenuClientDBus *m_client;
};

class MenuClientDBus : public MenuClient {
public:
    explicit MenuClientDBus(const QDBusConnection &connessione = QDBusConnection::sessionBus(),
                            const QString &servizio = MenuDBus::servizioMenu());
    ~MenuClientDBus() override;
    MenuClientDBus(const MenuClientDBus &) = delete;
    MenuClientDBus &operator=(const MenuClientDBus &) = delete;

    void Registra(const QString &idMenu, const QString &parPrg, const QString &parPrgAgg) override;
    void Deregistra() override;
    QString MsgMenu(const QString &parola, const QString &area, const DatoMenu &dati = DatoMenu()) override;
    DatiLancioMenu DatiLancio() override;
    QString FileIni() override;
    VbDate DataMenu() override;
    QString NomeProgramma() override;
    QString Utente() override;
    Variant LeggiParam(const QString &chiave, const Variant &predefinito = Variant(QString())) override;
    void AttivaKey(const QString &keySec) override;
    void LanciaPrg(const QString &keyLancia, const QString &keySecLancia, const QString &paramLancia) override;
    void MostraMenu(const QString &area) override;
    void ChiudiKey(const QString &keySec) override;
    void PassaAFrm(const QString &titolo, const QString &nomeFrm, const QString &keySec) override;
    void impostaGestoreComandi(GestoreComandi gestore) override;

    // The unique bus name of the server this client talks to.
    const QString &indirizzoServer() const { return m_server; }
    // The server whose commands are accepted now: set by Registra, cleared by Deregistra.
    const QString &serverRegistrato() const { return m_registratoCon; }

private:
    friend class OggettoProgrammaDBus;
    QDBusMessage chiama(const char *metodo, const QList<QVariant> &argomenti = {});
    QString chiamaTesto(const char *metodo, const QList<QVariant> &argomenti = {});

    QDBusConnection m_conn;
    QString m_servizio;
    QString m_server;
    QString m_registratoCon;
    GestoreComandi m_gestore;
    QPointer<OggettoProgrammaDBus> m_oggetto;
};
