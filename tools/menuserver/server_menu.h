// The stand-in menu server's object on the session bus: it owns the menu's well-known name,
// answers the program's calls from its StatoMenu, prints what it is told (messages, hand-overs,
// registrations) and passes commands to registered programs (InviaComando, used by
// "menuserver --send").
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <functional>

#include "menuserver/stato_menu.h"
#include "platform/menu/protocollo.h"

class ServerMenu : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "it.orvano.Menu")
public:
    using Stampa = std::function<void(const QString &riga)>;

    ServerMenu(StatoMenu stato, const QDBusConnection &connessione, Stampa stampa, QObject *parent = nullptr);
    ~ServerMenu() override;

    // Exports the object and takes the well-known name; false with the reason when the name is
    // taken or the bus is not there.
    bool avvia(const QString &servizio, QString *errore);

    struct Registrazione {
        QString indirizzo;  // unique bus name of the program
        QString idMenu, parPrg, parPrgAgg;
    };
    const QList<Registrazione> &registrati() const { return m_registrati; }

public slots:
    void Registra(const QString &idMenu, const QString &parPrg, const QString &parPrgAgg);
    void Deregistra();
    QString MsgMenu(const QString &parola, const QString &area, const VarDBus &dati);
    QMap<QString, QString> DatiLancio();
    QString FileIni();
    VarDBus DataMenu();
    QString NomeProgramma();
    QString Utente();
    VarDBus LeggiParam(const QString &chiave, const VarDBus &predefinito);
    void AttivaKey(const QString &keySec);
    void LanciaPrg(const QString &keyLancia, const QString &keySecLancia, const QString &paramLancia);
    void MostraMenu(const QString &area);
    void ChiudiKey(const QString &keySec);
    void PassaAFrm(const QString &titolo, const QString &nomeFrm, const QString &keySec);
    // Sends a command to a registered program (chosen by its unique bus name, its "P" parameter
    // or its menu identity; empty: the last one registered) and answers what the program
    // answered, or the program's error.
    VarDBus InviaComando(const QString &programma, const QString &keySec, const QString &com, const VarDBus &param);
    QStringList Programmi();

signals:
    // The last registered program has unregistered or left the bus.
    void nessunProgramma();

private:
    void togli(const QString &indirizzo, const QString &come);
    void stampa(const QString &riga) const;

    StatoMenu m_stato;
    QDBusConnection m_conn;
    Stampa m_stampa;
    QString m_servizio;
    QList<Registrazione> m_registrati;
    QDBusServiceWatcher m_osservatore;
    int m_proc = 0;
};
